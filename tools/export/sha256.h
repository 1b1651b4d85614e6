// SHA-256 of byte streams and files, for the checksums of an export's
// manifest. The block function uses the processor's SHA extensions where
// it has them (about twenty times the portable speed), chosen at run time;
// the portable one is the reference.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/bytes.h"

namespace travik::exporting {

class Sha256 {
  public:
    using Digest = std::array<std::uint8_t, 32>;

    // `hardware` false forces the portable block function (tests compare both).
    explicit Sha256(bool hardware = true);
    void Update(ConstBytes data);
    // The digest of everything given; the object starts over afterwards.
    Digest Final();

  private:
    void Reset();
    void Blocks(const std::uint8_t* data, std::size_t count);

    std::array<std::uint32_t, 8> state_{};
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingBytes_ = 0;
    std::uint64_t totalBytes_ = 0;
    bool hardware_;
};

// Whether this processor has the SHA extensions the fast block function uses.
bool Sha256HardwareAvailable();

// Lower-case hexadecimal, as sha256sum writes it.
std::string HexDigest(const Sha256::Digest& digest);

struct FileHash {
    int error = 0;  // errno when the file could not be read whole
    std::uint64_t bytes = 0;
    std::string hex;
    bool ok() const { return error == 0; }
};

// Reads the file front to back. `progress`, when given, is told the bytes
// hashed so far after every piece; it returns false to stop (error ECANCELED).
FileHash HashFile(const std::string& path, const std::function<bool(std::uint64_t)>& progress = {});

}  // namespace travik::exporting
