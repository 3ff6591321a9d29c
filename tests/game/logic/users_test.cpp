// Players and their profiles on disk: ids, the list and last-user files,
// damaged files, failed writes and recorded runs.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/logic/Users.h"
#include "platform/posix/file.h"
#include "support/AppTestDoubles.h"
#include "support/core_fixture.h"
#include "talvo/Factory.h"
#include "talvo/io/FileStream.h"
#include "talvo/io/Stream.h"

namespace users_test {

namespace {

namespace fs = std::filesystem;
using talvo::kiln_game::logic::User;
using talvo::kiln_game::logic::Users;

// A profile object with one number.
class Score : public talvo::kiln_game::logic::BaseProfileObject {
public:
    // The name given to the base is the key under which a player holds the object: the round-trip
    // test finds it again with profile_objects().at("score").
    Score() : BaseProfileObject("score") {}
    std::uint32_t points = 0;
    // save and load must move the same fields in the same order, since the stream is read back in
    // sequence.
    void save(talvo::io::OStream& s) const override { s.write_uint32(points); }
    void load(talvo::io::IStream& s) override { s.read_uint32(points); }
};
// Registers Score under its class name so that a profile can create one while loading. The same
// name stands in the saved bytes, which the unknown-class test relies on when it edits them.
const talvo::PersistentClass<Score> score_class("class users_test::Score");

// Each test works in the fixture's own folder, with the profiles one level below it. That level is
// not created here, so a test can check whether Users creates it.
class UsersTest : public core_test::LogFixture {
protected:
    std::string Profiles() const { return folder / "profiles"; }
    std::string At(const std::string& name) const { return Profiles() + "/" + name; }

    // Returns the entries in the order Users stores them, which is also the order of the list
    // file. names() is sorted instead, so tests about storage order have to go through this.
    static std::vector<std::pair<std::wstring, std::string>> Entries(const Users& users)
    {
        std::vector<std::pair<std::wstring, std::string>> out;
        for (std::size_t i = 0; i < users.entry_count(); ++i)
            out.push_back(users.entry(i));
        return out;
    }

    // The list file as written: the format word, the count and the entries.
    std::vector<std::pair<std::wstring, std::string>> ListFile(std::uint32_t* format = nullptr)
    {
        talvo::io::IFStream in(At("user_names.dat").c_str());
        // Starts at 99 because the expected format word is 0, so a value that was not read does
        // not pass for a good one.
        std::uint32_t word = 99;
        std::uint32_t count = 0;
        EXPECT_TRUE(in.read_uint32(word));
        EXPECT_TRUE(in.read_uint32(count));
        if (format)
            *format = word;
        std::vector<std::pair<std::wstring, std::string>> out;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::wstring name;
            std::string id;
            // The name comes before the id, as in WriteList. The checks are not fatal, so a short
            // file reports a failure for each missing entry and the loop goes on.
            EXPECT_TRUE(in.read_wstring(name) && in.read_string(id));
            out.emplace_back(name, id);
        }
        return out;
    }

