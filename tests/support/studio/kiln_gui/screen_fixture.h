#pragma once
// Screens over the skins of the application layer: an application with a
// back buffer of 800 x 600 (the doubles of its parts), a widget manager and
// the screen system over it, and, on request, a group resource manager
// without threads in the application's slot.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"
#include "support/AppTestDoubles.h"
#include "support/resources/grm_fixture.h"
#include "support/studio/kiln/skin_fixture.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace guitest {

class ScreenFixture : public kilntest::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    Kiln::InstallGraphicsParts();
    // Render targets in memory, for the dimming behind popups.
    Kiln::GetGraphicsParts().makeRenderTarget = [](int width, int height) {
      auto image = std::make_shared<Kiln::MemoryImage>();
      image->Create(width, height);
      image->ClearBits();
      return std::shared_ptr<Kiln::Image>(image);
    };
    app = std::make_unique<apptest::TestApp>();
    app->mWidth = 800;
    app->mHeight = 600;
    talvo::kiln::set_skin_screen_size(800, 600);
    system = std::make_unique<talvo::kiln::ScreenSystem>(&manager, 0);
  }
  void TearDown() override {
    system.reset();
    // The fader's capture target goes before the application, as the
    // application's own widget manager lets it go.
    manager.SetFaderEffect(nullptr, nullptr);
    // The skins' cached images go before the application.
    talvo::kiln::skin_testing::reset_skins();
    if (grm) grm->stop();
    app.reset();
    grm.reset();
    Kiln::GetGraphicsParts() = {};
    SkinFixture::TearDown();
  }

  // A started manager without threads, with a loader of "test::res"
  // resources that exist when named in files.
  grmtest::ManualGrm& UseGrm(std::int32_t loader_count = 4) {
    grm = std::make_shared<grmtest::ManualGrm>();
    grm->set_loader_count(loader_count);
    loader = std::make_shared<grmtest::FakeLoader>();
    loader->manager = grm.get();
    grm->register_loader(grmtest::kType, loader);
    grm->start(folder / "grm.dat", "", 1);
    app->mResourceRegistry = grm;
    return *grm;
  }

  // The main and the common skin over a common properties file and a
  // language one.
  void MakeSkins(const std::string& common, const std::string& lang = "<root/>") {
    RegisterManagers();
    Write("xml/properties.xml", common);
    Write("xml_en/properties_en.xml", lang);
    talvo::kiln::set_common_properties_path("xml/properties.xml");
    talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
    talvo::kiln::create_main_skin(nullptr);
    talvo::kiln::create_common_skin(nullptr);
  }

  void Step(int times = 1) {
    for (int i = 0; i < times; ++i) system->calculate();
  }
  // One update traversal and one drawing of the widget manager into an
  // image of the back buffer's size.
  void Frame() {
    manager.UpdateFrame();
    Draw();
  }
  std::shared_ptr<Kiln::MemoryImage> Draw() {
    auto image = BlankImage(800, 600);
    Kiln::ImageGraphics g(image.get());
    manager.DrawDirtyWidgets(&g);
    return image;
  }
  bool InManager(talvo::kiln::Control& control) const {
    return control.widget()->manager == &manager && control.widget()->parent == &manager;
  }

  apptest::FakeParts parts;
  Log log;
  Kiln::WidgetManager manager;
  std::unique_ptr<apptest::TestApp> app;
  std::unique_ptr<talvo::kiln::ScreenSystem> system;
  std::shared_ptr<grmtest::ManualGrm> grm;
  std::shared_ptr<grmtest::FakeLoader> loader;
};

}  // namespace guitest
