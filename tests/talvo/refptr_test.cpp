/*
 * Checks the two counts behind a shared pointer: the use count decides when the object goes
 * through dispose, the hold count when the control block goes through destroy. A handle either
 * makes a block for a raw pointer or takes one passed with the object and adds one to both counts.
 * Two helpers make this visible: Tracked counts object deletions in an outside int, and
 * CountingRefs counts the block's calls, so a block on the stack can be inspected after the last
 * handle lets go.
 */
#include "talvo/RefPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace refptr_test {

namespace {

struct Tracked {
  // The int is borrowed and has to outlive the object, so the tests declare it before the object
  // and its handles.
  explicit Tracked(int* deletions) : deletions(deletions) {}
  virtual ~Tracked() { ++*deletions; }
  int* deletions;
};

struct Derived : Tracked {
  using Tracked::Tracked;
};

// A block that counts its dispose and destroy calls instead of freeing itself.
struct CountingRefs : talvo::PtrRefs {
  CountingRefs(std::int32_t use, std::int32_t hold) : PtrRefs(use, hold) {}
  // Nothing is deleted here, so the object passed with such a block may be a local as well.
  void dispose() override { ++disposed; }
  void destroy() override { ++destroyed; }
  int disposed = 0;
  int destroyed = 0;
};

TEST(RefPtr, EmptyHandleTouchesNoBlock) {
  talvo::RefPtr<Tracked> empty;
  EXPECT_EQ(empty.get(), nullptr);
  EXPECT_EQ(empty.refs(), nullptr);
  talvo::RefPtr<Tracked> copy(empty);
  copy = empty;
  copy.reset();
  // There is no block to count down, so this must have no effect.
  empty.release_hold();
  EXPECT_EQ(copy.refs(), nullptr);

  talvo::RefPtr<Tracked> from_null(static_cast<Tracked*>(nullptr));
  EXPECT_EQ(from_null.refs(), nullptr);
}

TEST(RefPtr, RawPointerMakesBlockWithBothCountsOne) {
  int deletions = 0;
  talvo::RefPtr<Tracked> handle(new Tracked(&deletions));
  ASSERT_NE(handle.refs(), nullptr);
  EXPECT_EQ(handle.refs()->use_count, 1);
  EXPECT_EQ(handle.refs()->hold_count, 1);
  EXPECT_EQ(handle.refs()->data(), static_cast<talvo::PtrRefsData*>(handle.refs()));
}

TEST(RefPtr, CopyResetTwiceDeletesOnceInSecondReset) {
  int deletions = 0;
  talvo::RefPtr<Tracked> a(new Tracked(&deletions));
  talvo::RefPtr<Tracked> b(a);
  EXPECT_EQ(a.refs(), b.refs());
  EXPECT_EQ(a.refs()->use_count, 2);
  EXPECT_EQ(a.refs()->hold_count, 2);

  a.reset();
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_EQ(a.refs(), nullptr);
  EXPECT_EQ(b.refs()->use_count, 1);

  b.reset();  // the block goes too; ASan reports a leak or double free otherwise
  EXPECT_EQ(deletions, 1);
}

TEST(RefPtr, AssigningHeldObjectKeepsCurrentBlock) {
  int deletions = 0;
  Tracked* object = new Tracked(&deletions);
  talvo::RefPtr<Tracked> handle(object);
  talvo::PtrRefs* block = handle.refs();

  CountingRefs other(0, 0);
  // The handle already holds this object, so the block passed along is ignored and stays at 0 and
  // 0. Switching blocks would release the old one, whose use count of 1 would drop to zero and
  // delete the object.
  handle.assign(object, &other);
  EXPECT_EQ(handle.refs(), block);
  EXPECT_EQ(block->use_count, 1);
  EXPECT_EQ(other.use_count, 0);
  EXPECT_EQ(other.hold_count, 0);
  EXPECT_EQ(deletions, 0);
}

TEST(RefPtr, AssignWithBlockAddsOneToBothCounts) {
  int deletions = 0;
  Tracked object(&deletions);
  CountingRefs block(0, 0);  // as a stream loader makes it
  {
    talvo::RefPtr<Tracked> a;
    a.assign(&object, &block);
    talvo::RefPtr<Tracked> b;
    // Both counts run 0, 1, 2 as the handles attach and return to 0 at the closing brace, where
    // the last handle causes the single dispose and destroy.
    b.assign(&object, &block);
    EXPECT_EQ(block.use_count, 2);
    EXPECT_EQ(block.hold_count, 2);
  }
  EXPECT_EQ(block.disposed, 1);
  EXPECT_EQ(block.destroyed, 1);
}

TEST(RefPtr, AssigningOtherObjectWithHeldBlockKeepsBlock) {
  int deletions = 0;
  Tracked first(&deletions);
  Tracked second(&deletions);
  CountingRefs block(0, 0);
  talvo::RefPtr<Tracked> handle(&first, &block);
  // Old and new block are the same, with a use count of 1. Giving up the old reference before
  // taking the new one would pass through zero and dispose a block that is still wanted.
  handle.assign(&second, &block);
  EXPECT_EQ(handle.get(), &second);
  EXPECT_EQ(handle.refs(), &block);
  EXPECT_EQ(block.use_count, 1);
  EXPECT_EQ(block.hold_count, 1);
  EXPECT_EQ(block.disposed, 0);
  EXPECT_EQ(block.destroyed, 0);
  handle.reset();
  EXPECT_EQ(block.disposed, 1);
  EXPECT_EQ(block.destroyed, 1);
}

TEST(RefPtr, AssigningOtherObjectReleasesPrevious) {
  int deletions = 0;
  talvo::RefPtr<Tracked> handle(new Tracked(&deletions));
  // The deletion counted next is the first object's. The second goes at the following assign,
  // which has no object and so leaves no block.
  handle.assign(new Tracked(&deletions), nullptr);
  EXPECT_EQ(deletions, 1);
  handle.assign(nullptr, nullptr);
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(handle.refs(), nullptr);
}

TEST(RefPtr, NonOwningReleaseFreesBlockWithoutDisposing) {
  CountingRefs block(0, 0);
  int deletions = 0;
  Tracked object(&deletions);
  talvo::RefPtr<Tracked> holder(&object, &block);
  ASSERT_EQ(block.use_count, 1);
  ASSERT_EQ(block.hold_count, 1);
  holder.release_hold();
  EXPECT_EQ(block.destroyed, 1);
  EXPECT_EQ(block.disposed, 0);
  EXPECT_EQ(holder.get(), nullptr);
}

TEST(RefPtr, RegistryHoldNeverGivesUseBack) {
  int deletions = 0;
  Tracked* object = new Tracked(&deletions);
  talvo::RefPtr<Tracked> handle(object);
  talvo::RefPtr<Tracked> registry(handle);  // the registry's ordinary copy
  talvo::PtrRefs* block = handle.refs();
  EXPECT_EQ(block->use_count, 2);
  EXPECT_EQ(block->hold_count, 2);

  handle.reset();
  EXPECT_EQ(block->use_count, 1);
  EXPECT_EQ(block->hold_count, 1);
  EXPECT_EQ(deletions, 0);

  registry.release_hold();  // frees the block; the object is left to its other owner
  EXPECT_EQ(deletions, 0);
  // The use count did not reach zero, so no handle deleted the object and the test has to. The
  // block is gone by now and must not be read.
  delete object;
  EXPECT_EQ(deletions, 1);
}

TEST(RefPtr, DisposeRunsBeforeDestroyInOneReset) {
  struct OrderRefs : talvo::PtrRefs {
    OrderRefs() : PtrRefs(0, 0) {}
    void dispose() override { order += 'd'; }
    void destroy() override { order += 'f'; }
    std::string order;
  } block;
  int deletions = 0;
  Tracked object(&deletions);
  talvo::RefPtr<Tracked> handle(&object, &block);
  handle.reset();
  // A block may free itself in destroy, so a dispose after it would run on freed memory.
  EXPECT_EQ(block.order, "df");
}

TEST(RefPtr, DerivedHandleSharesBlockAndDeletesThroughVirtualDestructor) {
  int deletions = 0;
  talvo::RefPtr<Derived> derived(new Derived(&deletions));
  talvo::RefPtr<Tracked> base(derived);
  EXPECT_EQ(base.refs(), derived.refs());
  derived.reset();
  EXPECT_EQ(deletions, 0);
  base.reset();
  EXPECT_EQ(deletions, 1);
}

TEST(RefPtr, SelfAssignmentKeepsCounts) {
  int deletions = 0;
  talvo::RefPtr<Tracked> handle(new Tracked(&deletions));
  auto& same = handle;
  // With a use count of 1, releasing before acquiring would delete the object the handle is about
  // to keep.
  handle = same;
  EXPECT_EQ(handle.refs()->use_count, 1);
  EXPECT_EQ(deletions, 0);
}

}  // namespace

}  // namespace refptr_test
