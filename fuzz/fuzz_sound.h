#pragma once
// The sound manager the sound fuzz targets load into: a real sound device on
// the pulled output, so no audio device is needed.

#include "framework/core/sound/DSoundManager.h"
#include "fuzz_support.h"
#include "platform/audio/output.h"

namespace fuzz {

inline Kiln::DSoundManager& sound_manager()
{
    static Kiln::DSoundManager* manager = [] {
        quiet_log();
        platform::audio::set_output_kind(platform::audio::output_kind::pulled);
        static int window;
        return new Kiln::DSoundManager(reinterpret_cast<platform::hwnd>(&window), false);
    }();
    return *manager;
}

} // namespace fuzz
