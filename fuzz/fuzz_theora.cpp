// Feeds arbitrary bytes to the Theora clip kit as an Ogg file: headers, the
// page index, decoding, seeking and looping, all on the calling thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_entry.h"
#include "platform/theora/theora_video.h"

namespace fuzz_theora {
namespace {

void Quiet(const std::string&) {}

void Consume(TheoraVideoClip* clip)
{
    if (TheoraVideoFrame* frame = clip->GetNextFrame()) {
        const std::uint8_t* buffer = frame->GetBuffer();
        volatile std::uint8_t last = buffer[static_cast<std::size_t>(frame->GetStride()) * frame->GetHeight() - 1];
        (void)last;
        clip->PopFrame(frame);
    }
}

} // namespace

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_theora)(const uint8_t* data, size_t size)
{
    TheoraVideoManager::SetLogFunction(&Quiet);
    TheoraVideoManager manager(0);
    TheoraVideoClip* clip = manager.CreateVideoClip(
        new TheoraMemoryDataSource(std::vector<std::uint8_t>(data, data + size), "fuzz.ogv"), kTheoraOutputBGRX, 4);
    if (!clip)
        return 0;
    clip->SetAutoRestart(size % 2 == 1);
    for (int i = 0; i < 24; ++i) {
        manager.DecodeFrames(1);
        clip->Update(0.25);
        Consume(clip);
        if (i == 8)
            clip->Seek(clip->GetDuration() * 0.75);
        if (i == 12)
            clip->SetOutputMode(kTheoraOutputXRGB);
        if (i == 16)
            clip->Seek(0.0);
    }
    manager.DestroyVideoClip(clip);
    return 0;
}

} // namespace fuzz_theora
