/*
 * Builds small graphs of property sets inside a manager and checks lookup, inheritance, change
 * notification and file handling. A lookup tries the set's own properties, then its linked parents
 * and their parents. A value change runs the other way, to updaters, linked properties and
 * inheriting sets, and then to the manager's listeners. Recorders and listeners write what they
 * hear into a journal of strings, so one comparison checks content, order and number of calls.
 * Tests that compare a journal after longer setup clear it first, or register the listener late,
 * so that only the step under test is in it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/file.h"
#include "support/core_fixture.h"
#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace property_test {

namespace {

using namespace talvo::properties;

// Appends "<tag>=<value>" to a shared journal on every update.
class Recorder : public PropertyValueUpdaterBase {
 public:
  // Keeps a reference to the journal, so the vector must outlive every property set that may still
  // call this updater. The tag is copied in and tells several recorders on one journal apart.
  Recorder(std::vector<std::string>& journal, std::string tag)
      : journal_(journal), tag_(std::move(tag)) {}
  void update(const std::string& value) override { journal_.push_back(tag_ + "=" + value); }

 private:
  std::vector<std::string>& journal_;
  std::string tag_;
};

std::shared_ptr<Recorder> recorder(std::vector<std::string>& journal, std::string tag) {
  return std::make_shared<Recorder>(journal, std::move(tag));
}

// The manager is given a raw pointer to the listener. In these tests the listener is declared
// after its manager and so is destroyed first, which is why each test calls remove_listener before
// it ends.
class Listener : public PropertyManagerEvents {
 public:
  explicit Listener(std::vector<std::string>& journal) : journal_(journal) {}
  void on_properties_added(Properties* set) override { journal_.push_back("added " + set->id()); }
  // Reads the value at the time of the call, so an entry such as "changed x=2" also proves that
  // the new value was in place before listeners were told.
  void on_property_changed(Property* property) override {
    journal_.push_back("changed " + property->name() + "=" + property->value());
  }
  void on_holder_added(PropertyHolder* holder) override {
    journal_.push_back("holder+ " + holder->id());
  }
  // Leaves the holder untouched, so the entry carries no id and looks the same for each holder.
  void on_holder_removed(PropertyHolder*) override { journal_.push_back("holder-"); }

 private:
  std::vector<std::string>& journal_;
};

// Returns a raw pointer while the local shared_ptr ends here, so the result stays valid only as
// long as the set keeps the property. Replacing or removing that name can leave the pointer
// dangling.
Property* add(Properties* set, const std::string& name, const std::string& value) {
  auto property = std::make_shared<Property>(name, value);
  set->add_property(property);
  return property.get();
}

// Uses owner() to tell where a lookup ended: "x" comes from the child itself, "only_parent" from
// the parent. property() searches the parents too, while own_property() stops at the set and
// returns null for an inherited name.
TEST(Properties, OwnPropertyShadowsTheParents) {
  PropertyManager manager;
  Properties* child = manager.create("root/child");
  Properties* parent = manager.create("root/parent");
  add(parent, "x", "parent");
  add(parent, "only_parent", "p");
  add(child, "x", "own");
  ASSERT_EQ(child->link_parent("root/parent"), parent);

  EXPECT_EQ(child->property("x")->value(), "own");
  EXPECT_EQ(child->property("only_parent")->owner(), parent);
  EXPECT_EQ(child->property("missing"), nullptr);
  EXPECT_EQ(child->own_property("only_parent"), nullptr);
}

// Parents are kept in a std::set of pointers, so they are searched in address order and the order
// of linking has no influence. Addresses differ between runs, hence the expected value is worked
// out with std::less instead of being written down.
TEST(Properties, ParentAtTheLowestAddressWins) {
  PropertyManager manager;
  Properties* child = manager.create("c");
  Properties* p1 = manager.create("p1");
  Properties* p2 = manager.create("p2");
  add(p1, "x", "one");
  add(p2, "x", "two");
  child->link_parent("p1");
  child->link_parent("p2");
  const std::string expected = std::less<Properties*>()(p1, p2) ? "one" : "two";
  EXPECT_EQ(child->property("x")->value(), expected);
}

// The name is two links away: a has no "deep", its parent b has none either, and c supplies it.
// inherits_from follows the same chain, in the direction of the parents only.
TEST(Properties, InheritanceIsFoundThroughGrandparents) {
  PropertyManager manager;
  Properties* a = manager.create("a");
  Properties* b = manager.create("b");
  Properties* c = manager.create("c");
  add(c, "deep", "from c");
  a->link_parent("b");
  b->link_parent("c");
  EXPECT_EQ(a->property("deep")->value(), "from c");
  EXPECT_TRUE(a->inherits_from(c));
  EXPECT_FALSE(c->inherits_from(a));
}

// A link is recorded in three places: the child's parents, its index by id, and the parent's
// children. Linking twice returns the parent again without a second entry, and unlinking must
// clear all three. An unknown id, or a parent no longer linked, gives null.
TEST(Properties, LinkAndUnlinkParent) {
  PropertyManager manager;
  Properties* child = manager.create("child");
  Properties* parent = manager.create("parent");

  EXPECT_EQ(child->link_parent("nobody"), nullptr);
  EXPECT_EQ(child->link_parent("parent"), parent);
  EXPECT_EQ(child->link_parent("parent"), parent);
  EXPECT_EQ(child->parents().size(), 1u);
  EXPECT_EQ(child->parents_by_id().at("parent"), parent);
  EXPECT_EQ(parent->children().count(child), 1u);

  EXPECT_EQ(child->unlink_parent("nobody"), nullptr);
  EXPECT_EQ(child->unlink_parent("parent"), parent);
  EXPECT_TRUE(child->parents().empty());
  EXPECT_TRUE(child->parents_by_id().empty());
  EXPECT_TRUE(parent->children().empty());
  EXPECT_EQ(child->unlink_parent("parent"), nullptr);
}

// With a to b to c in place, a link from c to a would close a loop and a search for a missing name
// would never end. The direct, one-step and two-step loops are each refused with null, and a
// refusal must leave neither side of the link behind.
TEST(Properties, LinkParentRefusesCycles) {
  PropertyManager manager;
  Properties* a = manager.create("a");
  Properties* b = manager.create("b");
  Properties* c = manager.create("c");
  ASSERT_EQ(a->link_parent("b"), b);
  ASSERT_EQ(b->link_parent("c"), c);

  EXPECT_EQ(a->link_parent("a"), nullptr);
  EXPECT_EQ(b->link_parent("a"), nullptr);
  EXPECT_EQ(c->link_parent("a"), nullptr);
  EXPECT_TRUE(c->parents().empty());
  EXPECT_TRUE(a->children().empty());
  // A lookup of a missing name ends.
  EXPECT_EQ(a->property("missing"), nullptr);

  // Two paths to one ancestor are no cycle.
  ASSERT_EQ(a->link_parent("c"), c);
  add(c, "x", "1");
  EXPECT_EQ(a->property("x")->value(), "1");
}

// Runs in a thread of its own, which is joined before the report is read so that its blocks are
// finished. The entry for the inherited lookup must begin its line with exactly two spaces,
// although the lookup ran inside "Test.outer".
TEST(Properties, InheritedLookupIsProfiledAtTheTopLevel) {
  std::string section;
  std::thread thread([&] {
    PropertyManager manager;
    Properties* a = manager.create("a");
    Properties* b = manager.create("b");
    add(b, "x", "1");
    a->link_parent("b");
    talvo::ProfileBlock outer("Test.outer");
    a->property("x");
  });
  thread.join();
  const std::string report = talvo::Profiler::report(0.0f);
  // Takes the report from its last "Time lost on profile: " heading onwards. If the heading were
  // absent, rfind would give npos and substr would throw, failing the test.
  section = report.substr(report.rfind("Time lost on profile: "));
  EXPECT_NE(section.find("\n  Properties::property.inherited: "), std::string::npos) << section;
}

// A set holds its properties by name and also in an order list, and both must stay in step through
// adding, replacing and removing.
TEST(Properties, AddAndRemoveProperty) {
  PropertyManager manager;
  Properties* set = manager.create("s");
  Property* first = add(set, "a", "1");
  add(set, "b", "2");
  EXPECT_EQ(first->owner(), set);
  ASSERT_EQ(set->order().size(), 2u);
  EXPECT_EQ(set->order().front()->name(), "a");

  // A second property under a held name replaces the first.
  Property* again = add(set, "a", "3");
  EXPECT_EQ(set->own_property("a"), again);
  EXPECT_EQ(set->properties().size(), 2u);
  ASSERT_EQ(set->order().size(), 2u);
  // Replacing moves the name to the end instead of keeping its place: the order goes from a, b to
  // b, a. The pointer in "first" must not be used from here on, since the test holds no shared
  // reference to that property.
  EXPECT_EQ(set->order().back(), again);

  set->remove_property("b");
  set->remove_property("absent");
  EXPECT_EQ(set->own_property("b"), nullptr);
  EXPECT_EQ(set->properties().size(), 1u);
  EXPECT_EQ(set->order().size(), 1u);
}

// Updaters are stored in the set under the property's name, so they could outlive the property.
// After the removal, get_string creates "x" afresh without a recorder, and setting it to "3" must
// reach nobody.
TEST(Properties, RemovePropertyDropsItsUpdaters) {
  std::vector<std::string> journal;
  PropertyManager manager;
  PropertyHolder holder(&manager, "s");
  holder.get_string("x", "1", recorder(journal, "u"));
  holder.properties()->remove_property("x");
  EXPECT_EQ(holder.properties()->updaters().count("x"), 0u);
  journal.clear();
  holder.get_string("x", "2");
  holder.properties()->own_property("x")->set_value("3");
  EXPECT_TRUE(journal.empty());
}

// is_default compares the current value with the default text: "5" against "5" is true, and after
// set_value("6") it is false while the default text stays "5".
TEST(Properties, FlagsAndPredicates) {
  PropertyManager manager;
  Properties* set = manager.create("s");
  Property* p = add(set, "x", "5");
  EXPECT_FALSE(p->is_default());
  p->set_default("5");
  EXPECT_TRUE(p->is_default());
  p->set_value("6");
  EXPECT_FALSE(p->is_default());
  EXPECT_EQ(p->default_text(), "5");

  manager.save();  // clears changed
  EXPECT_FALSE(p->is_changed());
  p->set_changed(true);
  EXPECT_TRUE(p->is_changed());
  EXPECT_TRUE(manager.is_changed());
  p->set_changed(false);
  EXPECT_FALSE(p->is_changed());
  // Marking the whole set passes the flag down to its properties, which is why p reads as changed
  // again after it was cleared.
  set->set_changed();
  EXPECT_TRUE(p->is_changed());
  EXPECT_FALSE(p->has_saved_link());
}

// Creating the property already marks the manager as changed, so save() is called first to clear
// the flag. Only then does a false is_changed() prove that setting an equal value did nothing.
TEST(Properties, SetValueWithTheShownValueChangesNothing) {
  std::vector<std::string> journal;
  PropertyManager manager;
  Listener listener(journal);
  manager.add_listener(&listener);
  PropertyHolder holder(&manager, "s");
  holder.get_string("x", "same", recorder(journal, "u"));
  journal.clear();
  manager.save();
  holder.properties()->own_property("x")->set_value("same");
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(manager.is_changed());
  manager.remove_listener(&listener);
}

// Three sets are tied to "x" in different ways: "s" owns it, "t" has its own property linked to it
// through set_base, and "c" inherits it through a parent link. One set_value must reach all three
// recorders before a listener hears of it.
TEST(Properties, ChangeReachesUpdatersFollowersChildrenThenListeners) {
  std::vector<std::string> journal;
  PropertyManager manager;
  Listener listener(journal);

  auto base = std::make_shared<PropertyHolder>(&manager, "s");
  Property* x = base->find_or_add_property("x", "1");
  base->get_string("x", "", recorder(journal, "own"));

  PropertyHolder follower(&manager, "t");
  follower.set_base(base);
  follower.get_string("x", "default", recorder(journal, "follower"));
  ASSERT_EQ(follower.properties()->own_property("x")->link(), x);

  PropertyHolder child(&manager, "c");
  child.properties()->link_parent("s");
  child.get_string("x", "", recorder(journal, "child"));

  // Registered after the setup, so the sets and holders created above leave no entries of theirs
  // in the journal.
  manager.add_listener(&listener);
  journal.clear();
  x->set_value("2");
  // Each set on the way tells the manager: the child, then the set itself.
  EXPECT_EQ(journal, (std::vector<std::string>{"own=2", "follower=2", "child=2", "changed x=2",
                                               "changed x=2"}));
  EXPECT_EQ(follower.properties()->own_property("x")->value(), "2");
  EXPECT_TRUE(manager.is_changed());
  manager.remove_listener(&listener);
}

// The child's own "x" is created before the parent is linked, since a linked set could answer
// get_string with the inherited value. The updater then hears "new" although a lookup on the child
// would still find its own property.
TEST(Properties, ChildUpdatersHearTheParentEvenWhenShadowed) {
  std::vector<std::string> journal;
  PropertyManager manager;
  PropertyHolder parent(&manager, "p");
  Property* x = parent.find_or_add_property("x", "parent");
  PropertyHolder child(&manager, "c");
  child.get_string("x", "own", recorder(journal, "child"));
  child.properties()->link_parent("p");
  journal.clear();
  x->set_value("new");
  EXPECT_EQ(journal, std::vector<std::string>{"child=new"});
}

// A parent link is a property whose value is the id of a parent set. Setting it must unlink the
// old parent, link the new one and announce the new parent's values to the button and to the set
// inheriting from it.
TEST(Properties, ParentLinkChangeMovesTheSetToTheNewParent) {
  std::vector<std::string> journal;
  PropertyManager manager;
  Properties* old_style = manager.create("style/old");
  Properties* new_style = manager.create("style/new");
  add(old_style, "color", "red");
  add(old_style, "only_old", "1");
  add(new_style, "color", "blue");
  add(new_style, "size", "10");

  PropertyHolder button(&manager, "button");
  // The first argument names the property that stores the link, the second is the id used when no
  // such property is found yet.
  ASSERT_EQ(button.link_parent("style", "style/old"), old_style);
  Property* style = button.properties()->own_property("style");
  ASSERT_TRUE(style->is_parent_link());
  EXPECT_EQ(button.get_string("color", "none", recorder(journal, "color")), "red");

  PropertyHolder sub(&manager, "button/sub");
  sub.properties()->link_parent("button");

  Listener listener(journal);
  manager.add_listener(&listener);
  journal.clear();
  // Nine entries follow: one from the updater on "color", three listener calls each for "color"
  // and "size", and two for "style". "size" has no updater, so its calls have no line ahead of
  // them.
  style->set_value("style/new");

  EXPECT_EQ(button.properties()->parents_by_id().count("style/old"), 0u);
  EXPECT_EQ(button.properties()->parents_by_id().count("style/new"), 1u);
  EXPECT_EQ(button.properties()->property("only_old"), nullptr);
  EXPECT_EQ(button.properties()->property("size")->value(), "10");
  // The new parent's values go first, in its order, each told by every set
  // on its way (sub, button, style); then the link itself (sub, button).
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "color=blue", "changed color=blue", "changed color=blue",
                         "changed color=blue", "changed size=10", "changed size=10",
                         "changed size=10", "changed style=style/new", "changed style=style/new"}));
  EXPECT_EQ(sub.properties()->property("color")->value(), "blue");
  // The inheriting set keeps inheriting through the button only.
  EXPECT_EQ(sub.properties()->parents(), std::set<Properties*>{button.properties()});
  manager.remove_listener(&listener);
}

// The sub set has two parents, the button and the style that the button's property names. When
// that property changes, only the link to the old style may be exchanged; the link to the button
// has to survive, which the lookup of "own" confirms.
TEST(Properties, InheritingSetThatLinkedTheOldParentMovesToo) {
  PropertyManager manager;
  Properties* old_style = manager.create("style/old");
  Properties* new_style = manager.create("style/new");
  add(old_style, "color", "red");
  add(new_style, "color", "blue");
  PropertyHolder button(&manager, "button");
  button.link_parent("style", "style/old");
  add(button.properties(), "own", "button's");

  // The sub set links the style named by the inherited property.
  PropertyHolder sub(&manager, "button/sub");
  sub.properties()->link_parent("button");
  // "style" is found through the button with the value "style/old", so the fallback id "unused" is
  // never looked up.
  ASSERT_EQ(sub.link_parent("style", "unused"), old_style);

  button.properties()->own_property("style")->set_value("style/new");
  EXPECT_EQ(sub.properties()->parents(), (std::set<Properties*>{button.properties(), new_style}));
  EXPECT_EQ(sub.properties()->property("color")->value(), "blue");
  EXPECT_EQ(sub.properties()->property("own")->value(), "button's");
}

// The old parent is dropped even though the new id leads nowhere. The button ends without parents,
// and the old style no longer lists it as a child.
TEST(Properties, ParentLinkChangeToAnUnknownIdLinksNone) {
  PropertyManager manager;
  Properties* old_style = manager.create("style/old");
  add(old_style, "only_old", "1");
  PropertyHolder button(&manager, "button");
  button.link_parent("style", "style/old");
  ASSERT_NE(button.properties()->property("only_old"), nullptr);

  button.properties()->own_property("style")->set_value("style/missing");
  EXPECT_TRUE(button.properties()->parents().empty());
  EXPECT_EQ(button.properties()->property("only_old"), nullptr);
  EXPECT_TRUE(old_style->children().empty());
}

// The button already inherits from the style, so naming the button as the style's parent would
// close a loop. The link is refused but the property keeps the value "button", and the button can
// still read it by inheritance.
TEST(Properties, ParentLinkChangeThatWouldMakeACycleLinksNone) {
  PropertyManager manager;
  PropertyHolder style(&manager, "style");
  PropertyHolder button(&manager, "button");
  button.link_parent("style", "style");
  ASSERT_EQ(button.properties()->parents().count(style.properties()), 1u);
  style.link_parent("base", "");
  // The style would inherit from the button that inherits from it.
  style.properties()->own_property("base")->set_value("button");
  EXPECT_TRUE(style.properties()->parents().empty());
  EXPECT_EQ(button.properties()->property("base")->value(), "button");
}

// Announcing a new parent's values can itself trigger linking, because a parent link may be among
// them. Here "base" holds "style", the very id being linked, so relinking on each announcement
// would repeat without end.
TEST(Properties, RefusedSelfLinkDoesNotMakeInheritingSetsRelinkForEver) {
  std::vector<std::string> journal;
  PropertyManager manager;
  PropertyHolder style(&manager, "style");
  // The self-link is refused; the property stays and stays a parent link.
  EXPECT_EQ(style.link_parent("base", "style"), nullptr);
  ASSERT_TRUE(style.properties()->own_property("base")->is_parent_link());
  add(style.properties(), "color", "red");
  PropertyHolder button(&manager, "button");
  // The id is unknown, so no parent is linked, but the property "style" is created as a parent
  // link and can be set below.
  EXPECT_EQ(button.link_parent("style", "style/none"), nullptr);

  // Linking the style announces its values to the button, the refused
  // link among them, which names the button's new parent again.
  Listener listener(journal);
  manager.add_listener(&listener);
  journal.clear();
  button.properties()->own_property("style")->set_value("style");
  manager.remove_listener(&listener);

  EXPECT_EQ(button.properties()->parents(), std::set<Properties*>{style.properties()});
  EXPECT_TRUE(style.properties()->parents().empty());
  EXPECT_EQ(button.properties()->property("color")->owner(), style.properties());
  ASSERT_FALSE(journal.empty());
  // An upper bound is enough here: the exact number of repeated announcements is left open, while
  // a loop that relinks again and again would pass 20. The last entry must still be the change of
  // the link itself.
  EXPECT_LT(journal.size(), 20u);
  EXPECT_EQ(journal.back(), "changed style=style");
}

// Telling a set once per path instead of once would double the calls with each layer: 1 + 2 + 4
// and so on up to 4096, 8191 in all.
TEST(Properties, ChangeReachesEachInheritingSetOnceHoweverManyPathsLeadThere) {
  // A lattice: every set of a layer inherits from both sets of the layer
  // above, so 2^layers paths lead from the top to the bottom.
  constexpr int layers = 12;
  PropertyManager manager;
  Properties* top = manager.create("top");
  Property* x = add(top, "x", "old");
  std::vector<std::string> above{"top"};
  for (int layer = 1; layer <= layers; ++layer) {
    std::vector<std::string> ids;
    for (const char* side : {"a", "b"}) {
      ids.push_back(std::to_string(layer) + side);
      Properties* set = manager.create(ids.back());
      for (const std::string& parent : above) ASSERT_NE(set->link_parent(parent), nullptr);
    }
    above = ids;
  }
  std::vector<std::string> journal;
  Listener listener(journal);
  manager.add_listener(&listener);
  x->set_value("new");
  manager.remove_listener(&listener);
  // One call for the top and one for each of the 2 * 12 sets below it, 25 in total.
  EXPECT_EQ(journal.size(), 1u + 2 * layers);
}

// The test keeps its own shared_ptr to the first set so that it can still be examined after the
// manager has let go of it. Listeners hear of both additions but get no entry for the replaced
// set.
TEST(PropertyManager, AddTellsListenersAndReplacesBySameId) {
  std::vector<std::string> journal;
  PropertyManager manager;
  Listener listener(journal);
  manager.add_listener(&listener);

  auto first = std::make_shared<Properties>("a");
  manager.add(first);
  EXPECT_EQ(manager.find("a"), first.get());
  EXPECT_EQ(first->manager(), &manager);
  EXPECT_TRUE(manager.is_changed());

  Properties* second = manager.create("a");
  EXPECT_EQ(manager.find("a"), second);
  // The replaced set left the manager.
  EXPECT_EQ(first->manager(), nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"added a", "added a"}));
  manager.remove_listener(&listener);
}

// A set belongs to one manager at a time, so adding it to another takes it out of the first. Its
// parent links are cut on both sides, as the parent stays behind. Only the receiving manager's
// listeners are told.
TEST(PropertyManager, AddMovesASetFromAnotherManager) {
  std::vector<std::string> here_journal;
  std::vector<std::string> there_journal;
  PropertyManager here;
  PropertyManager there;
  Listener here_listener(here_journal);
  Listener there_listener(there_journal);
  here.add_listener(&here_listener);
  there.add_listener(&there_listener);

  Properties* parent = there.create("parent");
  auto moving = std::make_shared<Properties>("moving");
  there.add(moving);
  moving->link_parent("parent");
  there_journal.clear();

  here.add(moving);
  EXPECT_EQ(there.find("moving"), nullptr);
  EXPECT_EQ(here.find("moving"), moving.get());
  EXPECT_EQ(moving->manager(), &here);
  EXPECT_TRUE(moving->parents().empty());
  EXPECT_TRUE(parent->children().empty());
  EXPECT_EQ(here_journal, std::vector<std::string>{"added moving"});
  EXPECT_TRUE(there_journal.empty());
  here.remove_listener(&here_listener);
  there.remove_listener(&there_listener);
}

// Removes the middle of a chain child to middle to parent. Both links must go, in both directions,
// and the child is not joined to the grandparent instead. The shared_ptr keeps the set alive for
// the checks.
TEST(PropertyManager, RemoveDetachesTheSet) {
  PropertyManager manager;
  Properties* parent = manager.create("parent");
  auto middle = std::make_shared<Properties>("middle");
  manager.add(middle);
  Properties* child = manager.create("child");
  middle->link_parent("parent");
  child->link_parent("middle");
  // Clears the changed flag left by the setup, so the next check shows that removing an unknown id
  // changes nothing.
  manager.save();

  manager.remove("nobody");
  EXPECT_FALSE(manager.is_changed());

  manager.remove("middle");
  EXPECT_EQ(manager.find("middle"), nullptr);
  EXPECT_EQ(middle->manager(), nullptr);
  EXPECT_TRUE(middle->parents().empty());
  EXPECT_TRUE(middle->children().empty());
  EXPECT_TRUE(parent->children().empty());
  EXPECT_TRUE(child->parents().empty());
  EXPECT_TRUE(manager.is_changed());
}

// The name collected is the id segment straight after the prefix and a slash. With prefix "a/b",
// "a/b/c" gives "c", while "a/bc/d" gives nothing because no slash follows the prefix. "a/b/c/d"
// gives "c" again, which the std::set merges, and an empty segment as in "a/b//c" is skipped.
TEST(PropertyManager, ChildNames) {
  struct Case {
    std::vector<std::string> ids;
    std::string prefix;
    std::set<std::string> names;
  } cases[] = {
      {{"a/b", "a/bc/d", "a/b/c", "x"}, "a/b", {"c"}},
      {{"a/b/c", "a/b/c/d", "a/b/e"}, "a/b", {"c", "e"}},
      {{"a/b//c", "a/b/"}, "a/b", {}},
      {{"root/gui/menu", "root/gui/hud/x"}, "root", {"gui"}},
      {{"a", "/b/c"}, "", {"b"}},
  };
  for (const Case& c : cases) {
    PropertyManager manager;
    for (const auto& id : c.ids) manager.create(id);
    std::set<std::string> names;
    manager.child_names(c.prefix, names);
    EXPECT_EQ(names, c.names) << c.prefix;
  }
}

// The holder creates the missing set "h" and then registers, which fixes the order of the first
// two entries. The inner scope destroys it while the listener is still registered, giving the
// third.
TEST(PropertyManager, HolderRegistrationTellsListeners) {
  std::vector<std::string> journal;
  PropertyManager manager;
  Listener listener(journal);
  manager.add_listener(&listener);
  {
    PropertyHolder holder(&manager, "h");
    EXPECT_EQ(manager.holders().count(&holder), 1u);
  }
  EXPECT_TRUE(manager.holders().empty());
  EXPECT_EQ(journal, (std::vector<std::string>{"added h", "holder+ h", "holder-"}));
  manager.remove_listener(&listener);
}

// A manager that counts its file operations and checks the lock file.
class FileManager : public PropertyManager {
 public:
  std::vector<std::string> loads;
  std::vector<std::string> saves;
  // Runs inside save_file, letting a test look at the manager's state in the middle of a save.
  std::function<void()> on_save;
  // Ids of the sets that load_file creates, in place of reading them from the file. It has to be
  // filled before load() is called.
  std::vector<std::string> build_on_load;

  void load_file(const char* name) override {
    loads.push_back(name);
    for (const auto& id : build_on_load) create(id);
  }
  void save_file(const char* name) override {
    saves.push_back(name);
    if (on_save) on_save();
  }
};

using core_test::TempFolder;

// Tries a real open for writing and closes the handle at once, so the probe itself does not keep
// the file open.
bool can_open_for_writing(const std::string& path) {
  platform::file_open_options options;
  options.write = true;
  const platform::file_handle handle = platform::open_file(path.c_str(), options);
  if (handle == platform::invalid_file) return false;
  platform::close_file(handle);
  return true;
}

// Sets created during load must not count as changes, otherwise each load would be followed by a
// needless write. A successful save clears the flag, so the second save() in a row writes nothing.
TEST(PropertyManager, SaveWritesOnlyAfterAChange) {
  TempFolder folder;
  FileManager manager;
  manager.build_on_load = {"a", "b"};
  const std::string file = folder / "props.xml";
  core_test::write_file(file, "<root/>");
  manager.load(file);
  EXPECT_EQ(manager.loads, std::vector<std::string>{file});
  EXPECT_EQ(manager.file_name(), file);
  EXPECT_NE(manager.find("a"), nullptr);
  EXPECT_FALSE(manager.is_changed());

  manager.save();
  EXPECT_TRUE(manager.saves.empty());

  manager.find("a")->set_changed();
  manager.save();
  EXPECT_EQ(manager.saves.size(), 1u);
  manager.save();
  EXPECT_EQ(manager.saves.size(), 1u);

  // In read-only mode save() skips the write but still clears the flag, so the number of saves
  // stays at 1 even with the new set "c".
  manager.set_read_only();
  manager.create("c");
  manager.save();
  EXPECT_EQ(manager.saves.size(), 1u);
  EXPECT_FALSE(manager.is_changed());
}

// Creating "a" sets the changed flag, but no load has given the manager a file name. save() then
// writes nothing and still clears the flag.
TEST(PropertyManager, SaveWithoutFileNameWritesNothing) {
  FileManager manager;
  manager.create("a");
  manager.save();
  EXPECT_TRUE(manager.saves.empty());
  EXPECT_FALSE(manager.is_changed());
}

// The manager holds the lock from load onwards and has to release it around save_file, as the file
// could not be opened for writing otherwise. It takes the lock again afterwards.
TEST(PropertyManager, LockFileKeepsWritersOutExceptDuringSave) {
  TempFolder folder;
  const std::string file = folder / "props.xml";
  core_test::write_file(file, "<root/>");
  FileManager manager;
  // Both flags start with the opposite of the expected value, so the test also fails if the
  // callback never runs.
  bool lock_held_while_saving = true;
  bool writable_while_saving = false;
  manager.on_save = [&] {
    lock_held_while_saving = manager.holds_lock_file();
    writable_while_saving = can_open_for_writing(file);
  };
  manager.load(file);
  EXPECT_TRUE(manager.holds_lock_file());
  EXPECT_FALSE(can_open_for_writing(file));

  // Without a change save() would not reach save_file, and the callback would not be called.
  manager.set_changed();
  manager.save();
  EXPECT_FALSE(lock_held_while_saving);
  EXPECT_TRUE(writable_while_saving);
  EXPECT_TRUE(manager.holds_lock_file());

  // Switching to read-only gives the lock up at once. The two managers below never get one: the
  // first has no file to lock, the second was read-only before loading.
  manager.set_read_only();
  EXPECT_FALSE(manager.holds_lock_file());
  EXPECT_TRUE(can_open_for_writing(file));

  FileManager missing;
  missing.load(folder / "absent.xml");
  EXPECT_FALSE(missing.holds_lock_file());

  FileManager read_only;
  read_only.set_read_only();
  read_only.load(file);
  EXPECT_FALSE(read_only.holds_lock_file());
}

// Loading creates a new set under the holder's old id, yet the holder is not bound to it:
// properties() stays null and get_string falls back to the default passed in. The holder remains
// registered with the manager all the same.
TEST(PropertyManager, LoadDropsTheSetsAndUnbindsTheirHolders) {
  FileManager manager;
  Properties* parent = manager.create("parent");
  Properties* child = manager.create("child");
  child->link_parent("parent");
  (void)parent;
  PropertyHolder holder(&manager, "child");
  holder.get_string("x", "1");

  manager.build_on_load = {"child"};
  manager.load("missing.xml");
  EXPECT_EQ(manager.find("parent"), nullptr);
  EXPECT_NE(manager.find("child"), nullptr);
  EXPECT_EQ(holder.properties(), nullptr);
  EXPECT_EQ(holder.get_string("x", "default"), "default");
  EXPECT_EQ(manager.holders().count(&holder), 1u);
}

// The manager's destructor must clear the holder's pointers to itself and to the set. The final
// reset then destroys the holder with no manager left, so its destructor has to cope with a null
// one.
TEST(PropertyManager, HoldersOutlivingTheManagerAreUnbound) {
  auto manager = std::make_unique<PropertyManager>();
  auto holder = std::make_unique<PropertyHolder>(manager.get(), "a");
  holder->get_string("x", "1");
  manager.reset();
  EXPECT_EQ(holder->properties(), nullptr);
  EXPECT_EQ(holder->manager(), nullptr);
  EXPECT_EQ(holder->get_string("x", "d"), "d");
  holder.reset();
}

// A set that was never added to a manager has nobody to notify, but its values and flags must
// still work. link_parent finds parents by id through the manager, so here it returns null.
TEST(Properties, SetWithoutManagerCanStillChange) {
  auto set = std::make_shared<Properties>("alone");
  Property* p = add(set.get(), "x", "1");
  p->set_value("2");
  p->set_changed(true);
  set->set_changed();
  EXPECT_EQ(p->value(), "2");
  EXPECT_EQ(set->link_parent("anything"), nullptr);
}

}  // namespace

}  // namespace property_test
