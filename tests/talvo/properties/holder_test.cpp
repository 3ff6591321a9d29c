/*
 * Checks how a PropertyHolder reads typed values from the property set it is bound to, and what
 * links, updaters and base holders do to those values. A read looks in the holder's set and its
 * parents, creates the property from the default if nothing is found, and may register an updater
 * that hears later changes. The PropertyManager owns the sets by id, so most tests start with one
 * and let the holders go before it. Many tests end a holder or remove a set midway to see that
 * nothing still refers to it. The last group covers the window style registries, which exist once
 * per process and are switched on by DesignMode.
 */
#include "talvo/properties/Holder.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "talvo/properties/PropertySet.h"

namespace holder_test {

namespace {

using namespace talvo::properties;

// Keeps the values in the order of the calls, repeated ones included, so a test can tell one
// notification from two.
class Recorder : public PropertyValueUpdaterBase {
 public:
  void update(const std::string& value) override { values.push_back(value); }
  std::vector<std::string> values;
};

// Turns the view and style registries on for a test and off afterwards.
struct DesignMode {
  DesignMode() {
    PropertyViewHolder::enable();
    PropertyWndStyleHolder::create();
  }
  ~DesignMode() {
    // The registries are shared by the whole process. Other tests expect them to be absent, so
    // they must not outlive the scope.
    PropertyViewHolder::disable();
    PropertyWndStyleHolder::destroy();
  }
};

TEST(PropertyHolder, BindsToTheSetOfItsIdCreatingIt) {
  PropertyManager manager;
  Properties* existing = manager.create("a");
  PropertyHolder on_existing(&manager, "a");
  PropertyHolder on_new(&manager, "b");
  EXPECT_EQ(on_existing.properties(), existing);
  EXPECT_EQ(on_new.properties(), manager.find("b"));
  EXPECT_EQ(on_new.id(), "b");
  // Both holders are listed with the manager, whether their set existed before or not.
  EXPECT_EQ(manager.holders().size(), 2u);
}

TEST(PropertyHolder, FirstReadCreatesThePropertyWithTheDefault) {
  PropertyManager manager;
  PropertyHolder holder(&manager, "s");
  // The default becomes the stored value as well as the default text, so the property counts as
  // being at its default.
  EXPECT_EQ(holder.get_string("title", "Hello"), "Hello");
  Property* title = holder.properties()->own_property("title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->own_value(), "Hello");
  EXPECT_EQ(title->default_text(), "Hello");
  EXPECT_TRUE(title->is_default());

  // Once the property exists, a different default from a later caller changes nothing and adds no
  // second property.
  EXPECT_EQ(holder.get_string("title", "Other"), "Hello");
  EXPECT_EQ(holder.properties()->properties().size(), 1u);
}

TEST(PropertyHolder, ReadFindsInheritedValuesWithoutCreating) {
  PropertyManager manager;
  PropertyHolder parent(&manager, "parent");
  parent.get_string("x", "from parent");
  PropertyHolder child(&manager, "child");
  child.properties()->link_parent("parent");
  EXPECT_EQ(child.get_string("x", "default"), "from parent");
  // An own copy in the child would hide later changes of the parent, so a read that finds an
  // inherited value must not create one.
  EXPECT_EQ(child.properties()->own_property("x"), nullptr);
}

TEST(PropertyHolder, TypedReads) {
  PropertyManager manager;
  PropertyHolder holder(&manager, "s");
  Properties* set = holder.properties();
  auto stored = [&](const std::string& name, const std::string& text) {
    // Adding a property under a name already in use has to replace the old one, since the loops
    // below store new text under the same name for each case.
    set->add_property(std::make_shared<Property>(name, text));
  };

  struct BoolCase {
    const char* text;
    bool value;
  } bools[] = {{"true", true}, {"True", false}, {"TRUE", false},
               {"1", false},   {"", false},     {"true ", false}};
  for (const BoolCase& c : bools) {
    stored("b", c.text);
    // The opposite of the expected value is passed as the default, so a read that merely returned
    // its default would fail. Only the exact text "true" is true; case and trailing blanks matter.
    EXPECT_EQ(holder.get_bool("b", !c.value), c.value) << '"' << c.text << '"';
  }

  // Reading takes the leading number and ignores the rest, so "12abc" is 12 and "0x10" stops at
  // the x and is 0. Text without a number gives 0 and not the default, and values out of range
  // stop at the limits of int.
  struct IntCase {
    const char* text;
    int value;
  } ints[] = {{"12abc", 12},
              {"", 0},
              {"abc", 0},
              {"  -7", -7},
              {"+5", 5},
              {"0x10", 0},
              {"99999999999", INT_MAX},
              {"-99999999999", INT_MIN},
              {"3.9", 3}};
  for (const IntCase& c : ints) {
    stored("i", c.text);
    EXPECT_EQ(holder.get_int("i", 1), c.value) << '"' << c.text << '"';
  }

  // Unlike the integer read this one understands hexadecimal: "0x1p3" is 1 times 2 to the power 3,
  // or 8. A value too small for a double becomes 0.
  struct FloatCase {
    const char* text;
    float value;
  } floats[] = {{"1.5", 1.5f},
                {" -2.25e1x", -22.5f},
                {"abc", 0.0f},
                {"", 0.0f},
                {"+.5", 0.5f},
                {"0x1p3", 8.0f},
                {"1e-400", 0.0f},
                {"--1", 0.0f},
                // Narrowing rounds: just above the largest float is still it.
                {"3.4028235e38", FLT_MAX},
                {"-3.40282356e38", -FLT_MAX}};
  for (const FloatCase& c : floats) {
    stored("f", c.text);
    EXPECT_EQ(holder.get_float("f", 1.0f), c.value) << '"' << c.text << '"';
  }
  // The border lies halfway between the largest float and the next step above it, at about
  // 3.40282357e38. "3.40282356e38" still rounds down to FLT_MAX, while "3.4028236e38" is above the
  // border and becomes infinite.
  for (const char* text : {"1e300", "3.4028236e38", "-1e39"}) {
    stored("f", text);
    EXPECT_TRUE(std::isinf(holder.get_float("f", 0.0f))) << text;
  }
}

// A float default goes through text with six significant digits, and even the first read returns
// what that text says. So 1234567 is stored as "1.23457e+06" and comes back as 1234570.
TEST(PropertyHolder, TypedReadsStoreTheirDefaultsAsText) {
  PropertyManager manager;
  PropertyHolder holder(&manager, "s");
  EXPECT_EQ(holder.get_float("half", 0.5f), 0.5f);
  EXPECT_EQ(holder.get_float("third", 1.0f / 3.0f), 0.333333f);
  EXPECT_EQ(holder.get_float("big", 1234567.0f), 1234570.0f);
  EXPECT_EQ(holder.get_int("count", -42), -42);
  EXPECT_TRUE(holder.get_bool("on", true));
  EXPECT_FALSE(holder.get_bool("off", false));

  struct Stored {
    const char* name;
    const char* text;
  } expected[] = {{"half", "0.5"},  {"third", "0.333333"}, {"big", "1.23457e+06"},
                  {"count", "-42"}, {"on", "true"},        {"off", "false"}};
  for (const Stored& s : expected)
    EXPECT_EQ(holder.properties()->own_property(s.name)->value(), s.text) << s.name;
}

TEST(PropertyHolder, UpdaterHearsTheValueAtOnceAndEveryChange) {
  PropertyManager manager;
  PropertyHolder holder(&manager, "s");
  auto updater = std::make_shared<Recorder>();
  holder.get_int("n", 3, updater);
  // The read itself already reports the current value, so a caller needs no separate first update.
  EXPECT_EQ(updater->values, std::vector<std::string>{"3"});
  holder.properties()->own_property("n")->set_value("4");
  EXPECT_EQ(updater->values, (std::vector<std::string>{"3", "4"}));
}

// Registrations are not compared with earlier ones. A caller that reads the same property
// repeatedly with an updater gets one call per registration for each change, here "b" twice.
TEST(PropertyHolder, EveryReadWithAnUpdaterRegistersItAgain) {
  PropertyManager manager;
  PropertyHolder holder(&manager, "s");
  auto updater = std::make_shared<Recorder>();
  holder.get_string("x", "a", updater);
  holder.get_string("x", "a", updater);
  EXPECT_EQ(holder.properties()->updaters().at("x").at(&holder).size(), 2u);
  updater->values.clear();
  holder.properties()->own_property("x")->set_value("b");
  EXPECT_EQ(updater->values, (std::vector<std::string>{"b", "b"}));
}

// Updaters are kept by property name and then by holder, so the end of one holder can take out its
// own entries and leave those of another holder on the same set alone.
TEST(PropertyHolder, EndRemovesItsUpdaters) {
  PropertyManager manager;
  // Held by pointer so that this holder can end before the other one.
  auto other = std::make_unique<PropertyHolder>(&manager, "s");
  PropertyHolder stays(&manager, "s");
  auto gone = std::make_shared<Recorder>();
  auto kept = std::make_shared<Recorder>();
  other->get_string("x", "1", gone);
  stays.get_string("x", "1", kept);
  other.reset();
  EXPECT_EQ(stays.properties()->updaters().at("x").count(&stays), 1u);
  EXPECT_EQ(stays.properties()->updaters().at("x").size(), 1u);
  stays.properties()->own_property("x")->set_value("2");
  EXPECT_EQ(gone->values, std::vector<std::string>{"1"});
  EXPECT_EQ(kept->values, (std::vector<std::string>{"1", "2"}));
  // The properties the holder created stay.
  EXPECT_NE(stays.properties()->own_property("x"), nullptr);
}

TEST(PropertyHolder, UnboundHolderAnswersWithDefaults) {
  PropertyManager manager;
  PropertyHolder holder(&manager, "s");
  holder.get_string("x", "stored value");
  // Removing the set unbinds the holder, which lives on with no set and an empty id.
  manager.remove("s");
  // The view registry is on, so a read that wrongly recorded a view under the empty id would be
  // noticed below.
  DesignMode design;

  auto updater = std::make_shared<Recorder>();
  EXPECT_EQ(holder.properties(), nullptr);
  EXPECT_EQ(holder.id(), "");
  EXPECT_EQ(holder.get_string("x", "d", updater), "d");
  EXPECT_EQ(holder.get_int("x", 7, updater), 7);
  EXPECT_EQ(holder.get_float("x", 0.1f, updater), 0.1f);
  EXPECT_TRUE(holder.get_bool("x", true, updater));
  EXPECT_EQ(holder.find_or_add_property("x", "d"), nullptr);
  EXPECT_EQ(holder.link_parent("x", "d"), nullptr);
  EXPECT_EQ(holder.link_parent_or_create("x", "d"), nullptr);
  // An unbound read returns the default without telling the updater, as there is no property it
  // could follow.
  EXPECT_TRUE(updater->values.empty());
  EXPECT_TRUE(PropertyViewHolder::instance()->views.count("") == 0);
  EXPECT_EQ(find_property_view("s", "x"), nullptr);
}

TEST(PropertyHolder, ViewsRecordTheKindOfRead) {
  PropertyManager manager;
  PropertyHolder holder(&manager, "s");
  // Views are recorded at the time of the read and only while the registry is on. This earlier
  // read therefore leaves none, although it creates the property.
  holder.get_int("before", 1);
  EXPECT_EQ(find_property_view("s", "before"), nullptr);

  DesignMode design;
  holder.get_int("count", 1);
  holder.get_string("title", "t");
  holder.get_bool("flag", false);
  holder.get_float("alpha", 1.0f);
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"count", "integer"}, {"title", "string"}, {"flag", "bool"}, {"alpha", "float"}};
  for (const Case& c : cases) {
    PropertyView* view = find_property_view("s", c.name);
    ASSERT_NE(view, nullptr) << c.name;
    EXPECT_EQ(view->type, c.type);
    EXPECT_EQ(view->parameter, "");
  }
}

TEST(PropertyHolder, BaseHolderSuppliesFollowedValues) {
  PropertyManager manager;
  auto base = std::make_shared<PropertyHolder>(&manager, "defaults");
  // The property in the base set must exist before the read below, which links the new property to
  // it.
  Property* source = base->find_or_add_property("speed", "5");
  PropertyHolder holder(&manager, "object");
  holder.set_base(base);
  auto updater = std::make_shared<Recorder>();

  // The new property keeps "1" as its own value but follows the base, so the read and the updater
  // both get "5".
  EXPECT_EQ(holder.get_string("speed", "1", updater), "5");
  Property* speed = holder.properties()->own_property("speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->link(), source);
  EXPECT_EQ(speed->link_holder(), base.get());
  EXPECT_EQ(speed->own_value(), "1");
  EXPECT_TRUE(speed->has_saved_link());
  // The followed set records its followers by property name and by the holder through which they
  // follow. This entry is what lets a change or the end of the base reach them.
  EXPECT_EQ(base->properties()->followers().at("speed").at(base.get()).count(speed), 1u);

  source->set_value("6");
  EXPECT_EQ(speed->value(), "6");
  EXPECT_EQ(updater->values, (std::vector<std::string>{"5", "6"}));

  // A followed property that is itself left out of the file is no saved link.
  source->set_changed(true);
  // The link itself is still there; only the answer to whether it is saved depends on the state of
  // the followed property.
  EXPECT_FALSE(speed->has_saved_link());
  source->set_changed(false);

  // An own value ends the following.
  speed->set_value("9");
  EXPECT_EQ(speed->link(), nullptr);
  // The last follower takes the entry for the name with it, so no empty entry remains.
  EXPECT_EQ(base->properties()->followers().count("speed"), 0u);
  source->set_value("7");
  EXPECT_EQ(speed->value(), "9");
  // The "7" set on the base is missing here: after the own value "9" neither the property nor its
  // updater hears the base.
  EXPECT_EQ(updater->values, (std::vector<std::string>{"5", "6", "9"}));
}

// Only a value that differs from the followed one ends the following. Writing back the value just
// read, as an editor might, leaves the link alone.
TEST(PropertyHolder, SetValueWithTheFollowedValueKeepsTheLink) {
  PropertyManager manager;
  auto base = std::make_shared<PropertyHolder>(&manager, "defaults");
  base->get_string("x", "same");
  PropertyHolder holder(&manager, "object");
  holder.set_base(base);
  holder.get_string("x", "own");
  Property* x = holder.properties()->own_property("x");
  x->set_value("same");
  EXPECT_NE(x->link(), nullptr);
}

TEST(PropertyHolder, EndOfAFollowingHolderTakesItsUpdaterOutOfTheBaseSet) {
  PropertyManager manager;
  auto base = std::make_shared<PropertyHolder>(&manager, "defaults");
  Property* source = base->find_or_add_property("speed", "5");
  auto gone = std::make_shared<Recorder>();
  {
    PropertyHolder first(&manager, "object");
    first.set_base(base);
    // The updater has to hear changes made in the base set, so the end of this holder must clear
    // it there and not only in the holder's own set.
    first.get_string("speed", "1", gone);
  }
  // The property stays and still follows; a new reader over the same set
  // registers its own updater.
  PropertyHolder second(&manager, "object");
  second.set_base(base);
  auto kept = std::make_shared<Recorder>();
  EXPECT_EQ(second.get_string("speed", "1", kept), "5");
  source->set_value("6");
  // Only the value from the first read is left; a registration that had stayed behind would have
  // added "6".
  EXPECT_EQ(gone->values, std::vector<std::string>{"5"});
  EXPECT_EQ(kept->values, (std::vector<std::string>{"5", "6"}));
  EXPECT_EQ(manager.find("object")->own_property("speed")->value(), "6");
}

TEST(PropertyHolder, EndOfTheBaseHolderRemovesItsFollowers) {
  PropertyManager manager;
  auto base = std::make_shared<PropertyHolder>(&manager, "defaults");
  base->get_string("a", "base a");
  base->get_string("b", "base b");
  PropertyHolder holder(&manager, "object");
  holder.set_base(base);
  holder.get_string("a", "own a");
  holder.get_string("b", "own b");
  // This own value ends the following of "b", so only "a" is still a follower when the base holder
  // ends.
  holder.properties()->own_property("b")->set_value("set b");

  // The holder gives up its base first, so the reset on the next line drops the last reference and
  // the base holder really ends.
  holder.set_base(nullptr);
  base.reset();
  // "a" still followed and leaves; "b" had its own value and stays.
  EXPECT_EQ(holder.properties()->own_property("a"), nullptr);
  ASSERT_NE(holder.properties()->own_property("b"), nullptr);
  EXPECT_EQ(holder.properties()->own_property("b")->value(), "set b");
  EXPECT_TRUE(manager.find("defaults")->followers().empty());
  // The next read creates it afresh.
  EXPECT_EQ(holder.get_string("a", "fresh"), "fresh");
}

TEST(PropertyHolder, FollowersLeaveWhenTheFollowedPropertyGoes) {
  PropertyManager manager;
  auto base = std::make_shared<PropertyHolder>(&manager, "defaults");
  base->get_string("a", "base a");
  base->get_string("b", "base b");
  PropertyHolder holder(&manager, "object");
  holder.set_base(base);
  holder.get_string("a", "own a");
  holder.get_string("b", "own b");

  // Removing the followed property takes its followers out of their own sets too, since they would
  // otherwise keep a link to something that no longer exists.
  base->properties()->remove_property("a");
  EXPECT_EQ(holder.properties()->own_property("a"), nullptr);

  // The base set goes altogether (a reload, say): its holder is unbound
  // and nothing points into the dropped set.
  manager.remove("defaults");
  EXPECT_EQ(holder.properties()->own_property("b"), nullptr);
  // The holder still has its base, but that base is unbound, so the default is used.
  EXPECT_EQ(holder.get_string("b", "fresh"), "fresh");
  base.reset();
}

TEST(PropertyHolder, UnboundBaseHolderGivesNothingToFollow) {
  PropertyManager manager;
  auto base = std::make_shared<PropertyHolder>(&manager, "defaults");
  base->get_string("x", "base");
  // The base loses its set before it is handed over, so the read has to treat it like no base at
  // all and create an unlinked property.
  manager.remove("defaults");
  PropertyHolder holder(&manager, "object");
  holder.set_base(base);
  EXPECT_EQ(holder.get_string("x", "own"), "own");
  EXPECT_EQ(holder.properties()->own_property("x")->link(), nullptr);
}

TEST(PropertyHolder, DerivedHolderGetsThePropertiesAndTheUpdaters) {
  PropertyManager manager;
  PropertyHolder outer(&manager, "outer");
  Properties* inner_set = manager.create("inner");
  auto updater = std::make_shared<Recorder>();
  {
    // This form reads through the inner set on behalf of an outer holder. The property is created
    // in both sets, but the updater is registered once, in the outer set under the outer holder.
    PropertyHolder reader(&manager, &outer, inner_set);
    EXPECT_EQ(reader.get_string("x", "d", updater), "d");
    EXPECT_NE(inner_set->own_property("x"), nullptr);
    ASSERT_NE(outer.properties()->own_property("x"), nullptr);
    EXPECT_EQ(outer.properties()->own_property("x")->default_text(), "d");
    EXPECT_EQ(outer.properties()->updaters().at("x").count(&outer), 1u);
    EXPECT_EQ(inner_set->updaters().count("x"), 0u);
  }
  // The reader's end leaves the updaters registered under the outer holder.
  outer.properties()->own_property("x")->set_value("e");
  // The change reaches the updater after the reader has gone, because the registration belongs to
  // the outer holder, which is still alive.
  EXPECT_EQ(updater->values, (std::vector<std::string>{"d", "e"}));
}

TEST(PropertyHolder, LinkParentToAnUnknownIdMarksTheLinkForLater) {
  PropertyManager manager;
  PropertyHolder button(&manager, "button");
  // No set has this id, so nothing is linked and the result is null. The property is still created
  // and marked as a parent link, which is what makes the later change of its value link a parent.
  EXPECT_EQ(button.link_parent("button_style", "styles/none"), nullptr);
  Property* link = button.properties()->own_property("button_style");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->is_parent_link());

  Properties* style = manager.create("styles/red");
  style->add_property(std::make_shared<Property>("color", "red"));
  // The set must exist before its id is assigned, because the assignment looks it up. From then on
  // "color" is inherited from the style.
  link->set_value("styles/red");
  EXPECT_EQ(button.properties()->parents_by_id().at("styles/red"), style);
  EXPECT_EQ(button.get_string("color", "none"), "red");
}

TEST(PropertyHolder, LinkParentOrCreate) {
  PropertyManager manager;
  PropertyHolder button(&manager, "button");
  // A missing set is created under the given id and linked as a parent at once; the second half
  // shows that an existing set is taken as it is.
  Properties* created = button.link_parent_or_create("button_style", "styles/new");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(manager.find("styles/new"), created);
  EXPECT_EQ(button.properties()->parents().count(created), 1u);

  Properties* existing = manager.create("styles/old");
  PropertyHolder other(&manager, "other");
  EXPECT_EQ(other.link_parent_or_create("button_style", "styles/old"), existing);
}

TEST(PropertyHolder, LinkParentOrCreateNeverReplacesARefusedSet) {
  PropertyManager manager;
  PropertyHolder parent(&manager, "parent");
  PropertyHolder child(&manager, "child");
  child.properties()->link_parent("parent");
  parent.get_string("x", "keep");
  // The parent would inherit from its own child.
  EXPECT_EQ(parent.link_parent_or_create("style", "child"), nullptr);
  EXPECT_EQ(manager.find("child"), child.properties());
  EXPECT_EQ(child.get_string("x", "lost"), "keep");
}

TEST(PropertyHolder, LinkParentThroughAnInheritedNameMarksNothingOfTheParent) {
  PropertyManager manager;
  Properties* style = manager.create("style");
  PropertyHolder parent(&manager, "parent");
  parent.get_string("style", "style");
  PropertyHolder child(&manager, "child");
  child.properties()->link_parent("parent");
  // The child finds "style" in its parent, and that property's value names the set to link, so the
  // default "unused" plays no part. The property belongs to the parent, so it must not be marked
  // as a link there, and the child gets no copy.
  EXPECT_EQ(child.link_parent("style", "unused"), style);
  EXPECT_FALSE(parent.properties()->own_property("style")->is_parent_link());
  EXPECT_EQ(child.properties()->own_property("style"), nullptr);
}

TEST(PropertyWndStyle, RegistriesAreNullUnlessCreated) {
  EXPECT_EQ(PropertyWndStyleHolder::instance(), nullptr);
  EXPECT_EQ(find_wnd_style("x"), nullptr);
  EXPECT_EQ(find_property_wnd_style("x", "y"), nullptr);
  // An update without a registry must do nothing, and in particular must not create one as a side
  // effect.
  update_active_style("x", "false");
  EXPECT_EQ(PropertyWndStyleHolder::instance(), nullptr);
}

TEST(PropertyWndStyle, StylesAreStoredAndFound) {
  DesignMode design;
  PropertyWndStyleHolder* holder = PropertyWndStyleHolder::instance();
  PropertyWndStyle style = object_wnd_style("container");
  holder->set_style("root/container", style);
  // Changing the local object after the call shows that the registry holds its own copy: the
  // stored order is still the -999 of a container.
  style.order = 5;
  auto* found = find_wnd_style("root/container");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->first, "root/container");
  EXPECT_EQ(found->second.order, -999);
  // Styles of objects and styles of their properties are kept apart, so a known object does not
  // make its properties known.
  EXPECT_EQ(find_property_wnd_style("root/container", "x"), nullptr);
  // Indexing creates the entries for the object and the property if they are missing.
  holder->property_styles["root/container"]["x"].order = 3;
  ASSERT_NE(find_property_wnd_style("root/container", "x"), nullptr);
  EXPECT_EQ(find_property_wnd_style("root/container", "x")->order, 3);

