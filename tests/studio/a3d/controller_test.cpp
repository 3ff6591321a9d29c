// Controllers: local time, the controller head forms, the update pass and
// the copies of controller lists.

#include "studio/a3d/Controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "studio/a3d/AnimationParts.h"
#include "support/studio/a3d/a3d_bytes.h"
#include "talvo/Factory.h"

namespace controller_test {

using a3d_test::Bytes;
using a3d_test::Reader;
using talvo::RefPtr;
using talvo::g::Controller;
using namespace talvo::kiln::a3d;

namespace {

// Counts its applies.
class Probe : public Controller {
 public:
  // The early return comes before local_time(), so a disabled probe changes neither its counter
  // nor its stored time. Tests read the counter to see whether an update really reached the
  // controller.
  void apply(float time) override {
    if (!enabled) return;
    ++applied;
    last = local_time(time);
  }
  int applied = 0;
  float last = -1;
};

// As an upper bound this means the range has no end, so a repeating time never wraps: 3.5 in the
// range 0 to infinity stays 3.5.
constexpr float inf = std::numeric_limits<float>::infinity();

// One row of the time table. lo and hi become min_time and max_time, global is the time passed to
// local_time(), and expected is both its result and the current_time it stores.
struct TimeCase {
  const char* what;
  std::int32_t mode;
  float lo, hi, offset, speed, global, expected;
};

}  // namespace

// Local time is global * speed + offset, then fitted to the range. With offset 1 and speed 2, time
// 3 gives 7; adding the offset first would give 8. Repeating over 2 to 5, time 6 lies 4 past the
// start, which is 1 into the second cycle, so the result is 3. Ping-pong runs that second cycle
// backwards from 5 and gives 4, while 9.5 falls in the third cycle, runs forwards again and gives
// 3.5.
TEST(ControllerTime, MapsGlobalToLocalTime) {
  const TimeCase cases[] = {
      {"default, positive", 1, 0, inf, 0, 1, 3.5f, 3.5f},
      {"default, negative", 1, 0, inf, 0, 1, -2, 0},
      {"clamp below", 0, 2, 5, 0, 1, 1, 2},
      {"clamp inside", 0, 2, 5, 0, 1, 3, 3},
      {"clamp above", 0, 2, 5, 0, 1, 7, 5},
      {"repeat second cycle", 1, 2, 5, 0, 1, 6, 3},
      {"repeat third cycle", 1, 2, 5, 0, 1, 9.5f, 3.5f},
      {"ping-pong mirrored", 2, 2, 5, 0, 1, 6, 4},
      {"ping-pong third cycle", 2, 2, 5, 0, 1, 9.5f, 3.5f},
      {"other modes are ping-pong", 7, 2, 5, 0, 1, 6, 4},
      {"empty range repeats its start", 1, 4, 4, 0, 1, 9, 4},
      {"empty range ping-pong", 2, 4, 4, 0, 1, 9, 4},
      {"offset and speed", 0, 0, inf, 1, 2, 3, 7},
      {"huge cycle count stays defined", 2, 0, 1, 0, 1, 3e30f, 0},
  };
  for (const TimeCase& c : cases) {
    // A new probe per row keeps the current_time of one case from passing for the result of the
    // next.
    Probe p;
    p.loop_mode = c.mode;
    p.min_time = c.lo;
    p.max_time = c.hi;
    p.time_offset = c.offset;
    p.speed = c.speed;
    EXPECT_FLOAT_EQ(p.local_time(c.global), c.expected) << c.what;
    // local_time() also stores what it returns. The stored value is what a disabled controller
    // answers with later, so both must agree.
    EXPECT_FLOAT_EQ(p.current_time, c.expected) << c.what;
  }
}

// The first apply stores 2. Once disabled, local_time(9) must return that 2 instead of mapping 9,
// and the second apply must leave the count at 1.
TEST(ControllerTime, DisabledControllerKeepsItsLastTimeAndSkipsApply) {
  Probe p;
  p.apply(2);
  p.enabled = false;
  EXPECT_FLOAT_EQ(p.local_time(9), 2);
  p.apply(9);
  EXPECT_EQ(p.applied, 1);
}

// The record head exists in several forms, told apart by a leading marker or by having none. Each
// form carries a different set of fields, and whatever a form lacks must end up with the value
// listed in its row.
TEST(ControllerHead, ReadsEveryFormAndWritesTheCurrentOne) {
  struct Case {
    const char* what;
    std::string bytes;
    bool enabled, expired;
    std::int32_t mode;
    float lo, hi, offset, speed;
  };
  // The rows with 0xFF00 or no marker carry just the enabled flag, so mode 1, range 0 to infinity,
  // offset 0 and speed 1 are the constructor's values. In the unmarked form a nonzero value such
  // as 5 means enabled.
  const Case cases[] = {
      {"marker 0xFF02", Bytes().head_ff02(false, true, 0, 1, 4, 0.5f, 2).data(), false, true, 0, 1,
       4, 0.5f, 2},
      {"marker 0xFF01 has no expired byte", Bytes().head_ff01(true, 2, 1, 3).data(), true, false, 2,
       1, 3, 0, 1},
      {"marker 0xFF00 keeps the other fields", Bytes().head_ff00(0).data(), false, true, 1, 0, inf,
       0, 1},
      {"unmarked record", Bytes().head_unmarked(5).data(), true, true, 1, 0, inf, 0, 1},
      {"unmarked disabled", Bytes().head_unmarked(0).data(), false, true, 1, 0, inf, 0, 1},
  };
  for (const Case& c : cases) {
    // The trailing word is a sentinel placed directly after the head. A form that reads a byte too
    // many or too few makes the later read return something else.
    const std::string bytes = Bytes().header().raw(c.bytes).u32(0xABCDEF01).data();
    Reader r(bytes);
    Probe p;
    // The cast only produces a non-null pointer so that load() can be seen to clear it. It does
    // not point to a real ControlledObj, so the test compares it and never follows it.
    p.target = reinterpret_cast<talvo::g::ControlledObj*>(&p);
    // Starting from true separates the forms: 0xFF01 must reset the flag to false although it
    // stores no byte for it, while 0xFF00 and the unmarked form must leave it true.
    p.expired = true;
    p.load(r.stream());
    ASSERT_FALSE(r.bad()) << c.what;
    EXPECT_EQ(p.target, nullptr) << c.what;
    EXPECT_EQ(p.enabled, c.enabled) << c.what;
    EXPECT_EQ(p.expired, c.expired) << c.what;
    EXPECT_EQ(p.loop_mode, c.mode) << c.what;
    EXPECT_FLOAT_EQ(p.min_time, c.lo) << c.what;
    // Exact comparison matters here because some rows expect infinity. The tolerant float check
    // counts in representable steps and would accept the largest finite float as equal to it.
    EXPECT_EQ(p.max_time, c.hi) << c.what;
    EXPECT_FLOAT_EQ(p.time_offset, c.offset) << c.what;
    EXPECT_FLOAT_EQ(p.speed, c.speed) << c.what;
    std::uint32_t next = 0;
    r.stream().read_uint32(next);
    EXPECT_EQ(next, 0xABCDEF01u) << c.what << ": the head ends where its form ends";
  }

  a3d_test::Writer w;
  Probe p;
  p.enabled = false;
  p.expired = true;
  p.loop_mode = 2;
  p.min_time = 1;
  p.max_time = 4;
  p.time_offset = 0.5f;
  p.speed = 2;
  p.save(w.stream());
  // The first 21 bytes come before the head, so the comparison starts after them. It runs to the
  // end of the output, which also proves that nothing is written after the last field.
  EXPECT_EQ(w.bytes().substr(21), Bytes().head_ff02(false, true, 2, 1, 4, 0.5f, 2).data())
      << "the current form";
}

// The object stands between the enabled byte and the loop mode, so the loader has to parse all of
// it to find where the remaining fields of the head begin.
TEST(ControllerHead, ObjectInTheTargetSlotIsReadAndDropped) {
  // A stored target object (a texture sequence) is read and destroyed.
  const std::string bytes = Bytes()
                                .header()
                                .u16(0xFF01)
                                .u8(1)
                                .record(2, "class talvo::kiln::a3d::TextureSequence")
                                .u32(0)
                                .f32(0.1f)
                                .f32(0)
                                .i32(3)
                                .i32(0)
                                .f32(0)
                                .f32(1)
                                .f32(0)
                                .f32(1)
                                .data();
  Reader r(bytes);
  Probe p;
  p.load(r.stream());
  EXPECT_FALSE(r.bad());
  EXPECT_EQ(p.target, nullptr);
  // The maximum is the third of the five values after the embedded object. Reading 1 here, not the
  // default infinity, shows that the head resumed at the right byte.
  EXPECT_FLOAT_EQ(p.max_time, 1);
}

TEST(ControlledObject, UpdateAppliesInOrderAndDropsExpiredControllersFromEveryList) {
  Material a, b;
  // The test holds its own references, so the probes outlive their removal from the lists and
  // their counters can still be read at the end.
  RefPtr<Controller> shared(new Probe());
  RefPtr<Controller> other(new Probe());
  a.attach(shared);
  // An empty reference is a legal list entry. The update pass must step over it without applying
  // it or removing it.
  a.attach(RefPtr<Controller>());
  a.attach(other);
  b.attach(shared);
  a.update(1);
  EXPECT_EQ(static_cast<Probe*>(shared.get())->applied, 1);
  EXPECT_EQ(shared->target, &a);
  b.update(1);
  EXPECT_EQ(shared->target, &b) << "the target is set before every apply";

  // The flag sits on the shared controller, not on a list entry, so each object drops its own
  // entry at its next update. That pass no longer applies it: its count stays at the 2 reached
  // before, while the other probe goes from 1 to 2.
  shared->expired = true;
  a.update(2);
  b.update(2);
  EXPECT_EQ(a.controllers.size(), 2u) << "the empty entry stays";
  EXPECT_TRUE(b.controllers.empty());
  EXPECT_EQ(static_cast<Probe*>(shared.get())->applied, 2);
  EXPECT_EQ(static_cast<Probe*>(other.get())->applied, 2);
}

// Attaching does not look for duplicates, so a controller listed twice needs two detach calls to
// leave the list completely.
TEST(ControlledObject, AttachListsTwiceAndDetachRemovesTheFirstEntry) {
  Fog fog;
  RefPtr<Controller> c(new MaterialAlphaController());
  fog.attach(c);
  fog.attach(c);
  EXPECT_EQ(fog.controllers.size(), 2u);
  fog.detach(c.get());
  EXPECT_EQ(fog.controllers.size(), 1u);
  // Detaching null finds no match in this list and leaves the remaining entry alone.
  fog.detach(nullptr);
  EXPECT_EQ(fog.controllers.size(), 1u);
}

TEST(ControlledObject, DeepCopyClonesEveryEntryThroughTheFactories) {
  // Cloning creates controllers by class through the factory, so the classes must be registered
  // before the copy is made.
  talvo::kiln::a3d::register_animation_classes();
  Material source;
  RefPtr<Controller> alpha(new MaterialAlphaController());
  // These values all differ from the constructor's, so a clone that was created but had a field
  // left uncopied would fail below.
  alpha->loop_mode = 0;
  alpha->min_time = 1;
  alpha->max_time = 3;
  alpha->time_offset = 0.25f;
  alpha->speed = 2;
  alpha->enabled = false;
  static_cast<MaterialAlphaController*>(alpha.get())->default_value = 0.5f;
  source.attach(alpha);
  source.attach(alpha);
  source.attach(RefPtr<Controller>());

  Material copy(source);
  ASSERT_EQ(copy.controllers.size(), 3u);
  auto it = copy.controllers.begin();
  auto* first = dynamic_cast<MaterialAlphaController*>(it->get());
  auto* second = dynamic_cast<MaterialAlphaController*>((++it)->get());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second) << "one controller listed twice gives two clones";
  EXPECT_NE(first, alpha.get());
  // The third entry keeps its position as an empty reference, so the copied list matches the
  // source in length and order.
  EXPECT_FALSE(*++it) << "an empty entry stays empty";
  for (auto* clone : {first, second}) {
    // Copying points the clones at the new owner straight away, unlike loading from a stream,
    // where the target stays null until an update.
    EXPECT_EQ(clone->target, &copy);
    EXPECT_EQ(clone->loop_mode, 0);
    EXPECT_FLOAT_EQ(clone->min_time, 1);
    EXPECT_FLOAT_EQ(clone->max_time, 3);
    EXPECT_FLOAT_EQ(clone->time_offset, 0.25f);
    EXPECT_FLOAT_EQ(clone->speed, 2);
    EXPECT_FALSE(clone->enabled);
    EXPECT_FLOAT_EQ(clone->default_value, 0.5f);
  }
}

