/*
 * Pins down the bytes of object and shared value records and the state, log text or exception that
 * follows when a record cannot be used. A record begins with a head giving the object's identity;
 * a new object adds its class name or the index of a known one, a body length and the body, while
 * a repeated object is the head alone. Writer and reader number objects and names in the same
 * order, so records depend on those before them in the stream. Many failure cases run twice: once
 * to inspect rdstate() and the log, once with an exception mask set.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/core_fixture.h"
#include "support/talvo/stream_fixture.h"
#include "talvo/Allocator.h"
#include "talvo/io/Registry.h"

namespace records_test {

namespace {

using stream_test::Bytes;
using stream_test::hex;
using stream_test::memory;
using stream_test::Node;
using stream_test::Pair;
using talvo::io::IStream;
using talvo::io::OStream;
using talvo::io::Stream;
using ::testing::HasSubstr;

using Records = core_test::LogFixture;

const std::string node_name = "class stream_test::Node";

TEST_F(Records, NullObjectIsTwelveBytes) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  out.write_object(nullptr);
  // One marker word and an eight-byte identity of zero. No name, length or body follows a null.
  EXPECT_EQ(hex(buffer->str()), "01 ff ff ff 00 00 00 00 00 00 00 00");
  IStream in(buffer.get(), nullptr);
  EXPECT_EQ(in.read_object(), nullptr);
  EXPECT_EQ(in.rdstate(), 0u);
}

TEST_F(Records, FirstRecordNamesTheClassAndLaterOnesUseItsIndex) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  out.write_header();
  Pair first(1, 2), second(3, 4);
  out.write_object(&first);
  out.write_object(&second);
  // Identities start at 2, since 0 stands for null and 1 for an untracked object. A new name is a
  // zero word, its length and its text; a known one is its index counted from 1, so the second
  // record has 1 where the first has the zero.
  const std::string expected = Bytes()
                                   .header(2)
                                   .head(2)
                                   .name("class A")
                                   .u32(8)
                                   .i32(1)
                                   .i32(2)
                                   .head(3)
                                   .u32(1)
                                   .u32(8)
                                   .i32(3)
                                   .i32(4);
  EXPECT_EQ(hex(buffer->str()), hex(expected));

  IStream in(buffer.get(), nullptr);
  in.read_header();
  std::unique_ptr<Pair> a(in.read_object_as<Pair>());
  std::unique_ptr<Pair> b(in.read_object_as<Pair>());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->b, 2);
  EXPECT_EQ(b->a, 3);
  EXPECT_EQ(in.rdstate(), 0u);
}

TEST_F(Records, SkippingHeadsReadsEachHeadWithoutResolvingItsFactory) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  out.write_header();
  Pair pair(1, 2);
  out.write_object(nullptr);
  out.write_object(&pair);
  IStream in(buffer.get(), nullptr);
  in.read_header();
  // Separate from the registry the stream uses, so its count of loaded names shows what skipping
  // heads alone has added.
  talvo::io::Registry2 registry;
  // The result tells the caller whether a body follows: false for a null or a reference, true for
  // a new record. The caller then has to deal with the body length and the body itself.
  EXPECT_FALSE(registry.skip_object_head(in)) << "null object";
  EXPECT_TRUE(registry.skip_object_head(in)) << "new record";
  EXPECT_EQ(registry.loaded_factory_count(), 1u);
  std::uint32_t length = 0;
  ASSERT_TRUE(in.read_uint32(length));
  EXPECT_EQ(length, 8u) << "the body length comes right after the head";

  // A reference: its identity was loaded before, and no body follows.
  auto refs = memory();
  OStream again(refs.get(), nullptr);
  again.write_header();
  again.write_object(&pair);
  again.write_object(&pair);
  IStream back(refs.get(), nullptr);
  back.read_header();
  std::unique_ptr<Pair> first(back.read_object_as<Pair>());
  ASSERT_TRUE(first);
  // The stream's own registry is needed here, because it holds the identity loaded by
  // read_object_as; a new one would not know it.
  talvo::io::Registry* own = back.registry();
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->skip_object_head(back));
  EXPECT_EQ(back.rdstate(), 0u);
}

TEST_F(Records, RepeatedObjectIsAReferenceReadBackAsTheSameObject) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  out.write_header();
  Pair pair(5, 6);
  out.write_object(&pair);
  out.write_object(&pair);
  // The sum steps over the header (21), the head (12), the zero word and name length (4 + 4),
  // "class A" (7), the body length (4) and the body (8). What remains at 60 is the second write, a
  // bare head.
  EXPECT_EQ(hex(buffer->str().substr(21 + 12 + 4 + 4 + 7 + 4 + 8)), hex(Bytes().head(2)));

  IStream in(buffer.get(), nullptr);
  in.read_header();
  const int created = Pair::created;
  // The first read hands over ownership. The second returns the same pointer, so it stays a raw
  // one; owning it twice would delete the object twice.
  std::unique_ptr<talvo::io::Object> a(in.read_object());
  talvo::io::Object* b = in.read_object();
  EXPECT_EQ(a.get(), b);
  EXPECT_EQ(Pair::created, created + 1);
}

TEST_F(Records, ObjectReferringToItselfIsAReferenceInsideItsOwnBody) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  Node node(5);
  node.link = &node;
  out.write_object(&node);
  // The body is 16 bytes: the value (4) and the link, a bare head (12). The writer has to give the
  // node its identity before saving the body, or the link would start another full record without
  // end.
  EXPECT_EQ(hex(buffer->str()), hex(Bytes().head(2).name(node_name).u32(16).i32(5).head(2)));
  IStream in(buffer.get(), nullptr);
  std::unique_ptr<Node> back(in.read_object_as<Node>());
  ASSERT_TRUE(back);
  // The reader likewise has to enter the new object in its registry before loading the body.
  EXPECT_EQ(back->link, back.get());
}

TEST_F(Records, UnknownClassIsSkippedByItsLength) {
  const std::string bytes = Bytes()
                                .header(2)
                                .head(2)
                                .name("class Nope")
                                .u32(10)
                                .raw("0123456789")
                                .head(3)
                                .name("class A")
                                .u32(8)
                                .i32(7)
                                .i32(8)
                                .head(2);
  auto buffer = memory(bytes);
  IStream in(buffer.get(), nullptr);
  in.read_header();
  EXPECT_EQ(in.read_object(), nullptr);
  EXPECT_EQ(in.rdstate(), unsigned(Stream::skipbit));
  // Header 21, head 12, zero word and name length 8, name 10, body length 4 and body 10 make 65,
  // the first byte of the next record.
  EXPECT_EQ(in.tellg(), 21 + 12 + 8 + 10 + 4 + 10);
  // skipbit does not stop later reads: the next record starts at a known place and loads as usual.
  std::unique_ptr<Pair> pair(in.read_object_as<Pair>());
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->a, 7);
  // The skipped identity is remembered as having no object, so a reference to it gives null rather
  // than a failed stream.
  EXPECT_EQ(in.read_object(), nullptr);  // a reference to the skipped object
  EXPECT_EQ(in.rdstate(), unsigned(Stream::skipbit));
  const std::string log = log_text();
  EXPECT_THAT(log, HasSubstr("[talvo.io] warning: `class Nope' factory not found.\n"));
  EXPECT_THAT(log, HasSubstr("Object skipped.\n"));

  auto again = memory(bytes);
  IStream strict(again.get(), nullptr);
  strict.exceptions(0xD);
  strict.read_header();
  EXPECT_THROW(strict.read_object(), talvo::io::Failure);
}

TEST_F(Records, UnknownClassWithoutUsableLengthFailsTheStream) {
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {Bytes().header(0).head(2).name("class Nope").raw("body"), "Failed to skip object."},
      {Bytes().header(2).head(2).name("class Nope").u32(0xFFFFFFFF).raw("body"),
       "Data length is not available for skipping."},
  };
  for (const Case& c : cases) {
    auto buffer = memory(c.bytes);
    IStream in(buffer.get(), nullptr);
    in.read_header();
    EXPECT_EQ(in.read_object(), nullptr);
    EXPECT_EQ(in.rdstate(), unsigned(Stream::badbit)) << c.message;
    EXPECT_THAT(log_text(), HasSubstr(std::string("[talvo.io] error: ") + c.message));
  }
}

TEST_F(Records, FactoryNameLengthOf4096IsReadAndLongerOrEmptyIsRejected) {
  {
    auto buffer =
        memory(Bytes().header(2).head(2).u32(0).u32(4096).raw(std::string(4096, 'n')).u32(0));
    IStream in(buffer.get(), nullptr);
    in.read_header();
    EXPECT_EQ(in.read_object(), nullptr);
    EXPECT_EQ(in.rdstate(), unsigned(Stream::skipbit));
  }
  for (std::uint32_t length : {4097u, 0u}) {
    const std::string bytes =
        Bytes().header(2).head(2).u32(0).u32(length).raw(std::string(4097, 'n'));
    auto buffer = memory(bytes);
    IStream in(buffer.get(), nullptr);
    in.read_header();
    EXPECT_EQ(in.read_object(), nullptr);
    EXPECT_EQ(in.rdstate(), unsigned(Stream::badbit));
    EXPECT_THAT(log_text(),
                HasSubstr("Invalid factory name length (" + std::to_string(length) + ")."));

    auto again = memory(bytes);
    IStream strict(again.get(), nullptr);
    strict.exceptions(0xD);
    strict.read_header();
    try {
      strict.read_object();
      ADD_FAILURE() << "no throw";
    } catch (const talvo::io::Failure& e) {
      // rfind with position 0 matches at the start alone, so this tests for a prefix; other text
      // may follow the message.
      EXPECT_EQ(std::string(e.what()).rfind(
                    "Invalid factory name length (" + std::to_string(length) + ").", 0),
                0u)
          << e.what();
    }
  }
}

TEST_F(Records, FactoryIndexBeyondTheNamesReadFailsTheStream) {
  const std::string bytes =
      Bytes().header(2).head(2).name("class A").u32(8).i32(1).i32(2).head(3).u32(2);
  auto buffer = memory(bytes);
  IStream in(buffer.get(), nullptr);
  in.read_header();
  std::unique_ptr<talvo::io::Object> first(in.read_object());
  EXPECT_EQ(in.read_object(), nullptr);
  EXPECT_EQ(in.rdstate(), unsigned(Stream::badbit));
  EXPECT_THAT(log_text(),
              HasSubstr("[talvo.io] error: Invalid factory id (2) while loading object. There "
                        "are 1 factories loaded at the time.\n"));

  auto again = memory(bytes);
  IStream strict(again.get(), nullptr);
  strict.exceptions(0xD);
  strict.read_header();
  // The first record is valid and loads under the mask as well, so the exception belongs to the
  // second. Its wording, "at this time", differs from the log's "at the time"; both are checked.
  first.reset(strict.read_object());
  try {
    strict.read_object();
    ADD_FAILURE() << "no throw";
  } catch (const talvo::io::Failure& e) {
    EXPECT_EQ(
        std::string(e.what()).rfind("Invalid factory id (2) while loading object. There are 1 "
                                    "factories loaded at this time.",
                                    0),
        0u)
        << e.what();
  }
}

TEST_F(Records, BodyShorterOrLongerThanItsLengthFailsTheStream) {
  struct Case {
    std::uint32_t length;
    const char* message;
  } cases[] = {{12, "loaded less than must"}, {6, "loaded more than must"}};
  for (const Case& c : cases) {
    const std::string bytes =
        Bytes().header(2).head(2).name("class A").u32(c.length).i32(1).i32(2).raw("pad.");
    auto buffer = memory(bytes);
    IStream in(buffer.get(), nullptr);
    in.read_header();
    std::unique_ptr<talvo::io::Object> object(in.read_object());
    // The object was loaded before the mismatch was noticed and is still returned, so the caller
    // must take ownership even though the stream has failed.
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(in.rdstate(), unsigned(Stream::eofbit | Stream::badbit));
    EXPECT_THAT(log_text(),
                HasSubstr(std::string("[] error: Object: class A - ") + c.message + "\n"));

    auto again = memory(bytes);
    IStream strict(again.get(), nullptr);
    strict.exceptions(0xD);
    strict.read_header();
    EXPECT_THROW(strict.read_object(), talvo::io::Failure);  // the object is not leaked
  }
}

TEST_F(Records, LegacyRecordFormsAreRead) {
  // Legacy names work the other way round from the newer form: a non-zero word is the length of
  // the text that follows, and a zero word means that an index follows. No record here has a body
  // length.
  const std::string bytes = Bytes()
                                .u32(5)
                                .u32(7)
                                .raw("class A")
                                .i32(1)
                                .i32(2)  // no marker
                                .u32(0xFFFFFF00)
                                .u32(6)
                                .u32(0)
                                .u32(1)
                                .i32(3)
                                .i32(4)  // known name
                                .u32(0xFFFFFF02)
                                .u32(5)    // reference
                                .head(0);  // null
  auto buffer = memory(bytes);
  IStream in(buffer.get(), nullptr);
  // The bytes begin with a record, not a header, so this call chooses the legacy form and must
  // leave the first word to be read again.
  in.read_header();
  std::unique_ptr<Pair> a(in.read_object_as<Pair>());
  std::unique_ptr<Pair> b(in.read_object_as<Pair>());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->a, 1);
  EXPECT_EQ(b->b, 4);
  // The reference names identity 5, which was given without a marker; both ways of starting a
  // record feed the same table.
  EXPECT_EQ(in.read_object(), a.get());
  EXPECT_EQ(in.read_object(), nullptr);
  EXPECT_EQ(in.rdstate(), 0u);
}

TEST_F(Records, LegacyWriterNamesKnownClassesByZeroAndIndex) {
  auto buffer = memory();
  talvo::io::Registry1 registry;
  OStream out(buffer.get(), &registry);
  // Turns off the body lengths, which the legacy form has no place for, as the expected bytes
  // show.
  out.set_flags(0);
  Pair first(1, 2), second(3, 4);
  out.write_object(&first);
  out.write_object(&second);
  EXPECT_EQ(hex(buffer->str()),
            hex(Bytes().head(2).str("class A").i32(1).i32(2).head(3).u32(0).u32(1).i32(3).i32(4)));
  EXPECT_THROW(out.write_object(&first, "", true), talvo::io::Failure);
}

TEST_F(Records, UnmarkedRecordNeedsNoMoveBackEvenOnAnUnseekableBuffer) {
  const std::string unmarked = Bytes().u32(5).u32(7).raw("class A").i32(1).i32(2);
  const std::string marked = Bytes().u32(0xFFFFFF00).raw(unmarked);
  for (const std::string& bytes : {unmarked, marked}) {
    // The first word is either a marker or already the identity. The reader must decide from its
    // value and use it as read, because this buffer cannot go back.
    stream_test::UnseekableBuf buffer(bytes);
    // The registry and the flags are set by hand, since read_header is not called to find them
    // out.
    talvo::io::Registry1 registry;
    IStream in(&buffer, &registry);
    in.set_flags(0);
    std::unique_ptr<Pair> pair(in.read_object_as<Pair>());
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->b, 2);
    EXPECT_EQ(in.rdstate(), 0u);
  }
}

TEST_F(Records, SharedValueRecordsAreReadOnceAndReferencedAfter) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  const std::uint64_t value = 0x0102030405060708;
  out.write_shared_value(&value, 8, "class Blob");
  // The same address is written again, so the value is recognized as already stored and just a
  // head goes out.
  out.write_shared_value(&value, 8, "class Blob");
  // The low half comes first, as the value is written in the byte order it has in memory.
  EXPECT_EQ(hex(buffer->str()),
            hex(Bytes().head(2).name("class Blob").u32(8).u32(0x05060708).u32(0x01020304).head(2)));
  IStream in(buffer.get(), nullptr);
  void* first = in.read_shared_value(nullptr, 8);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*static_cast<std::uint64_t*>(first), value);
  EXPECT_EQ(in.read_shared_value(nullptr, 8), first);
  // Both reads returned the same storage, so it is freed once.
  talvo::Allocator::free(first);
}

TEST_F(Records, SharedValueOfAnotherSizeFailsInsteadOfOverwriting) {
  const std::uint64_t value = 1;
  for (const char* type : {"class Blob", "class A"}) {
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    out.write_shared_value(&value, 8, type);
    IStream in(buffer.get(), nullptr);
    // The record holds 8 bytes and the caller asks for 4. Loading the body anyway would run past
    // the storage, so the call returns null and fails the stream.
    EXPECT_EQ(in.read_shared_value(nullptr, 4), nullptr) << type;
    EXPECT_TRUE(in.bad());
  }
  // A registered object class named by the record is no storage for bytes.
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  out.write_shared_value(&value, 8, "class A");
  IStream in(buffer.get(), nullptr);
  EXPECT_EQ(in.read_shared_value(nullptr, 8), nullptr);
  EXPECT_TRUE(in.bad());
}

TEST_F(Records, ReferenceToARecordOfAnotherKindFailsTheStream) {
  auto buffer = memory(Bytes().head(2).name("class A").u32(8).i32(1).i32(2).head(2));
  IStream in(buffer.get(), nullptr);
  std::unique_ptr<talvo::io::Object> object(in.read_object());
  ASSERT_NE(object, nullptr);
  // Identity 2 belongs to a Pair, not to raw storage. Handing it out as a value would let the
  // caller overwrite or free an object that someone else owns.
  EXPECT_EQ(in.read_shared_value(nullptr, 4), nullptr);
  EXPECT_EQ(in.rdstate(), unsigned(Stream::badbit));
  EXPECT_THAT(log_text(), HasSubstr("Invalid object reference (2)."));
}

TEST_F(Records, WrittenTypeNamesAreKeptAsCopies) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  Pair first(1, 1), second(2, 2);
  {
    std::string name = "class A";
    out.write_object(&first, name);
    // Changes the caller's string after the write. A registry that kept a view of it would now
    // find "class B" or freed memory under index 1.
    name = "class B";
  }
  const std::string again = "class A";
  // A different string with the same text has to match by content, which gives index 1 instead of
  // a second full name.
  out.write_object(&second, again);
  EXPECT_EQ(
      hex(buffer->str()),
      hex(Bytes().head(2).name("class A").u32(8).i32(1).i32(1).head(3).u32(1).u32(8).i32(2).i32(
          2)));
}

TEST_F(Records, EmptyTypeNameIsRefused) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  Pair pair;
  try {
    out.write_object(&pair, "");
    ADD_FAILURE() << "no throw";
  } catch (const talvo::Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid attempt to store empty factory name.");
  }
  stream_test::Unregistered unnamed;
  // No name is passed here, so it has to come from the object's class; a class that supplies none
  // is refused in the same way.
  EXPECT_THROW(out.write_object(&unnamed), talvo::Exception);
}

TEST_F(Records, ExceptionFromLoadDestroysTheNewObjectAndContinues) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  stream_test::Thrower thrower;
  out.write_object(&thrower);
  IStream in(buffer.get(), nullptr);
  const int live = stream_test::Thrower::live;
  // The stream has no exception mask, yet an exception from the object's own load still reaches
  // the caller. No pointer is returned, so the reader has to delete the half-loaded object.
  EXPECT_THROW(in.read_object(), std::runtime_error);
  EXPECT_EQ(stream_test::Thrower::live, live);
}

TEST_F(Records, ExceptionFromSaveMarksTheStreamAndContinues) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  stream_test::Thrower thrower;
  thrower.fail_save = true;
  EXPECT_THROW(out.write_object(&thrower), std::runtime_error);
  // The record is left incomplete, so the stream is marked before the exception goes on; later
  // writes would otherwise follow a broken body.
  EXPECT_EQ(out.rdstate(), unsigned(Stream::eofbit | Stream::badbit));
}

TEST_F(Records, WriterThatCannotMoveBackLeavesThePlaceholder) {
  stream_test::UnseekableBuf buffer;
  OStream out(&buffer, nullptr);
  Pair pair(1, 2);
  out.write_object(&pair);
  // The length is first written as 0xFFFFFFFF and replaced after the body. When moving back fails,
  // the placeholder stays and the body is still complete, so the state is skipbit and not badbit.
  EXPECT_EQ(hex(buffer.written()),
            hex(Bytes().head(2).name("class A").u32(0xFFFFFFFF).i32(1).i32(2)));
  EXPECT_EQ(out.rdstate(), unsigned(Stream::skipbit));
}

TEST_F(Records, CallersFactoryCreatesTheObjectWhateverTheRecordNames) {
  auto buffer = memory(Bytes().head(2).name("class Nope").u32(8).i32(4).i32(5));
  IStream in(buffer.get(), nullptr);
  // The factory passed in takes the place of the lookup by name, so "class Nope" is read but not
  // searched for, and the log has no warning about it.
  std::unique_ptr<talvo::io::Object> object(in.read_object(talvo::find_factory("class A")));
  auto* pair = dynamic_cast<Pair*>(object.get());
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->b, 5);
  EXPECT_EQ(in.rdstate(), 0u);
  EXPECT_THAT(log_text(), ::testing::Not(HasSubstr("factory not found")));
}

TEST_F(Records, ObjectOfAnotherClassThanAskedForIsRejected) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  Node node(3);
  out.write_object(&node);
  IStream in(buffer.get(), nullptr);
  const int live = Node::live;
  EXPECT_EQ(in.read_object_as<stream_test::Tree>(), nullptr);
  // The record names a class that does exist, so a Node may be created before the type is found to
  // be wrong. The caller gets null and could not delete it, so the count must be back where it
  // was.
  EXPECT_EQ(Node::live, live);
  EXPECT_TRUE(in.bad());
}

TEST_F(Records, ResetStartsANewObjectGraph) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  Pair pair(1, 2);
  out.write_object(&pair);
  // Forgets names as well as identities: the next record starts again at 2 and spells the class
  // name out in full.
  out.reset();
  out.write_object(&pair);
  const std::string record = Bytes().head(2).name("class A").u32(8).i32(1).i32(2);
  EXPECT_EQ(hex(buffer->str()), hex(record + record));
}

TEST_F(Records, UntrackedObjectsAreWrittenInFullEveryTime) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  Pair pair(1, 2);
  out.write_object(&pair, "class A", true);
  out.write_object(&pair, "class A", true);
  EXPECT_EQ(
      hex(buffer->str()),
      hex(Bytes().head(1).name("class A").u32(8).i32(1).i32(2).head(1).u32(1).u32(8).i32(1).i32(
          2)));
  IStream in(buffer.get(), nullptr);
  std::unique_ptr<talvo::io::Object> a(in.read_object());
  std::unique_ptr<talvo::io::Object> b(in.read_object());
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
}

}  // namespace

namespace {

// A chain of nodes, each linking the next; nested records when written.
std::vector<std::unique_ptr<Node>> chain(std::size_t length) {
  // The vector owns the nodes and the links are plain pointers, so it has to live until writing is
  // done.
  std::vector<std::unique_ptr<Node>> nodes;
  for (std::size_t i = 0; i < length; ++i) nodes.push_back(std::make_unique<Node>(std::int32_t(i)));
  // Written as i + 1 < length because length - 1 would wrap around to a huge value for an empty
  // chain.
  for (std::size_t i = 0; i + 1 < length; ++i) nodes[i]->link = nodes[i + 1].get();
  return nodes;
}

// Deletes a chain read back; returns its length.
std::size_t delete_chain(Node* node) {
  std::size_t length = 0;
  while (node) {
    // The link is fetched before the node is deleted. The loop, unlike a recursive delete, uses no
    // more stack for a long chain.
    Node* next = node->link;
    delete node;
    node = next;
    ++length;
  }
  return length;
}

TEST_F(Records, ObjectsNestedTooDeeplyFailTheStreamInsteadOfTheCallStack) {
  for (std::size_t depth :
       {std::size_t(IStream::max_nesting), std::size_t(IStream::max_nesting) + 1}) {
    auto buffer = memory();
    {
      const auto nodes = chain(depth);
      OStream out(buffer.get(), nullptr);
      out.write_object(nodes.front().get());
      // The writer does not apply the limit, so the chain that is one too deep is still written
      // without an error.
      ASSERT_EQ(out.rdstate(), 0u);
    }
    IStream in(buffer.get(), nullptr);
    Node* first = in.read_object_as<Node>();
    const bool too_deep = depth > IStream::max_nesting;
    EXPECT_EQ(in.bad(), too_deep) << depth;
    // At the greater depth the innermost node is refused and its parent's link ends up null. The
    // outer nodes are still returned, so both runs give max_nesting nodes, which the caller must
    // delete even when the stream is bad.
    EXPECT_EQ(delete_chain(first), std::size_t(IStream::max_nesting)) << depth;
    EXPECT_EQ(log_text().find("Objects nested too deeply.") != std::string::npos, too_deep)
        << depth;
  }
}

}  // namespace

}  // namespace records_test
