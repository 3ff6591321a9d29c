#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/talvo/stream_fixture.h"
#include "talvo/io/Registry.h"
#include "talvo/io/SharedPtr.h"

namespace shared_ptr_stream_test {

namespace {

using stream_test::Bytes;
using stream_test::hex;
using stream_test::Leaf;
using stream_test::memory;
using stream_test::Tree;
using talvo::RefPtr;
using talvo::io::IStream;
using talvo::io::OStream;
using talvo::io::Stream;

const std::string tree_name = "class stream_test::Tree";

// A Tree record's body: value, no children, an empty weak parent.
Bytes tree_body(std::int32_t value) { return Bytes().i32(value).u32(0).head(0).head(0); }

// A full Tree record (identity, first name) and a full block record.
Bytes tree_with_block(std::uint32_t object_id, std::uint32_t block_id, std::int32_t value) {
  return Bytes()
      .head(object_id)
      .name(tree_name)
      .u32(32)
      .raw(tree_body(value))
      .head(block_id)
      .name("long")
      .u32(4)
      .u32(0);
}

// Hands the handle it reads in its body to a list outside itself.
struct Registrant : talvo::io::Object {
  static std::vector<RefPtr<Registrant>> seen;
  void save(OStream&) const override {}
  void load(IStream& s) override {
    RefPtr<Registrant> handle;
    talvo::io::read_ref(s, handle);
    seen.push_back(handle);
    std::uint32_t more = 0;
    s.read_uint32(more);
  }
};
std::vector<RefPtr<Registrant>> Registrant::seen;
const talvo::PersistentClass<Registrant> registrant_class("class shared_ptr_test::Registrant");

class SharedRefs : public ::testing::Test {
 protected:
  void SetUp() override { live_ = Tree::live; }
  void TearDown() override { EXPECT_EQ(Tree::live, live_) << "objects leaked or lost"; }

 private:
  int live_ = 0;
};

TEST_F(SharedRefs, HandlesSharingABlockShareOneNewBlock) {
  auto buffer = memory();
  {
    RefPtr<Tree> a(new Tree(1));
    RefPtr<Tree> b = a;
    OStream out(buffer.get(), nullptr);
    talvo::io::write_ref(out, a);
    talvo::io::write_ref(out, b);
    EXPECT_EQ(a.refs()->use_count, 2);  // zero only while it is written
  }
  EXPECT_EQ(hex(buffer->str()), hex(tree_with_block(2, 3, 1).head(2).head(3)));

  IStream in(buffer.get(), nullptr);
  RefPtr<Tree> x, y;
  EXPECT_TRUE(talvo::io::read_ref(in, x));
  EXPECT_TRUE(talvo::io::read_ref(in, y));
  ASSERT_TRUE(x);
  EXPECT_EQ(x.get(), y.get());
  EXPECT_EQ(x.refs(), y.refs());
  EXPECT_EQ(x.refs()->use_count, 2);
  EXPECT_EQ(x.refs()->hold_count, 2);
  EXPECT_EQ(x->value, 1);
  EXPECT_EQ(in.rdstate(), 0u);
}

TEST_F(SharedRefs, EmptyHandleIsTwoNullRecords) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  talvo::io::write_ref(out, RefPtr<Tree>());
  EXPECT_EQ(hex(buffer->str()), hex(Bytes().head(0).head(0)));
  IStream in(buffer.get(), nullptr);
  RefPtr<Tree> back(new Tree(5));
  EXPECT_TRUE(talvo::io::read_ref(in, back));
  EXPECT_FALSE(back);
  EXPECT_EQ(in.rdstate(), 0u);
}

TEST_F(SharedRefs, SharedPointersToOneObjectShareOwnershipAgain) {
  auto buffer = memory();
  {
    auto first = std::make_shared<Tree>(4);
    auto second = first;
    OStream out(buffer.get(), nullptr);
    talvo::io::write_shared_ref(out, first);
    const std::size_t full = buffer->str().size();
    talvo::io::write_shared_ref(out, second);
    EXPECT_EQ(buffer->str().size(), full + 24);  // two 12-byte references
  }
  std::shared_ptr<Tree> a, b;
  {
    IStream in(buffer.get(), nullptr);
    EXPECT_TRUE(talvo::io::read_shared_ref(in, a));
    EXPECT_TRUE(talvo::io::read_shared_ref(in, b));
  }
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.use_count(), 2);
  EXPECT_EQ(a->value, 4);
}

