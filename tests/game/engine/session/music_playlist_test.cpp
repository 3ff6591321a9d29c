// The background music's playlist over a file-existence double and a
// recording music back end: songs found by number up to the first gap,
// pauses between songs, shuffled rounds without repeats across rounds, the
// mode's settings read once, and the old song fading out at a mode change.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "game/engine/session/MusicPlaylist.h"
#include "platform/posix/crand.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/core_fixture.h"
#include "talvo/properties/PropertySet.h"

namespace music_playlist_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;

class MusicDouble : public kv::MusicPlaylistBackend {
public:
    std::set<std::string> files;
    std::set<std::string> broken;
    std::vector<std::string> played; // file names, in order
    std::map<std::int32_t, std::string> loaded;
    std::map<std::int32_t, bool> playing;
    std::map<std::int32_t, double> fades;
    // Ids start at 1 and go up with each song loaded; -1 is kept for a failed load.
    std::int32_t next_id = 1;
    std::uint64_t version = 0;        // bumped by songs()
    std::map<std::string, int> asked; // file_exists calls per file

    std::int32_t load_music(const std::string& path) override
    {
        if (broken.count(path))
            return -1;
        loaded[next_id] = path;
        return next_id++;
    }
    void play_music(std::int32_t id) override
    {
        // at() throws for an id that was not loaded or is already unloaded, so playing such a song
        // fails the test.
        played.push_back(loaded.at(id));
        playing[id] = true;
    }
    // An id not seen before counts as not playing.
    bool is_music_playing(std::int32_t id) override { return playing[id]; }
    void unload_music(std::int32_t id) override { loaded.erase(id); }
    // The speed is only recorded and the song goes on playing until end_song(), which lets a test
    // look at the time in between.
    void fade_out_music(std::int32_t id, double speed) override { fades[id] = speed; }
    bool file_exists(const std::string& path) override
    {
        ++asked[path];
        return files.count(path) != 0;
    }
    std::uint64_t files_version() override { return version; }

    void songs(const std::string& mode, std::initializer_list<int> numbers)
    {
        for (int n : numbers)
            files.insert(kv::MusicPlaylist::song_path(mode, n));
        // One step per call, after the files are in place. The playlist searches again for names
        // it has missed when this number changes, so adding to files directly would go unnoticed.
        ++version;
    }
    // Ends the song that plays.
    void end_song()
    {
        // Ends every song, including one that is fading; the playlist can learn of it through
        // is_music_playing() at its next update.
        for (auto& [id, on] : playing)
            on = false;
    }
};

class Playlist : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are reached through this global instance, so it must be in place before a
        // playlist enters a mode. TearDown() takes it back before the selecter is destroyed.
        talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
        const std::string file = folder / "common.xml";
        // The unnamed stream closes at the end of the statement, so the file is complete when it
        // is registered.
        std::ofstream(file) << "<root/>";
        selecter.register_property_manager(talvo::kiln::common_property_manager_id, file);
        // A fixed seed makes the shuffled rounds come out the same in each run.
        platform::csrand(3);
    }
    void TearDown() override
    {
        selecter.close_all();
        talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
    }
    void setting(const std::string& mode, const std::string& key, const std::string& value)
    {
        auto* manager = selecter.find_property_manager(talvo::kiln::common_property_manager_id);
        const std::string path = "root/common/music/" + mode;
        // A setting may be given twice for a mode, so an existing property set and property are
        // reused and changed in place.
        talvo::properties::Properties* set = manager->find(path);
        if (!set)
            set = manager->create(path);
        if (talvo::properties::Property* property = set->own_property(key))
            property->set_value(value);
        else
            set->add_property(std::make_shared<talvo::properties::Property>(key, value));
    }
    // Plays n songs to their end, one update per second between them.
    std::vector<std::string> play(kv::MusicPlaylist& playlist, int n)
    {
        const std::size_t before = music.played.size();
        // The limit of 1000 updates ends the loop for a playlist that stays silent; the result
        // then holds fewer than n songs, and a comparison with the expected list fails.
        for (int guard = 0; music.played.size() < before + n && guard < 1000; ++guard) {
            playlist.update(1.0f);
            music.end_song();
        }
        return {music.played.begin() + static_cast<long>(before), music.played.end()};
    }

    core_test::TempFolder folder;
    talvo::kiln::PropertyManagerSelecter selecter;
    MusicDouble music;
};

