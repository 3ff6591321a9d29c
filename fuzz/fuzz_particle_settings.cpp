// Particle settings (".psi"): any file loads, and what it keeps is within
// the bounds an effect can draw with; an emitter of what was read spawns,
// moves, steps and draws without faults; what the settings write is a whole
// file again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln/ParticleEmitter.h"
#include "studio/kiln/ParticleEmitterSet.h"

namespace fuzz_particle_settings {
namespace {

using talvo::kiln::ParticleEmitter;
using talvo::kiln::ParticleEmitterSet;
using talvo::kiln::ParticleSettings;

std::shared_ptr<Kiln::MemoryImage> Sprite()
{
    static const std::shared_ptr<Kiln::MemoryImage> sprite = [] {
        auto image = std::make_shared<Kiln::MemoryImage>(nullptr);
        image->Create(4, 4);
        std::uint32_t* bits = image->GetBits();
        for (int i = 0; i < 16; ++i)
            bits[i] = 0xFFFFFFFFu;
        image->MarkBitsChanged();
        return image;
    }();
    return sprite;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_particle_settings)(int*, char***)
{
    fuzz::quiet_log();
    // Turned particles are drawn as textured triangles.
    Kiln::InstallSoftwareRasterizer();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_particle_settings)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("input.psi", data, size);
    ParticleSettings settings;
    settings.load(path);
    // What load keeps is what an effect can draw with; the rest it refuses.
    if (!settings.why_unusable().empty())
        std::abort();

    ParticleSettings again;
    const std::string written = settings.to_bytes();
    const std::string resaved =
        fuzz::write_scratch_file("again.psi", reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
    if (!again.load(resaved))
        std::abort();

    settings.image = Sprite();
    Kiln::MemoryImage target(nullptr);
    target.Create(16, 16);
    Kiln::ImageGraphics graphics(&target);

    ParticleEmitter emitter(settings, size > 0 ? static_cast<float>(data[0]) : 0.0f);
    emitter.track_bounds(true);
    emitter.fire_at(8.0f, 8.0f);
    for (int i = 0; i < 12; ++i) {
        emitter.move_to(8.0f + static_cast<float>(i), 8.0f - static_cast<float>(i), (i & 1) != 0);
        emitter.update(0.01f * static_cast<float>(i + 1));
        if (i % 4 == 3)
            emitter.draw(graphics);
    }
    emitter.stop(false);
    emitter.update(0.05f);
    emitter.draw(graphics);

    ParticleEmitterSet set(0.0f);
    set.add(Sprite(), settings, 10.0f, 10.0f);
    set.add(Sprite(), settings, 50.0f, 50.0f);
    set.update(0.035f);
    set.draw(graphics);
    return 0;
}

} // namespace fuzz_particle_settings
