// The property editor's selecters of the GUI layer: skin texts edited in
// place, and positions picked on the window by a control that captures all
// input while the selection runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln_gui/controls/EditorSelecters.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/AppTestDoubles.h"
#include "support/framework/graphics/graphics_recording.h"
#include "support/studio/kiln/skin_fixture.h"

namespace editor_selecters_test {

namespace {

using talvo::kiln::PositionOnWindowPropertyValueSelecter;
using talvo::kiln::SkinTextPropertyValueSelecter;
using talvo::math::Point2;
using ObjectSelecterControl = PositionOnWindowPropertyValueSelecter::ObjectSelecterControl;

constexpr int kEscape = 27;

class SkinTextSelecterTest : public kilntest::SkinFixture {
 protected:
  void MakeSkin() {
    RegisterManagers();
    Write("xml_en/properties_en.xml", "<root/>");
    Write("xml_en/texts.xml", "<root><menu><title>Hello</title></menu></root>");
    talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
    talvo::kiln::set_language_texts_path("xml_en/texts.xml");
    talvo::kiln::create_main_skin(nullptr);
    ASSERT_NE(talvo::kiln::skin(), nullptr);
  }

  std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(SkinTextSelecterTest, TextsAreShownAndStoredWithLineBreaksEscaped) {
  MakeSkin();
  std::vector<std::wstring> heard;
  auto selecter = SkinTextPropertyValueSelecter::create(
      [&](const std::wstring& text) { heard.push_back(text); });
  EXPECT_STREQ(selecter->text("root/menu/title"), "Hello");

  selecter->set_text("root/menu/title", "a\r\nb", false);
  EXPECT_EQ(heard, std::vector<std::wstring>{L"a\\nb"});
  EXPECT_EQ(talvo::kiln::skin()->text("root/menu/title"), L"a\\nb");
  EXPECT_NE(FileText(talvo::kiln::skin()->document_path()).find("a\\nb"), std::string::npos);

  // Kept document: only the callback hears it.
  selecter->set_text("root/menu/title", "c\r\n\r\nd", true);
  EXPECT_EQ(heard.back(), L"c\\n\\nd");
  EXPECT_EQ(talvo::kiln::skin()->text("root/menu/title"), L"a\\nb");

  SkinTextPropertyValueSelecter silent(nullptr);
  silent.set_text("root/menu/title", "x", false);
  EXPECT_EQ(talvo::kiln::skin()->text("root/menu/title"), L"x");
}

TEST_F(SkinTextSelecterTest, WithoutASkinTheSelecterFailsLoudly) {
  SkinTextPropertyValueSelecter selecter(nullptr);
  EXPECT_THROW(selecter.text("root/a"), std::logic_error);
  EXPECT_THROW(selecter.set_text("root/a", "x", false), std::logic_error);
}

TEST_F(SkinTextSelecterTest, TheSelectingControlTakesEveryEventAndMovesTheObjectLive) {
  RegisterManagers("<root/>", "<root><hero position=\"1; 2\"/></root>");
  talvo::kiln::Input input;
  const auto origin = [] { return Point2<int>{100, 100}; };
  ObjectSelecterControl control("10; 20", origin, "root/hero", false);
  EXPECT_EQ(control.initial, (Point2<int>{10, 20}));
  EXPECT_EQ(control.cursor, (Point2<int>{10, 20}));

  input.set_cursor_position({300, 250});
  talvo::kiln::PositionEvent moved(&input, {5, 5});
  EXPECT_TRUE(control.filter_event(moved));
  EXPECT_TRUE(control.process_event(moved));
  EXPECT_EQ(Stored("root/hero", "position"), "200; 150");
  EXPECT_FALSE(control.selected);

  talvo::kiln::KeyPressEvent escape(&input, kEscape);
  EXPECT_TRUE(control.process_event(escape));
  EXPECT_TRUE(control.cancelled);

  // A click after Escape still chooses.
  talvo::kiln::SelectPressEvent click(&input);
  EXPECT_TRUE(control.process_event(click));
  EXPECT_TRUE(control.selected);
  EXPECT_EQ(control.value, "200; 150");

  // Fewer than two numbers start from (0, 0); no path, no holder.
  ObjectSelecterControl bare("7", origin, "", false);
  EXPECT_EQ(bare.initial, (Point2<int>{0, 0}));
  EXPECT_EQ(bare.property_holder, nullptr);
}

class PositionSelecterTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<apptest::TestApp>();
    app->mWidth = 800;
    app->mHeight = 600;
  }
  void TearDown() override {
    // The overlay's system font belongs to the application.
    talvo::kiln::SysFontCache::instance().clear();
    app.reset();
    AppFixture::TearDown();
  }

