/*
 * Lets a test inspect what was submitted to an image rather than compare pixels. Both triangle
 * overrides go through Record, which copies the vertices, reads the state of the graphics
 * currently drawing on this image and appends one DrawCall to calls. The blit overrides turn their
 * arguments into one line of blits instead. The two logs are separate, so the order between a
 * triangle draw and a blit is not kept, and both grow until the test clears them.
 */
#pragma once
// A destination image that records every textured-triangle draw it gets,
// with the vertices and the state of the graphics that drew (culling, wrap
// flags, second texture, fog and matrices), instead of drawing.

#include <cstdio>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace a3d_scene {

// The images are plain pointers, good for checking identity and usable only while their owner
// keeps them alive. The vertices are copies, so the caller may reuse its triangles after the draw.
struct DrawCall {
  bool list = false;  // DrawTrianglesTexList
  Kiln::Image* texture = nullptr;
  // Three entries per triangle in submission order: corner k of triangle t is at 3 * t + k, so
  // corner 2 of triangle 1 is vertices[5].
  std::vector<Kiln::TriangleVertex> vertices;
  int triangles = 0;
  Kiln::Color color;
  int draw_mode = 0;
  float tx = 0;
  float ty = 0;
  // The drawing graphics at the call.
  Kiln::Image* second = nullptr;
  bool no_culling = false;
  // In order: U and V of the first texture, then U and V of the second.
  bool wrap[4] = {};
  bool fog = false;
  float fog_density = 0;
  Kiln::Color fog_color;
  Kiln::Matrix4 world, view, projection, texture0, texture1;
};

class RecordingImage : public Kiln::Image {
 public:
  RecordingImage(int width, int height) {
    mWidth = width;
    mHeight = height;
  }

  // The clip rectangle and the last flag are dropped, so a test cannot check them through calls.
  void BltTexturedTriangles(Kiln::Image* source, const Kiln::TexturedTriangle* triangles, int count,
                            const Kiln::IntRect&, const Kiln::Color& color, int drawMode, float tx,
                            float ty, bool) override {
    Record(false, source, triangles, count, color, drawMode, tx, ty);
  }

  void BltTexturedTriangleList(Kiln::Image* source, const Kiln::TexturedTriangle* const* triangles,
                               int count, const Kiln::IntRect&, const Kiln::Color& color,
                               int drawMode, float tx, float ty, bool) override {
    Record(true, source, triangles[0], count, color, drawMode, tx, ty);
  }

  // The blits, as text: operation, position, source rectangle, colour
  // (r, g, b, a) and draw mode.
  void BltImage(Kiln::Image*, int x, int y, const Kiln::IntRect& src, const Kiln::Color& color,
                int mode) override {
    blits.push_back("blt " + Point(x, y) + " " + Rect(src) + " " + Colour(color) + " " +
                    std::to_string(mode));
  }
  // Destination comes before source, as in "stretched [0,0,32,32] [0,0,16,16]
  // rgba(255,255,255,255) 0 fast"; the clip rectangle is left out.
  void BltImageStretched(Kiln::Image*, const Kiln::IntRect& dest, const Kiln::IntRect& src,
                         const Kiln::IntRect&, const Kiln::Color& color, int mode,
                         bool fast) override {
    blits.push_back("stretched " + Rect(dest) + " " + Rect(src) + " " + Colour(color) + " " +
                    std::to_string(mode) + (fast ? " fast" : ""));
  }
  void BltImageF(Kiln::Image*, float x, float y, const Kiln::IntRect& src, const Kiln::IntRect&,
                 const Kiln::Color& color, int mode) override {
    blits.push_back("float " + Point(x, y) + " " + Rect(src) + " " + Colour(color) + " " +
                    std::to_string(mode));
  }
  void BltImageRotated(Kiln::Image*, float x, float y, const Kiln::IntRect& src,
                       const Kiln::IntRect&, const Kiln::Color& color, int mode, double angle,
                       float cx, float cy) override {
    blits.push_back("rotated " + Point(x, y) + " " + Rect(src) + " " + Colour(color) + " " +
                    std::to_string(mode) + " " + Number(angle) + " " + Point(cx, cy));
  }

  std::vector<DrawCall> calls;
  std::vector<std::string> blits;

 private:
  // "%g" keeps six significant digits and drops trailing zeros, so 2.0 gives "2" and 0.1f, widened
  // to double, gives "0.1". Expected strings must be written in that form.
  static std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  // Integer positions are widened to double too: they print plainly up to 999999, while 1000000
  // becomes "1e+06".
  static std::string Point(double x, double y) { return "(" + Number(x) + "," + Number(y) + ")"; }
  static std::string Rect(const Kiln::IntRect& r) {
    return "[" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
           "," + std::to_string(r.height) + "]";
  }
  static std::string Colour(const Kiln::Color& c) {
    return "rgba(" + std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," +
           std::to_string(c.mBlue) + "," + std::to_string(c.mAlpha) + ")";
  }

  void Record(bool list, Kiln::Image* source, const Kiln::TexturedTriangle* triangles, int count,
              const Kiln::Color& color, int drawMode, float tx, float ty) {
    DrawCall c;
    c.list = list;
    c.texture = source;
    c.triangles = count;
    // A count of zero leaves vertices empty, but the call is still recorded.
    for (int t = 0; t < count; ++t)
      for (int k = 0; k < 3; ++k) c.vertices.push_back(triangles[t][k]);
    c.color = color;
    c.draw_mode = drawMode;
    c.tx = tx;
    c.ty = ty;
    // The state is read now because the graphics may change it before the test looks. Without an
    // ImageGraphics the fields below keep their defaults, so a false flag or null second image can
    // also mean that none was found.
    if (Kiln::ImageGraphics* g = Kiln::ImageGraphics::Of(GetDrawingGraphics())) {
      c.second = g->GetMaskImage();
      c.no_culling = g->GetNoCulling();
      c.wrap[0] = g->GetWrapU();
      c.wrap[1] = g->GetWrapV();
      c.wrap[2] = g->GetWrapU2();
      c.wrap[3] = g->GetWrapV2();
      c.fog = g->GetFogEnabled();
      c.fog_density = g->GetFogDensity();
      c.fog_color = g->GetSecondColor();
      c.world = g->GetWorldMatrix();
      c.view = g->GetViewMatrix();
      c.projection = g->GetProjectionMatrix();
      c.texture0 = g->GetTextureMatrix();
      c.texture1 = g->GetTextureMatrix2();
    }
    calls.push_back(std::move(c));
  }
};

}  // namespace a3d_scene
