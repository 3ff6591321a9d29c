/*
 * Renders controls, screens and the whole application off screen and hands back the pictures. The
 * memory-image functions draw through an ImageGraphics in an inner scope and then mark the bits as
 * changed, while the render-target functions draw between BeginImageDraw and EndImageDraw. Both
 * control functions borrow the application's widget manager through LentManager. capture_screen
 * builds on create_screen_render_image and copies the result into the caller's image.
 * DrawImageTransform3F stands apart: it projects a picture rectangle through a matrix and submits
 * it as triangles.
 */
#include "studio/kiln_gui/app/ScreenImages.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/app/App.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/d3d_interface/RenderTargets.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "talvo/Exception.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

// Walks the whole subtree, since each widget holds its own manager pointer; a null manager
// detaches them all again.
void set_manager(Kiln::Widget& widget, Kiln::WidgetManager* manager) {
  widget.manager = manager;
  for (Kiln::Widget* child : widget.children) set_manager(*child, manager);
}

// Lends the application's widget manager to a control outside every
// manager for the scope's life.
class LentManager {
 public:
  explicit LentManager(Control& control) : widget_(*control.widget()) {
    Kiln::KilnAppBase* application = app();
    // A control that already has a manager keeps it, and without an application or manager nothing
    // is lent. lent_ then stays false, so the destructor leaves the widgets alone.
    if (widget_.manager || !application || !application->mWidgetManager) return;
    set_manager(widget_, application->mWidgetManager.get());
    lent_ = true;
  }
  ~LentManager() {
    if (lent_) set_manager(widget_, nullptr);
  }
  // A copy would take the manager back a second time, possibly while the first scope is still
  // drawing.
  LentManager(const LentManager&) = delete;
  LentManager& operator=(const LentManager&) = delete;

 private:
  Kiln::Widget& widget_;
  bool lent_ = false;
};

Kiln::KilnAppBase& required_app() {
  Kiln::KilnAppBase* application = app();
  if (!application) throw std::logic_error("There is no application to draw the screen of");
  return *application;
}

}  // namespace

std::unique_ptr<Kiln::MemoryImage> create_screen_image(BasicScreen& screen) {
  ProfileBlock block("create_screen_image");
  Control& root = screen.control();
  const math::Dimensions2<int> size = root.dimensions();
  auto image = std::make_unique<Kiln::MemoryImage>();
  image->Create(size.width, size.height);
  // Whatever the control does not paint keeps these cleared bits.
  image->ClearBits();
  const bool was_visible = root.visible();
  root.widget()->visible = true;
  // A guard rather than a plain assignment after the drawing, so that a hidden screen gets its old
  // flag back even when draw_at throws.
  struct Restore {
    Control& root;
    bool visible;
    ~Restore() { root.widget()->visible = visible; }
  } restore{root, was_visible};
  {
    // The inner scope ends the graphics before the image is marked and handed out.
    Kiln::ImageGraphics g(image.get());
    g.SetLinearBlend(false);
    root.draw_at(&g, 0, 0);
  }
  image->MarkBitsChanged();
  return image;
}

std::shared_ptr<Kiln::MemoryImage> create_control_image(Control& control) {
  const math::Dimensions2<int> size = control.dimensions();
  auto image = std::make_shared<Kiln::MemoryImage>();
  image->Create(size.width, size.height);
  image->ClearBits();
  {
    // Declared before the graphics, so it is destroyed after it: the manager stays in place for as
    // long as anything can draw.
    LentManager lent(control);
    Kiln::ImageGraphics g(image.get());
    control.draw_at(&g, 0, 0);
  }
  image->MarkBitsChanged();
  return image;
}

std::shared_ptr<Kiln::Image> create_control_render_image(Control& control) {
  const math::Dimensions2<int> size = control.dimensions();
  std::shared_ptr<Kiln::Image> image = Kiln::MakeRenderTarget(size.width, size.height);
  // Lives until the function returns, so the manager is there from the creation of the graphics to
  // its end.
  LentManager lent(control);
  std::unique_ptr<Kiln::Graphics> g = Kiln::MakeGraphics(image.get());
  g->BeginImageDraw();
  control.draw_at(g.get(), 0, 0);
  g->EndImageDraw();
  return image;
}

std::shared_ptr<Kiln::Image> create_screen_render_image() {
  Kiln::KilnAppBase& application = required_app();
  const int width = application.GetWidth();
  const int height = application.GetHeight();
  // Negative sizes are raised to 0 before the cast, because -1 as an unsigned int would become
  // 4294967295.
  unsigned int target_width = static_cast<unsigned int>(std::max(width, 0));
  unsigned int target_height = static_cast<unsigned int>(std::max(height, 0));
  // The argument is changed in place. An application of 800 x 600 gets a target of 1024 x 1024.
  next_power_of_two(target_width);
  next_power_of_two(target_height);
  std::shared_ptr<Kiln::Image> image =
      Kiln::MakeRenderTarget(static_cast<int>(target_width), static_cast<int>(target_height));
  // Without a widget manager the target is still returned, with nothing drawn into it here.
  if (Kiln::WidgetManager* manager = application.mWidgetManager.get()) {
    std::unique_ptr<Kiln::Graphics> g = Kiln::MakeGraphics(image.get());
    g->BeginImageDraw();
    // Holds the drawing to the application's own size, so that it is not spread over the enlarged
    // target: 800 x 600 fills only the top-left part of 1024 x 1024.
    Kiln::SetRenderTargetViewport(image.get(), 0, 0, width, height, 0.0f, 1.0f);
    manager->DrawDirtyWidgets(g.get());
    g->EndImageDraw();
  }
  return image;
}

