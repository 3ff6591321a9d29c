// Writes a VP8 video in an IVF file for content that has no video tool:
// runs of plain-coloured frames, each run a colour (RRGGBB in hex) and a
// number of frames, at FPS frames per second.
//
//     ivfplain OUT.ivf WIDTH HEIGHT FPS RRGGBB:FRAMES [RRGGBB:FRAMES ...]

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

int usage()
{
    std::fprintf(stderr, "usage: ivfplain OUT.ivf WIDTH HEIGHT FPS RRGGBB:FRAMES [RRGGBB:FRAMES ...]\n");
    return 2;
}

// The colour is kept already converted to Y, U and V, so encoding a frame only has to fill each
// plane with one byte.
struct Run {
    std::uint8_t y, u, v;
    int frames;
};

// Adding 0.5 before the cast, which truncates, rounds to the nearest integer: 81.48 gives 81 and
// 239.996 gives 240. The range test comes first because casting an out-of-range double to a byte
// is undefined.
std::uint8_t clamp_byte(double value) { return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value + 0.5); }

// RRGGBB:FRAMES as a run of frames in studio-range BT.601 luma and chroma.
bool parse_run(const std::string& text, Run& run)
{
    const std::size_t colon = text.find(':');
    // The colon must sit at index 6, which fixes the colour at six characters and lets the frame
    // count be read from index 7.
    if (colon != 6)
        return false;
    const std::string hex = text.substr(0, 6);
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(hex.c_str(), &end, 16);
    if (end != hex.c_str() + hex.size())
        return false;
    // Text without leading digits gives 0 here, so the test for a positive count rejects it too.
    run.frames = std::atoi(text.c_str() + 7);
    if (run.frames <= 0)
        return false;
    const double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    // For FF0000 the sums are 81.48, 90.21 and 239.996, stored as 81, 90 and 240; white has luma
    // 235, not 255.
    run.y = clamp_byte(16 + 0.2568 * r + 0.5041 * g + 0.0979 * b);
    run.u = clamp_byte(128 - 0.1482 * r - 0.2910 * g + 0.4392 * b);
    run.v = clamp_byte(128 + 0.4392 * r - 0.3678 * g - 0.0714 * b);
    return true;
}

// Emits the lowest byte first whatever the host's byte order: 640 in two bytes becomes 80 02 in
// hex.
void put_le(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
        return usage();
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const int fps = std::atoi(argv[4]);
    // Both sizes must be even because each chroma plane has half the width and half the height.
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || fps <= 0)
        return usage();
    std::vector<Run> runs;
    for (int i = 5; i < argc; ++i) {
        Run run{};
        if (!parse_run(argv[i], run))
            return usage();
        runs.push_back(run);
    }

    vpx_codec_enc_cfg_t cfg;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
        return 1;
    cfg.g_w = static_cast<unsigned>(width);
    cfg.g_h = static_cast<unsigned>(height);
    // One tick lasts one frame, so a timestamp is simply the frame's number and each duration is
    // 1.
    cfg.g_timebase.num = 1;
    cfg.g_timebase.den = fps;
    cfg.g_threads = 1;
    // With no lookahead and no frame dropping, each picture should yield one packet, which the
    // count check after encoding relies on.
    cfg.g_lag_in_frames = 0;
    cfg.rc_dropframe_thresh = 0;
    cfg.rc_end_usage = VPX_VBR;
    cfg.rc_target_bitrate = 4000;
    cfg.rc_min_quantizer = 0;
    cfg.rc_max_quantizer = 0;
    vpx_codec_ctx_t encoder;
    if (vpx_codec_enc_init(&encoder, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) {
        std::fprintf(stderr, "ivfplain: the VP8 encoder does not start\n");
        return 1;
    }

    std::vector<Bytes> packets;
    const auto collect = [&] {
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&encoder, &iter))
            if (packet->kind == VPX_CODEC_CX_FRAME_PKT) {
                const auto* data = static_cast<const std::uint8_t*>(packet->data.frame.buf);
                // The bytes are copied because the encoder owns the packet's buffer and may reuse
                // it on the next encode call.
                packets.emplace_back(data, data + packet->data.frame.sz);
            }
    };
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    const std::size_t chroma = static_cast<std::size_t>(width / 2) * (height / 2);
    // I420 layout: full Y, then U, then V. At 64 x 48 that is 3072 + 768 + 768 = 4608 bytes.
    Bytes planes(luma + 2 * chroma);
    vpx_codec_pts_t pts = 0;
    bool failed = false;
    // The timestamp runs on across runs instead of restarting, so it ends as the total number of
    // frames.
    for (const Run& run : runs)
        for (int k = 0; k < run.frames && !failed; ++k, ++pts) {
            std::fill(planes.begin(), planes.begin() + static_cast<std::ptrdiff_t>(luma), run.y);
            std::fill(planes.begin() + static_cast<std::ptrdiff_t>(luma),
                      planes.begin() + static_cast<std::ptrdiff_t>(luma + chroma), run.u);
            std::fill(planes.begin() + static_cast<std::ptrdiff_t>(luma + chroma), planes.end(), run.v);
            vpx_image_t image;
            // The image borrows the memory of planes without copying; alignment 1 keeps rows free
            // of padding, matching the tightly packed buffer.
            vpx_img_wrap(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(width), static_cast<unsigned>(height), 1,
                         planes.data());
            failed = vpx_codec_encode(&encoder, &image, pts, 1, 0, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK;
            collect();
        }
    if (!failed) {
        // A null image tells the encoder to flush, and the last collect picks up whatever it still
        // held.
        vpx_codec_encode(&encoder, nullptr, 0, 1, 0, VPX_DL_GOOD_QUALITY);
        collect();
    }
    vpx_codec_destroy(&encoder);
    if (failed || packets.size() != static_cast<std::size_t>(pts)) {
        std::fprintf(stderr, "ivfplain: the VP8 encoder failed or dropped frames\n");
        return 1;
    }

    // The IVF file header takes 32 bytes, the length stated in its own third field. The rate is
    // fps over 1, matching the encoder's timebase.
    Bytes out{'D', 'K', 'I', 'F'};
    put_le(out, 0, 2);
    put_le(out, 32, 2);
    out.insert(out.end(), {'V', 'P', '8', '0'});
    put_le(out, static_cast<std::uint64_t>(width), 2);
    put_le(out, static_cast<std::uint64_t>(height), 2);
    put_le(out, static_cast<std::uint64_t>(fps), 4);
    put_le(out, 1, 4);
    put_le(out, packets.size(), 4);
    put_le(out, 0, 4);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        put_le(out, packets[i].size(), 4);
        // The packet's index serves as its timestamp, which holds only because the packet count
        // was checked against the frame count.
        put_le(out, i, 8);
        out.insert(out.end(), packets[i].begin(), packets[i].end());
    }
    // The output is opened only after encoding has succeeded, so an encoder failure leaves an
    // existing file untouched. A failed open also shows in the check after the write.
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "ivfplain: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
