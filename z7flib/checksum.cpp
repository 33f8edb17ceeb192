#include "z7flib/checksum.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The register through zlib, which inverts on entry and on return.
std::uint32_t ZlibChecksum(std::uint32_t crc, const std::uint8_t* bytes, std::uint64_t size) {
    uLong z = ~crc & 0xFFFFFFFFul;
    while (size > 0) {
        const auto piece = static_cast<uInt>(std::min<std::uint64_t>(size, std::numeric_limits<uInt>::max()));
        z = crc32(z, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(~z);
}

#if defined(__x86_64__)

// Carry-less multiplication folds 64 bytes at a time into four 128-bit
// lanes, then the lanes into one, then the remainder modulo the polynomial by
// Barrett reduction: the same register as the table, several times faster.
// The constants are powers of x modulo the reflected polynomial:
// x^(4*128+32), x^(4*128-32), x^(128+32), x^(128-32), x^64, and the polynomial
// with its Barrett quotient.
#define V_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

V_CLMUL_TARGET inline __m128i Load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x times both halves of k, added to the next 128 bits.
V_CLMUL_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

V_CLMUL_TARGET std::uint32_t FoldedChecksum(std::uint32_t crc, const std::uint8_t* p, std::uint64_t size) {
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i polyMu = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = Load(p + 16);
    __m128i x3 = Load(p + 32);
    __m128i x4 = Load(p + 48);
    p += 64;
    size -= 64;
    for (; size >= 64; size -= 64, p += 64) {
        x1 = Fold(x1, k1k2, Load(p));
        x2 = Fold(x2, k1k2, Load(p + 16));
        x3 = Fold(x3, k1k2, Load(p + 32));
        x4 = Fold(x4, k1k2, Load(p + 48));
    }
    __m128i x = Fold(x1, k3k4, x2);
    x = Fold(x, k3k4, x3);
    x = Fold(x, k3k4, x4);
    for (; size >= 16; size -= 16, p += 16) x = Fold(x, k3k4, Load(p));

    // 128 bits to 64, then to 32 with Barrett reduction.
    x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(k3k4, x, 0x01));
    x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k5, 0x00));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), polyMu, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), polyMu, 0x00);
    crc = static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
    return size ? ZlibChecksum(crc, p, size) : crc;
}

bool HasCarrylessMultiply() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

#endif

}  // namespace

std::uint32_t BlockChecksum(const void* data, std::uint64_t size) { return BlockChecksum(0, data, size); }

std::uint32_t BlockChecksum(std::uint32_t crc, const void* data, std::uint64_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
#if defined(__x86_64__)
    if (size >= 64 && HasCarrylessMultiply()) return FoldedChecksum(crc, bytes, size);
#endif
    return ZlibChecksum(crc, bytes, size);
}

#undef V_CLMUL_TARGET
