// The group resource manager's state file and its block in saved games:
// the byte layout, the version and data-version checks, and damaged,
// truncated or oversized input.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/file.h"
#include "support/resources/grm_fixture.h"
#include "talvo/io/Stream.h"

namespace grm_state_test {

namespace {

using grmtest::key_of;
using grmtest::kType;
using grmtest::ManualGrm;
using talvo::io::Failure;
using talvo::io::IOVersionException;

// Little-endian bytes in the formats' encodings.
class Bytes {
public:
    Bytes& i32(std::int32_t v) { return raw(&v, 4); }
    Bytes& u32(std::uint32_t v) { return raw(&v, 4); }
    Bytes& i64(std::int64_t v) { return raw(&v, 8); }
    // A string is its length as a four-byte count followed by the characters, with no terminator.
    // str("g") therefore gives five bytes: 01 00 00 00 67.
    Bytes& str(const std::string& s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        text_ += s;
        return *this;
    }
    const std::string& text() const { return text_; }

private:
    // Copies the value as it lies in the host's memory, so the expected bytes are little-endian on
    // a little-endian host. Returning *this lets the calls be chained in file order.
    Bytes& raw(const void* p, std::size_t n)
    {
        text_.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string text_;
};

// A member record: version 0, type, file, options.
Bytes& member(Bytes& b, const std::string& file) { return b.i32(0).str(kType).str(file).str(""); }

class GrmStateTest : public grmtest::GrmFixture<ManualGrm> {
protected:
    std::string StatePath() { return folder / "grm.dat"; }
    void WriteState(const std::string& bytes) { core_test::write_file(StatePath(), bytes); }

    // A file with load time 5 for "a" and the group "g" holding "a" with
    // delay 9, in the layout of the given versions.
    static std::string OneGroup(std::int32_t version, std::int32_t data_version, std::int32_t group_version)
    {
        Bytes b;
        b.i32(version);
        // The data version exists from file version 1 on. With version 0 the load-time count
        // follows the version directly, so data_version has no effect then.
        if (version > 0)
            b.i32(data_version);
        b.u32(1).str(key_of("a")).i64(5);
        // The group's name stands twice: first as the name of the entry in the list, then inside
        // the record, after the record's version.
        b.u32(1).str("g").i32(group_version).str("g").u32(1);
        member(b, "a");
        if (group_version > 0)
            b.u32(1).str(key_of("a")).i64(9);
        return b.text();
    }