TEST_F(SharedRefs, WeakPointerWrittenAloneLivesAsLongAsTheStream) {
  auto buffer = memory();
  {
    auto owner = std::make_shared<Tree>(9);
    OStream out(buffer.get(), nullptr);
    talvo::io::write_weak_ref(out, std::weak_ptr<Tree>(owner));
  }
  std::weak_ptr<Tree> back;
  {
    IStream in(buffer.get(), nullptr);
    EXPECT_TRUE(talvo::io::read_weak_ref(in, back));
    ASSERT_FALSE(back.expired());
    EXPECT_EQ(back.lock()->value, 9);
    in.reset();
    EXPECT_TRUE(back.expired());
  }
}

TEST_F(SharedRefs, ExpiredWeakPointerIsTwoNullRecords) {
  std::weak_ptr<Tree> expired;
  {
    auto gone = std::make_shared<Tree>(1);
    expired = gone;
  }
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  talvo::io::write_weak_ref(out, expired);
  EXPECT_EQ(hex(buffer->str()), hex(Bytes().head(0).head(0)));
  IStream in(buffer.get(), nullptr);
  std::weak_ptr<Tree> back;
  EXPECT_TRUE(talvo::io::read_weak_ref(in, back));
  EXPECT_TRUE(back.expired());
}

TEST_F(SharedRefs, GraphOfSharedChildrenAndWeakParentsRoundTrips) {
  auto buffer = memory();
  {
    auto root = std::make_shared<Tree>(1);
    auto shared_child = std::make_shared<Leaf>(2);
    auto other = std::make_shared<Tree>(3);
    shared_child->parent = root;
    other->parent = root;
    other->children.push_back(shared_child);  // reached twice
    root->children = {shared_child, other};
    OStream out(buffer.get(), nullptr);
    out.write_header();
    talvo::io::write_shared_ref(out, root);
    root->children.clear();
    other->children.clear();
  }
  std::shared_ptr<Tree> root;
  {
    IStream in(buffer.get(), nullptr);
    in.read_header();
    EXPECT_TRUE(talvo::io::read_shared_ref(in, root));
    EXPECT_EQ(in.rdstate(), 0u);
  }
  ASSERT_TRUE(root);
  ASSERT_EQ(root->children.size(), 2u);
  const auto& leaf = root->children[0];
  const auto& other = root->children[1];
  EXPECT_NE(dynamic_cast<Leaf*>(leaf.get()), nullptr);
  EXPECT_EQ(leaf->value, 2);
  EXPECT_EQ(other->value, 3);
  ASSERT_EQ(other->children.size(), 1u);
  EXPECT_EQ(other->children[0], leaf);
  EXPECT_EQ(leaf->parent.lock(), root);
  EXPECT_EQ(other->parent.lock(), root);
  EXPECT_TRUE(root->parent.expired());
}

TEST_F(SharedRefs, ObjectClaimedByASecondBlockIsRejected) {
  const std::string bytes = tree_with_block(2, 3, 1).head(2).head(4).u32(2).u32(4).u32(0);
  auto buffer = memory(bytes);
  IStream in(buffer.get(), nullptr);
  RefPtr<Tree> first, second;
  EXPECT_TRUE(talvo::io::read_ref(in, first));
  EXPECT_FALSE(talvo::io::read_ref(in, second));
  EXPECT_FALSE(second);
  EXPECT_TRUE(in.bad());
  EXPECT_EQ(first.refs()->use_count, 1);
}

