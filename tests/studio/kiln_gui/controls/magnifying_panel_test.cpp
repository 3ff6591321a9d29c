// The dock-like panel: settings from the property files (with their
// misspelt keys), magnification targets from the cursor, the scales' approach
// and the layout of the children.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/Input.h"
#include "studio/kiln_gui/controls/MacOSLikePanel.h"
#include "support/studio/kiln/skin_fixture.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace magnifying_panel_test {

namespace {

using namespace guitest;
using talvo::kiln::MacOSLikePanel;

constexpr const char* kLang = talvo::kiln::lang_property_manager_id;

class MagnifyingPanelTest : public kilntest::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    RegisterManagers("<root/>", "<root><dock/></root>");
  }
  void TearDown() override {
    talvo::kiln::PropertyValueSelecterRegistry::destroy();
    SkinFixture::TearDown();
  }

  std::unique_ptr<MacOSLikePanel> MakePanel(Dimensions2<int> size,
                                            const std::string& path = "root/dock") {
    auto panel = std::make_unique<MacOSLikePanel>(path, kLang);
    panel->set_dimensions(size);
    return panel;
  }

  void Move(MacOSLikePanel& panel, Point2<int> to) {
    input.set_cursor_position(to);
    talvo::kiln::PositionEvent event(&input, {1, 0});
    panel.process_event(event);
  }

  Log log;
  talvo::kiln::Input input;
};

TEST_F(MagnifyingPanelTest, SettingsComeFromTheMisspeltKeys) {
  talvo::kiln::PropertyValueSelecterRegistry::create();
  auto panel = MakePanel({400, 60});
  EXPECT_EQ(panel->panel_type(), 0);
  EXPECT_EQ(panel->content_alignment(), 1);
  EXPECT_FLOAT_EQ(panel->start_scale(), 0.6f);
  EXPECT_FLOAT_EQ(panel->max_scale(), 1.0f);
  EXPECT_TRUE(panel->flipped());
  EXPECT_FALSE(panel->centered());
  EXPECT_FLOAT_EQ(panel->control_offset(), 5.0f);
  EXPECT_EQ(panel->scaled_count(), 3);
  EXPECT_FLOAT_EQ(panel->anim_speed(), 1.0f);
  EXPECT_TRUE(panel->editable());
  EXPECT_EQ(Stored("root/dock", "type_panel"), "horiziontal_panel_type");
  EXPECT_EQ(Stored("root/dock", "content_aligment"), "center");

  auto* registry = talvo::kiln::PropertyValueSelecterRegistry::instance();
  auto* types = dynamic_cast<talvo::properties::StringListPropertyValueSelecter*>(
      registry->find("root/dock", "type_panel"));
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->count(), 2u);
  EXPECT_STREQ(types->value(0), "horiziontal_panel_type");
  EXPECT_STREQ(types->value(1), "vertical_panel_type");
  auto* alignments = dynamic_cast<talvo::properties::StringListPropertyValueSelecter*>(
      registry->find("root/dock", "content_aligment"));
  ASSERT_NE(alignments, nullptr);
  EXPECT_EQ(alignments->count(), 3u);

  // Live edits reach the fields.
  talvo::kiln::lang_property_manager()
      ->find("root/dock")
      ->own_property("scaled_count")
      ->set_value("5");
  EXPECT_EQ(panel->scaled_count(), 5);
  panel.reset();

  struct Case {
    const char* key;
    const char* value;
    int type;
    int alignment;
  };
  const Case cases[] = {
      {"type_panel", "vertical_panel_type", 1, 1},
      {"type_panel", "horizontal_panel_type", 0, 1},  // the correct spelling is no word here
      {"content_aligment", "left", 0, 0},
      {"content_aligment", "right", 0, 2},
      {"content_aligment", "middle", 0, 1},
  };
  for (const Case& c : cases) {
    selecter.close_all();
    RegisterManagers("<root/>",
                     std::string("<root><dock ") + c.key + "=\"" + c.value + "\"/></root>");
    auto p = MakePanel({10, 10});
    EXPECT_EQ(p->panel_type(), c.type) << c.key << "=" << c.value;
    EXPECT_EQ(p->content_alignment(), c.alignment) << c.key << "=" << c.value;
  }
}

