// Drawing an animation: the textured path batches the CPU-projected chunks
// into one shared vertex buffer, the hardware path hands each object-space
// chunk to the device with its matrices. Both leave the graphics' state as
// they found it, apart from the colour and the matrices.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <thread>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationDrawing.h"
#include "talvo/Exception.h"
#include "talvo/Profiler.h"

namespace talvo::kiln::a3d {
namespace {

// Room for 5000 triangles of three vertices each. A chunk with more triangles than that cannot be
// drawn through the batch at all, and render_t skips it.
constexpr int batch_vertices = 15000;
constexpr int batch_triangles = batch_vertices / 3;
// A batch larger than this takes no more chunks.
constexpr int merge_limit = 1000;

// The process-wide batch buffer, made on first use.
std::vector<RenderVertex>& batch_buffer() {
  // The initializer runs once, on the first call. The vector keeps this size afterwards, so a
  // Batch may hold a reference to it and write through data() without growing it.
  static std::vector<RenderVertex> buffer = [] {
    std::vector<RenderVertex> b(batch_vertices);
    for (RenderVertex& v : b) {
      v.z = 0;
      v.rhw = 1;
      v.color = 0;
    }
    return b;
  }();
  return buffer;
}

// The state a chunk is drawn with.
struct ChunkState {
  Kiln::Image* texture = nullptr;
  Kiln::Image* second = nullptr;
  Kiln::Color color{-1, -1, -1, -1};
  int draw_mode = -1;
  bool no_culling = false;
  bool wrap_u = false;
  bool wrap_v = false;
  bool wrap_u2 = false;
  bool wrap_v2 = false;

  // What a batch compares before a chunk joins it (not the wrap flags).
  bool same_batch(const ChunkState& o) const {
    // The two textures are compared by address, so two separately loaded copies of one picture do
    // not share a batch.
    return color == o.color && draw_mode == o.draw_mode && no_culling == o.no_culling &&
           second == o.second && texture == o.texture;
  }

  // The colour goes to the graphics last set by whoever draws, since StateKeeper does not save it.
  // A null second texture clears the mask of an earlier draw.
  void apply(Kiln::ImageGraphics& g) const {
    g.SetColor(color);
    g.SetDrawMode(draw_mode);
    g.SetNoCulling(no_culling);
    g.SetWrapU(wrap_u);
    g.SetWrapV(wrap_v);
    g.SetWrapU2(wrap_u2);
    g.SetWrapV2(wrap_v2);
    g.SetMaskImage(second);
  }
};

// The colour, draw mode and textures of a chunk; false when it is not
// drawn (no visible alpha, no texture, or filtered out).
bool chunk_state(const Material& material, float alpha, const Kiln::Color& tint, int override_mode,
                 int filter, ChunkState& out) {
  // The filter is compared with the material's own draw mode, not with the override, so an
  // override never changes which chunks pass. Each false return comes before the first write to
  // out.
  if (filter != -1 && material.draw_mode != filter) return false;
  const float f = alpha * 255.0f;
  // The result is on the 0 to 255 scale: a chunk alpha of 0.5 gives f = 127.5, and a tint alpha of
  // 128 then gives a = 64.
  const float a = static_cast<float>(tint.mAlpha) * f / 255.0f;
  // trunc(a) <= 0; NaN is no alpha either. Above 255 it is opaque.
  if (!(a >= 1.0f)) return false;
  if (!material.map.texture) return false;
  const auto channel = [](int m, int t) {
    // The product is formed in 64 bits so that it cannot overflow an int, and the division
    // truncates: 200 tinted by 128 is 25600 / 255, which gives 100.
    return static_cast<int>(static_cast<std::int64_t>(m) * t / 255);
  };
  const Kiln::Color& d = material.diffuse_color;
  out.color = Kiln::Color(channel(d.mRed, tint.mRed), channel(d.mGreen, tint.mGreen),
                          channel(d.mBlue, tint.mBlue), static_cast<int>(std::min(a, 255.0f)));
  out.draw_mode = override_mode != -1 ? override_mode : material.draw_mode;
  // Both pointers are borrowed from the material, which has to stay alive until the batch holding
  // this state has been flushed.
  out.texture = material.map.texture.get();
  out.second = material.second_map.texture.get();
  out.no_culling = material.no_culling;
  out.wrap_u = material.map.wrap_u != 0;
  out.wrap_v = material.map.wrap_v != 0;
  out.wrap_u2 = material.second_map.wrap_u != 0;
  out.wrap_v2 = material.second_map.wrap_v != 0;
  return true;
}

// Keeps the drawing state an animation changes and gives it back at the
// end (also when the chunk builders throw); the second texture ends as
// none.
class StateKeeper {
 public:
  // The values are read here, so the keeper has to be constructed before the first setter call of
  // a draw; whatever was set earlier would be taken for the caller's state.
  explicit StateKeeper(Kiln::ImageGraphics& g)
      : g_(g),
        draw_mode_(g.GetDrawMode()),
        colorize_(g.GetColorizeImages()),
        no_culling_(g.GetNoCulling()),
        wrap_u_(g.GetWrapU()),
        wrap_v_(g.GetWrapV()),
        wrap_u2_(g.GetWrapU2()),
        wrap_v2_(g.GetWrapV2()),
        fog_(g.GetFogEnabled()),
        fog_density_(g.GetFogDensity()),
        second_color_(g.GetSecondColor()) {}
  StateKeeper(const StateKeeper&) = delete;
  StateKeeper& operator=(const StateKeeper&) = delete;

