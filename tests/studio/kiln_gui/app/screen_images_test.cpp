// Pictures of screens and controls, screen captures and the rectangle
// drawn through a 4 x 4 matrix. Render targets need the 3-D device, which
// runs headless here.

#include <gtest/gtest.h>

#include <memory>

#include "studio/kiln_gui/app/ScreenImages.h"
#include "support/studio/a3d/a3d_device_fixture.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace screen_images_test {

namespace {

using namespace guitest;

// The bytes are alpha, red, green and blue from the top down, so both colours are opaque and a
// pixel of 0 is fully transparent.
constexpr std::uint32_t red = 0xFFFF0000;
constexpr std::uint32_t blue = 0xFF0000FF;

class ScreenImagesTest : public a3d_scene::A3dPixelTest {
 protected:
  void SetUp() override {
    A3dPixelTest::SetUp();
    Kiln::InstallD3DImages();
  }

  Log log;
};

TEST_F(ScreenImagesTest, AScreenImageDrawsTheRootControlEvenWhileItIsHidden) {
  ProbeScreen screen("S", log, {6, 4});
  // Covers columns 2 to 3 and rows 1 to 2, so the two red pixels checked below are its first and
  // its last.
  Probe child("child", log, {2, 1}, {2, 2});
  child.fill_on_draw = red;
  screen.control().add_control(&child);
  screen.control().widget()->visible = false;
  std::unique_ptr<Kiln::MemoryImage> image = talvo::kiln::create_screen_image(screen);
  ASSERT_EQ(image->GetWidth(), 6);
  ASSERT_EQ(image->GetHeight(), 4);
  EXPECT_EQ(PixelAt(*image, 2, 1), red);
  EXPECT_EQ(PixelAt(*image, 3, 2), red);
  EXPECT_EQ(PixelAt(*image, 0, 0), 0u);
  // Drawing a hidden control must not leave it shown.
  EXPECT_FALSE(screen.control().visible());
}

TEST_F(ScreenImagesTest, AControlOutsideTheManagerBorrowsTheApplicationsOneToDraw) {
  StartDevice();
  Probe panel("panel", log, {50, 50}, {4, 4});
  Probe inner("inner", log, {1, 1}, {2, 2});
  panel.add_control(&inner);
  panel.fill_on_draw = blue;
  // Notes the manager during the draw, the only time it is set. It sits two levels below the
  // panel, which shows that the loan reaches the whole tree and is taken back afterwards.
  struct Watcher : Probe {
    using Probe::Probe;
    void on_draw(Kiln::Graphics* g) override {
      manager_seen = widget()->manager;
      Probe::on_draw(g);
    }
    Kiln::WidgetManager* manager_seen = nullptr;
  } watcher("watcher", log, {0, 0}, {1, 1});
  inner.add_control(&watcher);

  std::shared_ptr<Kiln::MemoryImage> image = talvo::kiln::create_control_image(panel);
  EXPECT_EQ(image->GetWidth(), 4);
  // The panel lies at (50, 50), yet its colour is at (0, 0): the picture starts at the control's
  // own corner.
  EXPECT_EQ(PixelAt(*image, 0, 0), blue);
  EXPECT_EQ(watcher.manager_seen, app->mWidgetManager.get());
  EXPECT_EQ(watcher.widget()->manager, nullptr);
  EXPECT_EQ(panel.widget()->manager, nullptr);

  std::shared_ptr<Kiln::Image> target = talvo::kiln::create_control_render_image(panel);
  EXPECT_EQ(target->GetWidth(), 4);
  EXPECT_EQ(target->ReadPixel(0, 0).ToInt(), blue);
}

TEST_F(ScreenImagesTest, TheScreenRenderImageIsRaisedToPowersOfTwo) {
  StartDevice();
  app->mWidth = 800;
  app->mHeight = 600;
  std::shared_ptr<Kiln::Image> target = talvo::kiln::create_screen_render_image();
  // Each side goes up to the next power of two on its own: 600 is above 512 and so becomes 1024,
  // just as 800 does.
  EXPECT_EQ(target->GetWidth(), 1024);
  EXPECT_EQ(target->GetHeight(), 1024);
}

TEST_F(ScreenImagesTest, ACaptureNeedsAnImageOfTheApplicationsSize) {
  StartDevice();
  Kiln::MemoryImage wrong;
  // One column more than the application's 160 is enough to be refused.
  wrong.Create(161, 120);
  EXPECT_THROW(talvo::kiln::capture_screen(wrong), std::runtime_error);

  Probe top("top", log, {5, 5}, {3, 3});
  top.fill_on_draw = red;
  app->mWidgetManager->AddChild(top.widget());
  Kiln::MemoryImage image;
  image.Create(160, 120);
  // Starts from transparent pixels, so that the one checked outside the widget can only be 0 if
  // nothing was drawn there.
  image.ClearBits();
  talvo::kiln::capture_screen(image);
  // The device's blending may round a step away.
  const std::uint32_t captured = PixelAt(image, 6, 6);
  EXPECT_GE(captured >> 24, 0xFEu);
  EXPECT_GE((captured >> 16) & 0xFF, 0xFEu);
  EXPECT_EQ(captured & 0xFFFF, 0u);
  EXPECT_EQ(PixelAt(image, 4, 4), 0u);
  // The widget belongs to a local object, so the manager has to let go of it before the test
  // returns.
  app->mWidgetManager->RemoveChild(top.widget());
}

TEST_F(ScreenImagesTest, ARectangleThroughAMatrixLandsWhereTheMatrixPutsIt) {
  auto picture = BlankImage(8, 8);
  for (int i = 0; i < 64; ++i) picture->GetBits()[i] = red;
  // The pixels were written directly, so the image has to be told before it is drawn.
  picture->MarkBitsChanged();
  auto dest = BlankImage(32, 32);
  {
    Kiln::ImageGraphics g(dest.get());
    g.SetColor(Kiln::Color(255, 255, 255, 255));
    Kiln::Matrix4 placement = Kiln::Matrix4::Identity();
    // Scaled first and moved second, so the offset is not doubled: the far corner goes from 4 to 4
    // * 2 + 10.5 = 18.5, where the other order would give 29.
    placement.Scale(2, 2, 1, 1);
    placement.Translate(10.5f, 10.5f, 0);
    talvo::kiln::DrawImageTransform3F(&g, picture.get(), {0, 0, 4, 4}, placement);
  }
  // The 4 x 4 source doubled covers (10, 10) to (18, 18); the corners of
  // colour 0 fade out in software.
  for (int at : {13, 17}) EXPECT_NE(PixelAt(*dest, at, at) >> 24, 0u) << at;
  EXPECT_EQ(PixelAt(*dest, 9, 9), 0u);
  EXPECT_EQ(PixelAt(*dest, 18, 18), 0u);
  EXPECT_EQ(PixelAt(*dest, 17, 17) & 0x0000FFFF, 0u);  // red only

  // A matrix that takes the corners to no depth draws nothing.
  auto untouched = BlankImage(8, 8);
  Kiln::ImageGraphics g(untouched.get());
  Kiln::Matrix4 flat = Kiln::Matrix4::Identity();
  // With the rest of the identity unchanged, the fourth coordinate of every corner becomes 0, and
  // there is nothing to divide by.
  flat.m[3][3] = 0;
  talvo::kiln::DrawImageTransform3F(&g, picture.get(), {0, 0, 4, 4}, flat);
  EXPECT_EQ(PixelAt(*untouched, 1, 1), 0u);
}

}  // namespace

}  // namespace screen_images_test
