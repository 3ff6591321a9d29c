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
    static const bool has = __builtin_cpu_supports("avx2");
    return has ? &wide::table : nullptr;
}

const kernels& active_kernels()
{
    static const kernels& chosen = avx2_kernels() ? *avx2_kernels() : baseline_kernels();
    return chosen;
}

} // namespace platform::d3d9::pipe