  // Fog, second colour and colorizing are set once for a whole draw, so they are given back here
  // and not in restore_chunk_state, which the hardware path also calls between chunks.
  ~StateKeeper() {
    restore_chunk_state();
    g_.SetFogEnabled(fog_);
    g_.SetFogDensity(fog_density_);
    g_.SetSecondColor(second_color_);
    g_.SetColorizeImages(colorize_);
  }

  // What each hardware chunk leaves behind.
  void restore_chunk_state() {
    g_.SetDrawMode(draw_mode_);
    g_.SetMaskImage(nullptr);
    g_.SetNoCulling(no_culling_);
    g_.SetWrapU(wrap_u_);
    g_.SetWrapV(wrap_v_);
    g_.SetWrapU2(wrap_u2_);
    g_.SetWrapV2(wrap_v2_);
  }

 private:
  Kiln::ImageGraphics& g_;
  int draw_mode_;
  bool colorize_;
  bool no_culling_;
  bool wrap_u_;
  bool wrap_v_;
  bool wrap_u2_;
  bool wrap_v2_;
  bool fog_;
  float fog_density_;
  Kiln::Color second_color_;
};

void set_fog(Kiln::ImageGraphics& g, const Fog& fog) {
  g.SetFogEnabled(fog.enabled);
  g.SetFogDensity(fog.density);
  g.SetSecondColor(fog.color);
}

// The run of triangles of the textured path drawn with one state.
class Batch {
 public:
  // Each Batch writes into the one shared buffer from its start, so two of them filled at the same
  // time would overwrite each other's vertices.
  explicit Batch(Kiln::ImageGraphics& g) : g_(g), buffer_(batch_buffer()) { reset_box(); }