    std::string SaveIgnores()
    {
        std::stringbuf buffer;
        talvo::io::OStream out(&buffer, nullptr);
        grm.save_ignores(out);
        return buffer.str();
    }
    void LoadIgnores(const std::string& bytes)
    {
        std::stringbuf buffer(bytes);
        talvo::io::IStream in(&buffer, nullptr);
        grm.load_ignores(in);
    }
};

TEST_F(GrmStateTest, TheStateFileHasTheDocumentedLayout)
{
    AddFiles({"a"});
    Start(7);
    grm.push_group("g");
    grm.load(kType, "a", "");
    grm.pop_group();
    // A fixed delay replaces the measured one, so the expected bytes don't depend on how long the
    // load took.
    grm.get_group("g")->set_delay(key_of("a"), 9);
    grm.save_state();

    const std::int64_t measured = grm.measured_load_times().at(key_of("a"));
    Bytes b;
    b.i32(1).i32(7);
    b.u32(1).str(key_of("a")).i64(measured);
    // Three groups although the test names one: Start makes the other two. They are written in
    // name order, "#not_load#" before "g" because '#' (0x23) sorts below 'g' (0x67).
    b.u32(3);
    b.str("").i32(1).str("").u32(0).u32(0);
    b.str("#not_load#").i32(1).str("#not_load#").u32(0).u32(1).str(key_of("a")).i64(0); // saved empty
    b.str("g").i32(1).str("g").u32(1);
    member(b, "a").u32(1).str(key_of("a")).i64(9);
    EXPECT_EQ(core_test::read_file(StatePath()), b.text());
}

TEST_F(GrmStateTest, WhatIsSavedLoadsBack)
{
    AddFiles({"a", "b"});
    Start(3);
    grm.push_group("menu");
    grm.load(kType, "a", "opt");
    grm.load(kType, "b", "");
    grm.pop_group();
    grm.save_state();

    ManualGrm next;
    // The data version must be the 3 given to Start above; with another number the file would be
    // refused and no "menu" group would be found.
    next.start(StatePath(), "", 3);
    const auto menu = next.find_group("menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->resource_count(), 2u);
    EXPECT_EQ(menu->resources()[0].options, "opt");
    EXPECT_EQ(menu->delays(), grm.find_group("menu")->delays());
    EXPECT_EQ(next.stored_load_times(), grm.stored_load_times());
    // grm recorded both loads in "#not_load#" too, but that group is written without its members,
    // so it returns with none.
    EXPECT_EQ(next.find_group("#not_load#")->resource_count(), 0u);
    next.stop();
}

TEST_F(GrmStateTest, OnlyAFileOfTheSameDataVersionLoads)
{
    // times, group and delays say which parts of the file must survive. They are separate because
    // a fault in a later part leaves the parts read before it in place.
    struct Case {
        const char* what;
        std::string bytes;
        bool times;
        bool group;
        bool delays;
    };
    const Case cases[] = {
        {"same data version", OneGroup(1, 7, 1), true, true, true},
        {"other data version", OneGroup(1, 8, 1), false, false, false},
        {"version 0 has no data version", OneGroup(0, 7, 1), false, false, false},
        {"newer file version", OneGroup(2, 7, 1), false, false, false},
        {"group record version 0 has no delays", OneGroup(1, 7, 0), true, true, false},
        {"newer group record: what came before it stays", OneGroup(1, 7, 2), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteState(c.bytes);
        ManualGrm next;
        next.start(StatePath(), "", 7);
        const auto group = next.find_group("g");
        EXPECT_EQ(next.stored_load_times().count(key_of("a")) == 1, c.times);
        EXPECT_EQ(group != nullptr, c.group);
        if (group) {
            EXPECT_EQ(group->resource_count(), 1u);
            EXPECT_EQ(group->delay(key_of("a")) == 9, c.delays);
        }
        next.stop();
    }
}

TEST_F(GrmStateTest, TheFallbackIsReadOnlyWhenTheStateFileGaveNoGroup)
{
    const std::string fallback = folder / "data/grm.dat";
    std::filesystem::create_directories(folder / "data");
    core_test::write_file(fallback, OneGroup(1, 7, 1));
    {
        ManualGrm next;
        next.start(StatePath(), fallback, 7); // no state file
        EXPECT_NE(next.find_group("g"), nullptr);
        next.stop();
    }
    Bytes other;
    // A valid file with data version 7, no load times and one group, "own", which has no members
    // and no delays. One group is enough to keep the fallback from being read.
    other.i32(1).i32(7).u32(0).u32(1).str("own").i32(1).str("own").u32(0).u32(0);
    WriteState(other.text());
    ManualGrm next;
    next.start(StatePath(), fallback, 7);
    EXPECT_NE(next.find_group("own"), nullptr);
    // "g" stands in the fallback alone, so its absence shows that the fallback wasn't merged into
    // the state file's groups.
    EXPECT_EQ(next.find_group("g"), nullptr);
    next.stop();
}

TEST_F(GrmStateTest, DamagedStateFilesLoadWhatCameBeforeTheFault)
{
    const std::string whole = OneGroup(1, 7, 1);
    // Every cut: nothing throws; the load times come once their entry is
    // complete.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteState(whole.substr(0, cut));
        ManualGrm next;
        next.start(StatePath(), "", 7);
        // The time's entry ends after the version, data version, entry count and key length (four
        // bytes each), the key itself and eight bytes of time: 24 bytes plus the key. A cut
        // exactly there still gives the time, hence >=.
        const bool time_complete = cut >= 4 + 4 + 4 + 4 + key_of("a").size() + 8;
        EXPECT_EQ(next.stored_load_times().count(key_of("a")) == 1, time_complete);
        next.stop();
    }

    // A count far beyond the data is refused before anything is read.
    Bytes huge;
    // One entry follows a count of 4294967295. Were the entries read until the data ran out, "k"
    // would be stored and the map wouldn't be empty.
    huge.i32(1).i32(7).u32(0xFFFFFFFFu).str("k").i64(1);
    WriteState(huge.text());
    ManualGrm next;
    next.start(StatePath(), "", 7);
    EXPECT_TRUE(next.stored_load_times().empty());
    next.stop();
}

TEST_F(GrmStateTest, AStateFileThatCannotBeWrittenIsIgnored)
{
    std::filesystem::create_directories(folder / "blocked");
    grm.start(folder / "blocked", "", 1); // a folder where the file should be
    grm.save_state();
    // The check is that neither start() nor save_state() throws; an exception would fail the test
    // before this line.
    SUCCEED();
}

// A full disk in the middle of the write leaves the file of the last run
// whole, and says so in the log.
TEST_F(GrmStateTest, AStateFileIsReplacedWholeOrNotAtAll)
{
    AddFiles({"a", "b"});
    Start();
    grm.push_group("g");
    grm.load(kType, "a", "");
    grm.pop_group();
    grm.save_state();
    const std::string before = core_test::read_file(StatePath());
    ASSERT_FALSE(before.empty());

    grm.push_group("h");
    grm.load(kType, "b", "");
    grm.pop_group();
    platform::set_write_failure_for_tests(ENOSPC);
    grm.save_state();
    platform::set_write_failure_for_tests(0);
    EXPECT_EQ(core_test::read_file(StatePath()), before);
    EXPECT_FALSE(std::filesystem::exists(StatePath() + ".tmp"));
    EXPECT_NE(log_text().find("The resource manager's state was not written to " + StatePath()), std::string::npos)
        << log_text();

    grm.save_state();
    ManualGrm next;
    // Data version 7 has to equal the one that Start() uses by default, or the file would be
    // refused and "h" missing.
    next.start(StatePath(), "", 7);
    EXPECT_NE(next.find_group("h"), nullptr) << "the next save was not written";
    next.stop();
}

TEST_F(GrmStateTest, TheIgnoreBlockHasTheDocumentedLayout)
{
    Start();
    EXPECT_EQ(SaveIgnores(), Bytes().i32(0).str("@#save_ignores_end#@").text());

    // The calls go out of order, "b" before "a" and "k2" before "k1", while the expected bytes
    // have both sorted: the output doesn't depend on the order of the calls.
    grm.get_group("b")->add_ignore("k2");
    grm.get_group("b")->add_ignore("k1");
    grm.get_group("a")->add_ignore("k3");
    grm.get_group("c"); // no ignores: not written
    // The block has no group count. The end marker stands where the next group's name would be,
    // which is how a reader knows that it is done.
    const std::string expected = Bytes()
                                     .i32(0)
                                     .str("a")
                                     .i32(0)
                                     .u32(1)
                                     .str("k3")
                                     .str("b")
                                     .i32(0)
                                     .u32(2)
                                     .str("k1")
                                     .str("k2")
                                     .str("@#save_ignores_end#@")
                                     .text();
    EXPECT_EQ(SaveIgnores(), expected);
}

TEST_F(GrmStateTest, LoadingIgnoresReplacesEverySetAndCreatesNewGroups)
{
    Start();
    grm.get_group("old")->add_ignore("x");
    grm.get_group("kept")->add_ignore("y");
    LoadIgnores(Bytes()
                    .i32(0)
                    .str("kept")
                    .i32(0)
                    .u32(1)
                    .str("z")
                    .str("new")
                    .i32(0)
                    .u32(1)
                    .str("w")
                    .str("@#save_ignores_end#@")
                    .text());
    // "old" isn't named in the block, and its set is emptied all the same: loading replaces the
    // whole state instead of adding to it.
    EXPECT_FALSE(grm.get_group("old")->has_ignores());
    EXPECT_EQ(grm.get_group("kept")->ignores(), std::set<std::string>{"z"});
    // find_group doesn't create a group, as get_group would, so this shows that the load itself
    // made "new".
    ASSERT_NE(grm.find_group("new"), nullptr);
    EXPECT_EQ(grm.find_group("new")->ignores(), std::set<std::string>{"w"});
    EXPECT_EQ(grm.find_group("new")->resource_count(), 0u);
}

TEST_F(GrmStateTest, ANewerIgnoreBlockThrowsItsVersionMessage)
{
    Start();
    try {
        LoadIgnores(Bytes().i32(1).str("@#save_ignores_end#@").text());
        FAIL() << "no exception";
    } catch (const IOVersionException& error) {
        EXPECT_STREQ(error.what(), "Attempt to load a newer version (1) of io-block grm_ignores. The maximum "
                                   "supported loadable version: 0");
    }
    // The block's own version is fine here; the record of group "g" has version 3, which is
    // checked separately.
    EXPECT_THROW(LoadIgnores(Bytes().i32(0).str("g").i32(3).u32(0).str("@#save_ignores_end#@").text()), IOVersionException);
}

TEST_F(GrmStateTest, ATruncatedIgnoreBlockFailsAndChangesNothing)
{
    Start();
    grm.get_group("g")->add_ignore("before");
    const std::string whole = Bytes().i32(0).str("g").i32(0).u32(2).str("k1").str("k2").str("@#save_ignores_end#@").text();
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(LoadIgnores(whole.substr(0, cut)), Failure);
        // The set stays as it was even when both keys of "g" were read completely and just the
        // marker is cut, so new sets must not become visible before the marker has been read.
        EXPECT_EQ(grm.get_group("g")->ignores(), std::set<std::string>{"before"});
    }
    // A count beyond the bytes left.
    EXPECT_THROW(LoadIgnores(Bytes().i32(0).str("g").i32(0).u32(0x40000000u).str("k").text()), Failure);
    LoadIgnores(whole);
    EXPECT_EQ(grm.get_group("g")->ignores(), (std::set<std::string>{"k1", "k2"}));
}

TEST_F(GrmStateTest, AFailingStreamInTheMiddleOfASaveStopsTheIgnoreBlock)
{
    // A stream that throws on failure (as a game's load sets it up) passes
    // its own exception through.
    Start();
    // The data ends after the group's name, where its version should follow.
    std::stringbuf buffer(Bytes().i32(0).str("g").text());
    talvo::io::IStream in(&buffer, nullptr);
    in.exceptions(talvo::io::Stream::badbit | talvo::io::Stream::failbit);
    EXPECT_THROW(grm.load_ignores(in), Failure);
}

} // namespace

} // namespace grm_state_test