TEST_F(MagnifyingPanelTest, TheCursorSetsTargetsWithinTheZone) {
  auto panel = MakePanel({400, 60});
  Probe far_item("far", log, {0, 0}, {40, 40});
  Probe near_item("near", log, {100, 0}, {40, 30});
  panel->add_item(&far_item);
  panel->add_item(&near_item);
  EXPECT_EQ(far_item.parent(), panel.get());
  EXPECT_EQ(panel->item_count(), 2);

  // zone = 2 * 5 + 3 * 60 = 190. far's centre is 20, near's 120.
  Move(*panel, {115, 10});
  const auto& far_entry = panel->entries()[0];
  const auto& near_entry = panel->entries()[1];
  EXPECT_TRUE(panel->cursor_over());
  // 95 away: f = 0.5, below the start scale.
  EXPECT_FALSE(far_entry.magnified);
  EXPECT_FALSE(far_entry.changed);
  EXPECT_FLOAT_EQ(far_entry.target_scale, 0.6f);
  // 5 away: f = 1 - 5 / 190; the current scale starts from the actual size.
  EXPECT_TRUE(near_entry.magnified);
  EXPECT_TRUE(near_entry.changed);
  EXPECT_FLOAT_EQ(near_entry.target_scale, 1.0f - 5.0f / 190.0f);
  EXPECT_FLOAT_EQ(near_entry.current_scale, 0.5f);

  Move(*panel, {120 - 19, 10});
  EXPECT_FLOAT_EQ(near_entry.target_scale, 0.9f);

  // Leaving the panel sends the targets back; changed only where it moved.
  panel->clear_items();
  panel->add_item(&far_item);
  panel->add_item(&near_item);
  Move(*panel, {120, 10});
  for (const auto& entry : panel->entries())
    const_cast<MacOSLikePanel::Entry&>(entry).changed = false;
  Move(*panel, {120, 100});
  EXPECT_FALSE(panel->cursor_over());
  EXPECT_FALSE(panel->entries()[0].changed);
  EXPECT_TRUE(panel->entries()[1].changed);
  EXPECT_FALSE(panel->entries()[1].magnified);
  EXPECT_FLOAT_EQ(panel->entries()[1].target_scale, 0.6f);

  // An event another control handled changes nothing.
  input.set_cursor_position({120, 10});
  talvo::kiln::PositionEvent handled(&input, {1, 0});
  handled.set_handled_by(&far_item);
  panel->process_event(handled);
  EXPECT_FALSE(panel->entries()[1].magnified);
  EXPECT_FALSE(panel->process_event(handled));
  EXPECT_TRUE(panel->filter_event(handled));
}

TEST_F(MagnifyingPanelTest, EntriesThatFitAreLaidOutAtTheirScaleOnTheFarSide) {
  struct Case {
    const char* setting;
    std::vector<Point2<int>> positions;
    Dimensions2<int> size;
  };
  // Sides 60 * 0.6 = 36 (a row's height + 0.5), gaps 5: content 118 long.
  const Case cases[] = {
      {"", {{141, 24}, {182, 24}, {223, 24}}, {36, 37}},
      {"content_aligment=\"left\"", {{0, 24}, {41, 24}, {82, 24}}, {36, 37}},
      {"content_aligment=\"right\"", {{282, 24}, {323, 24}, {364, 24}}, {36, 37}},
      {"flipped=\"false\"", {{141, 0}, {182, 0}, {223, 0}}, {36, 37}},
      {"centered=\"true\"", {{141, 12}, {182, 12}, {223, 12}}, {36, 37}},
      // A column lays out top to bottom, without the half pixel.
      {"type_panel=\"vertical_panel_type\"", {{24, 141}, {24, 182}, {24, 223}}, {36, 36}},
  };
  for (const Case& c : cases) {
    selecter.close_all();
    RegisterManagers("<root/>", std::string("<root><dock ") + c.setting + "/></root>");
    const bool column = std::string(c.setting).find("vertical") != std::string::npos;
    auto panel = MakePanel(column ? Dimensions2<int>{60, 400} : Dimensions2<int>{400, 60});
    Probe a("a", log), b("b", log), d("d", log);
    for (Probe* item : {&a, &b, &d}) panel->add_item(item);
    panel->on_update(0.01f);
    std::vector<Point2<int>> positions = {a.position(), b.position(), d.position()};
    EXPECT_EQ(positions, c.positions) << c.setting;
    EXPECT_EQ(b.dimensions(), c.size) << c.setting;
    const auto rect = panel->item_rect(&b);
    EXPECT_FLOAT_EQ(rect.width, 36.0f);
    EXPECT_FLOAT_EQ(column ? rect.y : rect.x, 41.0f);
    EXPECT_EQ(panel->content_size(),
              column ? (Dimensions2<int>{36, 118}) : (Dimensions2<int>{118, 36}))
        << c.setting;
  }
}