// Probe exists only in this test and is never registered, so the factory cannot create one. The
// exception leaves the copy constructor, and no Fog with a shortened list comes into being.
TEST(ControlledObject, CopyOfAnUnregisteredControllerFailsWithTheFactoryError) {
  Fog fog;
  fog.attach(RefPtr<Controller>(new Probe()));
  EXPECT_THROW(Fog copy(fog), talvo::Exception);
}

TEST(ControlledObject, ListRoundTripsThroughAStreamAndReadsTwoEntriesOfOneController) {
  Material source;
  RefPtr<Controller> alpha(new MaterialAlphaController());
  alpha->min_time = 2;
  // The same controller is stored twice on purpose. After loading, the two entries must be
  // separate objects, just as a deep copy makes two clones of it.
  source.attach(alpha);
  source.attach(alpha);
  source.attach(RefPtr<Controller>(new VisibilityController()));

  a3d_test::Writer w;
  source.save(w.stream());
  ASSERT_FALSE(w.stream().bad());

  Reader r(w.bytes());
  Material loaded;
  loaded.load(r.stream());
  ASSERT_FALSE(r.bad());
  ASSERT_EQ(loaded.controllers.size(), 3u);
  auto it = loaded.controllers.begin();
  Controller* first = it->get();
  Controller* second = (++it)->get();
  EXPECT_NE(first, second);
  EXPECT_NE(dynamic_cast<MaterialAlphaController*>(first), nullptr);
  EXPECT_NE(dynamic_cast<VisibilityController*>((++it)->get()), nullptr);
  EXPECT_EQ(first->target, nullptr) << "targets are set by the next update";
}

