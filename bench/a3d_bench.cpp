// Per-frame work of a typical animation's controllers: the interpolator
// lookups and rotation blends of 40 posed objects with 60 keys per track,
// against the same keys searched in sorted vectors and blended with glm.

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "peer_support.h"
#include "studio/a3d/Controllers.h"
#include "studio/a3d/Interpolator.h"

namespace {

using namespace talvo::g;
using talvo::RefPtr;

// Samples animation tracks and builds poses from them, once with our interpolators and once with a
// glm equivalent over the same data. make_tracks fills both forms of a track side by side, so the
// two loops see equal key times and values. Each loop walks 100 frames over 40 objects and folds
// parts of the results into a sum that both lambdas share and DoNotOptimize keeps alive. The glm
// side uses binary search, so its vectors must hold their keys in ascending time order.
constexpr int objects = 40;
constexpr int keys_per_track = 60;
constexpr int frames = 100;
// The loops double this step, so time moves 1/15 per frame, less than the 0.1 between keys;
// neighbouring frames often fall between the same two keys.
constexpr float frame_step = 1.0f / 30;

struct GlmVecKey {
    glm::vec3 value;
    float time;
};
struct GlmQuatKey {
    glm::quat value;
    float time;
};

// Finds the first key strictly later than t, or null when t is at or past the last key. The keys
// must be sorted by time. With keys every 0.1, t = 0.25 gives the key at index 3, and index 2 is
// the one before it.
template <class Key>
const Key* find_later(const std::vector<Key>& keys, float t)
{
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    return it == keys.end() ? nullptr : &*it;
}

// Blends linearly between the keys around t and holds the end values outside the track. The vector
// must not be empty. For t = 0.25 the neighbours are at 0.2 and 0.3, so the mix factor is about
// 0.5.
glm::vec3 glm_value(const std::vector<GlmVecKey>& keys, float t)
{
    const GlmVecKey* later = find_later(keys, t);
    if (later == keys.data())
        return later->value;
    if (!later)
        return keys.back().value;
    const GlmVecKey& earlier = later[-1];
    // Here later->time > t >= earlier.time, so the divisor is positive even when keys share a
    // time.
    return glm::mix(earlier.value, later->value, (t - earlier.time) / (later->time - earlier.time));
}

// Same search and end handling as the vector overload, but slerp turns at an even rate and takes
// the shorter arc, since glm negates one end when the dot product is negative.
glm::quat glm_value(const std::vector<GlmQuatKey>& keys, float t)
{
    const GlmQuatKey* later = find_later(keys, t);
    if (later == keys.data())
        return later->value;
    if (!later)
        return keys.back().value;
    const GlmQuatKey& earlier = later[-1];
    return glm::slerp(earlier.value, later->value, (t - earlier.time) / (later->time - earlier.time));
}

// One object's keys in both forms. The member initialisers run for each element, so the vector in
// make_tracks gives every object interpolators of its own.
struct Track {
    RefPtr<LinearInterpolator<LinearKey<Vector3f>>> position{new LinearInterpolator<LinearKey<Vector3f>>()};
    RefPtr<LinearInterpolator<LinearKey<Quaternionf>>> rotation{new LinearInterpolator<LinearKey<Quaternionf>>()};
    RefPtr<LinearInterpolator<LinearKey<Vector3f>>> scale{new LinearInterpolator<LinearKey<Vector3f>>()};
    std::vector<GlmVecKey> glm_position, glm_scale;
    std::vector<GlmQuatKey> glm_rotation;
};

std::vector<Track> make_tracks()
{
    std::vector<Track> tracks(objects);
    for (int o = 0; o < objects; ++o) {
        Track& tr = tracks[o];
        for (int k = 0; k < keys_per_track; ++k) {
            const float t = k * 0.1f;
            const float a = 0.05f * float(k + o);
            const Vector3f p(std::sin(a) * 10, float(k), std::cos(a) * 3);
            const Vector3f s(1 + 0.01f * k, 1, 1 - 0.005f * k);
            const Quaternionf q(0, std::sin(a / 2), 0, std::cos(a / 2));
            tr.position->keys.insert({p, t});
            tr.scale->keys.insert({s, t});
            tr.rotation->keys.insert({q, t});
            // Appending in k order makes the times rise from 0 to 5.9, as find_later needs.
            tr.glm_position.push_back({{p.x, p.y, p.z}, t});
            tr.glm_scale.push_back({{s.x, s.y, s.z}, t});
            // glm's constructor takes w first.
            tr.glm_rotation.push_back({glm::quat(q.w, q.x, q.y, q.z), t});
        }
    }
    return tracks;
}

void BM_InterpolatorLookupsAndBlends(benchmark::State& state)
{
    const std::vector<Track> tracks = make_tracks();
    float sink = 0;
    bench::run_against_peer(state, {[&] {
                                        for (int f = 0; f < frames; ++f) {
                                            const float t = f * frame_step * 2;
                                            for (const Track& tr : tracks) {
                                                const Vector3f p = tr.position->value(t);
                                                const Quaternionf q = tr.rotation->value(t);
                                                const Vector3f s = tr.scale->value(t);
                                                sink += p.x + q.w + s.z;
                                            }
                                        }
                                        benchmark::DoNotOptimize(sink);
                                    },
                                    [&] {
                                        for (int f = 0; f < frames; ++f) {
                                            // From f = 89 on, t is past the last key at 5.9, so in
                                            // the last 11 frames glm_value returns the last key's
                                            // value without blending.
                                            const float t = f * frame_step * 2;
                                            for (const Track& tr : tracks) {
                                                const glm::vec3 p = glm_value(tr.glm_position, t);
                                                const glm::quat q = glm_value(tr.glm_rotation, t);
                                                const glm::vec3 s = glm_value(tr.glm_scale, t);
                                                sink += p.x + q.w + s.z;
                                            }
                                        }
                                        benchmark::DoNotOptimize(sink);
                                    },
                                    {}});
}
BENCHMARK(BM_InterpolatorLookupsAndBlends)->Unit(benchmark::kMicrosecond);

// The whole pose of each object: the three tracks and the matrix built from
// them, against glm's matrix of the same values.
void BM_TransformationPose(benchmark::State& state)
{
    const std::vector<Track> tracks = make_tracks();
    std::vector<TransformationController> controllers(objects);
    for (int o = 0; o < objects; ++o) {
        controllers[o].position = tracks[o].position;
        controllers[o].rotation = tracks[o].rotation;
        controllers[o].scale = tracks[o].scale;
    }
    float sink = 0;
    bench::run_against_peer(state, {[&] {
                                        for (int f = 0; f < frames; ++f) {
                                            const float t = f * frame_step * 2;
                                            for (TransformationController& c : controllers) {
                                                // apply leaves the pose in c.transformation, which
                                                // the next line reads; hence the non-const reference
                                                // in the loop.
                                                c.apply(t);
                                                sink += c.transformation.m[3][0];
                                            }
                                        }
                                        benchmark::DoNotOptimize(sink);
                                    },
                                    [&] {
                                        for (int f = 0; f < frames; ++f) {
                                            const float t = f * frame_step * 2;
                                            for (const Track& tr : tracks) {
                                                const glm::vec3 p = glm_value(tr.glm_position, t);
                                                // mat4_cast expects a unit quaternion, so any drift
                                                // in length from the blend is removed first.
                                                const glm::quat q = glm::normalize(glm_value(tr.glm_rotation, t));
                                                const glm::vec3 s = glm_value(tr.glm_scale, t);
                                                // Read right to left: scale, then rotate, then
                                                // translate. With translation last, column 3 holds p
                                                // unchanged and m[3][0] is p.x.
                                                const glm::mat4 m = glm::translate(glm::mat4(1), p) * glm::mat4_cast(q) *
                                                                    glm::scale(glm::mat4(1), s);
                                                sink += m[3][0];
                                            }
                                        }
                                        benchmark::DoNotOptimize(sink);
                                    },
                                    {}});
}
BENCHMARK(BM_TransformationPose)->Unit(benchmark::kMicrosecond);

} // namespace
