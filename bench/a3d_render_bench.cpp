// Per-frame work of drawing a typical animation: 20 moving objects of 300
// triangles seen through a perspective camera, the time changing every
// frame. Ours rebuilds the textured chunks (posing, projecting every vertex,
// sorting) and copies them into the draw batch; the peer does the same
// per-vertex projection, sort and copy with glm. And the two hit tests at a
// fixed time: get_pixel (a 2 x 2 software draw) against object_at (the ray
// through every triangle).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Without it g++ stops inlining glm's operators in a unit this large, and
// every vector addition becomes a call.
#define GLM_FORCE_INLINE
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "peer_support.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/Controllers.h"
#include "studio/a3d/MatrixBuilders.h"

namespace {

using namespace talvo::kiln::a3d;
using talvo::RefPtr;
using VectorKeys = talvo::g::LinearInterpolator<talvo::g::LinearKey<Vector3f>>;

constexpr int objects = 20;
constexpr int columns = 15; // 15 x 10 quads: 300 triangles
constexpr int rows = 10;
constexpr float frame_step = 1.0f / 60;

// A destination that takes the batches without drawing them.
class NullImage : public Kiln::Image {
public:
    NullImage()
    {
        mWidth = 1024;
        mHeight = 768;
    }
};

struct Scene {
    Animation animation;
    std::shared_ptr<Kiln::MemoryImage> texture = std::make_shared<Kiln::MemoryImage>();
    // The same objects for the peer.
    std::vector<std::vector<glm::vec3>> glm_positions;
    std::vector<std::uint16_t> indices;
    glm::mat4 camera{1};

    Scene()
    {
        texture->Create(256, 256);
        std::vector<Vertex> vertices;
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x <= columns; ++x) {
                const float u = float(x) / columns, v = float(y) / rows;
                vertices.push_back({u * 60 - 30, std::sin(u * 3) * 5, v * 40 - 20, u, v, 0});
            }
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const auto at = [](int cx, int cy) { return std::uint16_t(cy * (columns + 1) + cx); };
                for (std::uint16_t i : {at(x, y + 1), at(x + 1, y + 1), at(x, y), at(x + 1, y), at(x, y), at(x + 1, y + 1)})
                    indices.push_back(i);
            }
        for (int o = 0; o < objects; ++o) {
            auto object = std::make_shared<Object>();
            object->render_kind = Object::static_mesh;
            object->mesh.vertices = vertices;
            object->mesh.indices = indices;
            object->material.alpha = 1;
            object->material.map.texture = texture;
            RefPtr<VectorKeys> keys(new VectorKeys());
            std::vector<glm::vec3> glm_keys;
            for (int k = 0; k <= 10; ++k) {
                const Vector3f p(std::sin(0.3f * float(k + o)) * 200, std::cos(0.2f * float(k * o)) * 150,
                                 300 + 10 * float(o));
                keys->add_key({p, float(k)});
                glm_keys.push_back({p.x, p.y, p.z});
            }
            object->transformation.position = keys;
            object->transformation.min_time = 0;
            object->transformation.max_time = 10;
            animation.objects.push_back(object);
            glm_positions.push_back(glm_keys);
        }
        auto cam = std::make_shared<Camera>();
        cam->viewport[2] = 1024;
        cam->viewport[3] = 768;
        cam->near = 1;
        cam->far = 5000;
        cam->set_fov(1.2f);
        cam->transformation.default_position = {0, -1000, 0};
        cam->transformation.default_rotation = {0, 0, 1, 0}; // look back along +y
        animation.cameras["cam"] = cam;
        animation.camera_switch = std::make_shared<Animation::CameraSwitch>();
        animation.camera_switch->add_key({"cam", 0});
        animation.set_time(0);
        // The camera's pixel matrix in glm's column-vector form.
        Kiln::Matrix4 m = cam->view;
        m.Scale(1, -1, 1, 1);
        m *= cam->projection;
        m *= matrix_viewport(0, 0, 1024, 768, 0, 1);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                camera[r][c] = m.m[r][c];
    }
};

// What the peer keeps per object.
struct GlmChunk {
    std::vector<RenderVertex> vertices;
    float depth = 0;
};

glm::vec3 glm_position(const std::vector<glm::vec3>& keys, float t)
{
    const float clamped = std::clamp(t, 0.0f, 10.0f);
    const int k = std::min(int(clamped), 9);
    return glm::mix(keys[k], keys[k + 1], clamped - float(k));
}