void capture_screen(Kiln::MemoryImage& image) {
  ProfileBlock block("capture_screen");
  const Kiln::KilnAppBase& application = required_app();
  // Checked before anything is drawn, so a wrong size costs no render and leaves the image as it
  // was.
  if (image.GetWidth() != application.GetWidth() || image.GetHeight() != application.GetHeight())
    throw_runtime_error(TALVO_SOURCE_LOCATION,
                        "Attempt to capture the screen in the invalid size of the image");
  std::shared_ptr<Kiln::Image> screen = create_screen_render_image();
  // A target that is not a memory image has no pixels to read here; the caller's image is then
  // left unchanged, without an error.
  auto* pixels = dynamic_cast<Kiln::MemoryImage*>(screen.get());
  if (!pixels) return;
  // Brings the image's own pixels up to date with what was drawn.
  pixels->GetBits();
  Kiln::MemoryImage copy(*pixels);
  if (copy.GetWidth() <= 0 || copy.GetHeight() <= 0) return;
  Kiln::ImageGraphics g(&image);
  ProfileBlock draw("g.DrawImage(&dd_image, 0, 0)");
  // The copy has the power-of-two size and the destination the application's, so the surplus at
  // the right and bottom falls outside the image.
  g.DrawImage(&copy, 0, 0);
}

// The corners start at (0, 0) to (w, h), not at the source's place in the image: source.x and
// source.y choose only the texels, and the matrix alone decides where the rectangle lands.
void DrawImageTransform3F(Kiln::Graphics* g, Kiln::Image* image, const Kiln::IntRect& source,
                          const Kiln::Matrix4& matrix) {
  ProfileBlock block("DrawImageTransform3F");
  Kiln::ImageGraphics* graphics = Kiln::ImageGraphics::Of(g);
  if (!graphics) throw std::invalid_argument("DrawImageTransform3F: not an image graphics");
  // Also keeps the divisions by W and H below from meeting a zero.
  if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return;
  const float W = static_cast<float>(image->GetWidth());
  const float H = static_cast<float>(image->GetHeight());
  const float w = static_cast<float>(source.width);
  const float h = static_cast<float>(source.height);
  // Texture coordinates are fractions of the whole image: a source at x = 64, 32 wide, in an image
  // 256 wide runs from 0.25 to 0.375.
  const float left = static_cast<float>(source.x) / W;
  const float right = left + w / W;
  const float top = static_cast<float>(source.y) / H;
  const float bottom = top + h / H;

  float m[16];
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) m[row * 4 + column] = matrix.m[row][column];

  struct Corner {
    float x, y, u, v;
    std::uint32_t color;
  };
  constexpr std::uint32_t white = 0xFFFFFFFF;
  // The rectangle is split along the diagonal from top right to bottom left. Those two corners
  // appear in both triangles and must keep the same position and colour in each, or the seam would
  // show.
  const Corner corners[6] = {{0, 0, left, top, 0},    {w, 0, right, top, white},
                             {0, h, left, bottom, 0}, {w, h, right, bottom, white},
                             {0, h, left, bottom, 0}, {w, 0, right, top, white}};
  Kiln::TexturedTriangle triangles[2];
  for (int i = 0; i < 6; ++i) {
    float vector[4] = {corners[i].x, corners[i].y, 0, 1};
    transform_vector4(vector, m);
    // Nothing has been submitted yet at this point, so one such corner drops the whole rectangle
    // and not just its triangle.
    if (vector[3] == 0) return;
    // Corner 4, for example, is vertex 1 of triangle 1.
    Kiln::TriangleVertex& vertex = triangles[i / 3][i % 3];
    // The perspective division, then half a pixel back to line texels up with pixel centres. An x
    // of 100 with w = 2 ends at 49.5.
    vertex.x = vector[0] / vector[3] - 0.5f;
    vertex.y = vector[1] / vector[3] - 0.5f;
    vertex.z = 0;
    // The reciprocal of w lets the texture be interpolated with correct perspective.
    vertex.rhw = 1 / vector[3];
    vertex.u = corners[i].u;
    vertex.v = corners[i].v;
    vertex.color = corners[i].color;
  }
  graphics->DrawTrianglesTex(image, triangles, 2);
}

}  // namespace talvo::kiln
