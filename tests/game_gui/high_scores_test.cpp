// The high-score table: its file read as outside input (escaped counts,
// truncation and huge counts fall back to the default scores), the default
// scores, sorted insertion with trimming, the replacing save and the time
// texts.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/core_fixture.h"
#include "game/gui/menus/HighScores.h"
#include "talvo/io/Stream.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;

// The bytes of a high-score file: the stream header, then what the test adds.
class ScoreBytes {
public:
    // The header comes from the real output stream, so these files follow its format without
    // spelling the bytes out here.
    ScoreBytes()
    {
        std::stringbuf buffer;
        talvo::io::OStream out(&buffer, nullptr);
        out.write_header();
        bytes_ = buffer.str();
    }
    // Appends the lowest byte first whatever the host's byte order: 12 becomes 0C 00 00 00.
    ScoreBytes& u32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return *this;
    }
    // One record is a zero word, the name's length in UTF-16 units, the units low byte first, and
    // the raw bits of the time. "bob" with 20 takes 4 + 4 + 6 + 4 = 18 bytes.
    ScoreBytes& entry(const std::u16string& name, float time)
    {
        u32(0).u32(static_cast<std::uint32_t>(name.size()));
        for (char16_t unit : name) {
            bytes_.push_back(static_cast<char>(unit & 0xFF));
            bytes_.push_back(static_cast<char>(unit >> 8));
        }
        std::uint32_t bits = 0;
        std::memcpy(&bits, &time, 4);
        return u32(bits);
    }
    // Drops bytes from the end to imitate truncation. The count must not exceed the current size,
    // or the unsigned subtraction wraps and resize() throws.
    ScoreBytes& cut(std::size_t count)
    {
        bytes_.resize(bytes_.size() - count);
        return *this;
    }
    const std::string& str() const { return bytes_; }

private:
    std::string bytes_;
};

struct Row {
    std::wstring name;
    float time;
    // Times are compared exactly; this works because the expected values, such as 100.5 and 12.25,
    // have exact float forms.
    friend bool operator==(const Row&, const Row&) = default;
};

// Keeps the table's own order, so comparing the result checks the order as well as the contents.
std::vector<Row> rows(const kv::HighScores& table)
{
    std::vector<Row> out;
    for (std::size_t i = 0; i < table.size(); ++i)
        out.push_back({table.at(i).name, table.at(i).time});
    return out;
}

// GoogleTest finds this through Row's namespace when it prints a mismatch. Narrowing the name
// garbles characters outside ASCII, which affects the message but not the comparison.
void PrintTo(const Row& row, std::ostream* os) { *os << std::string(row.name.begin(), row.name.end()) << "=" << row.time; }

class HighScoresTest : public core_test::LogFixture {
protected:
    std::string Path(const std::string& name) const { return folder / name; }
    void WriteFile(const std::string& name, const std::string& bytes) { core_test::write_file(Path(name), bytes); }
    // Two defaults, out of order.
    void WriteDefaults(const std::string& entries = "<a name=\"slow\" time=\"500\"/><b name=\"fast\" time=\"100.5\"/>")
    {
        // Entries are recognised by their name and time attributes; the tests give the elements
        // different tag names.
        WriteFile("defaults.xml", "<root><scores><kv_engine>" + entries + "</kv_engine></scores></root>");
    }
};

TEST_F(HighScoresTest, ReadsStoredEntriesAndFallsBackToTheDefaultsOnDamage)
{
    // The defaults are expected sorted although the XML lists the slow one first. The stored rows
    // keep the file's order, 30 before 20, because loading does not sort them.
    const std::vector<Row> defaults{{L"fast", 100.5f}, {L"slow", 500}};
    const std::vector<Row> stored{{L"Anna", 30}, {L"bob", 20}};
    // A count of 0xFFFFFFFE is an escape: the real count is in the next word. Damage anywhere
    // discards the whole file: cutting 3 bytes leaves one byte of bob's time, and the intact Anna
    // entry is dropped too in favour of the defaults. A valid count of zero is not damage and
    // gives an empty table.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Row> expected;
    } cases[] = {
        {"two entries as stored", ScoreBytes().u32(2).entry(u"Anna", 30).entry(u"bob", 20).str(), stored},
        {"escaped count", ScoreBytes().u32(0xFFFFFFFE).u32(2).entry(u"Anna", 30).entry(u"bob", 20).str(), stored},
        {"no entries", ScoreBytes().u32(0).str(), {}},
        {"an empty name by length -1", ScoreBytes().u32(1).u32(0).u32(0xFFFFFFFF).u32(0).str(), {{L"", 0}}},
        {"truncated in the last entry", ScoreBytes().u32(2).entry(u"Anna", 30).entry(u"bob", 20).cut(3).str(), defaults},
        {"more entries than bytes", ScoreBytes().u32(3).entry(u"Anna", 30).entry(u"bob", 20).str(), defaults},
        {"a huge count", ScoreBytes().u32(0x7FFFFFFF).entry(u"Anna", 30).str(), defaults},
        {"an escaped huge count", ScoreBytes().u32(0xFFFFFFFE).u32(0xFFFFFFF0).str(), defaults},
        {"a name longer than the file", ScoreBytes().u32(1).u32(0).u32(1000).str(), defaults},
        {"no count", ScoreBytes().str(), defaults},
        {"no stream header", std::string("junk"), defaults},
    };
    WriteDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, because loading a damaged file can replace it with the saved
        // defaults.
        WriteFile("kv_engine.hs", c.bytes);
        kv::HighScores table;
        table.load(Path("kv_engine.hs"), Path("defaults.xml"));
        EXPECT_EQ(rows(table), c.expected);
    }
}

