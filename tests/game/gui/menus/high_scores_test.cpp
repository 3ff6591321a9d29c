// The high-score table: its file read as outside input (escaped counts,
// truncation and huge counts fall back to the default scores), the default
// scores, sorted insertion with trimming, the replacing save, the table a
// run leaves read by the next and by the replay of a recorded run, and the
// time texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/gui/menus/HighScores.h"
#include "support/AppTestDoubles.h"
#include "support/core_fixture.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/io/Stream.h"

namespace high_scores_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;

// The bytes of a high-score file: the stream header, then what the test adds.
class ScoreBytes {
public:
    // The header comes from the real stream class, so the tests hold no bytes of their own for it.
    ScoreBytes()
    {
        std::stringbuf buffer;
        talvo::io::OStream out(&buffer, nullptr);
        out.write_header();
        bytes_ = buffer.str();
    }
    // Appends the value lowest byte first: 1000 becomes E8 03 00 00. Returning the object lets a
    // whole file be written as one chain.
    ScoreBytes& u32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return *this;
    }
    // One entry is a zero word, the name's length in 16-bit units, the units low byte first, and
    // the time's bits. Anna with 30 takes 4 + 4 + 8 + 4 = 20 bytes. The time's bits are copied,
    // since a conversion to an integer would store 30 and not 0x41F00000.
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
    // The count must not exceed the bytes held; the subtraction would wrap to a huge size and
    // resize would throw.
    ScoreBytes& cut(std::size_t count)
    {
        bytes_.resize(bytes_.size() - count);
        return *this;
    }
    const std::string& str() const { return bytes_; }

private:
    std::string bytes_;
};

// A plain copy of an entry that can be compared. The times are compared exactly, which holds
// because the file keeps their bits and the test values have exact binary forms.
struct Row {
    std::wstring name;
    float time;
    friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> rows(const kv::HighScores& table)
{
    std::vector<Row> out;
    for (std::size_t i = 0; i < table.size(); ++i)
        out.push_back({table.at(i).name, table.at(i).time});
    return out;
}

// Found by the test framework for its failure messages. Each wide character is cut to one byte, so
// a name outside ASCII may print garbled there; the comparison is not affected.
void PrintTo(const Row& row, std::ostream* os) { *os << std::string(row.name.begin(), row.name.end()) << "=" << row.time; }

class HighScoresTest : public core_test::LogFixture {
protected:
    std::string Path(const std::string& name) const { return folder / name; }
    void WriteFile(const std::string& name, const std::string& bytes) { core_test::write_file(Path(name), bytes); }
    // Two defaults, out of order.
    void WriteDefaults(const std::string& entries = "<a name=\"slow\" time=\"500\"/><b name=\"fast\" time=\"100.5\"/>")
    {
        WriteFile("defaults.xml", "<root><scores><kv_engine>" + entries + "</kv_engine></scores></root>");
    }
    // How often the damage line stands in the log.
    std::size_t DamageLines()
    {
        const std::string log = log_text();
        std::size_t lines = 0;
        for (std::size_t at = log.find("high-score file is damaged"); at != std::string::npos;
             at = log.find("high-score file is damaged", at + 1))
            ++lines;
        return lines;
    }
};

TEST_F(HighScoresTest, ReadsStoredEntriesAndFallsBackToTheDefaultsOnDamage)
{
    // The defaults file names slow first, but its entries are sorted in by time, so fast leads.
    // Stored entries keep the order of the file, 30 before 20.
    const std::vector<Row> defaults{{L"fast", 100.5f}, {L"slow", 500}};
    const std::vector<Row> stored{{L"Anna", 30}, {L"bob", 20}};
    // The count 0xFFFFFFFE means that the real count follows in the next word. A file of zero
    // bytes is an empty table, while a header without a count is damage. The entry for bob takes
    // 18 bytes, so cutting 3 leaves one byte of its time; the whole table is then given up, Anna
    // included.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Row> expected;
    } cases[] = {
        {"two entries as stored", ScoreBytes().u32(2).entry(u"Anna", 30).entry(u"bob", 20).str(), stored},
        {"escaped count", ScoreBytes().u32(0xFFFFFFFE).u32(2).entry(u"Anna", 30).entry(u"bob", 20).str(), stored},
        {"no entries", ScoreBytes().u32(0).str(), {}},
        {"an empty file", std::string(), {}},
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
        // Written anew for each case, because the table of the case before saved itself to this
        // path when it was destroyed.
        WriteFile("kv_engine.hs", c.bytes);
        kv::HighScores table;
        table.load(Path("kv_engine.hs"), Path("defaults.xml"));
        EXPECT_EQ(rows(table), c.expected);
    }
}