  std::unique_ptr<apptest::TestApp> app;
};

TEST_F(PositionSelecterTest, ASelectionCoversTheWindowAndRestoresTheCursorSetting) {
  app->mCustomCursorsEnabled = true;
  app->mCursorNum = 1;
  auto selecter = PositionOnWindowPropertyValueSelecter::create_at({100, 100}, "", true);
  EXPECT_FALSE(selecter->selected());
  EXPECT_EQ(selecter->selected_value(), "");
  EXPECT_TRUE(selecter->cancelled());

  selecter->start_selection("10; 20");
  const auto control = selecter->control();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(app->mWidgetManager->children.back(), control->widget());
  EXPECT_EQ(control->dimensions(), (talvo::math::Dimensions2<int>{800, 600}));
  EXPECT_FALSE(app->mCustomCursorsEnabled);
  EXPECT_EQ(app->mCursorNum, 0);
  EXPECT_FALSE(selecter->cancelled());

  talvo::kiln::Input input;
  input.set_cursor_position({300, 250});
  control->process_event(talvo::kiln::PositionEvent(&input, {1, 1}));
  control->process_event(talvo::kiln::SelectPressEvent(&input));
  EXPECT_TRUE(selecter->selected());
  EXPECT_EQ(selecter->selected_value(), "200; 150");

  selecter->end_selection();
  EXPECT_EQ(selecter->control(), nullptr);
  EXPECT_TRUE(app->mCustomCursorsEnabled);
  EXPECT_EQ(control->widget()->manager, nullptr);
  EXPECT_TRUE(selecter->cancelled());

  // The destructor ends a running selection too.
  selecter->start_selection("0; 0");
  Kiln::Widget* widget = selecter->control()->widget();
  selecter.reset();
  EXPECT_TRUE(app->mCustomCursorsEnabled);
  for (Kiln::Widget* child : app->mWidgetManager->children) EXPECT_NE(child, widget);
}

TEST_F(PositionSelecterTest, TheOverlayShowsTheStartAndTheCursorAndKeepsTheLabelInside) {
  int origin_calls = 0;
  auto selecter = PositionOnWindowPropertyValueSelecter::create(
      [&] {
        ++origin_calls;
        return Point2<int>{100, 100};
      },
      "", false);
  selecter->start_selection("10; 20");
  auto control = selecter->control();
  graphics_recording::RecordingImage target(800, 600);
  Kiln::ImageGraphics g(&target);
  const Kiln::Color before(1, 2, 3, 4);
  g.SetColor(before);
  control->on_draw(&g);
  EXPECT_GT(origin_calls, 0);
  EXPECT_EQ(g.GetColor(), before);

  auto has = [&](const std::string& part) {
    for (const std::string& call : target.calls)
      if (call.find(part) != std::string::npos) return true;
    return false;
  };
  // The black cross at the start value + origin, the red one at the cursor.
  EXPECT_TRUE(has("DrawLineSegment 105,115-115,125 [0,0,0,255]"))
      << testing::PrintToString(target.calls);
  EXPECT_TRUE(has("DrawLineSegment 5,15-15,25 [255,0,0,255]"))
      << testing::PrintToString(target.calls);
  EXPECT_TRUE(has("FillRectangle (0,0,800,600) [255,255,255,100]"));

  // Near the top the label goes below the cursor; near the right edge it
  // ends at the window's edge.
  talvo::kiln::Input input;
  input.set_cursor_position({795, 2});
  control->process_event(talvo::kiln::PositionEvent(&input, {1, 1}));
  target.Clear();
  control->on_draw(&g);
  bool label_inside = false;
  for (const std::string& call : target.calls) {
    if (call.rfind("FillRectangle", 0) != 0 || call.find("[255,255,255,255]") == std::string::npos)
      continue;
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(call.c_str(), "FillRectangle (%d,%d,%d,%d)", &x, &y, &w, &h), 4) << call;
    EXPECT_EQ(x + w, 800) << call;
    EXPECT_GT(y, 2) << call;
    label_inside = true;
  }
  EXPECT_TRUE(label_inside);
}

TEST_F(PositionSelecterTest, NoApplicationNoSelection) {
  app.reset();
  auto selecter = PositionOnWindowPropertyValueSelecter::create_at({0, 0}, "", false);
  EXPECT_THROW(selecter->start_selection("1; 2"), std::logic_error);
  EXPECT_EQ(selecter->control(), nullptr);
}

}  // namespace

}  // namespace editor_selecters_test
