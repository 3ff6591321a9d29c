/*
 * Builds video files in memory from plain pictures, with contents a test can predict. Pictures
 * come from FlatYuv or NumberedFrames. For VP8 they pass through EncodeVp8 and then MakeIvf, which
 * wraps the packets by hand so that header fields can be made to disagree with the content.
 * EncodeTheora does encoding and Ogg paging in one go. Both encoders run at their finest quality,
 * so that a decoded luma stays close to its source and GreyOfLuma can tell which grey to expect.
 */
#pragma once
// Small video files for the tests, made with the libvpx and libtheora
// encoders: VP8 frames in IVF files and Theora in Ogg files.

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace video_test {

using Bytes = std::vector<std::uint8_t>;

// A 4:2:0 picture: full-size luma, chroma of half the size rounded up.
struct YuvImage {
    int width = 0;
    int height = 0;
    Bytes y, u, v;

    // Rounding up keeps a chroma sample for the last odd column: width 17 gives 9.
    int ChromaWidth() const { return (width + 1) / 2; }
    int ChromaHeight() const { return (height + 1) / 2; }
};

// The default chroma of 128 is neutral, so a picture given only a luma is grey.
inline YuvImage FlatYuv(int width, int height, std::uint8_t y, std::uint8_t u = 128, std::uint8_t v = 128)
{
    YuvImage image;
    image.width = width;
    image.height = height;
    image.y.assign(static_cast<std::size_t>(width) * height, y);
    image.u.assign(static_cast<std::size_t>(image.ChromaWidth()) * image.ChromaHeight(), u);
    image.v.assign(static_cast<std::size_t>(image.ChromaWidth()) * image.ChromaHeight(), v);
    return image;
}

// Grey frames whose luma tells them apart: frame k has luma LumaOfFrame(k).
inline std::uint8_t LumaOfFrame(int k) { return static_cast<std::uint8_t>(16 + (k * 10) % 220); }

// Luma runs 16, 26, 36 up to 226 and then repeats: frame 22 has the same luma as frame 0, so only
// 22 frames in a row can be told apart.
inline std::vector<YuvImage> NumberedFrames(int count, int width = 16, int height = 16)
{
    std::vector<YuvImage> frames;
    for (int k = 0; k < count; ++k)
        frames.push_back(FlatYuv(width, height, LumaOfFrame(k)));
    return frames;
}

// ---- VP8 and IVF ----

// One compressed VP8 frame per picture (all the same size).
inline std::vector<Bytes> EncodeVp8(const std::vector<YuvImage>& frames)
{
    // The size is taken from the first picture, so an empty list has to leave before that.
    if (frames.empty())
        return {};
    const int width = frames[0].width;
    const int height = frames[0].height;
    vpx_codec_enc_cfg_t cfg;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
        throw std::runtime_error("VP8 encoder configuration");
    cfg.g_w = static_cast<unsigned>(width);
    cfg.g_h = static_cast<unsigned>(height);
    // One tick is a thirtieth of a second, so the picture index serves as timestamp and each
    // picture lasts one tick.
    cfg.g_timebase.num = 1;
    cfg.g_timebase.den = 30;
    cfg.g_threads = 1;
    // No lookahead and no dropping: both would break the rule of one packet per picture that is
    // checked at the end.
    cfg.g_lag_in_frames = 0;
    cfg.rc_dropframe_thresh = 0;
    cfg.rc_end_usage = VPX_VBR;
    cfg.rc_target_bitrate = 4000;
    // Minimum and maximum are both 0, which pins the quantizer at its finest step whatever the
    // bitrate asks for.
    cfg.rc_min_quantizer = 0;
    cfg.rc_max_quantizer = 0;
    vpx_codec_ctx_t encoder;
    if (vpx_codec_enc_init(&encoder, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
        throw std::runtime_error("VP8 encoder start");

    std::vector<Bytes> packets;
    // Drains what the encoder has ready. The bytes are copied because the packet memory belongs to
    // the encoder and is only good until the next call on it.
    auto collect = [&] {
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&encoder, &iter))
            if (packet->kind == VPX_CODEC_CX_FRAME_PKT) {
                const auto* data = static_cast<const std::uint8_t*>(packet->data.frame.buf);
                packets.emplace_back(data, data + packet->data.frame.sz);
            }
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const YuvImage& f = frames[i];
        // I420 wants the Y, U and V planes one after another in a single block. The wrap below
        // only points into this buffer, so it must live until the encode call returns.
        Bytes planar(f.y);
        planar.insert(planar.end(), f.u.begin(), f.u.end());
        planar.insert(planar.end(), f.v.begin(), f.v.end());
        vpx_image_t image;
        vpx_img_wrap(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(width), static_cast<unsigned>(height), 1,
                     planar.data());
        if (vpx_codec_encode(&encoder, &image, static_cast<vpx_codec_pts_t>(i), 1, 0, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK)
            throw std::runtime_error("VP8 encoding");
        collect();
    }
    // A null picture tells the encoder that the input has ended, and the last collect picks up
    // anything it still held.
    vpx_codec_encode(&encoder, nullptr, 0, 1, 0, VPX_DL_GOOD_QUALITY);
    collect();
    vpx_codec_destroy(&encoder);
    // Callers pair packet i with picture i, so a differing count is an error rather than a shorter
    // result.
    if (packets.size() != frames.size())
        throw std::runtime_error("VP8 encoder dropped frames");
    return packets;
}

// The rate is divided by the scale to give frames per second. The fields are written as given, so
// a test can also describe a file that does not match its frames.
struct IvfHeader {
    int width = 16;
    int height = 16;
    std::uint32_t rate = 30;
    std::uint32_t scale = 1;
    std::int64_t frameCount = -1; // -1: the number of frames written
    int version = 0;
};

// Writes the lowest byte first and drops what does not fit in the given count: 0x1234 in 2 bytes
// gives 34 12.
inline void PutLe(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline Bytes IvfHeaderBytes(const IvfHeader& h, std::size_t framesWritten)
{
    Bytes out{'D', 'K', 'I', 'F'};
    PutLe(out, static_cast<std::uint64_t>(h.version), 2);
    // The header states its own length: the fields written here add up to 32 bytes.
    PutLe(out, 32, 2);
    out.insert(out.end(), {'V', 'P', '8', '0'});
    PutLe(out, static_cast<std::uint64_t>(h.width), 2);
    PutLe(out, static_cast<std::uint64_t>(h.height), 2);
    PutLe(out, h.rate, 4);
    PutLe(out, h.scale, 4);
    PutLe(out, h.frameCount < 0 ? framesWritten : static_cast<std::uint64_t>(h.frameCount), 4);
    PutLe(out, 0, 4);
    return out;
}

// A sizeField of 0 or more replaces only the stated size; the whole frame is still appended. That
// makes a frame that claims more or fewer bytes than follow it.
inline void AppendIvfFrame(Bytes& out, const Bytes& frame, std::uint64_t timestamp, std::int64_t sizeField = -1)
{
    PutLe(out, sizeField < 0 ? frame.size() : static_cast<std::uint64_t>(sizeField), 4);
    PutLe(out, timestamp, 8);
    out.insert(out.end(), frame.begin(), frame.end());
}

// Timestamps are the frame indexes. Two frames of 10 bytes give 32 + 2 * (12 + 10) = 76 bytes.
inline Bytes MakeIvf(const IvfHeader& header, const std::vector<Bytes>& frames)
{
    Bytes out = IvfHeaderBytes(header, frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        AppendIvfFrame(out, frames[i], i);
    return out;
}

// ---- Theora in Ogg ----

struct TheoraOptions {
    int pictureWidth = 16;
    int pictureHeight = 16;
    int pictureX = 0;
    int pictureY = 0;
    std::uint32_t fpsNumerator = 30;
    std::uint32_t fpsDenominator = 1;
    // A key frame at least every this many frames.
    int keyframeInterval = 64;
    // One Ogg page per frame (so that the index has many pages).
    bool pagePerFrame = false;
};

// frames hold the pictures (of the picture size); they are placed at the
// picture offset inside the coded frame.
inline Bytes EncodeTheora(const std::vector<YuvImage>& frames, const TheoraOptions& o = {})
{
    th_info info;
    th_info_init(&info);
    // Theora codes whole blocks of 16 x 16, so offset plus picture is rounded up to a multiple of
    // 16: offset 4 and width 16 give 32.
    info.frame_width = static_cast<ogg_uint32_t>((o.pictureX + o.pictureWidth + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((o.pictureY + o.pictureHeight + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(o.pictureWidth);
    info.pic_height = static_cast<ogg_uint32_t>(o.pictureHeight);
    info.pic_x = static_cast<ogg_uint32_t>(o.pictureX);
    info.pic_y = static_cast<ogg_uint32_t>(o.pictureY);
    info.fps_numerator = o.fpsNumerator;
    info.fps_denominator = o.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    // With no target bitrate the encoder goes by quality, and 63 is the top of its scale.
    info.target_bitrate = 0;
    info.quality = 63;
    // Six bits of the granule position count frames since the last key frame, which allows an
    // interval of up to 1 << 6 = 64, the default in the options.
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder)
        throw std::runtime_error("Theora encoder start");
    // A local copy, because the encoder writes the interval it really uses back through the
    // pointer.
    ogg_uint32_t interval = static_cast<ogg_uint32_t>(o.keyframeInterval);
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof interval);

    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x1234);
    Bytes out;
    ogg_page page;
    // A page only points into the stream's memory, so it is copied out before the next page is
    // asked for.
    auto write = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };

    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        // The first header alone on the first page.
        if (packet.b_o_s)
            while (ogg_stream_flush(&stream, &page))
                write(page);
    }
    th_comment_clear(&comment);
    // Ends the header pages here, so that the first video packet starts on a new page as Ogg
    // Theora requires.
    while (ogg_stream_flush(&stream, &page))
        write(page);

    const int frameWidth = static_cast<int>((o.pictureX + o.pictureWidth + 15) & ~15);
    const int frameHeight = static_cast<int>((o.pictureY + o.pictureHeight + 15) & ~15);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const YuvImage& f = frames[i];
        // The area around the picture is black: luma 16 with neutral chroma.
        YuvImage full = FlatYuv(frameWidth, frameHeight, 16);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                full.y[static_cast<std::size_t>(o.pictureY + y) * frameWidth + o.pictureX + x] =
                    f.y[static_cast<std::size_t>(y) * f.width + x];
        for (int y = 0; y < f.ChromaHeight(); ++y)
            for (int x = 0; x < f.ChromaWidth(); ++x) {
                // Chroma has half the resolution, so the offset is halved too: a picture at x = 4
                // starts at chroma column 2.
                const std::size_t to = static_cast<std::size_t>(o.pictureY / 2 + y) * full.ChromaWidth() +
                                       static_cast<std::size_t>(o.pictureX / 2 + x);
                full.u[to] = f.u[static_cast<std::size_t>(y) * f.ChromaWidth() + x];
                full.v[to] = f.v[static_cast<std::size_t>(y) * f.ChromaWidth() + x];
            }
        th_ycbcr_buffer buffer;
        buffer[0] = {frameWidth, frameHeight, frameWidth, full.y.data()};
        buffer[1] = {full.ChromaWidth(), full.ChromaHeight(), full.ChromaWidth(), full.u.data()};
        buffer[2] = {full.ChromaWidth(), full.ChromaHeight(), full.ChromaWidth(), full.v.data()};
        if (th_encode_ycbcr_in(encoder, buffer) != 0)
            throw std::runtime_error("Theora encoding");
        // The flag on the final picture makes the encoder mark its last packet as the end of the
        // stream.
        const int last = i + 1 == frames.size() ? 1 : 0;
        while (th_encode_packetout(encoder, last, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        // Flushing forces out a page even when it is nearly empty; pageout waits until enough data
        // has gathered, so small frames share a page.
        if (o.pagePerFrame) {
            while (ogg_stream_flush(&stream, &page))
                write(page);
        } else {
            while (ogg_stream_pageout(&stream, &page))
                write(page);
        }
    }
    // Writes the packets still waiting for a full page, which would otherwise be lost.
    while (ogg_stream_flush(&stream, &page))
        write(page);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return out;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The grey that studio-range luma y gives: 255 * (y - 16) / 219, rounded.
inline int GreyOfLuma(int y)
{
    // Doubling both sides and adding 219 rounds to nearest in integers: luma 26 gives 5319 / 438 =
    // 12. Values outside 16 to 235 are clamped to 0 or 255.
    const int g = ((y - 16) * 255 * 2 + 219) / (219 * 2);
    return g < 0 ? 0 : (g > 255 ? 255 : g);
}

} // namespace video_test