TEST_F(MagnifyingPanelTest, ScalesApproachTheirTargetAndOthersShrinkWhenCrowded) {
  // One neighbour's reach: the zone is 60 wide.
  selecter.close_all();
  RegisterManagers("<root/>", "<root><dock scaled_count=\"1\"/></root>");
  auto panel = MakePanel({100, 60});
  Probe a("a", log), b("b", log), d("d", log);
  for (Probe* item : {&a, &b, &d}) panel->add_item(item);
  panel->on_update(0.01f);
  // Three sides of 36 and two gaps need 118 > 100: all shrink alike.
  const float k = (100.0f - 10.0f) / (3 * 36.5f);
  EXPECT_NEAR(panel->entries()[0].width, 60 * k * 0.6f, 1e-3);

  // Magnify b: its current scale starts at its actual height over 60.
  const float b_start = static_cast<float>(b.dimensions().height) / 60.0f;
  const int b_centre = b.absolute_position().x + b.dimensions().width / 2;
  Move(*panel, {b_centre, 5});
  const auto& entry = panel->entries()[1];
  ASSERT_TRUE(entry.magnified);
  EXPECT_FLOAT_EQ(entry.current_scale, b_start);
  EXPECT_FLOAT_EQ(entry.target_scale, 1.0f);

  // Speed: target / max + 1 = 2 per second.
  panel->on_update(0.1f);
  EXPECT_NEAR(entry.current_scale, b_start + 0.2f, 1e-5);
  // The magnified entry keeps S * its scale; the others take the rest.
  EXPECT_NEAR(entry.width, 60 * entry.current_scale, 1e-4);
  // Long steps stop at the target rather than swing around it.
  panel->on_update(0.1f);
  panel->on_update(0.1f);
  EXPECT_FLOAT_EQ(entry.current_scale, 1.0f);
  panel->on_update(0.1f);
  EXPECT_FALSE(entry.changed);
  EXPECT_TRUE(entry.magnified);
  EXPECT_EQ(b.dimensions().width, 60);
  const float left = panel->entries()[0].width + panel->entries()[2].width;
  EXPECT_NEAR(left + 60 + 10, 100.0f, 1.0f);

  // The cursor leaves: back to the start scale, and the snapped entry
  // derives its scale from its stored size at the next layout.
  Move(*panel, {b_centre, 500});
  for (int i = 0; i < 40; ++i) panel->on_update(0.05f);
  EXPECT_FALSE(entry.changed);
  EXPECT_FALSE(entry.magnified);
  EXPECT_NEAR(entry.width, panel->entries()[0].width, 0.5f);
}

TEST_F(MagnifyingPanelTest, APanelWithoutPathOrSizeKeepsItsDefaults) {
  MacOSLikePanel panel("", kLang);
  Probe a("a", log, {3, 4}, {10, 10});
  panel.add_item(&a);
  EXPECT_EQ(panel.item_rect(&a).x, 3.0f);
  EXPECT_EQ(panel.item_rect(nullptr).width, 0.0f);
  panel.on_update(0.1f);
  Move(panel, {0, 0});
  panel.on_update(0.1f);
  EXPECT_EQ(a.dimensions(), (Dimensions2<int>{0, 1}));
}

}  // namespace

}  // namespace magnifying_panel_test
