#pragma once
// Fixture of the pixel tests: the software triangle rasteriser for memory
// images and, on request, an application whose 3-D interface runs on the
// software Direct3D device (headless), for render targets.

#include <gtest/gtest.h>

#include <memory>

#include "framework/core/app/D3DInterface.h"
#include "framework/core/app/Graphics.h"
#include "framework/d3d/D3d.h"
#include "framework/d3d_interface/Install.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "platform/d3d9/machine.h"
#include "platform/posix/process.h"
#include "studio/a3d/Animation.h"
#include "support/AppTestDoubles.h"

namespace a3d_scene {

class A3dPixelTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    platform::d3d9::reset_environment();
    platform::set_executable_path_override(Folder() + "/game");
    talvo::g::d3d::reopen_log_files();
    Kiln::InstallGraphicsParts();
    Kiln::InstallSoftwareRasterizer();
  }

  void TearDown() override {
    talvo::kiln::a3d::Animation::release_pixel_target();
    app.reset();
    if (window) platform::destroy_window(window);
    talvo::g::d3d::exit();
    Kiln::GetGraphicsParts() = {};
    Kiln::SetScreenImageTest(nullptr);
    Kiln::SetSoftwareTriangleDrawer(nullptr);
    platform::set_executable_path_override("");
    talvo::g::d3d::reopen_log_files();
    platform::d3d9::reset_environment();
    AppFixture::TearDown();
  }

  // Starts the application's 3-D interface on the device in a small
  // window; render targets can be made afterwards.
  void StartDevice() {
    Kiln::InstallD3DInterface();
    app = std::make_unique<apptest::TestApp>();
    app->mWidth = 160;
    app->mHeight = 120;
    platform::register_class("A3dWindow", 0, &platform::def_window_proc);
    window = platform::create_window(0, "A3dWindow", u"a3d", platform::WS_POPUP, 0, 0, 160, 120);
    ASSERT_TRUE(app->mD3DInterface->Init(window, true));
  }

  std::unique_ptr<apptest::TestApp> app;
  platform::hwnd window = nullptr;
};

}  // namespace a3d_scene