TEST_F(SharedRefs, FreshObjectWithAnEarlierBlockIsRejected) {
  const std::string bytes =
      tree_with_block(2, 3, 1).head(4).u32(1).u32(32).raw(tree_body(2)).head(3);
  auto buffer = memory(bytes);
  IStream in(buffer.get(), nullptr);
  RefPtr<Tree> first, second;
  EXPECT_TRUE(talvo::io::read_ref(in, first));
  EXPECT_FALSE(talvo::io::read_ref(in, second));
  EXPECT_FALSE(second);
  EXPECT_EQ(first->value, 1);
}

TEST_F(SharedRefs, PlainLinkWrittenBeforeTheOwningHandleIsTheSameObject) {
  auto buffer = memory();
  {
    RefPtr<Tree> owner(new Tree(8));
    OStream out(buffer.get(), nullptr);
    out.write_object(owner.get());  // a link that does not own
    talvo::io::write_ref(out, owner);
  }
  IStream in(buffer.get(), nullptr);
  Tree* link = in.read_object_as<Tree>();
  RefPtr<Tree> handle;
  EXPECT_TRUE(talvo::io::read_ref(in, handle));
  EXPECT_EQ(handle.get(), link);
  EXPECT_EQ(handle.refs()->use_count, 1);
}

TEST_F(SharedRefs, ObjectTakenByAHandleInsideItsFailedBodyStaysWithTheHandle) {
  const std::string bytes = Bytes()
                                .head(2)
                                .name("class shared_ptr_test::Registrant")
                                .u32(40)
                                .head(2)
                                .head(3)
                                .name("long")
                                .u32(4)
                                .u32(0);  // then nothing
  auto buffer = memory(bytes);
  IStream in(buffer.get(), nullptr);
  in.exceptions(0xD);
  EXPECT_THROW(in.read_object(), talvo::io::Failure);
  ASSERT_EQ(Registrant::seen.size(), 1u);
  EXPECT_EQ(Registrant::seen[0].refs()->use_count, 1);
  Registrant::seen.clear();  // the one owner deletes it
}

TEST_F(SharedRefs, ShortReadUnderTheMaskLeavesNoNewObjectOrBlockBehind) {
  // A new object, then its block record cut short: before its head, inside
  // it, inside the name, before the size, before and inside the count.
  const std::string whole = tree_with_block(2, 3, 7);
  const std::size_t block_start = whole.size() - 32;
  const std::size_t cuts[] = {0, 6, 12, 20, 24, 28, 30};
  for (const std::size_t cut : cuts) {
    for (const bool shared : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "cut at block byte " << cut << (shared ? ", shared" : ", handle"));
      const int live = Tree::live;
      auto buffer = memory(whole.substr(0, block_start + cut));
      IStream in(buffer.get(), nullptr);
      in.exceptions(0xD);  // the mask of the system's file streams
      if (shared) {
        std::shared_ptr<Tree> pointer;
        EXPECT_THROW(talvo::io::read_shared_ref(in, pointer), talvo::io::Failure);
        EXPECT_FALSE(pointer);
      } else {
        RefPtr<Tree> handle;
        EXPECT_THROW(talvo::io::read_ref(in, handle), talvo::io::Failure);
        EXPECT_FALSE(handle);
      }
      EXPECT_EQ(Tree::live, live);
    }
  }
}

TEST_F(SharedRefs, ObjectOwnedBySharedPointersCannotGoToAHandle) {
  auto buffer = memory();
  {
    auto owner = std::make_shared<Tree>(6);
    OStream out(buffer.get(), nullptr);
    talvo::io::write_shared_ref(out, owner);
    talvo::io::write_shared_ref(out, owner);
  }
  IStream in(buffer.get(), nullptr);
  std::shared_ptr<Tree> shared;
  RefPtr<Tree> handle;
  EXPECT_TRUE(talvo::io::read_shared_ref(in, shared));
  EXPECT_FALSE(talvo::io::read_ref(in, handle));
  EXPECT_FALSE(handle);
  EXPECT_EQ(shared->value, 6);
}

