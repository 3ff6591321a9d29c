// Particle emitters: one second of game time (100 steps of 0.01 s) of an
// emitter set holding 100 emitters of 500 live particles each. "Full" keeps
// every particle alive (each step moves 50,000 particles); "Churn" lets them
// die after half a second and spawns new ones in their place, so spawning
// and its 15 random draws per particle are measured too.

#include <benchmark/benchmark.h>

#include <memory>

#include "framework/graphics/Image.h"
#include "platform/posix/crand.h"
#include "studio/kiln/ParticleEmitterSet.h"

namespace {

using talvo::kiln::ParticleEmitterSet;
using talvo::kiln::ParticleSettings;

constexpr int kEmitters = 100;

ParticleSettings Settings(float life, std::int32_t emission)
{
    ParticleSettings s;
    s.emission = emission;
    s.lifetime = -1.0f;
    s.life_min = life;
    s.life_max = life * 1.2f;
    s.spread = 6.28f;
    s.speed_min = 0.5f;
    s.speed_max = 1.5f;
    s.gravity_min = 0.1f;
    s.gravity_max = 0.3f;
    s.radial_min = -0.2f;
    s.radial_max = 0.2f;
    s.tangential_min = 0.1f;
    s.tangential_max = 0.4f;
    s.size_start = 1.0f;
    s.size_end = 0.2f;
    s.spin_end = 2.0f;
    s.color_start = {1.0f, 1.0f, 1.0f, 1.0f};
    s.color_end = {1.0f, 0.5f, 0.0f, 0.0f};
    return s;
}

// A set whose emitters hold 500 particles each.
std::unique_ptr<ParticleEmitterSet> FullSet(float life, std::int32_t emission)
{
    platform::csrand(1);
    auto set = std::make_unique<ParticleEmitterSet>(0.0f);
    const auto image = std::make_shared<Kiln::Image>();
    for (int i = 0; i < kEmitters; ++i)
        set->add(image, Settings(life, emission), static_cast<float>(i * 8), 300.0f);
    for (int i = 0; i < 100 && set->emitter(0)->count() < 500; ++i)
        set->update(0.01f);
    return set;
}

void Run(benchmark::State& state, float life, std::int32_t emission)
{
    const std::unique_ptr<ParticleEmitterSet> set = FullSet(life, emission);
    if (set->count() != kEmitters || set->emitter(0)->count() != 500) {
        state.SkipWithError("the emitters did not fill up");
        return;
    }
    for (auto _ : state) {
        set->update(1.0f);
        benchmark::DoNotOptimize(set->emitter(0)->particle(0).x);
    }
    state.SetItemsProcessed(state.iterations() * 100 * kEmitters * 500);
}

void Full(benchmark::State& state) { Run(state, 1.0e9f, 50000); }
void Churn(benchmark::State& state) { Run(state, 0.5f, 50000); }

BENCHMARK(Full)->Name("ParticleEmitterSet/OneSecond/Full")->Unit(benchmark::kMillisecond);
BENCHMARK(Churn)->Name("ParticleEmitterSet/OneSecond/Churn")->Unit(benchmark::kMillisecond);

} // namespace
