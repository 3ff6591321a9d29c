// Holders of the application layer: binding by manager id, typed reads of
// pairs and colours with their stored text forms, rectangle holders with
// their defaults, live updates and the design-mode register.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "support/studio/kiln/kiln_fixture.h"
#include "talvo/properties/PropertySet.h"

namespace property_holders_test {

namespace {

using talvo::kiln::KilnPropertyHolder;
using talvo::kiln::KilnVisualHoldersManager;
using talvo::kiln::PropertyManagerSelecter;
using talvo::kiln::RectanglePropertyHolder;
using talvo::math::Dimensions2;
using talvo::math::Point2;
using talvo::math::Vector2;

// The common manager starts with one box whose values have different text forms. No lang.xml is
// written here, so the language manager starts empty and any set found there was made by the test.
class PropertyHoldersTest : public kilntest::KilnFixture {
 protected:
  void SetUp() override {
    KilnFixture::SetUp();
    Write("common.xml",
          "<root><gui><box position=\"12 34\" color=\"10; 20\" tint=\"10; 20; 30\"/></gui></root>");
    PropertyManagerSelecter::set_instance(&selecter);
    // Called before the registrations, which also closes managers registered later. The selecter
    // is a member and ends only after TearDown, so its managers must not try to save then.
    selecter.close_all();
    selecter.register_property_manager(talvo::kiln::common_property_manager_id, "common.xml");
    selecter.register_property_manager(talvo::kiln::lang_property_manager_id, "lang.xml");
  }
  void TearDown() override {
    PropertyManagerSelecter::set_instance(nullptr);
    KilnVisualHoldersManager::set_instance(nullptr);
    KilnFixture::TearDown();
  }

  std::string Stored(const std::string& id, const std::string& name, bool common = true) {
    talvo::properties::Properties* set =
        talvo::kiln::common_or_lang_property_manager(common)->find(id);
    talvo::properties::Property* property = set ? set->own_property(name) : nullptr;
    return property ? property->value() : "<none>";
  }