TEST_F(SharedRefs, ObjectOwnedByHandlesCannotGoToASharedPointer) {
  auto buffer = memory();
  {
    RefPtr<Tree> owner(new Tree(7));
    OStream out(buffer.get(), nullptr);
    talvo::io::write_ref(out, owner);
    talvo::io::write_ref(out, owner);
  }
  IStream in(buffer.get(), nullptr);
  RefPtr<Tree> handle;
  std::shared_ptr<Tree> shared;
  EXPECT_TRUE(talvo::io::read_ref(in, handle));
  EXPECT_FALSE(talvo::io::read_shared_ref(in, shared));
  EXPECT_FALSE(shared);
  EXPECT_EQ(handle.refs()->use_count, 1);
}

TEST_F(SharedRefs, StoredUseCountIsNotTrusted) {
  const std::string bytes =
      Bytes().head(2).name(tree_name).u32(32).raw(tree_body(1)).head(3).name("long").u32(4).i32(-5);
  auto buffer = memory(bytes);
  IStream in(buffer.get(), nullptr);
  RefPtr<Tree> handle;
  EXPECT_TRUE(talvo::io::read_ref(in, handle));
  EXPECT_EQ(handle.refs()->use_count, 1);
  EXPECT_EQ(handle.refs()->hold_count, 1);
}

TEST_F(SharedRefs, BlockOfAnotherSizeFailsTheStream) {
  const std::string bytes = Bytes()
                                .head(2)
                                .name(tree_name)
                                .u32(32)
                                .raw(tree_body(1))
                                .head(3)
                                .name("long")
                                .u32(8)
                                .u32(0)
                                .u32(0);
  auto buffer = memory(bytes);
  IStream in(buffer.get(), nullptr);
  RefPtr<Tree> handle;
  EXPECT_FALSE(talvo::io::read_ref(in, handle));
  EXPECT_FALSE(handle);
  EXPECT_TRUE(in.bad());
}

TEST_F(SharedRefs, HandleOfASkippedClassReadsEmptyAndLaterRecordsStillRead) {
  const std::string bytes = Bytes()
                                .head(2)
                                .name("class Gone")
                                .u32(4)
                                .raw("abcd")
                                .head(3)
                                .name("long")
                                .u32(4)
                                .u32(0)
                                .head(2)
                                .head(3)
                                .head(4)
                                .name("class A")
                                .u32(8)
                                .i32(1)
                                .i32(2);
  auto buffer = memory(bytes);
  IStream in(buffer.get(), nullptr);
  RefPtr<Tree> first, second;
  EXPECT_TRUE(talvo::io::read_ref(in, first));
  EXPECT_TRUE(talvo::io::read_ref(in, second));
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  std::unique_ptr<stream_test::Pair> pair(in.read_object_as<stream_test::Pair>());
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->b, 2);
  EXPECT_EQ(in.rdstate(), unsigned(Stream::skipbit));
}

TEST_F(SharedRefs, ObjectOfAnotherClassThanTheHandlesIsRejected) {
  auto buffer = memory();
  {
    RefPtr<Tree> tree(new Tree(1));
    OStream out(buffer.get(), nullptr);
    talvo::io::write_ref(out, tree);
  }
  IStream in(buffer.get(), nullptr);
  RefPtr<Leaf> leaf;
  EXPECT_FALSE(talvo::io::read_ref(in, leaf));
  EXPECT_FALSE(leaf);
}

TEST_F(SharedRefs, RegistryHandlesNeverDisposeTheirObjects) {
  auto owner = std::make_shared<Tree>(1);
  {
    talvo::io::stream::BoostRegistry registry;
    registry.add(owner, RefPtr<talvo::io::Object>(owner.get()));
    EXPECT_EQ(registry.shared_ptr_for(owner.get()), owner);
    RefPtr<talvo::io::Object> handle = registry.ptr_refs_for(owner.get());
    EXPECT_EQ(handle.get(), owner.get());
    EXPECT_EQ(handle.refs()->use_count, 2);
    EXPECT_FALSE(registry.ptr_refs_for(nullptr));
  }
  EXPECT_EQ(owner->value, 1);
  EXPECT_EQ(owner.use_count(), 1);
}

}  // namespace

}  // namespace shared_ptr_stream_test
