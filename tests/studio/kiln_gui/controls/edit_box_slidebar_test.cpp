// Edit boxes and slidebars: their id registries and shared listeners, the
// edit box's callbacks and character filter, skin colours, and the
// slidebar's percentages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/Widget.h"
#include "framework/core/widgets/WidgetManager.h"
#include "studio/kiln_gui/controls/EditBox.h"
#include "studio/kiln_gui/controls/Slidebar.h"
#include "support/framework/graphics/graphics_recording.h"
#include "support/studio/kiln/skin_fixture.h"
#include "support/studio/kiln_gui/text_fonts.h"

namespace edit_box_slidebar_test {

namespace {

using talvo::kiln::EditBox;
using talvo::kiln::Slidebar;

constexpr int kReturn = 13;

class EditBoxTest : public kilntest::SkinFixture {
 protected:
  // The edit widget measures its text through a graphics context.
  void SetUp() override {
    SkinFixture::SetUp();
    Kiln::InstallGraphicsParts();
  }
  void TearDown() override {
    Kiln::GetGraphicsParts() = {};
    SkinFixture::TearDown();
  }

  void MakeSkin(const std::string& lang) {
    RegisterManagers("<root/>", lang);
    Write("xml_en/properties_en.xml", "<root/>");
    talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
    talvo::kiln::create_main_skin(nullptr);
    ASSERT_NE(talvo::kiln::skin(), nullptr);
  }

  std::unique_ptr<EditBox> MakeBox() {
    auto box = std::make_unique<EditBox>(&container);
    box->set_font(std::make_shared<guitest::TestFont>());
    return box;
  }

  void Type(EditBox& box, const std::wstring& text) {
    for (wchar_t c : text) box.OnKeyChar(c);
  }

  std::shared_ptr<Kiln::Image> Picture(int w, int h) {
    return std::make_shared<graphics_recording::SizedImage>(w, h);
  }

