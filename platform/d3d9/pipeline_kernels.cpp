/*
 * Compiles one shared body of row kernels twice, for baseline x86-64 and for AVX2, and picks a set
 * at run time. Each namespace first defines the vector types and small helpers that differ between
 * the two widths, then includes the body, which yields that namespace's table. The AVX2 half
 * borrows the baseline's four-pixel loads and stores for its partial vectors. Callers reach the
 * kernels through active_kernels, which settles the choice on its first call.
 */
#include "platform/d3d9/pipeline_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::d3d9::pipe {

namespace base {
namespace narrow = base;
typedef std::uint32_t V __attribute__((vector_size(16)));
typedef std::uint16_t W __attribute__((vector_size(16)));
typedef std::uint8_t B __attribute__((vector_size(16)));
typedef std::int32_t M __attribute__((vector_size(16)));
// Every alpha byte (the top byte of each lane) equal to x.
inline bool all_alpha(V v, int x)
{
    // The byte comparison yields one mask bit per byte, and 0x8888 keeps bits 3, 7, 11 and 15, the
    // alpha bytes of the four pixels.
    return (_mm_movemask_epi8(_mm_cmpeq_epi8((__m128i)v, _mm_set1_epi8(char(x)))) & 0x8888) == 0x8888;
}
inline bool all_opaque(V v) { return all_alpha(v, 0xFF); }
inline bool all_clear(V v) { return all_alpha(v, 0); }
inline V gather(const std::uint32_t* base, V j)
{
    // Baseline x86-64 has no gather instruction, so the lanes are read one by one. Indices count
    // pixels, not bytes.
    V r;
    for (int k = 0; k < 4; ++k)
        r[k] = base[j[k]];
    return r;
}
inline W mulhi(W a, W b) { return (W)_mm_mulhi_epu16((__m128i)a, (__m128i)b); }
inline V adds8(V a, V b) { return (V)_mm_adds_epu8((__m128i)a, (__m128i)b); }
// Up to four pixels, the rest of the lanes zero, with plain loads.
inline __m128i load_part4(const std::uint32_t* p, std::size_t n)
{
    // No pixel past p + n is read, so a row may end right at the end of its memory.
    if (n >= 4)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (n == 0)
        return _mm_setzero_si128();
    const __m128i first = n >= 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)) : _mm_cvtsi32_si128(int(p[0]));
    if (n < 3)
        return first;
    // Three pixels load as a pair and a single, giving lanes p[0], p[1], p[2], 0.
    return _mm_unpacklo_epi64(first, _mm_cvtsi32_si128(int(p[2])));
}
inline void store_part4(std::uint32_t* p, __m128i v, std::size_t n)
{
    if (n >= 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        return;
    }
    if (n >= 2)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    else if (n == 1)
        p[0] = std::uint32_t(_mm_cvtsi128_si32(v));
    // The pair was stored above; unpacking the high half brings lane 2 down to where it can be
    // extracted. Pixels past n keep their values.
    if (n == 3)
        p[2] = std::uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v)));
}
inline V load_part(const std::uint32_t* p, std::size_t n) { return (V)load_part4(p, n); }
inline void store_part(std::uint32_t* p, V v, std::size_t n) { store_part4(p, (__m128i)v, n); }
// A row of four pixels fills a vector: rows are not paired.
struct row_pair {};
constexpr bool rows_in_pairs = false;
constexpr const char* kernel_set_name = "baseline";
#include "platform/d3d9/pipeline_kernels.inc"
} // namespace base

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace wide {
// Rows of at most four pixels take the baseline's vectors.
namespace narrow = base;
// Functions up to the matching pop are compiled for AVX2, so they may run only once avx2_kernels
// has found support for it.
typedef std::uint32_t V __attribute__((vector_size(32)));
typedef std::uint16_t W __attribute__((vector_size(32)));
typedef std::uint8_t B __attribute__((vector_size(32)));
typedef std::int32_t M __attribute__((vector_size(32)));
// testc is true when every bit of the mask is set in v, which here means all eight alpha bytes are
// 0xFF. The testz below is true when none is set.
inline bool all_opaque(V v) { return _mm256_testc_si256((__m256i)v, _mm256_set1_epi32(int(0xFF000000u))); }
inline bool all_clear(V v) { return _mm256_testz_si256((__m256i)v, _mm256_set1_epi32(int(0xFF000000u))); }
inline V gather(const std::uint32_t* base, V j)
{
    // The scale of 4 turns pixel indices into byte offsets.
    return (V)_mm256_i32gather_epi32(reinterpret_cast<const int*>(base), (__m256i)j, 4);
}
inline W mulhi(W a, W b) { return (W)_mm256_mulhi_epu16((__m256i)a, (__m256i)b); }
inline V adds8(V a, V b) { return (V)_mm256_adds_epu8((__m256i)a, (__m256i)b); }
// Partial vectors in two halves of plain loads and stores (masked moves
// are slow on some processors).
inline V load_part(const std::uint32_t* p, std::size_t n)
{
    const __m128i low = base::load_part4(p, n);
    // n is unsigned, so n - 4 is formed only when n exceeds 4; otherwise it would wrap to a huge
    // count.
    const __m128i high = n > 4 ? base::load_part4(p + 4, n - 4) : _mm_setzero_si128();
    return (V)_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}
inline void store_part(std::uint32_t* p, V v, std::size_t n)
{
    base::store_part4(p, _mm256_castsi256_si128((__m256i)v), n);
    if (n > 4)
        base::store_part4(p + 4, _mm256_extracti128_si256((__m256i)v, 1), n - 4);
}
// Two rows of at most four pixels in one vector, the first in the lower
// half.
struct row_pair {
    // Both rows have the same n, and lanes past n in either half are zero.
    static V load(const std::uint32_t* a, const std::uint32_t* b, std::size_t n)
    {
        return (V)_mm256_inserti128_si256(_mm256_castsi128_si256(base::load_part4(a, n)), base::load_part4(b, n), 1);
    }
    static void store(std::uint32_t* a, std::uint32_t* b, V v, std::size_t n)
    {
        base::store_part4(a, _mm256_castsi256_si128((__m256i)v), n);
        base::store_part4(b, _mm256_extracti128_si256((__m256i)v, 1), n);
    }
};
constexpr bool rows_in_pairs = true;
constexpr const char* kernel_set_name = "avx2";
#include "platform/d3d9/pipeline_kernels.inc"
} // namespace wide
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const kernels& baseline_kernels() { return base::table; }

const kernels* avx2_kernels()
{
    // The processor is asked once, on the first call, and the answer is kept.
    static const bool has = __builtin_cpu_supports("avx2");
    return has ? &wide::table : nullptr;
}

const kernels& active_kernels()
{
    // Bound once, so later calls return the same table and a reference to it may be held.
    static const kernels& chosen = avx2_kernels() ? *avx2_kernels() : baseline_kernels();
    return chosen;
}

} // namespace platform::d3d9::pipe
