#pragma once
// Sound tests: a pulled audio output (positions move only as far as a test
// pulls), a manual clock, a scratch working folder for content paths, and
// writers of the sound files the readers take: WAV (with any chunks),
// Ogg Vorbis tones through the encoder, AU bytes.

#include <gtest/gtest.h>

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/sound/DSoundManager.h"
#include "framework/core/util/Paths.h"
#include "platform/audio/audio.h"
#include "platform/audio/output.h"
#include "platform/win/win_time.h"
#include "support/framework/core/TempFolder.h"

namespace soundtest {

inline platform::hwnd AnyWindow()
{
    static int marker;
    return reinterpret_cast<platform::hwnd>(&marker);
}

inline void Put16(std::string& s, std::uint16_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

inline void Put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void Put32BigEndian(std::string& s, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One RIFF chunk: id, size (the body's unless given) and body, padded to
// an even size when pad is set.
inline std::string Chunk(const std::string& id, const std::string& body, bool pad = true, std::int64_t size = -1)
{
    std::string s = id;
    Put32(s, size < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(size));
    s += body;
    if (pad && body.size() % 2 == 1)
        s += '\0';
    return s;
}

inline std::string FmtBody(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint16_t tag = 1)
{
    std::string s;
    Put16(s, tag);
    Put16(s, channels);
    Put32(s, rate);
    Put32(s, rate * channels * bits / 8);
    Put16(s, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(s, bits);
    return s;
}

// A RIFF WAVE file of chunks.
inline std::string Riff(const std::string& chunks)
{
    std::string s = "RIFF";
    Put32(s, static_cast<std::uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}

inline std::string Wav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const std::string& data)
{
    return Riff(Chunk("fmt ", FmtBody(channels, rate, bits)) + Chunk("data", data));
}

// 16-bit little-endian samples as bytes.
inline std::string Samples16(const std::vector<std::int16_t>& samples)
{
    std::string s;
    for (std::int16_t v : samples)
        Put16(s, static_cast<std::uint16_t>(v));
    return s;
}

inline std::string Au(std::uint32_t offset, std::uint32_t size, std::uint32_t encoding, std::uint32_t rate,
                      std::uint32_t channels, const std::string& data)
{
    std::string s = ".snd";
    Put32BigEndian(s, offset);
    Put32BigEndian(s, size);
    Put32BigEndian(s, encoding);
    Put32BigEndian(s, rate);
    Put32BigEndian(s, channels);
    s.resize(offset < s.size() ? s.size() : offset, '\0');
    return s + data;
}

// An Ogg Vorbis file of a sine tone.
inline std::string OggTone(int channels, long rate, long frames, double hz = 440.0)
{
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.4f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_page page;
    auto flushPages = [&](bool force) {
        while (force ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
        }
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    flushPages(true);

    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flushPages(false);
            }
        }
    };
    for (long at = 0; at < frames; at += 1024) {
        const long n = std::min(1024L, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * static_cast<double>(at + i) / rate));
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    flushPages(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// MPEG-1 layer III frames of silence (44100 Hz, joint stereo).
inline std::string SilentMpeg(int frames)
{
    std::string s;
    for (int i = 0; i < frames; ++i) {
        s += std::string("\xFF\xFB\x90\x64", 4);
        s += std::string(417 - 4, '\0');
    }
    return s;
}

// A four-channel tracker module: one looped square-wave sample played at
// row 0 of each order, at speed 1 (64 rows last 1.28 s); orders orders.
// Orders from silentFrom on (when given) play a pattern that silences the
// sample at once instead.
inline std::string ModuleSong(int orders = 2, int silentFrom = -1)
{
    std::string s(20, '\0');
    s.replace(0, 4, "song");
    for (int i = 0; i < 31; ++i) {
        std::string header(30, '\0');
        if (i == 0) {
            header[22] = 0; // 32 words
            header[23] = 32;
            header[25] = 64; // volume
            header[29] = 32; // loop of 32 words from 0
        } else {
            header[29] = 1;
        }
        s += header;
    }
    s += static_cast<char>(orders);
    s += static_cast<char>(127);
    std::string table(128, '\0'); // every order plays pattern 0
    if (silentFrom >= 0)
        for (int i = silentFrom; i < orders; ++i)
            table[static_cast<std::size_t>(i)] = 1;
    s += table;
    s += "M.K.";
    std::string pattern(64 * 4 * 4, '\0');
    const int period = 428;
    pattern[0] = static_cast<char>((1 & 0xF0) | (period >> 8));
    pattern[1] = static_cast<char>(period & 0xFF);
    pattern[2] = static_cast<char>((1 & 0x0F) << 4);
    pattern[4 + 2] = 0x0F; // channel 2: set speed 1
    pattern[4 + 3] = 0x01;
    s += pattern;
    if (silentFrom >= 0) {
        std::string silent(64 * 4 * 4, '\0');
        silent[2] = 0x0C; // channel 1: volume 0
        silent[4 + 2] = 0x0F;
        silent[4 + 3] = 0x01;
        s += silent;
    }
    for (int i = 0; i < 64; ++i)
        s += static_cast<char>(i < 32 ? 100 : -100);
    return s;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::audio::set_output_kind(platform::audio::output_kind::pulled);
        platform::audio::set_wave_out_volume(65535);
        oldFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        Kiln::SetAppDataFolder(folder.Path("user") + "/");
    }
    void TearDown() override
    {
        std::filesystem::current_path(oldFolder_);
        Kiln::SetAppDataFolder("");
        for (auto call : {platform::audio::failing_call::create_device, platform::audio::failing_call::create_buffer,
                          platform::audio::failing_call::duplicate_buffer, platform::audio::failing_call::lock})
            platform::audio::set_failure_for_tests(call, platform::audio::ok);
        platform::audio::set_output_kind(platform::audio::output_kind::device);
    }

    // Mixed frames of the output (stereo).
    static std::vector<std::int16_t> Pull(std::size_t frames)
    {
        std::vector<std::int16_t> out(frames * 2);
        EXPECT_TRUE(platform::audio::pull_output(out.data(), frames));
        return out;
    }

    // The device level an instance plays at.
    static std::int32_t Level(Kiln::SoundInstance* instance)
    {
        std::int32_t level = 1;
        static_cast<Kiln::DSoundInstance*>(instance)->GetBuffer()->get_volume(&level);
        return level;
    }

    fwtest::TempFolder folder;
    platform::manual_clock clock;

private:
    std::filesystem::path oldFolder_;
};

} // namespace soundtest