// The peer's per-vertex work, each loop in a function of its own so that
// the compiler inlines glm's operators as it would in a user's code.
void glm_project(const glm::mat4& m, const glm::mat4& texture_matrix, const std::vector<Vertex>& source,
                 const std::vector<std::uint16_t>& indices, GlmChunk& chunk)
{
    chunk.vertices.resize(indices.size());
    chunk.depth = -1000000;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const Vertex& s = source[indices[k]];
        const glm::vec4 q = m * glm::vec4(s.x, s.y, s.z, 1);
        const glm::vec4 uv = texture_matrix * glm::vec4(s.u, s.v, 1, 1);
        const float r = 1 / q.w;
        RenderVertex& out = chunk.vertices[k];
        out = {q.x * r - 0.5f, q.y * r - 0.5f, q.z * r, r, uv.x, uv.y, s.u, s.v, s.color};
        chunk.depth = std::max(chunk.depth, out.z);
    }
}

// Copies the chunks into the batch through the placement; a full batch
// starts again from its beginning.
float glm_copy(const std::vector<GlmChunk*>& order, const glm::mat4& placement, std::vector<RenderVertex>& batch)
{
    float sink = 0;
    std::size_t n = 0;
    for (const GlmChunk* chunk : order)
        for (const RenderVertex& v : chunk->vertices) {
            if (n == batch.size()) {
                sink += batch[0].x;
                n = 0;
            }
            const glm::vec4 q = placement * glm::vec4(v.x, v.y, 0, 1);
            batch[n] = v;
            batch[n].x = q.x;
            batch[n].y = q.y;
            ++n;
        }
    return sink;
}

void BM_RebuildChunksAndBatch(benchmark::State& state)
{
    Kiln::InstallGraphicsParts();
    Scene scene;
    NullImage dest;
    Kiln::ImageGraphics g(&dest);
    const Kiln::Color white(255, 255, 255, 255);
    std::vector<GlmChunk> glm_chunks(objects);
    std::vector<GlmChunk*> order(objects);
    std::vector<RenderVertex> batch(15000);
    // Identities the compiler cannot see through, as ours are data.
    glm::mat4 texture_matrix(1);
    glm::mat4 placement(1);
    benchmark::DoNotOptimize(&texture_matrix);
    benchmark::DoNotOptimize(&placement);
    float ours_time = 0;
    float theirs_time = 0;
    float sink = 0;
    bench::run_against_peer(state, {[&] {
                                        ours_time += frame_step;
                                        scene.animation.render_t(&g, nullptr, ours_time, white, -1, -1);
                                    },
                                    [&] {
                                        theirs_time += frame_step;
                                        for (int o = 0; o < objects; ++o) {
                                            const glm::vec3 p = glm_position(scene.glm_positions[o], theirs_time);
                                            const glm::mat4 m = scene.camera * glm::translate(glm::mat4(1), p);
                                            glm_project(m, texture_matrix, scene.animation.objects[o]->mesh.vertices,
                                                        scene.indices, glm_chunks[o]);
                                            order[o] = &glm_chunks[o];
                                        }
                                        std::sort(order.begin(), order.end(),
                                                  [](const GlmChunk* a, const GlmChunk* b) { return a->depth > b->depth; });
                                        sink += glm_copy(order, placement, batch);
                                        benchmark::DoNotOptimize(sink);
                                        benchmark::DoNotOptimize(batch.data());
                                    },
                                    {}});
}
BENCHMARK(BM_RebuildChunksAndBatch)->Unit(benchmark::kMicrosecond);

// One hit test per call at the time last drawn: get_pixel draws the
// textured chunks into a 2 x 2 image, object_at runs the ray through the
// hardware chunks.
void BM_GetPixelAgainstObjectAt(benchmark::State& state)
{
    Kiln::InstallGraphicsParts();
    Kiln::InstallSoftwareRasterizer();
    Scene scene;
    const FloatRect r = scene.animation.dimensions(1);
    const Point2f centre((r.min_x + r.max_x) / 2, (r.min_y + r.max_y) / 2);
    const Ray ray{{centre.x, centre.y, -10000}, {centre.x, centre.y, 10000}};
    std::uint32_t colour = 0;
    Object* hit = nullptr;
    bench::run_against_peer(state, {[&] {
                                        colour += scene.animation.get_pixel(centre, 1, true, 1);
                                        benchmark::DoNotOptimize(colour);
                                    },
                                    [&] {
                                        hit = scene.animation.object_at(1, ray);
                                        benchmark::DoNotOptimize(hit);
                                    },
                                    {}});
}
BENCHMARK(BM_GetPixelAgainstObjectAt)->Unit(benchmark::kMicrosecond);

} // namespace
