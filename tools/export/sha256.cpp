/*
 * Computes SHA-256 incrementally, and also over whole files. Sha256 buffers input until 64-byte
 * blocks are complete and hands them to Blocks. Blocks runs either the portable compression or, on
 * x86 builds whose CPU reports the SHA extensions, the SHA-NI path; both update the same
 * eight-word state. Final pads the input, writes the big-endian digest and resets the object for
 * reuse. HashFile feeds a file through one Sha256 in 1 MiB reads and returns the digest as
 * lowercase hex.
 */
#include "sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "capture/file_descriptor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// This only compiles the hardware path; whether it runs is decided at run time by
// Sha256HardwareAvailable.
#define TRAVIK_SHA_NI 1
#endif

namespace travik::exporting {
namespace {

constexpr std::array<std::uint32_t, 8> kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Aligned to 16 bytes because BlocksShaNi reads four entries at a time with aligned 128-bit loads.
alignas(16) constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Every caller passes n between 2 and 25. An n of 0 would shift x left by 32, which is undefined
// for a 32-bit value.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Processes count consecutive 64-byte blocks. Each block's words are read big-endian and expanded
// to 64 schedule words, 64 rounds follow, and the block's result is added into state.
void BlocksPortable(std::uint32_t* state, const std::uint8_t* data, std::size_t count) {
    for (; count > 0; --count, data += 64) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            w[i] = (std::uint32_t{data[4 * i]} << 24) | (std::uint32_t{data[4 * i + 1]} << 16) |
                   (std::uint32_t{data[4 * i + 2]} << 8) | data[4 * i + 3];
        }
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4],
                      f = state[5], g = state[6], h = state[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) +
                                     ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const std::uint32_t t2 =
                (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#ifdef TRAVIK_SHA_NI
// The state lives in two registers as the instructions want it: ABEF and
// CDGH. Each group of four rounds takes four message words, the later ones
// made from the earlier with the message instructions.
__attribute__((target("sha,sse4.1"))) void BlocksShaNi(std::uint32_t* state,
                                                       const std::uint8_t* data,
                                                       std::size_t count) {
    // Reverses the bytes within each 32-bit lane, turning the little-endian loads into big-endian
    // message words.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i cdab =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    __m128i efgh =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    // The shuffles turn the stored ABCD and EFGH order into the ABEF and CDGH pairs; the shuffles
    // and stores at the end undo this.
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, data += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i m[4];
        // Unrolled: the message words then stay in registers.
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g) {
            // m is a ring of four slots. For group g it holds groups g-1, g-2 and g-3, and in its
            // own slot g-4, which is then overwritten with the new words.
            __m128i& words = m[g & 3];
            if (g < 4) {
                words = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g)), byteSwap);
            } else {
                const __m128i& last = m[(g + 3) & 3];
                const __m128i& beforeLast = m[(g + 2) & 3];
                words = _mm_sha256msg1_epu32(words, m[(g + 1) & 3]);
                words = _mm_add_epi32(words, _mm_alignr_epi8(last, beforeLast, 4));
                words = _mm_sha256msg2_epu32(words, last);
            }
            __m128i k = _mm_add_epi32(
                words, _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g)));
            // Each rnds2 performs two rounds using the low two words of k. The 0x0E shuffle moves
            // the upper two words down for the second call, so one g covers four rounds and the 16
            // groups cover all 64.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));
        }
        // Adding the state from before the block completes it, as the final additions do in the
        // portable path.
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

}  // namespace

bool Sha256HardwareAvailable() {
#ifdef TRAVIK_SHA_NI
    // The SHA extensions are bit 29 of EBX in leaf 7 (not every compiler's
    // __builtin_cpu_supports knows them).
    static const bool available = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        // Computed once per process by the static initialiser. SSSE3 and SSE4.1 are checked too,
        // because BlocksShaNi uses their byte shuffles, alignr and blends.
        const bool sha = __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx >> 29) & 1u;
        return sha && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3");
    }();
    return available;
#else
    return false;
#endif
}

// A request for hardware is dropped silently when the CPU lacks it; both paths produce the same
// digest.
Sha256::Sha256(bool hardware) : hardware_(hardware && Sha256HardwareAvailable()) {
    Reset();
}

void Sha256::Reset() {
    state_ = kInitial;
    pendingBytes_ = 0;
    totalBytes_ = 0;
}

void Sha256::Blocks(const std::uint8_t* data, std::size_t count) {
#ifdef TRAVIK_SHA_NI
    if (hardware_) {
        BlocksShaNi(state_.data(), data, count);
        return;
    }
#endif
    BlocksPortable(state_.data(), data, count);
}

// A partly filled block is completed first; if the input runs out before 64 bytes, Update just
// returns. Whole blocks are then hashed straight from the input, and the remainder under 64 bytes
// is kept. For example, 10 pending bytes plus 100 new ones: 54 complete the block and 46 are kept.
void Sha256::Update(ConstBytes data) {
    totalBytes_ += data.size();
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    if (pendingBytes_ > 0) {
        const std::size_t take = std::min(left, pending_.size() - pendingBytes_);
        std::memcpy(pending_.data() + pendingBytes_, p, take);
        pendingBytes_ += take;
        p += take;
        left -= take;
        if (pendingBytes_ < pending_.size()) {
            return;
        }
        Blocks(pending_.data(), 1);
        pendingBytes_ = 0;
    }
    Blocks(p, left / 64);
    p += left / 64 * 64;
    left %= 64;
    std::memcpy(pending_.data(), p, left);
    pendingBytes_ = left;
}

Sha256::Digest Sha256::Final() {
    // bits is captured before the padding goes through Update, which also adds to totalBytes_.
    const std::uint64_t bits = totalBytes_ * 8;
    std::array<std::uint8_t, 72> tail{};
    tail[0] = 0x80;
    // Pad to 56 bytes past a block boundary, then the length.
    const std::size_t pad = (pendingBytes_ < 56 ? 56 : 120) - pendingBytes_;
    for (int i = 0; i < 8; ++i) {
        tail[pad + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    }
    Update(ConstBytes(tail.data(), pad + 8));
    Digest digest{};
    for (std::size_t i = 0; i < 8; ++i) {
        for (int b = 0; b < 4; ++b) {
            digest[4 * i + b] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * b));
        }
    }
    // After Reset the object starts a new hash, so calling Final again without Update gives the
    // digest of empty input.
    Reset();
    return digest;
}

std::string HexDigest(const Sha256::Digest& digest) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

// progress receives the running byte total after each read; returning false stops the hash with
// ECANCELED. Any read error other than EINTR stops it with that errno.
FileHash HashFile(const std::string& path, const std::function<bool(std::uint64_t)>& progress) {
    constexpr std::size_t kPiece = 1 << 20;
    FileHash result;
    capture::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        result.error = errno;
        return result;
    }
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<std::uint8_t> buffer(kPiece);
    Sha256 sha;
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result.error = errno;
            return result;
        }
        if (n == 0) {
            break;
        }
        sha.Update(ConstBytes(buffer.data(), static_cast<std::size_t>(n)));
        result.bytes += static_cast<std::uint64_t>(n);
        if (progress && !progress(result.bytes)) {
            result.error = ECANCELED;
            return result;
        }
    }
    result.hex = HexDigest(sha.Final());
    return result;
}

}  // namespace travik::exporting