    // A list file with the given entries, written by hand.
    void WriteList(const std::vector<std::pair<std::wstring, std::string>>& entries, std::uint32_t count)
    {
        fs::create_directories(Profiles());
        talvo::io::OFStream out(At("user_names.dat").c_str());
        out.write_uint32(0);
        out.write_uint32(count);
        for (const auto& [name, id] : entries) {
            out.write_wstring(std::wstring_view(name));
            out.write_string(id);
        }
        // Closed before returning because the tests open the same path straight afterwards,
        // through Users or read_file.
        out.close();
    }
};

TEST_F(UsersTest, FirstStartHasNoPlayersAndNoLastUser)
{
    Users users(Profiles());
    EXPECT_TRUE(users.names().empty());
    EXPECT_EQ(users.last_user(), L"");
    // Neither constructing Users nor asking for names or the last user may leave a folder behind;
    // the first write creates it.
    EXPECT_FALSE(fs::exists(Profiles()));
}

TEST_F(UsersTest, PlayersGetIdsInOrderAndTheListFileHoldsThem)
{
    Users users(Profiles());
    EXPECT_EQ(users.add_user(L"Anna")->id(), "0");
    EXPECT_EQ(users.add_user(L"Boris")->id(), "1");
    std::uint32_t format = 99;
    const auto file = ListFile(&format);
    EXPECT_EQ(format, 0u);
    EXPECT_EQ(file, (std::vector<std::pair<std::wstring, std::string>>{{L"Anna", "0"}, {L"Boris", "1"}}));
    // A new object reads the same list.
    Users again(Profiles());
    EXPECT_EQ(Entries(again), file);
    EXPECT_TRUE(again.has_user(L"Boris"));
}

TEST_F(UsersTest, DeletingRemovesTheFolderAndItsIdIsUsedAgain)
{
    Users users(Profiles());
    // add_user enters the player in the list, and save_user writes the profile into the numbered
    // folder. Both are needed here, as the test looks for 0/user.dat.
    users.save_user(users.add_user(L"Anna"));
    users.save_user(users.add_user(L"Boris"));
    ASSERT_TRUE(fs::exists(At("0/user.dat")));
    users.delete_user(L"Anna");
    EXPECT_FALSE(fs::exists(At("0")));
    EXPECT_TRUE(fs::exists(At("1/user.dat")));
    EXPECT_EQ(ListFile(), (std::vector<std::pair<std::wstring, std::string>>{{L"Boris", "1"}}));
    // Ids are the lowest free number, not a running counter: Boris still holds 1, and 0 is free
    // both in the list and on disk, so Clara gets 0.
    EXPECT_EQ(users.add_user(L"Clara")->id(), "0");
}

TEST_F(UsersTest, AStrayNumberedFolderIsPassedOver)
{
    // The folder exists but no list entry owns it. Handing out 0 would give the new player
    // whatever files lie there, so the disk counts as well as the list.
    fs::create_directories(At("0"));
    Users users(Profiles());
    EXPECT_EQ(users.add_user(L"Anna")->id(), "1");
}

TEST_F(UsersTest, DeletingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    Users users(Profiles());
    users.add_user(L"Anna");
    users.add_user(L"Boris");
    users.add_user(L"Clara");
    users.delete_user(L"Anna");
    // Removal copies the last entry over the deleted one and shortens the list: Anna, Boris, Clara
    // becomes Clara, Boris. The ids travel with the names, so Clara keeps folder 2. Code must not
    // hold an entry index across a deletion.
    EXPECT_EQ(Entries(users), (std::vector<std::pair<std::wstring, std::string>>{{L"Clara", "2"}, {L"Boris", "1"}}));
    EXPECT_EQ(users.names(), (Users::Names{L"Boris", L"Clara"}));
}

TEST_F(UsersTest, LoadingAnUnknownNameGivesNothingAndWritesNothing)
{
    Users users(Profiles());
    // A null result means the name is not in the list. A listed player without a profile gets a
    // fresh user instead, as the next test shows.
    EXPECT_EQ(users.load_user(L"Nobody"), nullptr);
    EXPECT_FALSE(fs::exists(Profiles()));
}

TEST_F(UsersTest, AMissingProfileGivesAFreshPlayerWithItsId)
{
    Users users(Profiles());
    users.add_user(L"Anna");
    users.add_user(L"Boris");
    // Neither player was saved, so there is no user.dat to read. The id and name come from the
    // list entry, and the texts start empty.
    const auto user = users.load_user(L"Boris");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->id(), "1");
    EXPECT_EQ(user->name(), L"Boris");
    EXPECT_TRUE(user->strings().empty());
    EXPECT_EQ(Entries(users).size(), 2u);
}

TEST_F(UsersTest, AProfileRoundTripsWithItsTextsAndObjects)
{
    Users users(Profiles());
    auto user = users.add_user(L"Anna");
    user->strings() = {"intro_seen", "level_2"};
    auto score = std::make_shared<Score>();
    score->points = 1234;
    user->add_profile_object(score);
    users.save_user(user);

    // A second Users object makes the test read from disk, not from what the first one may still
    // hold in memory.
    Users again(Profiles());
    const auto loaded = again.load_user(L"Anna");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->strings(), (std::set<std::string>{"intro_seen", "level_2"}));
    // at() throws if the object was not loaded, and the cast gives null if it came back as another
    // class, so both faults show before points is read.
    auto* loadedScore = dynamic_cast<Score*>(loaded->profile_objects().at("score").get());
    ASSERT_NE(loadedScore, nullptr);
    EXPECT_EQ(loadedScore->points, 1234u);
    // The profile is written under a temporary name first; after a successful save that name must
    // be gone.
    EXPECT_FALSE(fs::exists(At("0/user.dat.tmp")));
}

