/*
 * Checks file streams on real files in a temporary folder, first through OFStream and IFStream and
 * then through the FileBuf beneath them. The stream cases write an object graph, close or destroy
 * the writer so that its buffer reaches the disk, and then read the file back or compare its
 * bytes. Opening is the step that writes or looks for the header, picks the registry and starts a
 * fresh graph. The buffer cases follow one file position through writing, reading and moves,
 * because FileBuf is either writing or reading at a given moment and a move is what lets it change
 * over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/core_fixture.h"
#include "support/talvo/stream_fixture.h"
#include "talvo/io/FileStream.h"
#include "talvo/io/Registry.h"
#include "talvo/io/SharedPtr.h"

namespace file_stream_test {

namespace {

using core_test::read_file;
using core_test::TempFolder;
using core_test::write_file;
using stream_test::Bytes;
using stream_test::hex;
using stream_test::Pair;
using stream_test::Tree;
using talvo::io::FileBuf;
using talvo::io::IFStream;
using talvo::io::OFStream;
using talvo::io::Stream;

using traits = std::char_traits<char>;

constexpr int write_truncate = talvo::open_write | talvo::open_truncate;
// With this mask a failure is thrown as talvo::io::Failure; the cases that pass 0 instead look for
// it in rdstate().
constexpr unsigned common_mask = 0xD;

TEST(FileStream, ObjectsRoundTripThroughAFile) {
  TempFolder folder;
  const std::string path = folder / "game.sav";
  {
    auto root = std::make_shared<Tree>(1);
    root->children = {std::make_shared<Tree>(2), std::make_shared<Tree>(3)};
    // The child points back at a root whose record is still being written, so the parent has to
    // come out as a reference. On reading, the root must be known before its children are loaded
    // for the link to resolve.
    root->children[1]->parent = root;
    Pair pair(7, 8);
    OFStream out(path.c_str(), write_truncate, common_mask);
    talvo::io::write_shared_ref(out, root);
    out.write_object(&pair);
    out.write_string(std::string(10000, 'z'));
    // Closing by hand gives a result to check; the destructor would flush as well but could not
    // report a failure here.
    EXPECT_TRUE(out.close());
    EXPECT_EQ(out.rdstate(), 0u);
  }
  const std::string bytes = read_file(path);
  // The header is 21 bytes long and was written by opening the file, as nothing above asks for it.
  EXPECT_EQ(bytes.substr(0, 21), Bytes().header(2).data());

  IFStream in(path.c_str(), talvo::open_read, common_mask);
  std::shared_ptr<Tree> root;
  EXPECT_TRUE(talvo::io::read_shared_ref(in, root));
  std::unique_ptr<Pair> pair(in.read_object_as<Pair>());
  std::string text;
  EXPECT_TRUE(in.read_string(text));
  ASSERT_TRUE(root && pair);
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(root->children[1]->value, 3);
  EXPECT_EQ(root->children[1]->parent.lock(), root);
  EXPECT_EQ(pair->b, 8);
  EXPECT_EQ(text, std::string(10000, 'z'));
  EXPECT_EQ(in.rdstate(), 0u);
}

TEST(FileStream, LengthWordsAreRightAcrossBufferFlushes) {
  TempFolder folder;
  const std::string path = folder / "big.sav";
  {
    std::vector<Pair> pairs;
    // The vector is filled before the first write because objects are told apart by address;
    // growing it between writes would move the pairs and could reuse old addresses.
    for (int i = 0; i < 3000; ++i) pairs.emplace_back(i, -i);
    OFStream out(path.c_str(), write_truncate, common_mask);
    // The first record takes 39 bytes and each later one 28 (head 12, name index 4, length 4, body
    // 8), so the file grows to about 84 KB. Each length is filled in after its body, so some of
    // the patches meet a flush between the length word and the end of the body.
    for (const Pair& pair : pairs) out.write_object(&pair);
  }
  // The writer went out of scope with the block above, which flushed it; opening the file earlier
  // could show a partial file.
  IFStream in(path.c_str(), talvo::open_read, common_mask);
  for (int i = 0; i < 3000; ++i) {
    std::unique_ptr<Pair> pair(in.read_object_as<Pair>());
    ASSERT_TRUE(pair) << i;
    ASSERT_EQ(pair->b, -i);
  }
}

// Lengths are patched by moves inside the file buffer where the object
// lies in it and through the file where it does not (a body longer than the
// buffer): the file holds exactly the bytes a memory stream holds.
TEST(FileStream, FileBytesEqualTheBytesOfAMemoryStream) {
  TempFolder folder;
  const std::string path = folder / "same.sav";
  auto big = std::make_shared<Tree>(0);
  // The 1500 nested records all lie inside the body of the root, which makes that body too long
  // for the buffer. Its length word has left the buffer by the time the length is known.
  for (int i = 1; i <= 1500; ++i) big->children.push_back(std::make_shared<Tree>(i));
  big->children[7]->children.push_back(std::make_shared<Tree>(-7));
  std::vector<Pair> pairs;
  for (int i = 0; i < 2000; ++i) pairs.emplace_back(i, i * 3);
  const auto write_all = [&](talvo::io::OStream& out) {
    for (int i = 0; i < 1000; ++i) out.write_object(&pairs[std::size_t(i)]);
    talvo::io::write_shared_ref(out, big);
    for (int i = 1000; i < 2000; ++i) out.write_object(&pairs[std::size_t(i)]);
    out.write_string(std::string(5000, 'q'));
    out.write_object(&pairs[3]);  // a reference
  };
  {
    OFStream out(path.c_str(), write_truncate, common_mask);
    write_all(out);
    EXPECT_TRUE(out.close());
  }
  std::stringbuf memory(std::ios::out | std::ios::binary);
  {
    talvo::io::OStream out(&memory, nullptr);
    // A plain OStream over a buffer writes no header by itself, while opening the OFStream did, so
    // it is added here to make the two outputs comparable.
    out.write_header();
    write_all(out);
    EXPECT_EQ(out.rdstate(), 0u);
  }
  const std::string file = read_file(path);
  ASSERT_EQ(file.size(), memory.str().size());
  // Compared as a bool so that a mismatch does not print both of these large strings.
  EXPECT_TRUE(file == memory.str());

  IFStream in(path.c_str(), talvo::open_read, common_mask);
  // Each pair is destroyed as soon as it is read. The closing reference to pairs[3] is not read
  // back here, since its object is gone by then.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(std::unique_ptr<Pair>(in.read_object_as<Pair>())) << i;
  std::shared_ptr<Tree> tree;
  ASSERT_TRUE(talvo::io::read_shared_ref(in, tree));
  ASSERT_EQ(tree->children.size(), 1500u);
  EXPECT_EQ(tree->children[7]->children.at(0)->value, -7);
}

TEST(FileStream, NoHeaderFlagLeavesTheHeaderOut) {
  TempFolder folder;
  const std::string path = folder / "plain.dat";
  {
    OFStream out;
    // The flags must be set before open, because open writes the header at once. That is why the
    // stream is built without a path, and the reader below does the same.
    out.set_flags(Stream::no_header | Stream::length_prefixed);
    out.open(path.c_str(), write_truncate, common_mask);
    out.write_uint32(0x11223344);
  }
  EXPECT_EQ(read_file(path), Bytes().u32(0x11223344).data());
  IFStream in;
  in.set_flags(Stream::no_header);
  in.open(path.c_str(), talvo::open_read, common_mask);
  std::uint32_t word = 0;
  EXPECT_TRUE(in.read_uint32(word));
  EXPECT_EQ(word, 0x11223344u);
}

TEST(FileStream, FileWithoutHeaderIsReadAsALegacyStream) {
  TempFolder folder;
  const std::string path = folder / "old.sav";
  // A legacy record starts with the bare identity 5, then the name and the two values with no body
  // length. The last two words are a reference marker and the identity it refers to.
  write_file(path, Bytes().u32(5).str("class A").i32(1).i32(2).u32(0xFFFFFF02).u32(5));
  IFStream in(path.c_str(), talvo::open_read, common_mask);
  // The registry is already chosen here, before the first object is read, so opening has looked at
  // the first bytes, found no header and left them for the record.
  EXPECT_NE(dynamic_cast<talvo::io::Registry1*>(in.registry()), nullptr);
  std::unique_ptr<Pair> pair(in.read_object_as<Pair>());
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->a, 1);
  EXPECT_EQ(in.read_object(), pair.get());
}

TEST(FileStream, FailedOpenSetsBadbitOrThrowsWithThePath) {
  TempFolder folder;
  const std::string path = folder / "missing/folder/game.sav";
  // The parent folders do not exist, so the file cannot be created and the open fails for the
  // writer as well as for the reader below.
  OFStream quiet(path.c_str(), write_truncate, 0);
  EXPECT_FALSE(quiet);
  EXPECT_EQ(quiet.rdstate(), unsigned(Stream::badbit));

  try {
    IFStream in(path.c_str(), talvo::open_read, common_mask);
    ADD_FAILURE() << "no throw";
  } catch (const talvo::io::Failure& e) {
    const std::string message = e.what();
    // The path is added in brackets and quotes after the error text. This check also proves that "
    // ('" is present, which the next one relies on: npos would pass it too.
    EXPECT_NE(message.find(" ('" + path + "')"), std::string::npos) << message;
    EXPECT_GT(message.find(" ('"), 0u) << "the file's error text comes first: " << message;
  }
}

TEST(FileStream, AppendModeIsRefusedAndLeavesTheFileAlone) {
  TempFolder folder;
  const std::string path = folder / "game.sav";
  write_file(path, "kept");
  OFStream out(path.c_str(), talvo::open_write | talvo::open_append, 0);
  // The refusal comes before anything is written, so not even a header is added after "kept".
  EXPECT_FALSE(out.is_open());
  EXPECT_EQ(out.rdstate(), unsigned(Stream::badbit));
  EXPECT_EQ(read_file(path), "kept");
  EXPECT_THROW(OFStream(path.c_str(), talvo::open_write | talvo::open_append, common_mask),
               talvo::io::Failure);
}

TEST(FileStream, ReopeningStartsANewObjectGraph) {
  TempFolder folder;
  Pair pair(1, 2);
  OFStream out((folder / "a.sav").c_str(), write_truncate, common_mask);
  out.write_object(&pair);
  // Opening again closes the first file and forgets its objects. Without that the second write of
  // the same address would be a bare reference to identity 2, which nothing in b.sav defines.
  out.open((folder / "b.sav").c_str(), write_truncate, common_mask);
  out.write_object(&pair);
  // The stream is still alive when the files are read below, so b.sav has to be closed by hand to
  // be complete.
  out.close();
  EXPECT_EQ(read_file(folder / "a.sav"), read_file(folder / "b.sav"));
  EXPECT_EQ(read_file(folder / "b.sav"),
            Bytes().header(2).head(2).name("class A").u32(8).i32(1).i32(2).data());
}

TEST(FileStream, FlushFailureAtCloseIsReported) {
  // On Linux this device accepts an open but fails each write as if the disk were full. The
  // failure shows up when the buffer is flushed, so close has to pass it on.
  OFStream out("/dev/full", talvo::open_write, 0);
  ASSERT_TRUE(out.is_open());
  out.write_uint32(1);  // still in the buffer
  EXPECT_FALSE(out.close());
  EXPECT_TRUE(out.bad());
}

// Gives each test its own empty folder, so tests may use the same file name without seeing each
// other's data.
class FileBufTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) { return folder / name; }
  TempFolder folder;
};

TEST_F(FileBufTest, WritingBufferGivesEndOfFileWhenRead) {
  FileBuf buffer;
  ASSERT_NE(buffer.open(path("rw.bin").c_str(), talvo::open_read | talvo::open_write |
                                                    talvo::open_truncate | talvo::open_binary),
            nullptr);
  buffer.sputn("abc", 3);
  EXPECT_TRUE(buffer.writing());
  // Reading does not switch modes by itself: a get while characters wait in the put area is
  // answered with end of file, and a move has to come between. The same holds the other way round
  // for the put below.
  EXPECT_EQ(buffer.sgetc(), traits::eof());
  EXPECT_EQ(buffer.pubseekpos(0), std::streampos(0));  // flushes and leaves writing
  EXPECT_EQ(buffer.sgetc(), 'a');
  EXPECT_EQ(buffer.sputc('x'), traits::eof());  // reading now
}

TEST_F(FileBufTest, TellingWhileWritingFlushesAndGivesTheFilePosition) {
  FileBuf buffer;
  ASSERT_NE(buffer.open(path("tell.bin").c_str(), write_truncate | talvo::open_binary), nullptr);
  buffer.sputn("12345", 5);
  EXPECT_EQ(read_file(path("tell.bin")), "");
  // The first tell has to flush, since the buffer does not yet know where in the file its put area
  // begins. The five characters are on disk afterwards.
  EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::out), std::streampos(5));
  EXPECT_EQ(read_file(path("tell.bin")), "12345");
  buffer.sputn("67", 2);
  EXPECT_EQ(buffer.pubsync(), 0);
  EXPECT_EQ(read_file(path("tell.bin")), "1234567");
}

// In a file written alone, once the buffer knows the file position, tells
// and moves to bytes the put area holds stay in the buffer; the file gets
// the same bytes in the end.
TEST_F(FileBufTest, MovesInsideThePutAreaStayInTheBuffer) {
  FileBuf buffer;
  ASSERT_NE(buffer.open(path("in.bin").c_str(), write_truncate | talvo::open_binary), nullptr);
  // Telling at the start, with nothing to flush, teaches the buffer its file position; the later
  // moves can then be worked out from the put area alone.
  EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::out), std::streampos(0));
  buffer.sputn("0123456789", 10);
  EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::out), std::streampos(10));
  // The bytes go from 0123456789 to 0123ab6789 with "ab" at 4, then to A123ab6789 with "A" at 0.
  // "JK" at 9 replaces the 9 and adds one byte, giving A123ab678JK, and "L" follows at 11.
  EXPECT_EQ(buffer.pubseekpos(4, std::ios::out), std::streampos(4));
  buffer.sputn("ab", 2);
  EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::out), std::streampos(6));
  EXPECT_EQ(buffer.pubseekoff(-6, std::ios::cur, std::ios::out), std::streampos(0));
  buffer.sputn("A", 1);
  EXPECT_EQ(buffer.pubseekoff(9, std::ios::beg, std::ios::out), std::streampos(9));
  buffer.sputn("JK", 2);  // past what was written before
  // Position 11 is just behind the last byte written, which still counts as inside: the buffer
  // stays in writing mode and the file is still empty.
  EXPECT_EQ(buffer.pubseekpos(11, std::ios::out), std::streampos(11));
  EXPECT_TRUE(buffer.writing());
  EXPECT_EQ(read_file(path("in.bin")), "");
  buffer.sputn("L", 1);
  EXPECT_EQ(buffer.pubsync(), 0);
  EXPECT_EQ(read_file(path("in.bin")), "A123ab678JKL");
}

// A flush while the put position lies behind bytes written after it (a
// sync, a move from the end) writes them all and leaves the file at the put
// position, so what follows lands where it was put.
TEST_F(FileBufTest, AFlushBehindTheWrittenBytesKeepsThePutPosition) {
  struct Case {
    // The step run between the move to 1 and the next write; each one forces a flush while five
    // written bytes lie after the put position.
    const char* name;
    void (*between)(FileBuf&);
    const char* file;
  };
  const Case cases[] = {
      {"sync", [](FileBuf& b) { EXPECT_EQ(b.pubsync(), 0); }, "aXYdef"},
      {"end",
       [](FileBuf& b) {
         // The end is counted after the bytes in the buffer: six bytes less 5 gives position 1,
         // the same place as before the call.
         EXPECT_EQ(b.pubseekoff(-5, std::ios::end, std::ios::out), std::streampos(1));
       },
       "aXYdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileBuf buffer;
    ASSERT_NE(buffer.open(path("behind.bin").c_str(), write_truncate | talvo::open_binary),
              nullptr);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::out), std::streampos(0));
    buffer.sputn("abcdef", 6);
    EXPECT_EQ(buffer.pubseekpos(1, std::ios::out), std::streampos(1));  // in the buffer
    c.between(buffer);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::out), std::streampos(1));
    // If the flush left the file after the "f", these bytes would give abcdefXY instead of aXYdef.
    buffer.sputn("XY", 2);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::out), std::streampos(3));
    EXPECT_NE(buffer.close(), nullptr);
    EXPECT_EQ(read_file(path("behind.bin")), c.file);
  }
  // A move past the written bytes goes through the file.
  FileBuf buffer;
  ASSERT_NE(buffer.open(path("gap.bin").c_str(), write_truncate | talvo::open_binary), nullptr);
  EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::out), std::streampos(0));
  buffer.sputn("abc", 3);
  // Three bytes are written, so 5 lies two past the end. The buffer is flushed and leaves writing
  // mode, and the gap at 3 and 4 reads back as zero bytes.
  EXPECT_EQ(buffer.pubseekpos(5, std::ios::out), std::streampos(5));
  EXPECT_FALSE(buffer.writing());
  buffer.sputn("z", 1);
  EXPECT_NE(buffer.close(), nullptr);
  // The length is given because a plain literal would end at the first zero byte.
  EXPECT_EQ(read_file(path("gap.bin")), std::string("abc\0\0z", 6));
}

TEST_F(FileBufTest, EightPutbacksAtTheStartOfTheGetAreaSucceedAndTheNinthFails) {
  write_file(path("pb.bin"), "abcdef");
  FileBuf buffer;
  ASSERT_NE(buffer.open(path("pb.bin").c_str(), talvo::open_read | talvo::open_binary), nullptr);
  // Fills the get area without consuming anything, so the next character is the first in the area
  // and there is nothing before it to step back to.
  EXPECT_EQ(buffer.sgetc(), 'a');
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buffer.sputbackc(char('0' + i)), '0' + i) << i;
  EXPECT_EQ(buffer.sputbackc('9'), traits::eof());
  // Counts just the eight characters put back; the six from the file wait in the saved get area.
  // They come out last in, first out.
  EXPECT_EQ(buffer.in_avail(), 8);
  std::string back(8, '\0');
  EXPECT_EQ(buffer.sgetn(back.data(), 8), 8);
  EXPECT_EQ(back, "76543210");
  EXPECT_EQ(buffer.sbumpc(), 'a');  // the saved get area again
}

TEST_F(FileBufTest, MovingInsideTheGetAreaOnlyMovesTheNextCharacter) {
  write_file(path("seek.bin"), "0123456789");
  FileBuf buffer;
  ASSERT_NE(buffer.open(path("seek.bin").c_str(), talvo::open_read | talvo::open_binary), nullptr);
  EXPECT_EQ(buffer.sbumpc(), '0');
  EXPECT_EQ(buffer.sbumpc(), '1');
  // Two characters are consumed, so 2 + 3 gives 5. After '5' is read the position is 6, and 6 - 4
  // gives 2. Both targets lie in the get area, so the buffer keeps reading.
  EXPECT_EQ(buffer.pubseekoff(3, std::ios::cur, std::ios::in), std::streampos(5));
  EXPECT_TRUE(buffer.reading());
  EXPECT_EQ(buffer.sbumpc(), '5');
  EXPECT_EQ(buffer.pubseekoff(-4, std::ios::cur, std::ios::in), std::streampos(2));
  EXPECT_EQ(buffer.sbumpc(), '2');
  // After '2' the position is 3, so the target is 103. Moving past the end is allowed; it drops
  // the get area, and the next read meets end of file.
  EXPECT_EQ(buffer.pubseekoff(100, std::ios::cur, std::ios::in), std::streampos(103));
  EXPECT_FALSE(buffer.reading());
  EXPECT_EQ(buffer.sgetc(), traits::eof());
  EXPECT_EQ(buffer.pubseekoff(-2, std::ios::end, std::ios::in), std::streampos(8));
  EXPECT_EQ(buffer.sbumpc(), '8');
  // Ten bytes less 20 is before the start, so the move fails and leaves the position at 9, where
  // the next read goes on.
  EXPECT_EQ(buffer.pubseekoff(-20, std::ios::end, std::ios::in), std::streampos(-1));
  EXPECT_EQ(buffer.sbumpc(), '9');
}

TEST_F(FileBufTest, TextModeRefusesNonZeroMovesButTellsPositions) {
  write_file(path("text.txt"), "a\r\nb\r\nc");
  FileBuf buffer;
  ASSERT_NE(buffer.open(path("text.txt").c_str(), talvo::open_read), nullptr);
  EXPECT_EQ(buffer.sbumpc(), 'a');
  EXPECT_EQ(buffer.sbumpc(), '\n');
  // The position counts bytes in the file, not characters delivered: 'a' plus the CR and LF behind
  // the single '\n' make 3.
  EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::in), std::streampos(3));
  // A refused move must not disturb the position, as the following 'b' shows.
  EXPECT_EQ(buffer.pubseekoff(1, std::ios::cur, std::ios::in), std::streampos(-1));
  EXPECT_EQ(buffer.sbumpc(), 'b');
}

TEST_F(FileBufTest, UnbufferedAndUserBuffersWriteEverything) {
  FileBuf unbuffered;
  unbuffered.pubsetbuf(nullptr, 0);
  ASSERT_NE(unbuffered.open(path("u.bin").c_str(), write_truncate | talvo::open_binary), nullptr);
  unbuffered.sputn("hello", 5);
  EXPECT_EQ(read_file(path("u.bin")), "hello");  // every character reached the file

  // Declared before the buffer that uses it, so that it is still there when the buffer is
  // destroyed.
  char storage[3];
  FileBuf small;
  small.pubsetbuf(storage, sizeof storage);
  ASSERT_NE(small.open(path("s.bin").c_str(), write_truncate | talvo::open_binary), nullptr);
  const std::string text(1000, 'k');
  // The text is far longer than the three-byte storage, so it takes many flushes, yet sputn must
  // still report the full 1000.
  EXPECT_EQ(small.sputn(text.data(), 1000), 1000);
  EXPECT_NE(small.close(), nullptr);
  EXPECT_EQ(read_file(path("s.bin")), text);
}

TEST_F(FileBufTest, CloseOfABufferThatIsNotOpenFails) {
  FileBuf buffer;
  EXPECT_EQ(buffer.close(), nullptr);
  EXPECT_FALSE(buffer.is_open());
  // With no file open, the answer is -1, meaning no characters can come, rather than 0 for not
  // known.
  EXPECT_EQ(buffer.in_avail(), -1);
  EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur), std::streampos(-1));
}

TEST_F(FileBufTest, ShowmanycCountsTheBytesAfterTheFilePosition) {
  write_file(path("avail.bin"), std::string(10000, 'a'));
  FileBuf buffer;
  ASSERT_NE(buffer.open(path("avail.bin").c_str(), talvo::open_read | talvo::open_binary), nullptr);
  // The get area is empty here, so in_avail asks the file for its remaining size. Once a character
  // is read it reports what is left in the get area, hence the looser check below.
  EXPECT_EQ(buffer.in_avail(), 10000);
  buffer.sbumpc();
  EXPECT_GT(buffer.in_avail(), 0);
  std::string all(9999, '\0');
  EXPECT_EQ(buffer.sgetn(all.data(), 9999), 9999);
  EXPECT_EQ(buffer.in_avail(), 0);
}

}  // namespace

}  // namespace file_stream_test
