/*
 * Checks the registry that finds factories by type name, and the factories that create, copy and
 * destroy objects without the caller knowing their type. A factory enters the registry under its
 * name and leaves it when destroyed, so the tests use inner scopes to watch both moments. Names
 * are normalized on lookup, which lets long and short namespace spellings meet. The later tests
 * cover the reference-count blocks and the registrar that ties a class to its stored name in both
 * directions. The registry and the object counters are shared by the whole process, so tests
 * compare with earlier values or clean up after themselves.
 */
#include "talvo/Factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/talvo/stream_fixture.h"

namespace factory_test {

namespace {

using stream_test::Node;
using stream_test::Pair;

// Counts its copies, so a test can tell whether a copy was made at all.
struct Copyable {
  static int copies;
  int value = 5;
  Copyable() = default;
  Copyable(const Copyable& other) : value(other.value) { ++copies; }
};
int Copyable::copies = 0;

TEST(FactoryRegistry, NewestRegistrationWinsAndUnregisteringRestoresOlder) {
  const char* name = "class factory_test::Twice";
  {
    talvo::Factory<Pair> first(name);
    {
      // Same name as the first: the newer factory hides the older one and links to it through
      // next(), which is how the older one comes back once this scope ends.
      talvo::Factory<Pair> second(name);
      EXPECT_EQ(talvo::find_factory(name), &second);
      EXPECT_EQ(second.next(), &first);
    }
    EXPECT_EQ(talvo::find_factory(name), &first);
  }
  EXPECT_EQ(talvo::find_factory(name), nullptr);
  // The entry itself must go with the last factory, not stay behind with a null pointer.
  EXPECT_EQ(talvo::AbstractFactory::registry().count(name), 0u);
}

TEST(FactoryRegistry, LongNamespaceFormFindsTheShortRegistration) {
  talvo::Factory<Pair> factory("class talvo::g::Thing<struct talvo::math::Key>");
  // Registered with "g" and "math", looked up with "graphics" and "mathematics": the query is
  // normalized first and then matches.
  EXPECT_EQ(talvo::find_factory("class talvo::graphics::Thing<struct talvo::mathematics::Key>"),
            &factory);
  EXPECT_EQ(talvo::find_factory(std::string("class talvo::g::Thing<struct talvo::math::Key>")),
            &factory);
  EXPECT_EQ(talvo::find_factory("class talvo::g::Other"), nullptr);
  EXPECT_EQ(talvo::find_factory(static_cast<const char*>(nullptr)), nullptr);
}

// A long form is rewritten only when "::" follows, so "graphics:" stays as it is. The return value
// tells whether the text was changed.
TEST(FactoryRegistry, NormalizeRewritesEveryLongForm) {
  struct Case {
    const char* in;
    const char* out;
    bool changed;
  } cases[] = {
      {"windows::graphics::", "win::g::", true},
      {"class talvo::g::X", "class talvo::g::X", false},
      {"a::mathematics::b::scene_graph::c::direct3d::D", "a::math::b::sg::c::d3d::D", true},
      {"graphics::graphics::", "g::g::", true},
      {"graphics:", "graphics:", false},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(talvo::normalize_type_name(text), c.changed) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(FactoryRegistry, NameHashIsTimesFivePlusSignedByte) {
  talvo::FactoryNameHash hash;
  EXPECT_EQ(hash(""), 0u);
  EXPECT_EQ(hash("ab"), std::size_t('a' * 5 + 'b'));
  // A byte above 0x7F counts as negative.
  EXPECT_EQ(hash("a\xff"), std::size_t(std::uint32_t('a' * 5 - 1)));
}

TEST(FactoryRegistry, UnnamedFactoryNeverTouchesTheRegistry) {
  const std::size_t before = talvo::AbstractFactory::registry().size();
  {
    talvo::RefsIoFactory<Node> factory;
    talvo::Factory<Pair> plain;
    // An empty or null name registers nothing. The size is checked again after the scope, since
    // the destructors must not remove an entry either.
    plain.register_name("");
    plain.register_name(nullptr);
    EXPECT_TRUE(factory.name().empty());
    EXPECT_EQ(talvo::AbstractFactory::registry().size(), before);
  }
  EXPECT_EQ(talvo::AbstractFactory::registry().size(), before);
}

TEST(Factory, LevelTwoCreatesAndDestroysButCannotCopy) {
  talvo::Factory<Node> factory;
  // The counter is shared with other tests, so only the difference counts.
  const int live = Node::live;
  void* object = factory.create_obj();
  EXPECT_EQ(Node::live, live + 1);
  EXPECT_NE(factory.as_object(object), nullptr);
  factory.destroy(object);
  factory.destroy(nullptr);
  EXPECT_EQ(Node::live, live);

  // Raw memory without a Node in it. The refused copy never builds one, so the memory is released
  // with operator delete below; destroy would run a destructor on an object that does not exist.
  void* storage = factory.allocate();
  Node source(3);
  try {
    factory.uninitialized_copy(storage, &source);
    ADD_FAILURE() << "copy did not throw";
  } catch (const talvo::FactoryExc& e) {
    // The refusal is passed where the type name normally goes, which is why it appears inside
    // "Factory<...> not found".
    EXPECT_STREQ(e.what(),
                 "Factory<tv::Factory::uninitialized_copy(): The factory does not support this "
                 "method.> not found");
    EXPECT_EQ(e.code(), 0);
  }
  ::operator delete(storage);
}

TEST(Factory, LevelThreeCopiesIntoAllocatedStorage) {
  // Level 3 adds copying, which the factory in the test above refuses.
  talvo::Factory<Copyable, 3> factory;
  EXPECT_EQ(factory.as_object(nullptr), nullptr);
  Copyable source;
  source.value = 42;
  void* storage = factory.allocate();
  factory.uninitialized_copy(storage, &source);
  EXPECT_EQ(static_cast<Copyable*>(storage)->value, 42);
  // Ends the object and frees its storage, so no operator delete follows here.
  factory.destroy(storage);
  const int copies = Copyable::copies;
  // With no storage there is nothing to build, and the unchanged counter shows that no copy was
  // made.
  factory.uninitialized_copy(nullptr, &source);
  EXPECT_EQ(Copyable::copies, copies);
}

TEST(FactoryExc, MessageNamesTheMissingFactoryCutTo2047Characters) {
  EXPECT_STREQ(talvo::FactoryExc("class X").what(), "Factory<class X> not found");
  const std::string long_name(3000, 'n');
  // "Factory<" takes 8 characters, so 2039 of the 3000 letters remain and the ending " not found"
  // is cut off.
  EXPECT_EQ(std::strlen(talvo::FactoryExc(long_name).what()), 2047u);
  try {
    talvo::throw_factory_exception(std::string("class Y"));
  } catch (const talvo::FactoryExc& e) {
    EXPECT_EQ(e.name(), "class Y");
    EXPECT_STREQ(e.what(), "Factory<class Y> not found");
  }
}

TEST(RefsIoFactory, CreateGivesTheCountsAndDestroyReleasesLikeAHandle) {
  const int live = Node::live;
  Node* object = new Node(1);
  talvo::RefsIoFactory<Node> factory(object);
  EXPECT_EQ(factory.value_size(), 4u);
  void* counts = factory.create_obj();
  auto* data = static_cast<talvo::PtrRefsData*>(counts);
  EXPECT_EQ(data->use_count, 0);
  EXPECT_EQ(data->hold_count, 0);
  // create_obj hands out a pointer to the counts, not to the block that owns them; to_block finds
  // the way back.
  talvo::PtrRefs* block = talvo::RefsIoFactory<Node>::to_block(counts);
  EXPECT_EQ(block->data(), data);
  // Raises the use count from 0 to 1, so that the release in destroy is the last one.
  block->add_ref();
  factory.destroy(counts);  // the last use: the object goes, then the block
  EXPECT_EQ(Node::live, live);
}

TEST(RefsIoFactory, DiscardFreesABlockWithoutTouchingItsObject) {
  // Lives on the stack, so it must not be deleted; discard frees the counts alone, whereas destroy
  // releases the object too.
  Node object(2);
  talvo::RefsIoFactory<Node> factory(&object);
  factory.discard(factory.create_obj());
  EXPECT_EQ(object.value, 2);
}

TEST(PersistentClass, WriterFindsTheNameOfTheDynamicClass) {
  stream_test::Leaf leaf;
  // Seen through the base class, typeid still gives the dynamic type, which is what a writer
  // holding a base reference depends on.
  const talvo::io::Object& as_object = leaf;
  EXPECT_EQ(talvo::persistent_type_name(typeid(as_object)), "class stream_test::Leaf");
  EXPECT_EQ(talvo::find_factory("class stream_test::Leaf")->product_type(),
            typeid(stream_test::Leaf));
  // The find function answers an unknown class with null, persistent_type_name with an exception.
  EXPECT_EQ(talvo::find_persistent_type_name(typeid(stream_test::Unregistered)), nullptr);
  EXPECT_THROW(talvo::persistent_type_name(typeid(stream_test::Unregistered)), talvo::Exception);
}

TEST(PersistentClass, RegistrationEndsWithTheRegistrar) {
  struct Local : talvo::io::Object {
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
  };
  {
    // Makes two entries, from type to name and from name to factory. Both must vanish with the
    // registrar, as the checks after the scope show.
    talvo::PersistentClass<Local> registrar("class factory_test::Local");
    EXPECT_EQ(talvo::persistent_type_name(typeid(Local)), "class factory_test::Local");
    EXPECT_EQ(talvo::find_factory("class factory_test::Local"), &registrar.factory());
  }
  EXPECT_EQ(talvo::find_persistent_type_name(typeid(Local)), nullptr);
  EXPECT_EQ(talvo::find_factory("class factory_test::Local"), nullptr);
}

}  // namespace

}  // namespace factory_test