  // Draws what the batch holds first unless the chunk can join it.
  void add(const ChunkState& state, const std::vector<RenderVertex>& vertices,
           const Kiln::Matrix4& placement) {
    // Vertices left over after the last whole triangle are dropped. The chunk must fit an empty
    // buffer: add checks the capacity only against triangles already held, and render_t keeps
    // larger chunks away.
    const int triangles = static_cast<int>(vertices.size() / 3);
    if (triangles_ > 0) {
      // The held texture can be read because triangles_ > 0 means a state was stored, and
      // chunk_state refuses chunks without one. The limit looks at the batch before the chunk
      // joins: 900 held triangles accept 3000 more, and the resulting 3900 then accept none.
      const bool joins = power_of_two(state_.texture->GetWidth()) &&
                         power_of_two(state_.texture->GetHeight()) && state.same_batch(state_) &&
                         triangles_ <= merge_limit && triangles_ + triangles <= batch_triangles;
      if (!joins) flush();
    }
    // For a joining chunk same_batch has matched everything but the wrap flags, so the flags of
    // the chunk added last are the ones the whole batch is drawn with.
    state_ = state;
    ProfileBlock scope("a3d::Animation::render.copy_triangles");
    // Locals: the stores into the buffer cannot alias them.
    const float p00 = placement.m[0][0], p01 = placement.m[0][1];
    const float p10 = placement.m[1][0], p11 = placement.m[1][1];
    const float p30 = placement.m[3][0], p31 = placement.m[3][1];
    const float tx = g_.GetTranslateX();
    const float ty = g_.GetTranslateY();
    float x0 = box_[0], y0 = box_[1], x1 = box_[2], y1 = box_[3];
    // Writing starts behind the triangles already held. After a flush that is the start of the
    // buffer again.
    RenderVertex* out = buffer_.data() + static_cast<std::size_t>(triangles_) * 3;
    const RenderVertex* in = vertices.data();
    const std::size_t n = static_cast<std::size_t>(triangles) * 3;
    for (std::size_t i = 0; i < n; ++i) {
      RenderVertex v = in[i];
      // Both old coordinates are copied first, because v.x is overwritten before v.y is computed
      // from it. The vertex counts as a row vector with z taken as 0, so only the x and y rows and
      // the translation row of the placement matter.
      const float x = v.x;
      const float y = v.y;
      v.x = x * p00 + y * p10 + p30;
      v.y = x * p01 + y * p11 + p31;
      out[i] = v;
      // The box includes the graphics' translation so that it can be compared with the destination
      // image, while the stored vertices stay without it. A NaN coordinate fails both comparisons
      // and leaves the box as it was.
      x0 = std::min(x0, v.x + tx);
      y0 = std::min(y0, v.y + ty);
      x1 = std::max(x1, v.x + tx);
      y1 = std::max(y1, v.y + ty);
    }
    box_[0] = x0;
    box_[1] = y0;
    box_[2] = x1;
    box_[3] = y1;
    triangles_ += triangles;
  }

  // Draws the batch when it touches the destination; empties it either way.
  void flush() {
    if (triangles_ > 0) {
      const Kiln::Image* dest = g_.GetDestImage();
      // The test is inclusive, so a batch that only touches an edge is still drawn: on an image
      // 800 wide, a box starting at x = 800 passes and one starting at 801 does not.
      if (box_[2] >= 0 && box_[3] >= 0 && box_[0] <= static_cast<float>(dest->GetWidth()) &&
          box_[1] <= static_cast<float>(dest->GetHeight())) {
        ProfileBlock scope("a3d::Animation::render.DrawTrianglesTex");
        state_.apply(g_);
        // The vertices are passed on as triangles without a copy, which needs TexturedTriangle to
        // be laid out as exactly three consecutive RenderVertex values.
        g_.DrawTrianglesTex(state_.texture,
                            reinterpret_cast<const Kiln::TexturedTriangle*>(buffer_.data()),
                            triangles_);
        g_.SetMaskImage(nullptr);
      }
    }
    triangles_ = 0;
    reset_box();
  }

 private:
  // The box starts inside out, so the first vertex sets all four sides, provided its coordinates
  // lie within a million of zero.
  void reset_box() {
    box_[0] = box_[1] = 1000000;
    box_[2] = box_[3] = -1000000;
  }