TEST_F(UsersTest, AnUnreadableProfileIsSetAsideAndTheSavedGamesStay)
{
    attach_debugger();
    Users users(Profiles());
    users.add_user(L"Anna");
    users.add_user(L"Boris");
    fs::create_directories(At("0"));
    // The length is given because the text holds zero bytes, which would end a plain C string
    // early: 17 characters of signature, 4 bytes and 7 of "garbage" make 28.
    core_test::write_file(At("0/user.dat"), std::string("talvo::io::Stream\x02\0\0\0garbage", 28));
    core_test::write_file(At("0/game.sav"), "saved game");

    const auto user = users.load_user(L"Anna");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->id(), "0");
    EXPECT_TRUE(user->strings().empty());
    // The damaged bytes are moved aside unchanged, so nothing is lost when the fresh profile takes
    // the name user.dat.
    EXPECT_EQ(core_test::read_file(At("0/user.dat.bad")), std::string("talvo::io::Stream\x02\0\0\0garbage", 28));
    // The fresh profile is written at once, not first when the player leaves.
    ASSERT_TRUE(fs::exists(At("0/user.dat")));
    Users again(Profiles());
    EXPECT_TRUE(again.load_user(L"Anna")->strings().empty());
    EXPECT_FALSE(fs::exists(At("0/user.dat.bad2"))) << "the fresh profile reads";
    EXPECT_EQ(core_test::read_file(At("0/game.sav")), "saved game");
    // Replacing a profile leaves the list alone: both players keep their names, ids and order.
    EXPECT_EQ(Entries(users), (std::vector<std::pair<std::wstring, std::string>>{{L"Anna", "0"}, {L"Boris", "1"}}));
    EXPECT_NE(core_test::echoed().find("\nRecreate User: Anna\n\n"), std::string::npos);
    EXPECT_NE(log_text().find("cannot be read"), std::string::npos);
}

// A damaged profile, then a damaged list: the player whose profile was
// replaced still has a profile in their folder, so the rebuilt list gives
// them back with their saved games, and the log says under which name.
TEST_F(UsersTest, APlayerWithAReplacedProfileSurvivesADamagedList)
{
    {
        Users users(Profiles());
        users.save_user(users.add_user(L"Anna"));
        users.save_user(users.add_user(L"Boris"));
        // Written over the good profile while Users is alive, so the load that follows has to read
        // the file from disk to notice the damage.
        core_test::write_file(At("0/user.dat"), "not a profile");
        core_test::write_file(At("0/game.sav"), "saved game");
        // This load is what puts a readable profile back into folder 0. Without a user.dat there,
        // the rebuild below would leave the folder out and Anna's saved game would have no player.
        ASSERT_NE(users.load_user(L"Anna"), nullptr);
        // Boris is the one playing when the program ends; Anna's profile is
        // never saved again.
    }
    core_test::write_file(At("user_names.dat"), "damaged");
    Users users(Profiles());
    // With the names gone, a recovered player is called after the folder number plus one: folder 0
    // gives "Player 1", folder 1 gives "Player 2".
    EXPECT_EQ(Entries(users), (std::vector<std::pair<std::wstring, std::string>>{{L"Player 1", "0"}, {L"Player 2", "1"}}));
    EXPECT_EQ(core_test::read_file(At("0/game.sav")), "saved game");
    EXPECT_NE(log_text().find("A player whose name the damaged list lost comes back as \"Player 1\" (folder 0)"),
              std::string::npos)
        << log_text();
}

TEST_F(UsersTest, AProfileWithAnUnknownObjectClassIsSetAside)
{
    Users users(Profiles());
    auto user = users.add_user(L"Anna");
    user->add_profile_object(std::make_shared<Score>());
    users.save_user(user);
    // Rename the class in the file so that no factory knows it.
    std::string bytes = core_test::read_file(At("0/user.dat"));
    const std::size_t at = bytes.find("users_test::Score");
    ASSERT_NE(at, std::string::npos);
    // Both names are 17 characters long, so the file keeps its size and any stored lengths stay
    // right. The class name is then the only thing wrong with it.
    bytes.replace(at, 17, "users_test::Xcore");
    core_test::write_file(At("0/user.dat"), bytes);
    EXPECT_TRUE(users.load_user(L"Anna")->profile_objects().empty());
    EXPECT_TRUE(fs::exists(At("0/user.dat.bad")));
}