  Kiln::Widget container;
};

TEST_F(EditBoxTest, EditBoxesAndSlidebarsCountTheirIdsApart) {
  auto first_box = MakeBox();
  Slidebar first_slider(&container, Picture(30, 10), Picture(10, 10));
  auto second_box = MakeBox();
  Slidebar second_slider(nullptr, Picture(30, 10), Picture(10, 10));

  EXPECT_EQ(second_box->id, first_box->id + 1);
  EXPECT_EQ(second_slider.id, first_slider.id + 1);
  EXPECT_EQ(EditBox::find(first_box->id), first_box.get());
  EXPECT_EQ(Slidebar::find(first_slider.id), &first_slider);
  EXPECT_TRUE(container.HasChild(first_box.get()));
  EXPECT_TRUE(container.HasChild(&first_slider));

  // A destroyed box leaves the registry and its container; its id is not
  // handed out again.
  const int gone = first_box->id;
  EditBox* raw = first_box.get();
  first_box.reset();
  EXPECT_EQ(EditBox::find(gone), nullptr);
  EXPECT_FALSE(container.HasChild(raw));
  auto third_box = MakeBox();
  EXPECT_EQ(third_box->id, second_box->id + 1);

  // Unknown ids: nothing entered, everything refused.
  Kiln::EditListener& listener = EditBox::listener();
  listener.OnEditText(gone, L"x");
  EXPECT_FALSE(listener.AllowKey(gone, 65));
  EXPECT_FALSE(listener.AllowChar(gone, L'a'));
  EXPECT_FALSE(listener.AllowText(gone, L"a"));
  EXPECT_TRUE(listener.AllowChar(third_box->id, L'a'));
}

TEST_F(EditBoxTest, TheCharacterFilterKeepsRefusedCharactersOut) {
  auto box = MakeBox();
  Type(*box, L"a1b");
  EXPECT_EQ(box->text(), L"a1b");

  box->set_text(L"");
  box->set_char_filter([](wchar_t c) { return !(c >= L'0' && c <= L'9'); });
  Type(*box, L"a1b2");
  EXPECT_EQ(box->text(), L"ab");
  EXPECT_FALSE(box->allow_char(L'7'));
  EXPECT_TRUE(box->allow_char(L'x'));
}

TEST_F(EditBoxTest, TypedUnitsReachTheFocusedBoxThroughTheWidgetManager) {
  Kiln::WidgetManager manager;
  EditBox box(&manager);
  box.set_font(std::make_shared<guitest::TestFont>());
  box.set_char_filter([](wchar_t c) { return c != L'!'; });
  manager.SetFocusTo(&box);
  // Cyrillic letters arrive as single UTF-16 units.
  for (wchar_t c : std::wstring(L"\u0416\u0438!\u0437")) manager.HandleKeyChar(c);
  EXPECT_EQ(box.text(), L"\u0416\u0438\u0437");
}

TEST_F(EditBoxTest, ChangesAreReportedOnceAtTheNextUpdate) {
  auto box = MakeBox();
  int changes = 0;
  box->set_change_callback([&] { ++changes; });
  box->Update();
  EXPECT_EQ(changes, 0);

  Type(*box, L"abc");
  EXPECT_EQ(changes, 0);
  box->Update();
  EXPECT_EQ(changes, 1);
  box->Update();
  EXPECT_EQ(changes, 1);

  box->set_text(L"abc");
  box->Update();
  EXPECT_EQ(changes, 1);

  // A change and its reversal between two updates report nothing.
  box->set_text(L"xyz");
  box->set_text(L"abc");
  box->Update();
  EXPECT_EQ(changes, 1);
}

TEST_F(EditBoxTest, EnterHandsTheTextToTheCallbackWhichMayDestroyTheBox) {
  auto box = MakeBox();
  std::vector<std::wstring> entered;
  box->OnKeyDown(kReturn);  // no callback: nothing happens
  box->set_text(L"Ann");
  box->set_enter_callback([&](const std::wstring& text) {
    entered.push_back(text);
    box.reset();
  });
  box->OnKeyDown(kReturn);
  EXPECT_EQ(entered, std::vector<std::wstring>{L"Ann"});
  EXPECT_EQ(box, nullptr);
}

TEST_F(EditBoxTest, SkinColoursFillTheTableAndTheBackgroundStartsTransparent) {
  MakeSkin(
      "<root><box position=\"5; 6\" dimensions=\"120; 22\"/>"
      "<box><background color=\"1; 2; 3\"/><border color=\"4; 5; 6; 7\"/>"
      "<text color=\"8; 9; 10\"/><hilite_text color=\"11; 12; 13\"/></box>"
      "<bare position=\"1; 1\" dimensions=\"10; 10\"/></root>");
  EditBox box(&container, "root/box");
  EXPECT_EQ(box.path(), "root/box");
  EXPECT_EQ(box.GetBounds().x, 5);
  EXPECT_EQ(box.GetBounds().width, 120);
  EXPECT_EQ(box.GetColorAt(EditBox::COLOR_BKG), Kiln::Color(1, 2, 3, 255));
  EXPECT_EQ(box.GetColorAt(EditBox::COLOR_OUTLINE), Kiln::Color(4, 5, 6, 7));
  EXPECT_EQ(box.GetColorAt(EditBox::COLOR_TEXT), Kiln::Color(8, 9, 10, 255));
  EXPECT_EQ(box.GetColorAt(EditBox::COLOR_HILITE_TEXT), Kiln::Color(11, 12, 13, 255));
  EXPECT_EQ(box.background_image(), nullptr);
  EXPECT_TRUE(container.HasChild(&box));

  EditBox bare(nullptr, "root/bare");
  EditBox plain(nullptr);
  EXPECT_EQ(bare.GetColorAt(EditBox::COLOR_BKG), Kiln::Color(0, 0, 0, 0));
  EXPECT_EQ(bare.GetColorAt(EditBox::COLOR_OUTLINE), Kiln::Color(0, 0, 0, 0));
  // Entries without a skin value keep the framework's defaults.
  EXPECT_EQ(bare.GetColorAt(EditBox::COLOR_TEXT), plain.GetColorAt(EditBox::COLOR_TEXT));
  EXPECT_EQ(bare.GetColorAt(EditBox::COLOR_HILITE), plain.GetColorAt(EditBox::COLOR_HILITE));
}

TEST_F(EditBoxTest, ABoxFromTheSkinNeedsASkin) {
  const int before = EditBox(nullptr).id;
  EXPECT_THROW(EditBox(nullptr, "root/box"), std::logic_error);
  // The failed box left the registry.
  EXPECT_EQ(EditBox::find(before + 1), nullptr);
}

TEST_F(EditBoxTest, SlidebarsReportPercentagesTruncated) {
  Slidebar slider(&container, Picture(100, 10), Picture(10, 10));
  std::vector<int> reported;
  slider.set_percent(50);
  EXPECT_DOUBLE_EQ(slider.value, 0.5);
  EXPECT_EQ(slider.percent(), 50);

  Kiln::SliderListener& listener = Slidebar::listener();
  listener.OnSliderValueChanged(slider.id, 0.999);  // no callback yet
  slider.set_change_callback([&](int p) { reported.push_back(p); });
  listener.OnSliderValueChanged(slider.id, 0.999);
  listener.OnSliderValueChanged(slider.id, 0.0);
  listener.OnSliderValueChanged(slider.id + 1000, 0.5);
  EXPECT_EQ(reported, (std::vector<int>{99, 0}));

  slider.set_value(0.257f);
  EXPECT_EQ(slider.percent(), 25);
}

TEST_F(EditBoxTest, EveryWholePercentageSetThroughAFloatComesBackUnchanged) {
  // The options set their sliders from the stored percentage / 100 as a
  // float; a percentage that came back one lower would sink each time the
  // player confirms the options.
  Slidebar slider(&container, Picture(100, 10), Picture(10, 10));
  std::vector<int> reported;
  slider.set_change_callback([&](int p) { reported.push_back(p); });
  for (int p = 0; p <= 100; ++p) {
    slider.set_value(static_cast<float>(p) / 100.0f);
    EXPECT_EQ(slider.percent(), p);
    Slidebar::listener().OnSliderValueChanged(slider.id, static_cast<float>(p) / 100.0f);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), p);
  }
  slider.set_value(0.379f);
  EXPECT_EQ(slider.percent(), 37) << "still truncated";
}

TEST_F(EditBoxTest, ASlidebarFromTheSkinNeedsItsThumb) {
  MakeSkin("<root><volume position=\"3; 4\" dimensions=\"200; 16\"/></root>");
  Slidebar probe(nullptr, Picture(1, 1), Picture(1, 1));
  EXPECT_THROW(Slidebar(&container, "root/volume"), std::exception);
  EXPECT_FALSE(container.HasChild(nullptr));
  // No id was taken by the failed slidebar.
  Slidebar next(nullptr, Picture(1, 1), Picture(1, 1));
  EXPECT_EQ(next.id, probe.id + 1);
}

}  // namespace

}  // namespace edit_box_slidebar_test