// The defaults are the language's, read only when the table is damaged:
// missing they leave it empty without a word; damaged or cut short they
// leave it empty too, and the log names them once.
TEST_F(HighScoresTest, DamagedDefaultsAreNamedOnceAndMissingOnesAreNot)
{
    const std::string whole = "<root><scores><kv_engine><a name=\"slow\" time=\"500\"/></kv_engine></scores></root>";
    // The cut keeps the text up to and including time=, so the tag has neither value nor end.
    const struct {
        const char* what;
        std::string bytes; // none: no file
        bool named;
    } cases[] = {
        {"missing", "", false},
        {"cut in mid-tag", whole.substr(0, whole.find("time=") + 5), true},
        {"of random bytes", std::string("\x01\xFE<\x80\x7F\x02", 6), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets which files have been named. The cases share one path, so without this the third
        // would stay silent after the second.
        talvo::left_out_testing::reset();
        std::filesystem::remove(Path("defaults.xml"));
        if (!c.bytes.empty())
            WriteFile("defaults.xml", c.bytes);
        const std::size_t before = log_text().size();
        for (int run = 0; run < 2; ++run) {
            // Needed in both runs: the first table saves itself as a valid empty table when
            // destroyed, and the second run would read that and not turn to the defaults at all.
            WriteFile("kv_engine.hs", "junk");
            kv::HighScores table;
            table.load(Path("kv_engine.hs"), Path("defaults.xml"));
            EXPECT_EQ(table.size(), 0u);
        }
        const std::string log = log_text().substr(before);
        const std::string line =
            "The default scores file \"" + Path("defaults.xml") + "\" is left out: it cannot be read as XML";
        std::size_t lines = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++lines;
        EXPECT_EQ(lines, c.named ? 1u : 0u) << log;
    }
}

TEST_F(HighScoresTest, NoFileLeavesTheTableEmptyWithoutTheDefaults)
{
    // A missing file is not damage: the defaults lie ready, yet a first run starts empty.
    WriteDefaults();
    kv::HighScores table;
    table.load(Path("kv_engine.hs"), Path("defaults.xml"));
    EXPECT_EQ(table.size(), 0u);
}

TEST_F(HighScoresTest, DefaultsKeepTheTenSmallestTimesAndAreSavedAsTheyLoad)
{
    // An entry lacking its name or its time is passed over; y with time 1 would otherwise lead the
    // table. The twelve others come in falling order with times from 120 to 10, so p1 to p10 stay
    // and p11 and p12 drop out.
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
    // With the defaults gone, ten entries can only come from the file the first table wrote when
    // its block ended.
    std::filesystem::remove(Path("defaults.xml"));
    kv::HighScores again;
    again.load(Path("kv_engine.hs"), Path("defaults.xml"));
    EXPECT_EQ(again.size(), 10u) << "read back from the file the defaults were saved to";
}

TEST_F(HighScoresTest, InsertionGoesAfterEqualTimesAndTrimsToTen)
{
    kv::HighScores table;
    // b goes before a, c with an equal 20 goes after b, and d goes to the front, which gives d, b,
    // c, a.
    for (auto [name, time] : std::vector<std::pair<std::wstring, float>>{{L"a", 30}, {L"b", 20}, {L"c", 20}, {L"d", 10}})
        table.insert({name, time});
    EXPECT_EQ(rows(table), (std::vector<Row>{{L"d", 10}, {L"b", 20}, {L"c", 20}, {L"a", 30}}));

    // Twelve stored out of order stay as stored; an insertion places itself
    // by the rule among them and cuts to the first ten.
    ScoreBytes bytes;
    bytes.u32(12);
    // Even places hold their own number and odd ones 100 minus it: 0, 99, 2, 97 and so on. The 50
    // goes before sb at 99, though smaller times follow later, and of the thirteen entries the
    // last three, sj, sk and sl, are cut.
    for (int i = 0; i < 12; ++i)
        bytes.entry(u"s" + std::u16string(1, char16_t(u'a' + i)), static_cast<float>(i % 2 ? 100 - i : i));
    WriteFile("kv_engine.hs", bytes.str());
    kv::HighScores stored;
    stored.load(Path("kv_engine.hs"), Path("defaults.xml"));
    ASSERT_EQ(stored.size(), 12u);
    stored.insert({L"new", 50});
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored.at(0).name, L"sa");
    EXPECT_EQ(stored.at(1).name, L"new") << "before the first greater time (99)";
    EXPECT_EQ(stored.at(2).name, L"sb");
}

TEST_F(HighScoresTest, ASavedTableReadsBackUnchanged)
{
    {
        // No save is called: leaving the block destroys the table, and that writes it.
        kv::HighScores table;
        table.set_path(Path("profiles/kv_engine.hs"));
        // The last character of this name needs two 16-bit units in the file and has to come back
        // whole.
        table.insert({L"Zoë \U0001F600", 12.25f});
        table.insert({L"", 0});
        table.insert({L"last", 3600});
    }
    kv::HighScores read;
    read.load(Path("profiles/kv_engine.hs"), Path("defaults.xml"));
    EXPECT_EQ(rows(read), (std::vector<Row>{{L"", 0}, {L"Zoë \U0001F600", 12.25f}, {L"last", 3600}}));
}

