// Controls with a property path: the holder that ties "position" and
// "dimensions" to the control, the "multi_instances" mark, the control-bound
// rectangle holder with its defaults and editor queries, and alignment from
// the skin.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/widgets/WidgetManager.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"
#include "support/studio/kiln/skin_fixture.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace control_properties_test {

namespace {

using namespace guitest;
using talvo::kiln::ControlPropertyHolder;
using talvo::kiln::KilnVisualHoldersManager;
using talvo::kiln::PropertyControlHolder;

constexpr const char* kLang = talvo::kiln::lang_property_manager_id;
constexpr const char* kCommon = talvo::kiln::common_property_manager_id;

class ControlPropertiesTest : public kilntest::SkinFixture {
 protected:
  void TearDown() override {
    // The instance is a plain pointer, and one test points it at a local object; clearing it keeps
    // later tests from reaching an object that is gone.
    KilnVisualHoldersManager::set_instance(nullptr);
    SkinFixture::TearDown();
  }

  // Writes to the language manager unless common is set. The set and the property must exist,
  // because the results of both lookups are used unchecked.
  void SetValue(const std::string& id, const std::string& name, const std::string& value,
                bool common = false) {
    talvo::kiln::common_or_lang_property_manager(common)->find(id)->property(name)->set_value(
        value);
  }