TEST_F(UsersTest, NamesDifferingInCaseAreDifferentPlayers)
{
    // Names are compared exactly, with no folding of case, so "anna" and "Anna" get separate
    // entries.
    Users users(Profiles());
    users.add_user(L"anna");
    EXPECT_FALSE(users.has_user(L"Anna"));
    users.add_user(L"Anna");
    EXPECT_EQ(users.names().size(), 2u);
}

TEST_F(UsersTest, NamesAreOrderedByUtf16Units)
{
    Users users(Profiles());
    // U+1F600 is a surrogate pair (0xD83D ...) and goes before U+FF21.
    users.add_user(L"\xFF21");
    // Relies on a wchar_t of 32 bits. Comparing such values directly would put 0x1F600 after
    // 0xFF21; comparing UTF-16 units puts 0xD83D first. The names are added out of order so that
    // insertion order cannot pass the test.
    users.add_user(L"\x1F600");
    users.add_user(L"B");
    EXPECT_EQ(std::vector<std::wstring>(users.names().begin(), users.names().end()),
              (std::vector<std::wstring>{L"B", L"\x1F600", L"\xFF21"}));
}

TEST_F(UsersTest, DeletingAnUnknownNameStillWritesTheList)
{
    Users users(Profiles());
    // The profiles folder does not exist yet, so the deletion has to create it and write a list
    // with a count of zero.
    users.delete_user(L"Nobody");
    EXPECT_TRUE(ListFile().empty());
}

TEST_F(UsersTest, TheLastUserIsReadAgainOnEveryCall)
{
    Users users(Profiles());
    users.set_last_user(L"Anna");
    EXPECT_EQ(users.last_user(), L"Anna");
    Users other(Profiles());
    // Set through another object, so the first one can only give the new answer by reading the
    // file again.
    other.set_last_user(L"Boris");
    EXPECT_EQ(users.last_user(), L"Boris");
    users.add_user(L"Boris");
    users.delete_user(L"Boris");
    // The last user is a bare name kept apart from the list, and deleting the player does not
    // clear it. A caller must therefore expect load_user to give null for the name last_user
    // returns.
    EXPECT_EQ(users.last_user(), L"Boris");
    EXPECT_EQ(users.load_user(L"Boris"), nullptr);
}

