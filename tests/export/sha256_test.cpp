// SHA-256 against the published test vectors and against libavutil's own
// implementation, both block functions, fed in every kind of piece.
#include "sha256.h"

#include <gtest/gtest.h>

#include <random>

#include "support/fakes.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

namespace travik::exporting {
namespace {

// Hashes the whole text in one Update with the chosen block function and returns the digest as
// hex.
std::string Hex(std::string_view text, bool hardware) {
    Sha256 sha(hardware);
    sha.Update(ConstBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return HexDigest(sha.Final());
}

// The portable function is always tested; the hardware one only where Sha256HardwareAvailable
// reports it, so elsewhere each test runs one kind.
std::vector<bool> BlockFunctions() {
    std::vector<bool> kinds = {false};
    if (Sha256HardwareAvailable()) {
        kinds.push_back(true);
    }
    return kinds;
}

TEST(Sha256, PublishedVectors) {
    // A million bytes is 15625 blocks of 64; the 56-byte vector needs 9 bytes of padding, so it
    // spills into a second block.
    const std::string million(1'000'000, 'a');
    struct Case {
        std::string_view text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmno"
         "pqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const bool hardware : BlockFunctions()) {
        for (const auto& c : cases) {
            // substr(0, 20) keeps the message short for the million-byte case.
            EXPECT_EQ(Hex(c.text, hardware), c.digest)
                << (hardware ? "hardware " : "portable ") << c.text.substr(0, 20);
        }
    }
}

// Lengths around the padding boundaries (55, 56, 63, 64 bytes past a block)
// and pieces of every size give what libavutil gives for the whole.
TEST(Sha256, AgreesWithLibavutilForAnyLengthAndPieces) {
    // The fixed seed makes the data, and any failure, repeat from run to run.
    std::mt19937 random(7);
    std::vector<std::uint8_t> data(3000);
    for (auto& byte : data) {
        byte = static_cast<std::uint8_t>(random());
    }
    AVSHA* reference = av_sha_alloc();
    ASSERT_NE(reference, nullptr);
    // Padding takes at least 9 bytes (0x80 plus the 64-bit length), so a 55-byte tail fits one
    // block and 56 needs another; 119 and 120 repeat that a block on, and 63, 64, 65 straddle a
    // block end.
    for (const std::size_t length :
         {std::size_t{1}, std::size_t{55}, std::size_t{56}, std::size_t{63}, std::size_t{64},
          std::size_t{65}, std::size_t{119}, std::size_t{120}, std::size_t{128},
          std::size_t{3000}}) {
        av_sha_init(reference, 256);
        av_sha_update(reference, data.data(), static_cast<unsigned>(length));
        Sha256::Digest expected{};
        av_sha_final(reference, expected.data());
        for (const bool hardware : BlockFunctions()) {
            // A piece equal to length feeds everything at once; 7 and 100 do not divide 64, so
            // pieces cross block ends at changing offsets.
            for (const std::size_t piece :
                 {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{100}, length}) {
                Sha256 sha(hardware);
                for (std::size_t at = 0; at < length; at += piece) {
                    // min clips the last piece: 65 bytes in pieces of 7 ends with 65 - 63 = 2
                    // bytes.
                    sha.Update(ConstBytes(data.data() + at, std::min(piece, length - at)));
                }
                EXPECT_EQ(sha.Final(), expected)
                    << length << " bytes in pieces of " << piece << (hardware ? " (hardware)" : "");
            }
        }
    }
    av_free(reference);
}

TEST(Sha256, HashesFilesAndSaysWhyOneCantBeRead) {
    test::TempDir dir;
    test::WriteFile(dir.File("abc"), "abc");
    const FileHash hash = HashFile(dir.File("abc"));
    EXPECT_TRUE(hash.ok());
    EXPECT_EQ(hash.bytes, 3u);
    EXPECT_EQ(hash.hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Failures are errno values: ENOENT for a missing file, EISDIR for the directory itself.
    EXPECT_EQ(HashFile(dir.File("missing")).error, ENOENT);
    EXPECT_EQ(HashFile(dir.path()).error, EISDIR);
    // The progress callback stops it.
    test::WriteFile(dir.File("big"), std::string(3 << 20, 'x'));
    int calls = 0;
    // The callback says go on the first time and stop the second (++calls < 2), so HashFile ends
    // with ECANCELED and calls == 2 shows it makes no call after being refused.
    EXPECT_EQ(HashFile(dir.File("big"), [&](std::uint64_t) { return ++calls < 2; }).error,
              ECANCELED);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace travik::exporting
