#pragma once
// Table-driven conversion of studio-range YCbCr (BT.601) to RGB, and the
// planar 4:2:0 picture the conversions read.

#include <cstdint>

namespace Kiln {

// A decoded picture: a full-size luma plane and two chroma planes of half
// the width and height (rounded up).
struct YuvPicture {
    int width = 0;
    int height = 0;
    const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr}; // Y, Cb (u), Cr (v)
    int strides[3] = {0, 0, 0};
};

// Fills the tables once per process; later calls return at once.
void InitYuvTables();

// The tables; valid after InitYuvTables.
struct YuvTables {
    // Luma table: clamp(floor((76283 (j - 16) + 32768) / 65536)) for j from
    // kLumaMin to kLumaMax, stored from index 0.
    static constexpr int kLumaMin = -227;
    static constexpr int kLumaMax = 481;
    std::uint8_t luma[kLumaMax - kLumaMin + 1];
    int red[256];    // by v
    int blue[256];   // by u
    int greenU[256]; // 16.16 fixed point, by u
    int greenV[256]; // 16.16 fixed point, by v

    std::uint8_t L(int j) const { return luma[j - kLumaMin]; }
};

const YuvTables& GetYuvTables();

} // namespace Kiln