TEST_F(Playlist, SongsAreFoundByNumberUpToTheFirstGap)
{
    EXPECT_EQ(kv::MusicPlaylist::song_path("menu", 0), "data/musics/menu.ogg");
    EXPECT_EQ(kv::MusicPlaylist::song_path("menu", 12), "data/musics/menu_12.ogg");
    EXPECT_EQ(kv::MusicPlaylist::song_path("../x", 1), "data/musics/.._x_1.ogg") << "a mode names one file";

    // With 0, 1 and 3 present the search stops at the missing 2, so 3 is not played. A missing 0
    // is no gap: 1 and 2 alone are found. After the last song the round begins again.
    const struct {
        std::initializer_list<int> files;
        std::vector<int> played;
    } cases[] = {
        {{0, 1, 3}, {0, 1, 0, 1}},
        {{1, 2}, {1, 2, 1, 2}},
        {{0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        MusicDouble fresh;
        fresh.songs("menu", c.files);
        // The playlist and play() both work on the fixture's music, so the new double is copied
        // into it to drop the songs of the case before.
        music = fresh;
        kv::MusicPlaylist playlist(music);
        playlist.enter_music_mode("menu");
        std::vector<std::string> expected;
        for (int n : c.played)
            expected.push_back(kv::MusicPlaylist::song_path("menu", n));
        EXPECT_EQ(play(playlist, static_cast<int>(c.played.size())), expected);
    }

    MusicDouble none;
    music = none;
    kv::MusicPlaylist silent(music);
    silent.enter_music_mode("menu");
    for (int i = 0; i < 5; ++i)
        silent.update(1.0f);
    EXPECT_TRUE(music.played.empty());
    music.songs("menu", {0});
    // No time passes in this update, so the song found starts without a pause.
    silent.update(0.0f);
    EXPECT_EQ(music.played.size(), 1u) << "looked for again at the next attempt";
}

TEST_F(Playlist, AMissingSongIsLookedForOncePerVersionOfTheFiles)
{
    music.songs("menu", {0, 1});
    kv::MusicPlaylist playlist(music);
    playlist.enter_music_mode("menu");
    // Six songs are three rounds of songs 0 and 1. Each round asks for song 1 again, while the
    // answer for the missing song 2 is remembered.
    play(playlist, 6);
    EXPECT_EQ(music.asked.at(kv::MusicPlaylist::song_path("menu", 2)), 1) << "the gap after the last song";
    EXPECT_GE(music.asked.at(kv::MusicPlaylist::song_path("menu", 1)), 3) << "found songs are asked for each round";

    kv::MusicPlaylist silent(music);
    silent.enter_music_mode("intro");
    // Both 0 and 1 are asked for, because a mode may start at either; after that the two misses
    // hold until the version changes.
    for (int i = 0; i < 50; ++i)
        silent.update(0.1f);
    EXPECT_EQ(music.asked.at(kv::MusicPlaylist::song_path("intro", 0)), 1);
    EXPECT_EQ(music.asked.at(kv::MusicPlaylist::song_path("intro", 1)), 1);
    music.songs("intro", {0});
    silent.update(0.1f);
    EXPECT_EQ(music.played.back(), kv::MusicPlaylist::song_path("intro", 0)) << "a new version is searched afresh";
}

TEST_F(Playlist, APauseFollowsEachSongAndASongThatDoesNotLoadIsSkipped)
{
    setting("menu", "song_delay", "5");
    music.songs("menu", {0, 1});
    music.broken.insert(kv::MusicPlaylist::song_path("menu", 0));
    kv::MusicPlaylist playlist(music);
    playlist.enter_music_mode("menu");
    // The failed load starts the five-second pause; 4.8 and then 0.2 seconds use it up, and song 1
    // plays.
    playlist.update(0.1f);
    EXPECT_TRUE(music.played.empty()) << "song 0 does not load";
    playlist.update(4.8f);
    EXPECT_TRUE(music.played.empty());
    playlist.update(0.2f);
    ASSERT_EQ(music.played.size(), 1u);
    playlist.update(60.0f);
    EXPECT_EQ(music.played.size(), 1u) << "the pause does not run while a song plays";
    music.end_song();
    // The update that finds the song ended already counts toward the pause: 4 + 1 seconds bring
    // the second try of song 0. That fails and starts another pause of 5, after which song 1
    // plays.
    playlist.update(4.0f);
    EXPECT_EQ(music.played.size(), 1u);
    EXPECT_EQ(playlist.song(), -1) << "an ended song is unloaded";
    playlist.update(1.0f);
    EXPECT_EQ(music.played.size(), 1u) << "the failed song 0 is tried again";
    playlist.update(5.0f);
    EXPECT_EQ(music.played.size(), 2u);

    setting("menu", "song_delay", "0");
    playlist.enter_music_mode("");
    playlist.enter_music_mode("menu");
    // Song 0 fails again here. Were the new delay of 0 in use, song 1 would have started within
    // the next two updates.
    music.end_song();
    playlist.update(0.0f);
    playlist.update(1.0f);
    EXPECT_EQ(music.played.size(), 2u) << "the mode's first settings are kept";
}

TEST_F(Playlist, ShuffledRoundsNeverRepeatTheLastSong)
{
    setting("game", "random_shuffle", "true");
    music.songs("game", {0, 1});
    kv::MusicPlaylist playlist(music);
    playlist.enter_music_mode("game");
    // With two songs, rounds that may not begin with the last one played can only alternate, 0, 1,
    // 0, 1 or the reverse, here over 20 rounds.
    const std::vector<std::string> songs = play(playlist, 40);
    for (std::size_t i = 1; i < songs.size(); ++i)
        EXPECT_NE(songs[i], songs[i - 1]) << i;

    // Three more files under a new version join the running mode. 200 songs are about 40 rounds of
    // five, enough for all of them to turn up.
    music.songs("game", {2, 3, 4});
    std::map<std::string, int> counts;
    const std::vector<std::string> more = play(playlist, 200);
    for (const std::string& song : more)
        ++counts[song];
    EXPECT_EQ(counts.size(), 5u);
    for (std::size_t i = 1; i < more.size(); ++i)
        EXPECT_NE(more[i], more[i - 1]) << i;
}

TEST_F(Playlist, AModeChangeFadesTheOldSongAndStartsRightAfterIt)
{
    // The long pause belongs to the new mode, so its song starting at once after the old one shows
    // that no pause was applied.
    setting("game", "song_delay", "30");
    music.songs("menu", {0});
    music.songs("game", {0});
    kv::MusicPlaylist playlist(music);
    playlist.enter_music_mode("menu");
    playlist.update(0.0f);
    const std::int32_t menu = playlist.song();
    ASSERT_NE(menu, -1);
    playlist.enter_music_mode("menu");
    EXPECT_TRUE(music.fades.empty()) << "the same mode changes nothing";

    playlist.enter_music_mode("game");
    EXPECT_DOUBLE_EQ(music.fades.at(menu), 0.008);
    playlist.update(1.0f);
    EXPECT_EQ(playlist.song(), menu) << "kept while it fades";
    music.end_song();
    playlist.update(0.0f);
    ASSERT_EQ(music.played.size(), 2u) << "no pause before the new mode's first song";
    EXPECT_EQ(music.played.back(), "data/musics/game.ogg");

    const std::int32_t game = playlist.song();
    playlist.enter_music_mode("");
    EXPECT_EQ(music.fades.count(game), 1u);
    music.end_song();
    // 50 seconds pass, longer than the 30-second pause of the mode just left, so the silence is
    // not a pause still running.
    for (int i = 0; i < 5; ++i)
        playlist.update(10.0f);
    EXPECT_EQ(music.played.size(), 2u) << "silence after the empty mode";
    EXPECT_EQ(playlist.song(), -1);
}

} // namespace

} // namespace music_playlist_test