// What one run leaves, the next reads as it was: the empty table of a run
// that found no file, the defaults that replaced a damaged file, and a
// damaged file's one log line, logged once only.
TEST_F(HighScoresTest, TheTableARunLeavesIsReadWholeByTheNext)
{
    WriteDefaults();
    const std::string path = Path("profiles/kv_engine.hs");
    {
        // Each block ends one run: the table is written as it is destroyed, so the next block sees
        // what is on the disk.
        kv::HighScores first;
        first.load(path, Path("defaults.xml"));
        EXPECT_EQ(first.size(), 0u);
    }
    EXPECT_EQ(core_test::read_file(path), ScoreBytes().u32(0).str()) << "the empty table: header and count";
    {
        kv::HighScores second;
        second.load(path, Path("defaults.xml"));
        EXPECT_EQ(rows(second), std::vector<Row>{}) << "not the defaults";
    }
    EXPECT_EQ(DamageLines(), 0u) << log_text();

    WriteFile("profiles/kv_engine.hs", "not a table");
    const std::vector<Row> defaults{{L"fast", 100.5f}, {L"slow", 500}};
    {
        kv::HighScores third;
        third.load(path, Path("defaults.xml"));
        EXPECT_EQ(rows(third), defaults);
    }
    EXPECT_EQ(DamageLines(), 1u) << log_text();
    kv::HighScores fourth;
    // This load finds the saved defaults, a valid table, so the count of damage lines stays at 1.
    fourth.load(path, Path("defaults.xml"));
    EXPECT_EQ(rows(fourth), defaults);
    EXPECT_EQ(DamageLines(), 1u) << log_text();
}

// The replay of a recorded run reads the table the recording read, from
// the recording alone: nothing when the recorded run found no file (the
// file that run then left on the disk is not read), the stored entries
// otherwise; neither is damage, which would bring the defaults.
class HighScoresReplayTest : public apptest::AppFixture {};

TEST_F(HighScoresReplayTest, AReplayReadsTheTableTheRecordedRunRead)
{
    const std::string path = Folder() + "/profiles/kv_engine.hs";
    const std::string defaults = Folder() + "/defaults.xml";
    core_test::write_file(defaults, "<root><scores><kv_engine><a name=\"d\" time=\"1\"/></kv_engine></scores></root>");
    const std::vector<Row> stored{{L"Anna", 30}, {L"bob", 20}};
    const struct {
        const char* what;
        bool file;
        std::vector<Row> expected;
    } cases[] = {{"no file", false, {}}, {"two entries", true, stored}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        if (c.file)
            core_test::write_file(path, ScoreBytes().u32(2).entry(u"Anna", 30).entry(u"bob", 20).str());
        std::map<std::string, std::vector<std::uint8_t>> store;
        {
            apptest::TestApp app;
            app.Demo().StartRecording();
            {
                // This block has to close before the recording stops, so that the table's own save
                // still belongs to the recorded run.
                kv::HighScores recorded;
                recorded.load(path, defaults);
                EXPECT_EQ(rows(recorded), c.expected);
            }
            app.Demo().StopRecording();
            store = app.Demo().RecordedFiles();
        }
        ASSERT_TRUE(std::filesystem::exists(path)) << "the recorded run saves its table";
        apptest::TestApp app;
        app.Demo().StartPlaying({}, apptest::RecordingOfFiles(store));
        {
            kv::HighScores replayed;
            // The defaults hold a third content, d with 1, so a replay that took the recording for
            // damaged would show it.
            replayed.load(path, defaults);
            EXPECT_EQ(rows(replayed), c.expected);
        }
        app.Demo().EndPlayback();
    }
}

TEST_F(HighScoresTest, AFailedSaveIsLoggedAndLeavesTheOldFile)
{
    std::filesystem::create_directories(Path("taken"));
    kv::HighScores table;
    table.set_path(Path("taken"));
    table.insert({L"a", 1});
    EXPECT_FALSE(table.save());
    EXPECT_TRUE(std::filesystem::is_directory(Path("taken")));
    EXPECT_NE(log_text().find("The high scores were not saved"), std::string::npos) << log_text();
    table.set_path("");
}

TEST(ScoreTime, FormatsHoursMinutesAndSeconds)
{
    // Fractions are cut, not rounded: 59.9 gives 59 seconds. 3725.5 is one hour, leaving 125.5,
    // which is 2 minutes and 5 seconds. Minutes and seconds are padded to two digits, hours are
    // not.
    const struct {
        float seconds;
        const wchar_t* text;
    } cases[] = {{3725.5f, L"1:02:05"}, {59.9f, L"0:00:59"}, {600, L"0:10:00"}, {0, L"0:00:00"}, {36000, L"10:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(kv::format_score_time(c.seconds, L"%hour%:%min%:%sec%"), c.text) << c.seconds;
}

} // namespace

} // namespace high_scores_test