  PropertyManagerSelecter selecter;
};

TEST_F(PropertyHoldersTest, TypedReadsStoreDefaultsAsTextAndParseWhatIsStored) {
  KilnPropertyHolder holder("root/gui/box", true);
  EXPECT_EQ(holder.property_manager_id(), "common_property_manager_id");
  // "12 34": the blank is skipped and the 3 is the separator.
  EXPECT_EQ(talvo::properties::get_position(holder, "position", {1, 1}), Point2<int>(12, 4));
  // Three numbers are enough for a colour; the alpha then becomes 255.
  EXPECT_EQ(talvo::properties::get_color(holder, "tint", Kiln::Color()),
            Kiln::Color(10, 20, 30, 255));
  // Too few numbers for a colour: the default.
  EXPECT_EQ(talvo::properties::get_color(holder, "color", Kiln::Color(1, 2, 3, 4)),
            Kiln::Color(1, 2, 3, 4));

  EXPECT_EQ(talvo::properties::get_color(holder, "fresh", Kiln::Color(255, 0, 0, 255)),
            Kiln::Color(255, 0, 0));
  // Reading a missing property stores the default, with the alpha written out even when it is 255.
  EXPECT_EQ(Stored("root/gui/box", "fresh"), "255; 0; 0; 255");
  EXPECT_EQ(talvo::properties::get_offset(holder, "offset", {-2, 3}), Vector2<int>(-2, 3));
  // The sign is part of the number in the stored form.
  EXPECT_EQ(Stored("root/gui/box", "offset"), "-2; 3");
  EXPECT_EQ(talvo::properties::get_dimensions(holder, "size", {5, 6}), Dimensions2<int>(5, 6));
  EXPECT_EQ(Stored("root/gui/box", "size"), "5; 6");
}

TEST_F(PropertyHoldersTest, AHolderWithoutAManagerGivesDefaultsAndCreatesNothing) {
  KilnPropertyHolder holder("root/x", std::string("no_such_manager"));
  EXPECT_EQ(holder.properties(), nullptr);
  EXPECT_EQ(holder.get_string("a", "d"), "d");
  EXPECT_EQ(talvo::properties::get_position(holder, "position", {3, 4}), Point2<int>(3, 4));
  RectanglePropertyHolder rectangle("root/y", std::string("no_such_manager"));
  EXPECT_EQ(rectangle.position(), Point2<int>());
  // Passes if it simply returns: without a manager there is no set to store the position in.
  rectangle.set_position({1, 2});  // nothing to write into
}

// In C++ a string literal converts to bool by a standard conversion, which wins over the
// user-defined one to std::string. With only those two overloads the text would silently pick the
// common manager.
TEST_F(PropertyHoldersTest, ALiteralManagerIdNamesTheManager) {
  // A literal must not turn into the bool that picks the common manager.
  KilnPropertyHolder holder("root/gui/box", "no_such_manager");
  EXPECT_EQ(holder.property_manager_id(), "no_such_manager");
  EXPECT_EQ(holder.properties(), nullptr);
  RectanglePropertyHolder rectangle("root/gui/box", "no_such_manager");
  EXPECT_EQ(rectangle.property_manager_id(), "no_such_manager");
  // The constructor with a position and dimensions offers the same choice of id or bool, so it is
  // checked on its own.
  RectanglePropertyHolder placed("root/gui/box", Point2<int>(1, 2), Dimensions2<int>(3, 4),
                                 "no_such_manager");
  EXPECT_EQ(placed.property_manager_id(), "no_such_manager");
}

TEST_F(PropertyHoldersTest, TypedReadsRecordTheirViewsInDesignMode) {
  // Views are recorded only while this is on. The switch belongs to the class and not to an
  // object, so it is turned off again below or it would carry over into later tests.
  talvo::properties::PropertyViewHolder::enable();
  KilnPropertyHolder holder("root/gui/box", true);
  talvo::properties::get_position(holder, "position", {});
  talvo::properties::get_color(holder, "tint", {});
  talvo::properties::get_dimensions(holder, "size", {});
  EXPECT_EQ(talvo::properties::find_property_view("root/gui/box", "position")->type, "position");
  EXPECT_EQ(talvo::properties::find_property_view("root/gui/box", "tint")->type, "color");
  // get_string's own record stays for dimensions.
  EXPECT_EQ(talvo::properties::find_property_view("root/gui/box", "size")->type, "string");
  talvo::properties::PropertyViewHolder::disable();
}

TEST_F(PropertyHoldersTest, RectangleHoldersCarryPositionAndDimensionsWithCorrectedDefaults) {
  RectanglePropertyHolder plain("root/plain", true);
  // Creating the holder is enough to store both defaults; nothing has been read yet.
  EXPECT_EQ(Stored("root/plain", "position"), "0; 0");
  EXPECT_EQ(Stored("root/plain", "dimensions"), "50; 50");

  RectanglePropertyHolder given("root/given", Point2<int>(7, 8), Dimensions2<int>(0, 30), false);
  // Each side is corrected by itself: the width 0 becomes 50 while the height 30 stays.
  EXPECT_EQ(Stored("root/given", "dimensions", false), "50; 30");
  EXPECT_EQ(given.position(), Point2<int>(7, 8));
  EXPECT_EQ(given.absolute_position(), Point2<int>(7, 8));
  EXPECT_TRUE(given.visible_in_editor());

  // A negative side is treated like zero, so 20 by -4 becomes 20 by 50.
  RectanglePropertyHolder tall("root/tall", Point2<int>(), Dimensions2<int>(20, -4), false);
  EXPECT_EQ(tall.dimensions(), Dimensions2<int>(20, 50));
}

TEST_F(PropertyHoldersTest, SettingARectangleTellsTheUpdatersOnlyOfAChange) {
  RectanglePropertyHolder holder("root/moving", true);
  std::vector<Point2<int>> moves;
  // The updater is called at once with the current value, which is why the expected list begins
  // with 0, 0.
  talvo::properties::get_position(
      holder, "position", {},
      talvo::kiln::make_point_value_updater(
          [&](const Point2<int>& position) { moves.push_back(position); }));
  holder.set_position({5, 6});
  // The same position again must not reach the updater, and neither must the new dimensions that
  // follow.
  holder.set_position({5, 6});
  holder.set_dimensions({70, 80});
  EXPECT_EQ(moves, (std::vector<Point2<int>>{{0, 0}, {5, 6}}));
  EXPECT_EQ(holder.position(), Point2<int>(5, 6));
  EXPECT_EQ(holder.dimensions(), Dimensions2<int>(70, 80));
  EXPECT_EQ(Stored("root/moving", "position"), "5; 6");
}

TEST_F(PropertyHoldersTest, RectangleHoldersRegisterWithTheEditorWhileTheyLive) {
  // Holders register when they are constructed, so this one stays out of the list even after an
  // editor exists.
  RectanglePropertyHolder before("root/before", true);  // no editor yet
  KilnVisualHoldersManager editor;
  KilnVisualHoldersManager::set_instance(&editor);
  EXPECT_FALSE(KilnVisualHoldersManager::is_shown());
  auto first = std::make_unique<RectanglePropertyHolder>("root/first", true);
  auto second = std::make_unique<RectanglePropertyHolder>("root/second", true);
  editor.add_holder(first.get());  // again: moves to the end
  EXPECT_EQ(editor.holders(),
            (std::list<talvo::kiln::RectanglePropertyHolderBase*>{second.get(), first.get()}));
  // Destroying a holder takes it off the list, which stores plain pointers and would otherwise
  // keep a dangling one.
  first.reset();
  EXPECT_EQ(editor.holders(), std::list<talvo::kiln::RectanglePropertyHolderBase*>{second.get()});
  second.reset();
  EXPECT_TRUE(editor.holders().empty());
  // The editor is destroyed before `before`, which was declared earlier, so the pointer is cleared
  // while the editor still exists.
  KilnVisualHoldersManager::set_instance(nullptr);
}

TEST_F(PropertyHoldersTest, ABaseHolderGivesTheValuesThatNewPropertiesFollow) {
  KilnPropertyHolder base("root/base", true);
  // The base does not have the property yet; this read creates it with the given default.
  base.get_string("color", "1; 2; 3");
  KilnPropertyHolder holder("root/derived", true);
  talvo::kiln::set_prop_base(holder, "root/base", talvo::kiln::common_property_manager_id);
  ASSERT_NE(holder.base(), nullptr);
  // The value comes from the base and not from the default passed here, since the derived set has
  // no colour of its own.
  EXPECT_EQ(talvo::properties::get_color(holder, "color", Kiln::Color()), Kiln::Color(1, 2, 3));
  base.properties()->own_property("color")->set_value("4; 5; 6");
  // A later change of the base still comes through, so the first read did not fix the value at 1;
  // 2; 3.
  EXPECT_EQ(talvo::properties::get_color(holder, "color", Kiln::Color()), Kiln::Color(4, 5, 6));
}

}  // namespace

}  // namespace property_holders_test