// A missing file is treated differently from a damaged one: the defaults are available here and
// still not used.
TEST_F(HighScoresTest, NoFileLeavesTheTableEmptyWithoutTheDefaults)
{
    WriteDefaults();
    kv::HighScores table;
    table.load(Path("kv_engine.hs"), Path("defaults.xml"));
    EXPECT_EQ(table.size(), 0u);
}

TEST_F(HighScoresTest, DefaultsKeepTheTenSmallestTimesAndAreSavedAsTheyLoad)
{
    // Neither of these incomplete entries may take a place. If the nameless one with time 1 were
    // accepted, it would come before p1.
    std::string entries = "<x name=\"no time\"/><y time=\"1\"/>";
    for (int i = 12; i >= 1; --i)
        entries += "<e name=\"p" + std::to_string(i) + "\" time=\"" + std::to_string(i * 10) + "\"/>";
    WriteDefaults(entries);
    WriteFile("kv_engine.hs", "damaged");
    {
        kv::HighScores table;
        table.load(Path("kv_engine.hs"), Path("defaults.xml"));
        ASSERT_EQ(table.size(), 10u);
        EXPECT_EQ(table.at(0).name, L"p1");
        EXPECT_EQ(table.at(9).name, L"p10");
        EXPECT_THROW(table.at(10), std::out_of_range);
    }
    // With the defaults gone, ten entries can come only from kv_engine.hs, which held the word
    // "damaged" before the first load.
    std::filesystem::remove(Path("defaults.xml"));
    kv::HighScores again;
    again.load(Path("kv_engine.hs"), Path("defaults.xml"));
    EXPECT_EQ(again.size(), 10u) << "read back from the file the defaults were saved to";
}

TEST_F(HighScoresTest, InsertionGoesAfterEqualTimesAndTrimsToTen)
{
    kv::HighScores table;
    for (auto [name, time] : std::vector<std::pair<std::wstring, float>>{{L"a", 30}, {L"b", 20}, {L"c", 20}, {L"d", 10}})
        table.insert({name, time});
    // b and c share the time 20 and keep their order of insertion, as a new entry goes before the
    // first strictly greater time.
    EXPECT_EQ(rows(table), (std::vector<Row>{{L"d", 10}, {L"b", 20}, {L"c", 20}, {L"a", 30}}));

    // Twelve stored out of order stay as stored; an insertion places itself
    // by the rule among them and cuts to the first ten.
    ScoreBytes bytes;
    bytes.u32(12);
    // Even positions get the time i and odd ones 100 - i, so the file runs 0, 99, 2, 97, 4 and so
    // on, under the names sa to sl.
    for (int i = 0; i < 12; ++i)
        bytes.entry(u"s" + std::u16string(1, char16_t(u'a' + i)), static_cast<float>(i % 2 ? 100 - i : i));
    WriteFile("kv_engine.hs", bytes.str());
    kv::HighScores stored;
    stored.load(Path("kv_engine.hs"), Path("defaults.xml"));
    ASSERT_EQ(stored.size(), 12u);
    stored.insert({L"new", 50});
    // Thirteen entries are cut by position, not by time: sj, sk and sl go, although sk's time of
    // 10 is smaller than several that stay.
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored.at(0).name, L"sa");
    EXPECT_EQ(stored.at(1).name, L"new") << "before the first greater time (99)";
    EXPECT_EQ(stored.at(2).name, L"sb");
}

TEST_F(HighScoresTest, ASavedTableReadsBackUnchanged)
{
    {
        kv::HighScores table;
        table.set_path(Path("profiles/kv_engine.hs"));
        // The emoji lies outside the 16-bit range, so it needs two UTF-16 units in the file and
        // has to come back as the same wide string.
        table.insert({L"Zoë \U0001F600", 12.25f});
        table.insert({L"", 0});
        table.insert({L"last", 3600});
    }
    // No explicit save() was called above; the file must be complete by the time the first table
    // is gone.
    kv::HighScores read;
    read.load(Path("profiles/kv_engine.hs"), Path("defaults.xml"));
    EXPECT_EQ(rows(read), (std::vector<Row>{{L"", 0}, {L"Zoë \U0001F600", 12.25f}, {L"last", 3600}}));
}

TEST_F(HighScoresTest, AFailedSaveIsLoggedAndLeavesTheOldFile)
{
    // A directory at the target path makes the save fail, and it must still be a directory
    // afterwards.
    std::filesystem::create_directories(Path("taken"));
    kv::HighScores table;
    table.set_path(Path("taken"));
    table.insert({L"a", 1});
    EXPECT_FALSE(table.save());
    EXPECT_TRUE(std::filesystem::is_directory(Path("taken")));
    EXPECT_NE(log_text().find("The high scores were not saved"), std::string::npos) << log_text();
    table.set_path("");
}

// Fractions of a second are cut off, not rounded: 59.9 shows as 59. Hours are not padded, while
// minutes and seconds take two digits: 3725.5 is 3600 + 2 * 60 + 5.5, giving 1:02:05.
TEST(ScoreTime, FormatsHoursMinutesAndSeconds)
{
    const struct {
        float seconds;
        const wchar_t* text;
    } cases[] = {{3725.5f, L"1:02:05"}, {59.9f, L"0:00:59"}, {600, L"0:10:00"}, {0, L"0:00:00"}, {36000, L"10:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(kv::format_score_time(c.seconds, L"%hour%:%min%:%sec%"), c.text) << c.seconds;
}

} // namespace