TEST_F(UsersTest, ListEntriesWhoseIdIsNoFolderNumberAreDropped)
{
    // An id becomes a path below the profiles folder, so only a plain decimal number is accepted.
    // Deleting a player with the id "." would remove the whole profiles folder, and ".." the one
    // above it. "01" is refused although it is a number, while "0" alone is kept, so each folder
    // has one spelling.
    struct Case {
        std::string id;
        bool kept;
    };
    const Case cases[] = {{"0", true},     {"17", true},          {"", false},     {".", false},   {"..", false},
                          {"../x", false}, {"/tmp", false},       {"-1", false},   {"+1", false},  {"01", false},
                          {"1 ", false},   {"1234567890", false}, {"0/..", false}, {"\\..", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("id \"" + c.id + "\"");
        WriteList({{L"Anna", c.id}}, 1);
        Users users(Profiles());
        EXPECT_EQ(users.has_user(L"Anna"), c.kept);
        // Deleting never reaches the profiles folder or beyond.
        core_test::write_file(At("keep.txt"), "x");
        users.delete_user(L"Anna");
        // For a dropped entry the deletion is that of an unknown name; for a kept one only its own
        // folder may go. The stray file has to survive in both cases.
        EXPECT_TRUE(fs::exists(At("keep.txt")));
        EXPECT_TRUE(fs::exists(At("user_names.dat")));
    }
}

TEST_F(UsersTest, ADuplicatedIdKeepsOnlyItsFirstEntry)
{
    // Two players sharing folder 0 would overwrite each other's profile, and deleting one would
    // delete both. The first entry in file order wins.
    WriteList({{L"Anna", "0"}, {L"Boris", "0"}}, 2);
    fs::create_directories(At("0"));
    core_test::write_file(At("0/user.dat"), "x");
    Users users(Profiles());
    // Boris does not come back under a recovered name either, because the only folder with a
    // profile already belongs to Anna.
    EXPECT_EQ(Entries(users), (std::vector<std::pair<std::wstring, std::string>>{{L"Anna", "0"}}));
}

TEST_F(UsersTest, ADamagedListKeepsTheEntriesReadWhole)
{
    WriteList({{L"Anna", "0"}, {L"Boris", "1"}}, 3); // says three, holds two
    Users users(Profiles());
    EXPECT_EQ(Entries(users), (std::vector<std::pair<std::wstring, std::string>>{{L"Anna", "0"}, {L"Boris", "1"}}));

    // Cut inside the second entry.
    const std::string bytes = core_test::read_file(At("user_names.dat"));
    // The bytes are those of the list the first Users wrote back whole, with a count of two, so
    // taking three off the end harms only Boris's entry. He has no folder with a profile here, so
    // nothing brings him back.
    core_test::write_file(At("user_names.dat"), bytes.substr(0, bytes.size() - 3));
    Users cut(Profiles());
    EXPECT_EQ(Entries(cut), (std::vector<std::pair<std::wstring, std::string>>{{L"Anna", "0"}}));

    // A huge count or string length does not make it reserve memory.
    WriteList({}, 0xFFFFFFF0u);
    Users huge(Profiles());
    EXPECT_TRUE(huge.names().empty());
}

class DamagedListTest : public UsersTest {
protected:
    using Entries_ = std::vector<std::pair<std::wstring, std::string>>;

    // Anna (0), Boris (1) and Clara (2) with their profiles; the list's bytes.
    std::string ThreePlayers()
    {
        Users users(Profiles());
        // Each player is saved as well as added, because recovery needs a user.dat in the folder
        // and not just the folder.
        for (const wchar_t* name : {L"Anna", L"Boris", L"Clara"})
            users.save_user(users.add_user(name));
        return core_test::read_file(At("user_names.dat"));
    }
    // The list as the recovery leaves it: written whole, read again as it is.
    void ExpectWrittenWhole(const Entries_& expected)
    {
        EXPECT_EQ(ListFile(), expected);
        // ListFile would not notice bytes left after the last entry. Reading through Users would
        // log such damage, so an unchanged log shows that the written list is complete.
        const std::string before = log_text();
        Users again(Profiles());
        EXPECT_EQ(Entries(again), expected);
        EXPECT_EQ(log_text(), before) << "the written list is not whole";
    }
};

// Whatever the damage, the entries read whole keep their names, the other
// players come back from their folders, and the damaged file is kept.
TEST_F(DamagedListTest, ADamagedListIsKeptAsideAndThePlayersComeBackFromTheirFolders)
{
    // damage gets the bytes of an intact list of three players and returns the bytes to put in its
    // place. expected is in storage order: entries read whole first, then the players recovered
    // from folders.
    struct Case {
        const char* what;
        std::function<std::string(const std::string& list)> damage;
        Entries_ expected;
        // What the log says of the players dropped or named anew.
        std::vector<std::string> told;
    };
    // Also used as a search key below, to count how many players the log reports as renamed.
    const std::string comes_back = "A player whose name the damaged list lost comes back as ";
    const Entries_ recovered = {{L"Player 1", "0"}, {L"Player 2", "1"}, {L"Player 3", "2"}};
    const std::vector<std::string> all_renamed = {comes_back + "\"Player 1\" (folder 0)",
                                                  comes_back + "\"Player 2\" (folder 1)",
                                                  comes_back + "\"Player 3\" (folder 2)"};
    const Case cases[] = {
        {"empty", [](const std::string&) { return std::string(); }, recovered, all_renamed},
        {"random bytes", [](const std::string&) { return std::string(64, '\xEE'); }, recovered, all_renamed},
        {"only the header", [](const std::string& list) { return list.substr(0, 21); }, recovered, all_renamed},
        {"cut in the second entry",
         [](const std::string& list) { return list.substr(0, 50); },
         {{L"Anna", "0"}, {L"Player 2", "1"}, {L"Player 3", "2"}},
         {"The names of 2 players of the damaged list are lost", all_renamed[1], all_renamed[2]}},
        {"a count no list could hold, then random bytes",
         [](const std::string& list) { return list.substr(0, 17) + "\x5E\x8A\x9A\x79" + std::string(40, '\xEE'); },
         recovered,
         {"The damaged player list gives no believable count of players", all_renamed[0], all_renamed[1], all_renamed[2]}},
        {"bytes after the last entry",
         [](const std::string& list) { return list + "x"; },
         {{L"Anna", "0"}, {L"Boris", "1"}, {L"Clara", "2"}},
         {}},
        {"an id that is no folder number, a name like a recovered one",
         [this](const std::string&) {
             // Replaces the list on disk and hands back its bytes. The id "01" is dropped, but
             // folder 1 still holds a profile, so its player returns. The usual name "Player 2" is
             // taken by folder 2, which gives "Player 2 (2)".
             WriteList({{L"Anna", "0"}, {L"Boris", "01"}, {L"Player 2", "2"}}, 3);
             return core_test::read_file(At("user_names.dat"));
         },
         {{L"Anna", "0"}, {L"Player 2", "2"}, {L"Player 2 (2)", "1"}},
         {"Player list entry dropped: the id of \"Boris\" is no free folder number",
          comes_back + "\"Player 2 (2)\" (folder 1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the copy kept by the round before. Otherwise this round's copy would be named
        // .bad2, and the ids would not start at 0.
        fs::remove_all(Profiles());
        const std::string damaged = c.damage(ThreePlayers());
        core_test::write_file(At("user_names.dat"), damaged);
        // The log grows over the rounds, so its length is noted here and only the part after it is
        // searched for this round's lines.
        const std::size_t logged_before = log_text().size();
        Users users(Profiles());
        const std::string logged = log_text().substr(logged_before);
        EXPECT_EQ(logged.find("2040195678"), std::string::npos) << "a count read from garbage\n" << logged;
        EXPECT_EQ(Entries(users), c.expected);
        EXPECT_EQ(core_test::read_file(At("user_names.dat.bad")), damaged);
        EXPECT_NE(log_text().find("The player list " + At("user_names.dat") + " cannot be read whole"), std::string::npos);
        EXPECT_NE(log_text().find("The damaged player list is kept as " + At("user_names.dat.bad")), std::string::npos);
        std::size_t renamed = 0;
        for (const std::string& line : c.told) {
            EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
            renamed += line.find(comes_back) != std::string::npos;
        }
        // Counting both ways catches a player renamed without need. With bytes after the last
        // entry, for example, told is empty and the log must hold no such line at all.
        std::size_t renamed_logged = 0;
        for (std::size_t at = logged.find(comes_back); at != std::string::npos; at = logged.find(comes_back, at + 1))
            ++renamed_logged;
        EXPECT_EQ(renamed_logged, renamed) << logged;
        ExpectWrittenWhole(c.expected);
        EXPECT_FALSE(fs::exists(At("user_names.dat.bad2")));
        // A player comes back with the profile and folder it had.
        EXPECT_EQ(users.load_user(c.expected[1].first)->id(), c.expected[1].second);
        EXPECT_TRUE(fs::exists(At(c.expected[1].second + "/user.dat")));
    }
}

// Only numbered folders with a profile are players; a second damage keeps
// the first copy.
TEST_F(DamagedListTest, OnlyFoldersWithAProfileComeBackAndEarlierCopiesStay)
{
    ThreePlayers();
    fs::remove(At("1/user.dat"));
    core_test::write_file(At("1/game.sav"), "a save without a player");
    fs::create_directories(At("7"));
    // "01" holds a profile but is not how folder 1 is written, so it must not produce a player.
    // Folder 1 has a save but no profile, and folder 7 is empty.
    fs::create_directories(At("01"));
    core_test::write_file(At("01/user.dat"), "x");
    core_test::write_file(At("user_names.dat.bad"), "an earlier copy");
    core_test::write_file(At("user_names.dat"), "damaged");
    Users users(Profiles());
    // The gap stays: folder 2 is "Player 3" although only two players return, since the name
    // follows the folder and not the position.
    EXPECT_EQ(Entries(users), (Entries_{{L"Player 1", "0"}, {L"Player 3", "2"}}));
    for (const char* id : {"1", "7"})
        EXPECT_NE(
            log_text().find("The player folder " + At(id) + " holds no profile and is left out of the rebuilt player list"),
            std::string::npos)
            << id;
    EXPECT_EQ(core_test::read_file(At("user_names.dat.bad")), "an earlier copy");
    EXPECT_EQ(core_test::read_file(At("user_names.dat.bad2")), "damaged");
    // A new player does not take the folder that holds a save.
    EXPECT_EQ(users.add_user(L"Dora")->id(), "3");
}

// While the damaged list cannot be kept aside, nothing writes over it; the
// players still come back for this run.
TEST_F(DamagedListTest, ADamagedListThatCannotBeKeptAsideIsNeverWrittenOver)
{
    ThreePlayers();
    core_test::write_file(At("user_names.dat"), "damaged");
    // Makes writes fail as on a full disk, only while the constructor tries to keep the damaged
    // list aside.
    platform::set_write_failure_for_tests(ENOSPC);
    Users users(Profiles());
    // Writes work again from here on. The list staying unchanged below therefore shows that Users
    // remembers the failure and holds back, not that the disk refused.
    platform::set_write_failure_for_tests(0);
    EXPECT_EQ(Entries(users), (Entries_{{L"Player 1", "0"}, {L"Player 2", "1"}, {L"Player 3", "2"}}));
    EXPECT_FALSE(fs::exists(At("user_names.dat.bad")));
    EXPECT_NE(
        log_text().find("The damaged player list could not be kept aside and is not written over: " + At("user_names.dat")),
        std::string::npos);
    users.add_user(L"Dora");
    users.delete_user(L"Player 1");
    EXPECT_EQ(core_test::read_file(At("user_names.dat")), "damaged");
    EXPECT_NE(log_text().find("The player list is not written"), std::string::npos);
    // The changes still apply in memory, so the game can go on with them until it ends.
    EXPECT_TRUE(users.has_user(L"Dora"));
}

TEST_F(UsersTest, AFailedWriteLeavesTheOldFileAndIsLogged)
{
    Users users(Profiles());
    users.add_user(L"Anna");
    const std::string before = core_test::read_file(At("user_names.dat"));
    // A folder in the way of the temporary file.
    fs::create_directories(At("user_names.dat.tmp"));
    users.add_user(L"Boris");
    EXPECT_EQ(core_test::read_file(At("user_names.dat")), before);
    EXPECT_NE(log_text().find("Profile file not written"), std::string::npos);
}

// A profile or list that cannot be written says in which folder and why, so
// the player can be told; a profiles folder under a file stops even a user
// whom permissions do not stop.
TEST_F(UsersTest, AFailedSaveSaysWhereAndWhy)
{
    // A plain file stands where a folder is needed, so creating anything below it fails with
    // ENOTDIR, whose system text is "Not a directory".
    core_test::write_file(folder / "blocked", "a file");
    Users users(folder / "blocked/profiles");
    // add_user gives a usable player even though the list could not be written; the failure is
    // only logged at this point.
    const std::shared_ptr<User> anna = users.add_user(L"Anna");
    talvo::kiln::WriteFailure failure;
    EXPECT_FALSE(users.save_user(anna, &failure));
    // The folder reported is the one that could not be used: the player's own for a profile, the
    // profiles folder for the list.
    EXPECT_EQ(failure.folder, folder / "blocked/profiles/0");
    EXPECT_EQ(failure.reason, "Not a directory");
    talvo::kiln::WriteFailure list;
    EXPECT_FALSE(users.save_list(&list));
    EXPECT_EQ(list.folder, folder / "blocked/profiles");
    EXPECT_EQ(list.reason, "Not a directory");
    EXPECT_NE(log_text().find("Profile file not written: cannot create the folder " + folder / "blocked/profiles/0" +
                              " (Not a directory)"),
              std::string::npos)
        << log_text();

    Users fine(Profiles());
    // Passed to two successful saves in turn and must stay unset, so failed() can be asked after a
    // save without other checks.
    talvo::kiln::WriteFailure none;
    EXPECT_TRUE(fine.save_user(fine.add_user(L"Boris"), &none));
    EXPECT_TRUE(fine.save_list(&none));
    EXPECT_FALSE(none.failed());
}

class UsersReplayTest : public apptest::AppFixture {
protected:
    // This fixture builds on the application double and not on LogFixture, so it brings its own
    // temporary folder.
    core_test::TempFolder folder;
    std::string Profiles() const { return folder / "profiles"; }
};

TEST_F(UsersReplayTest, PlaybackChangesNoFileButTheListInMemory)
{
    {
        // The block writes real files before any playback starts, giving the checks at the end
        // something that could be harmed.
        Users users(Profiles());
        users.save_user(users.add_user(L"Anna"));
        users.set_last_user(L"Anna");
    }
    const std::string list = core_test::read_file(Profiles() + "/user_names.dat");
    apptest::TestApp app;
    app.Demo().StartPlaying();
    // Because the recorded slot is empty, Anna from the disk is not in this list, and deleting her
    // must not reach her real folder.
    Users users(Profiles()); // reads the (empty) recorded slot
    users.add_user(L"Boris");
    users.delete_user(L"Anna");
    users.set_last_user(L"Boris");
    users.save_user(users.add_user(L"Clara"));
    EXPECT_EQ(users.names(), (Users::Names{L"Boris", L"Clara"}));
    app.Demo().EndPlayback();
    // Compared after playback has ended, so a write merely put off until then would show as well.
    EXPECT_EQ(core_test::read_file(Profiles() + "/user_names.dat"), list);
    EXPECT_TRUE(fs::exists(Profiles() + "/0/user.dat"));
    EXPECT_FALSE(fs::exists(Profiles() + "/1"));
    EXPECT_EQ(Users(Profiles()).last_user(), L"Anna");
}

TEST_F(UsersReplayTest, AReplayReadsTheRecordedProfilesAfterTheyChanged)
{
    {
        Users users(Profiles());
        auto user = users.add_user(L"Anna");
        user->strings() = {"recorded"};
        users.save_user(user);
        users.set_last_user(L"Anna");
    }
    // Holds the recorded files by name with their bytes, and outlives the application that
    // recorded them.
    std::map<std::string, std::vector<std::uint8_t>> store;
    {
        apptest::TestApp app;
        app.Demo().StartRecording();
        // Created after recording starts, because the constructor reads the list and that read has
        // to be captured.
        Users users(Profiles());
        EXPECT_EQ(users.last_user(), L"Anna");
        EXPECT_EQ(users.load_user(L"Anna")->strings(), (std::set<std::string>{"recorded"}));
        app.Demo().StopRecording();
        store = app.Demo().RecordedFiles();
    }
    // One for each file read above: the list, the last-user file and Anna's profile.
    EXPECT_EQ(store.size(), 3u);
    // With the disk emptied, the replay can only get its answers from the recording.
    fs::remove_all(Profiles());
    apptest::TestApp app;
    app.Demo().StartPlaying({}, apptest::RecordingOfFiles(store));
    Users users(Profiles());
    EXPECT_EQ(users.last_user(), L"Anna");
    const auto user = users.load_user(L"Anna");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->strings(), (std::set<std::string>{"recorded"}));
    app.Demo().EndPlayback();
    // Playback must not bring the folder back, neither by reading nor by writing a fresh profile.
    EXPECT_FALSE(fs::exists(Profiles()));
}

// A recording made over a damaged list plays back with the same players
// and leaves the disk alone.
TEST_F(UsersReplayTest, AReplayOverADamagedListFindsThePlayersTheRecordingFound)
{
    {
        Users users(Profiles());
        users.save_user(users.add_user(L"Anna"));
        users.save_user(users.add_user(L"Boris"));
    }
    const std::string list = core_test::read_file(Profiles() + "/user_names.dat");
    // Cuts into the last entry, Boris's, so Anna keeps her name and folder 1 has to be recovered.
    core_test::write_file(Profiles() + "/user_names.dat", list.substr(0, list.size() - 3));
    std::map<std::string, std::vector<std::uint8_t>> store;
    std::vector<std::pair<std::wstring, std::string>> recorded;
    {
        apptest::TestApp app;
        app.Demo().StartRecording();
        Users users(Profiles());
        for (std::size_t i = 0; i < users.entry_count(); ++i)
            recorded.push_back(users.entry(i));
        app.Demo().StopRecording();
        store = app.Demo().RecordedFiles();
    }
    // Fatal, because the next check indexes the second entry.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1], (std::pair<std::wstring, std::string>{L"Player 2", "1"}));
    // Taken after the recording run, which has already repaired the list; playback is measured
    // against this state and not against the damaged bytes.
    const std::string written = core_test::read_file(Profiles() + "/user_names.dat");
    apptest::TestApp app;
    app.Demo().StartPlaying({}, apptest::RecordingOfFiles(store));
    Users users(Profiles());
    app.Demo().EndPlayback();
    EXPECT_EQ(users.entry_count(), 2u);
    // The count check above does not stop the test, so the loop is bounded by both sizes.
    for (std::size_t i = 0; i < users.entry_count() && i < recorded.size(); ++i)
        EXPECT_EQ(users.entry(i), recorded[i]);
    EXPECT_EQ(core_test::read_file(Profiles() + "/user_names.dat"), written);
    // A second copy would appear under this name if playback carried out the recovery on the real
    // disk.
    EXPECT_FALSE(fs::exists(Profiles() + "/user_names.dat.bad2"));
}

} // namespace

} // namespace users_test