TEST(ControlledObject, DamagedListsEndWithTheStreamFailure) {
  struct Case {
    const char* what;
    std::string body;
  };
  // The bodies break the list in different places: a count with only four bytes behind it, a head
  // that stops after its marker, a valid object of the wrong type, and a back reference to the
  // object already read as the first entry.
  const Case cases[] = {
      {"count beyond the bytes left", Bytes().u32(0x7FFFFFFF).u32(0).data()},
      {"truncated record",
       Bytes().u32(1).record(2, "class talvo::kiln::a3d::VisibilityController").u16(0xFF02).data()},
      {"an object that is no controller", Bytes()
                                              .u32(1)
                                              .record(2, "class talvo::kiln::a3d::TextureSequence")
                                              .u32(0)
                                              .f32(0)
                                              .f32(0)
                                              .i32(0)
                                              .data()},
      {"a second owner for one object",
       Bytes()
           .u32(2)
           .record(2, "class talvo::kiln::a3d::MapVideoTextureController")
           .head_ff02(true, false, 1, 0, 1)
           .ref(2)
           .data()},
  };
  for (const Case& c : cases) {
    Reader r(Bytes().header().raw(c.body).data());
    Map map;
    map.load(r.stream());
    EXPECT_TRUE(r.bad()) << c.what;
    // At most the first entry may remain. In the last case a complete controller comes before the
    // bad reference, and the others hold no complete controller at all.
    EXPECT_LE(map.controllers.size(), 1u) << c.what;
  }
}

}  // namespace controller_test
