// Byte-sum kernels for the checksum and its block cache.
#include "buffer/buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bytes are added as unsigned values in 64 bits and the result is cut to 32, so it is the sum
// modulo 2^32. A count of 0 gives 0.
uint32_t ByteSum(const uint8_t* data, size_t count)
{
    uint64_t total = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    for (; i + 64 <= count; i += 64) {
        const __m128i* p = reinterpret_cast<const __m128i*>(data + i);
        // The absolute difference to zero is the byte itself, so each load yields two 64-bit lanes
        // holding the sum of 8 bytes, at most 8 * 255 = 2040 per step.
        a0 = _mm_add_epi64(a0, _mm_sad_epu8(_mm_loadu_si128(p), zero));
        a1 = _mm_add_epi64(a1, _mm_sad_epu8(_mm_loadu_si128(p + 1), zero));
        a2 = _mm_add_epi64(a2, _mm_sad_epu8(_mm_loadu_si128(p + 2), zero));
        a3 = _mm_add_epi64(a3, _mm_sad_epu8(_mm_loadu_si128(p + 3), zero));
    }
    __m128i acc = _mm_add_epi64(_mm_add_epi64(a0, a1), _mm_add_epi64(a2, a3));
    // The aligned store needs a 16-byte boundary; the loads above accept any address.
    alignas(16) uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
    total = lanes[0] + lanes[1];
#endif
    // Takes what the 64-byte steps left: of 150 bytes they cover 128, this loop the last 22.
    // Without SSE2 it sums everything.
    for (; i < count; ++i)
        total += data[i];
    return static_cast<uint32_t>(total);
}

// Sums each byte XORed with the byte before it, prev standing in front of data[0]: {5, 7} after 4
// gives 1 + 2 = 3. Pieces of one run add up to the whole when each call gets the last byte of the
// piece before as prev.
uint32_t XorDiffSum(const uint8_t* data, size_t count, uint8_t prev)
{
    if (count == 0)
        return 0;
    uint64_t total = static_cast<uint8_t>(data[0] ^ prev);
    // The first byte is already counted, so the loads from p - 1 below never reach in front of
    // data.
    size_t i = 1;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i a0 = zero, a1 = zero;
    for (; i + 32 <= count; i += 32) {
        const uint8_t* p = data + i;
        __m128i x0 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1)));
        __m128i x1 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 15)));
        a0 = _mm_add_epi64(a0, _mm_sad_epu8(x0, zero));
        a1 = _mm_add_epi64(a1, _mm_sad_epu8(x1, zero));
    }
    alignas(16) uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi64(a0, a1));
    total += lanes[0] + lanes[1];
#endif
    for (; i < count; ++i)
        total += static_cast<uint8_t>(data[i] ^ data[i - 1]);
    return static_cast<uint32_t>(total);
}

// Gives the results of ByteSum and XorDiffSum in one pass over the data. A caller passing data[0]
// as prev gets a diff of only the steps inside the data, since the first XOR is then 0.
void SumAndDiff(const uint8_t* data, size_t count, uint8_t prev, uint32_t& sum, uint32_t& diff)
{
    sum = 0;
    diff = 0;
    if (count == 0)
        return;
    uint64_t s = data[0];
    uint64_t d = static_cast<uint8_t>(data[0] ^ prev);
    size_t i = 1;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i s0 = zero, s1 = zero, d0 = zero, d1 = zero;
    for (; i + 32 <= count; i += 32) {
        const uint8_t* p = data + i;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        // The same 16 positions moved back by one, so the XOR pairs each byte with its
        // predecessor.
        __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 15));
        s0 = _mm_add_epi64(s0, _mm_sad_epu8(a, zero));
        s1 = _mm_add_epi64(s1, _mm_sad_epu8(b, zero));
        d0 = _mm_add_epi64(d0, _mm_sad_epu8(_mm_xor_si128(a, pa), zero));
        d1 = _mm_add_epi64(d1, _mm_sad_epu8(_mm_xor_si128(b, pb), zero));
    }
    alignas(16) uint64_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi64(s0, s1));
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 2), _mm_add_epi64(d0, d1));
    s += lanes[0] + lanes[1];
    d += lanes[2] + lanes[3];
#endif
    for (; i < count; ++i) {
        s += data[i];
        d += static_cast<uint8_t>(data[i] ^ data[i - 1]);
    }
    sum = static_cast<uint32_t>(s);
    diff = static_cast<uint32_t>(d);
}
