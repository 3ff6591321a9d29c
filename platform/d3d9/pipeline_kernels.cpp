#include "platform/d3d9/pipeline_kernels.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace platform::d3d9::pipe {

namespace base {
typedef std::uint32_t V __attribute__((vector_size(16)));
typedef std::uint16_t W __attribute__((vector_size(16)));
typedef std::uint8_t B __attribute__((vector_size(16)));
typedef std::int32_t M __attribute__((vector_size(16)));
inline bool all_lanes(M m) { return _mm_movemask_epi8((__m128i)m) == 0xFFFF; }
inline bool all_opaque(V v) { return all_lanes((M)((v & 0xFF000000u) == 0xFF000000u)); }
inline bool all_clear(V v) { return all_lanes((M)((v & 0xFF000000u) == 0)); }
inline V gather(const std::uint32_t* base, V j)
{
    V r;
    for (int k = 0; k < 4; ++k)
        r[k] = base[j[k]];
    return r;
}
inline W mulhi(W a, W b) { return (W)_mm_mulhi_epu16((__m128i)a, (__m128i)b); }
inline V adds8(V a, V b) { return (V)_mm_adds_epu8((__m128i)a, (__m128i)b); }
inline V load_part(const std::uint32_t* p, std::size_t n)
{
    if (n == 0)
        return V{};
    const __m128i first = n >= 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))
                                 : _mm_cvtsi32_si128(int(p[0]));
    if (n < 3)
        return (V)first;
    return (V)_mm_unpacklo_epi64(first, _mm_cvtsi32_si128(int(p[2])));
}
inline void store_part(std::uint32_t* p, V v, std::size_t n)
{
    if (n >= 2)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), (__m128i)v);
    else
        p[0] = v[0];
    if (n >= 3)
        p[2] = v[2];
}
constexpr const char* kernel_set_name = "baseline";
#include "platform/d3d9/pipeline_kernels.inc"
} // namespace base

#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {
typedef std::uint32_t V __attribute__((vector_size(32)));
typedef std::uint16_t W __attribute__((vector_size(32)));
typedef std::uint8_t B __attribute__((vector_size(32)));
typedef std::int32_t M __attribute__((vector_size(32)));
inline bool all_opaque(V v) { return _mm256_testc_si256((__m256i)v, _mm256_set1_epi32(int(0xFF000000u))); }
inline bool all_clear(V v) { return _mm256_testz_si256((__m256i)v, _mm256_set1_epi32(int(0xFF000000u))); }
inline V gather(const std::uint32_t* base, V j)
{
    return (V)_mm256_i32gather_epi32(reinterpret_cast<const int*>(base), (__m256i)j, 4);
}
inline W mulhi(W a, W b) { return (W)_mm256_mulhi_epu16((__m256i)a, (__m256i)b); }
inline V adds8(V a, V b) { return (V)_mm256_adds_epu8((__m256i)a, (__m256i)b); }
inline __m256i lanes_below(std::size_t n)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(int(n)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
inline V load_part(const std::uint32_t* p, std::size_t n)
{
    return (V)_mm256_maskload_epi32(reinterpret_cast<const int*>(p), lanes_below(n));
}
inline void store_part(std::uint32_t* p, V v, std::size_t n)
{
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), lanes_below(n), (__m256i)v);
}
constexpr const char* kernel_set_name = "avx2";
#include "platform/d3d9/pipeline_kernels.inc"
} // namespace wide
#pragma GCC pop_options

const kernels& baseline_kernels() { return base::table; }

const kernels* avx2_kernels()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has ? &wide::table : nullptr;
}

const kernels& active_kernels()
{
    static const kernels& chosen = avx2_kernels() ? *avx2_kernels() : baseline_kernels();
    return chosen;
}

} // namespace platform::d3d9::pipe