  Log log;
};

// Checks both directions: an edit of the property moves the control, and a change through the
// holder is written to the property and reaches the control as well.
TEST_F(ControlPropertiesTest, AControlWithAPathFollowsItsStoredRectangle) {
  RegisterManagers("<root/>", "<root><gui><box position=\"100; 200\"/></gui></root>");
  Probe box(Probe::WithPath{}, "box", log, "root/gui/box", kLang);
  ASSERT_NE(box.property_holder(), nullptr);
  EXPECT_EQ(box.position(), Point2<int>(100, 200));
  // A size of 0 x 0 is stored as it is.
  EXPECT_EQ(Stored("root/gui/box", "dimensions"), "0; 0");
  EXPECT_EQ(box.dimensions(), Dimensions2<int>(0, 0));

  SetValue("root/gui/box", "dimensions", "30; 40");
  EXPECT_EQ(box.dimensions(), Dimensions2<int>(30, 40));
  box.property_holder()->set_position({5, 6});
  EXPECT_EQ(Stored("root/gui/box", "position"), "5; 6");
  EXPECT_EQ(box.position(), Point2<int>(5, 6));
  EXPECT_EQ(box.property_holder()->dimensions(), Dimensions2<int>(30, 40));
}

// The inner scope destroys the control and its holder before the edit. Nothing is compared
// afterwards: the test passes if the edit does not call into the dead control.
TEST_F(ControlPropertiesTest, AnEditAfterTheControlIsGoneReachesNothing) {
  RegisterManagers("<root/>", "<root><gui><box position=\"1; 2\" keep=\"x\"/></gui></root>");
  { Probe box(Probe::WithPath{}, "box", log, "root/gui/box", kLang); }
  // The holder took its properties and updaters with it; the set lives on.
  talvo::properties::Properties* set = talvo::kiln::lang_property_manager()->find("root/gui/box");
  ASSERT_NE(set, nullptr);
  // The property may have gone with the holder, so null is a valid result here. If it is still
  // there, setting it must be harmless.
  if (talvo::properties::Property* position = set->own_property("position"))
    position->set_value("9; 9");
}

// Only the holder is left out; the manager id given to the constructor is still kept.
TEST_F(ControlPropertiesTest, AnEmptyPathMakesNoHolder) {
  RegisterManagers();
  Probe box(Probe::WithPath{}, "box", log, "", kCommon);
  EXPECT_EQ(box.property_holder(), nullptr);
  EXPECT_EQ(box.property_manager_id(), kCommon);
}

// Both managers hold the same value and the control itself is bound to the language manager, yet
// the changed mark goes to the common one alone.
TEST_F(ControlPropertiesTest, MultiInstancesIsMarkedChangedInTheCommonManager) {
  RegisterManagers("<root><gui><box multi_instances=\"true\"/></gui></root>",
                   "<root><gui><box multi_instances=\"true\"/></gui></root>");
  Probe box(Probe::WithPath{}, "box", log, "root/gui/box", kLang);
  EXPECT_TRUE(talvo::kiln::common_property_manager()
                  ->find("root/gui/box")
                  ->property("multi_instances")
                  ->is_changed());
  EXPECT_FALSE(talvo::kiln::lang_property_manager()
                   ->find("root/gui/box")
                   ->property("multi_instances")
                   ->is_changed());
}

// Three things must hold together: the control is on the top screen, it is editable and it is
// visible. They are switched on step by step, and then one is taken away again.
TEST_F(ControlPropertiesTest, TheControlHolderShowsInTheEditorOnlyOnTheTopScreen) {
  RegisterManagers();
  KilnVisualHoldersManager editor;
  KilnVisualHoldersManager::set_instance(&editor);
  Kiln::WidgetManager manager;
  talvo::kiln::ScreenSystem system(&manager, 0);
  auto screen = std::make_shared<ProbeScreen>("S", log);
  auto box = std::make_unique<Probe>(Probe::WithPath{}, "box", log, "root/box", kLang);
  screen->control().add_control(box.get());
  box->set_position({3, 4});
  // The holder enters itself into the current editor while the control is built, so the instance
  // has to be set before that.
  ASSERT_EQ(editor.holders().size(), 1u);
  ControlPropertyHolder& holder = *box->property_holder();
  EXPECT_EQ(editor.holders().front(), &holder);

  EXPECT_FALSE(holder.visible_in_editor());
  system.push(screen);
  system.calculate();
  EXPECT_FALSE(holder.visible_in_editor());  // not editable
  box->set_editable(true);
  EXPECT_TRUE(holder.visible_in_editor());
  EXPECT_EQ(holder.absolute_position(), Point2<int>(3, 4));
  box->hide();
  EXPECT_FALSE(holder.visible_in_editor());

  // Destroying the control also removes its holder from the editor's list, which would otherwise
  // keep a dangling pointer.
  box.reset();
  EXPECT_TRUE(editor.holders().empty());
}

TEST_F(ControlPropertiesTest, TheBoundRectangleHolderMovesItsControlAtOnce) {
  RegisterManagers("<root><panel position=\"100; 200\"/></root>");
  Probe panel("panel", log, {5, 5}, {0, 0});
  // The last argument picks the common manager. The stored position wins over the panel's own (5,
  // 5) as soon as the holder is built.
  PropertyControlHolder holder(panel, "root/panel", true);
  EXPECT_EQ(panel.position(), Point2<int>(100, 200));
  // A size below 1 becomes 50, and the control takes it.
  EXPECT_EQ(Stored("root/panel", "dimensions", true), "50; 50");
  // The panel began at 0 x 0, so the default came from the lower limit and was then written back
  // to it.
  EXPECT_EQ(panel.dimensions(), Dimensions2<int>(50, 50));

  SetValue("root/panel", "position", "7; 8", true);
  EXPECT_EQ(panel.position(), Point2<int>(7, 8));
  EXPECT_EQ(holder.absolute_position(), Point2<int>(7, 8));
  EXPECT_FALSE(holder.visible_in_editor());
}

// With nothing stored, the control's rectangle becomes the default, unless the constructor is
// given one.
TEST_F(ControlPropertiesTest, TheBoundRectangleHolderStoresTheControlsRectangleAsDefault) {
  RegisterManagers();
  Probe panel("panel", log, {5, 6}, {20, 10});
  // The std::string is needed: a plain const char* would convert to bool first and select the
  // overload that takes the common flag.
  PropertyControlHolder holder(panel, "root/fresh", std::string(kLang));
  EXPECT_EQ(Stored("root/fresh", "position"), "5; 6");
  EXPECT_EQ(Stored("root/fresh", "dimensions"), "20; 10");
  // The limit works on each side alone: the width 0 becomes 50 while the height 3 stays. The given
  // rectangle is then applied to the panel, replacing its own.
  PropertyControlHolder given(panel, "root/given", {1, 2}, {0, 3}, false);
  EXPECT_EQ(Stored("root/given", "dimensions"), "50; 3");
  EXPECT_EQ(panel.position(), Point2<int>(1, 2));
  EXPECT_EQ(panel.dimensions(), Dimensions2<int>(50, 3));
}

class AlignTest : public ControlPropertiesTest {
 protected:
  // The managers, the language file and its path are set up before the skin is created; align
  // reads its values through that skin.
  void MakeSkin(const std::string& lang) {
    RegisterManagers("<root/>", lang);
    Write("xml_en/properties_en.xml", "<root/>");
    talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
    talvo::kiln::create_main_skin(nullptr);
    ASSERT_NE(talvo::kiln::skin(), nullptr);
  }
};

// The stored x is the anchor and the width is 101: centred gives 200 - 101 / 2 = 150, right gives
// 200 - 101 = 99, left stays 200. The height 5 plays no part.
TEST_F(AlignTest, AlignmentMovesByTheWidthAndKeepsTheStoredY) {
  MakeSkin(
      "<root><c align=\"center\" position=\"200; 30\"/><r align=\"right\" position=\"200; 30\"/>"
      "<l align=\"left\" position=\"200; 30\"/><n position=\"200; 30\"/><a "
      "align=\"center\"/></root>");
  struct Case {
    const char* path;
    Point2<int> expected;
  };
  const Case cases[] = {
      {"root/c", {150, 30}}, {"root/r", {99, 30}}, {"root/l", {200, 30}},
      {"root/n", {1, 1}},    {"root/a", {1, 1}},
  };
  for (const Case& c : cases) {
    // A new control for each case, starting at (1, 1), so an untouched position can be told from
    // an aligned one.
    Probe p("p", log, {1, 1}, {101, 5});
    p.align(c.path);
    EXPECT_EQ(p.position(), c.expected) << c.path;
  }
}

// The managers are there but no skin is created, so the error can only come from the missing skin.
TEST_F(AlignTest, AlignmentWithoutTheMainSkinFails) {
  RegisterManagers();
  Probe p("p", log);
  EXPECT_THROW(p.align("root/c"), std::logic_error);
}

}  // namespace

}  // namespace control_properties_test