  Kiln::ImageGraphics& g_;
  std::vector<RenderVertex>& buffer_;
  ChunkState state_;
  int triangles_ = 0;
  float box_[4];
};

Kiln::Matrix4 scale_matrix(float x, float y, float z) {
  Kiln::Matrix4 m = Kiln::Matrix4::Identity();
  m.Scale(x, y, z, 1);
  return m;
}

}  // namespace

// The reference is to the graphics passed in and owns nothing. Both draw paths call this before
// they change any state, so a throw leaves the graphics untouched.
Kiln::ImageGraphics& image_graphics(Kiln::Graphics* g) {
  Kiln::ImageGraphics* image = Kiln::ImageGraphics::Of(g);
  if (!image)
    throw_logic_error(TALVO_SOURCE_LOCATION, "An animation draws only into an image graphics");
  return *image;
}

void check_draw_thread() {
#ifndef NDEBUG
  // The static takes the id of whichever thread calls first, and later calls are compared with it.
  // With NDEBUG defined the function does nothing.
  static const std::thread::id first = std::this_thread::get_id();
  assert(std::this_thread::get_id() == first && "animations draw on one thread only");
#endif
}

void Animation::render(Kiln::Graphics* g, const Kiln::Matrix4* placement, float time,
                       Kiln::Color tint, int draw_mode_override, int draw_mode_filter) {
  ProfileBlock block("a3d::Animation::render");
  if (use_ut) {
    render_ut(g, placement, time, tint, draw_mode_override, draw_mode_filter);
  } else {
    render_t(g, placement, time, tint, draw_mode_override, draw_mode_filter);
  }
}

// The scale applies to all three axes, and the filter of -1 lets chunks of every draw mode
// through.
void Animation::render_at(Kiln::Graphics* g, float x, float y, float time, float scale,
                          Kiln::Color tint, int draw_mode_override) {
  Kiln::Matrix4 placement = scale_matrix(scale, scale, scale);
  placement.Translate(x, y, 0);
  render(g, &placement, time, tint, draw_mode_override, -1);
}

void Animation::render_at(Kiln::Graphics* g, const Point2f& at, float time, float scale,
                          Kiln::Color tint, int draw_mode_override) {
  render_at(g, at.x, at.y, time, scale, tint, draw_mode_override);
}

void Animation::render_t(Kiln::Graphics* face, const Kiln::Matrix4* placement, float time,
                         Kiln::Color tint, int draw_mode_override, int draw_mode_filter) {
  ProfileBlock block("a3d::Animation::render_t");
  Kiln::ImageGraphics& g = image_graphics(face);
  check_draw_thread();
  const Kiln::Matrix4 place = placement ? *placement : Kiln::Matrix4::Identity();
  // The keeper is constructed before the first setter and before the chunks are built, so an
  // exception from get_render_chunks still restores the state.
  StateKeeper keeper(g);
  g.SetColorizeImages(true);
  get_render_chunks(time);
  Batch batch(g);
  set_fog(g, fog);
  for (const auto& chunk : chunks) {
    // An oversized chunk has to be left out here, since Batch::add would write it past the end of
    // the shared buffer.
    if (!chunk || chunk->vertices.size() / 3 > std::size_t(batch_triangles)) continue;
    ChunkState state;
    if (!chunk_state(*chunk->material, chunk->alpha, tint, draw_mode_override, draw_mode_filter,
                     state))
      continue;
    batch.add(state, chunk->vertices, place);
  }
  // Batch has no destructor that draws, so without this call the last run of triangles would be
  // lost. It also has to happen before the keeper restores the state.
  batch.flush();
}

void Animation::render_ut(Kiln::Graphics* g, const Kiln::Matrix4* placement, float time,
                          Kiln::Color tint, int draw_mode_override, int draw_mode_filter) {
  ProfileBlock block("a3d::Animation::render_ut");
  // The camera as last posed: a change of time sorts by the previous view.
  const Kiln::Matrix4 camera = current_camera ? current_camera->view : Kiln::Matrix4::Identity();
  get_render_chunks_ut(time, camera);
  // Drawing far chunks first lets nearer translucent ones blend over them. std::sort is not
  // stable, so chunks of equal depth may come out in either order.
  std::sort(chunks_ut.begin(), chunks_ut.end(),
            [](const auto& a, const auto& b) { return farther_first(a->depth, b->depth); });
  draw_chunks_ut(chunks_ut, g, placement, tint, draw_mode_override, draw_mode_filter);
}

void Animation::draw_chunks_ut(const ChunkListUT& list, Kiln::Graphics* face,
                               const Kiln::Matrix4* placement, Kiln::Color tint,
                               int draw_mode_override, int draw_mode_filter) {
  Kiln::ImageGraphics& g = image_graphics(face);
  check_draw_thread();
  const Kiln::Matrix4 place = placement ? *placement : Kiln::Matrix4::Identity();
  StateKeeper keeper(g);
  g.SetColorizeImages(true);

  // The graphics' viewport is (x, y, width, height).
  const float gw = g.GetViewport()[2];
  const float gh = g.GetViewport()[3];
  Kiln::Matrix4 projection;
  Kiln::Matrix4 view;
  if (current_camera) {
    // Unlike the graphics' viewport, the camera's holds two corners, so its width and height are
    // differences.
    const float* v = current_camera->viewport;
    const float cw = v[2] - v[0];
    const float ch = v[3] - v[1];
    projection = current_camera->projection;
    view = place;
    view *= current_camera->view;
    // These two steps fit the camera's view to the size of the graphics. With a camera 1024 wide
    // and a graphics 800 wide, the shift is (1024 - 800) / 2 = 112 and the scale 1024 / 800 =
    // 1.28.
    view.Translate((cw - gw) * 0.5f, (ch - gh) * 0.5f, 0);
    view.Scale(cw / gw, ch / gh, 1, 1);
  } else {
    // Without a camera, a fixed orthographic one of 1024 by 768 stands in. It looks along +z from
    // the centre (512, -384); y is negative there because the placement, which works with y
    // pointing down, is enclosed by two flips of y.
    projection = matrix_ortho(0, 1000000, 1024, 768);
    view = scale_matrix(1, -1, 1);
    view.Translate(-0.5f, -0.5f, 0);
    view *= place;
    view.Scale(1, -1, 1, 1);
    view *= matrix_look_at({512, -384, -10000}, {512, -384, 0}, {0, 1, 0});
    view.Translate((1024 - gw) * 0.5f, (768 - gh) * 0.5f, 0);
    view.Scale(1024 / gw, 768 / gh, 1, 1);
  }
  // Projection, view and fog hold for the whole list and are set once; the world and texture
  // matrices below change with each chunk.
  g.SetProjectionMatrix(projection);
  g.SetViewMatrix(view);
  set_fog(g, fog);

  for (const auto& chunk : list) {
    if (!chunk) continue;
    ChunkState state;
    if (!chunk_state(*chunk->material, chunk->alpha, tint, draw_mode_override, draw_mode_filter,
                     state))
      continue;
    ProfileBlock scope("a3d::Animation::render.DrawTrianglesTex");
    state.apply(g);
    g.SetWorldMatrix(chunk->world);
    g.SetTextureMatrix(*chunk->texture_matrix0);
    g.SetTextureMatrix2(*chunk->texture_matrix1);
    // The call takes an array of triangle lists, so it gets the address of this one pointer. The
    // chunk's vertices are read in place and must not change during the call.
    const auto* triangles = reinterpret_cast<const Kiln::TexturedTriangle*>(chunk->vertices.data());
    g.DrawTrianglesTexList(state.texture, &triangles, static_cast<int>(chunk->vertices.size() / 3));
    // The next chunk starts from the caller's modes again, with no mask left over from this one.
    keeper.restore_chunk_state();
  }
}

}  // namespace talvo::kiln::a3d