  // Re-creating starts empty.
  PropertyWndStyleHolder::create();
  EXPECT_EQ(find_wnd_style("root/container"), nullptr);
}

// Each known type has a fixed colour and order. The names are case-sensitive, so "Button" is
// unknown and gets 0 for both, just like an empty name. The flag at index 4 is set even for
// unknown types.
TEST(PropertyWndStyle, ObjectTypesAndActions) {
  struct Case {
    const char* type;
    int color;
    int order;
  } cases[] = {
      {"button", 0x646464, -1000},
      {"container", 0x0096FF, -999},
      {"circles", 0xC83C96, -998},
      {"inventory_item", 0x64FF64, -997},
      {"global_inventory_item", 0x009B00, -996},
      {"object_in_hand", 0xFFC896, -995},
      {"item_by_name", 0xFF0000, -994},
      {"item_by_type", 0xFFFF64, -993},
      {"item_by_contour", 0xFF64FF, -992},
      {"material", 0x825FC8, -991},
      {"Button", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    const PropertyWndStyle style = object_wnd_style(c.type);
    EXPECT_EQ(style.color, c.color) << c.type;
    EXPECT_EQ(style.order, c.order) << c.type;
    EXPECT_EQ(style.text, "");
    EXPECT_EQ(style.flags, (std::array<bool, 5>{false, false, false, false, true}));
  }
  // For an action the order is simply the number passed in, and the colour stays 0.
  const PropertyWndStyle action = action_wnd_style(4);
  EXPECT_EQ(action.order, 4);
  EXPECT_EQ(action.color, 0);
  EXPECT_TRUE(action.flags[4]);
}

TEST(PropertyWndStyle, ActiveChangesMarkTheSet) {
  DesignMode design;
  PropertyWndStyleHolder::instance()->set_style("obj", object_wnd_style("button"));
  update_active_style("obj", "false");
  // The flag at index 2 is set when the text is not exactly "true", so it marks an inactive
  // object. The rest of the style, such as the order, is left alone.
  EXPECT_TRUE(find_wnd_style("obj")->second.flags[2]);
  EXPECT_EQ(find_wnd_style("obj")->second.order, -1000);
  update_active_style("obj", "true");
  EXPECT_FALSE(find_wnd_style("obj")->second.flags[2]);

  // "TRUE" is not "true", so the flag gets set. The object has no style yet, so the update also
  // creates one, with the usual flag at index 4.
  update_active_style("new", "TRUE");
  ASSERT_NE(find_wnd_style("new"), nullptr);
  EXPECT_EQ(find_wnd_style("new")->second.flags,
            (std::array<bool, 5>{false, false, true, false, true}));
}

}  // namespace

}  // namespace holder_test
