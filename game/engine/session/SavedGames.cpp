/*
 * Writes, finds, loads and deletes the rotating files of a player's saved game. Saving goes
 * through serialise, rotation_places, write_whole, rotate_backups and a final rename, in that
 * order, so the old files stay untouched until the new bytes are complete on disk. Loading runs
 * from the newest file to the oldest and hands each to read_candidate, whose result is applied
 * only once it is complete. Both directions share newer_version_saves(), which a load fills and
 * which rotation and deletion consult. Saving, existence checks and deletion use the installed
 * SaveFileSystem, while loading opens its files directly with DemoIFStream.
 */
#include "game/engine/session/SavedGames.h"

#include <map>
#include <sstream>
#include <vector>

#include "game/engine/session/PlayerQuestions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/FileLayout.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/SavedGameLoad.h"
#include "game/logic/User.h"
#include "game/logic/Users.h"
#include "platform/posix/error.h"
#include "platform/posix/file.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/DemoIFStream.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/WebStatistics.h"
#include "talvo/Exception.h"
#include "talvo/Folder.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The stream exceptions a saved game is read with: end of data, a bad
// stream and an object of an unknown class.
constexpr unsigned read_exceptions = talvo::io::Stream::eofbit | talvo::io::Stream::badbit | talvo::io::Stream::skipbit;

SaveFileSystem*& installed_files()
{
    static SaveFileSystem* files = nullptr;
    return files;
}

using logic::detail::failed;

// The saved game's bytes; empty when it could not be serialised (logged).
std::string serialise(const std::shared_ptr<logic::BaseGame>& game)
{
    std::stringbuf bytes(std::ios::out | std::ios::binary);
    talvo::io::OStream out(&bytes, nullptr);
    // The order of the writes from here on is the file format: header, int32, game, statistics
    // block, ignores block. read_candidate reads in the same order, so a change on one side needs
    // its counterpart on the other.
    out.write_header();
    out.write_value(std::int32_t{0});
    talvo::io::write_shared_ref(out, game);
    talvo::kiln::WebStatistics::instance().write_game_block(out);
    // Without a resource manager an empty ignores block is still written, because read_candidate
    // reads one unconditionally.
    if (talvo::resources::GroupResourceManager* grm = talvo::kiln::group_resource_manager())
        grm->save_ignores(out);
    else
        talvo::resources::GroupResourceManager::write_ignores_block(out, {});
    // Checked once after all the writes; the empty string makes save_game stop before it touches
    // any file.
    if (failed(out))
        return {};
    return bytes.str();
}

std::string folder_of(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// The temporary file written, flushed and closed; removed on any failure.
bool write_whole(SaveFileSystem& files, const std::string& temporary, const std::string& bytes,
                 talvo::kiln::WriteFailure& failure)
{
    const auto failed_to = [&](const char* step) {
        talvo::kiln::set_write_failure(failure, folder_of(temporary), temporary + " " + step);
    };
    // The last error is cleared before each step, so that a code found after a failure belongs to
    // that step and not to an earlier call.
    platform::set_last_error(0);
    const int file = files.open_for_writing(temporary);
    if (file < 0) {
        failed_to("cannot be created");
        return false;
    }
    platform::set_last_error(0);
    bool ok = files.write(file, bytes.data(), bytes.size());
    if (!ok)
        failed_to("cannot be written");
    platform::set_last_error(0);
    if (ok && !files.flush(file)) {
        failed_to("cannot be flushed to the disk");
        ok = false;
    }
    platform::set_last_error(0);
    // The file is closed even after a failed write or flush, so the handle is not leaked. A failed
    // close is reported only when all went well before, which keeps the first failure as the one
    // the player is told.
    if (!files.close(file) && ok) {
        failed_to("cannot be closed");
        ok = false;
    }
    if (!ok)
        files.remove(temporary);
    return ok;
}

// The save files that a load found written by a newer version of the game,
// with their last-write times. They stay where they are: rotation passes
// over them and nothing deletes them. A file changed since is another one.
std::map<std::string, std::uint64_t>& newer_version_saves()
{
    static std::map<std::string, std::uint64_t> files;
    return files;
}

// Matches the path and the last-write time together, so a file rewritten since the load counts as
// an ordinary save again and may be rotated or deleted. Only files that a load in this process
// recorded are recognised.
bool from_newer_version(const std::string& path)
{
    const auto found = newer_version_saves().find(path);
    return found != newer_version_saves().end() && found->second == talvo::file_time(path.c_str());
}

// The places a save and its backups rotate through, newest first: "game.sav"
// and game1.sav to game10.sav, less those that hold a newer version's save.
std::vector<std::string> rotation_places(const std::string& id)
{
    std::vector<std::string> places;
    // Leaving a place out closes the gap in the list: if "game.sav" and game3.sav are kept, nine
    // places remain, game1.sav comes first and takes the new save, and game2.sav is followed
    // directly by game4.sav.
    for (int n = 0; n <= last_save_backup; ++n) {
        std::string path = save_file_path(id, n);
        if (!from_newer_version(path))
            places.push_back(std::move(path));
    }
    return places;
}

// The newest place becomes the next, each backup moves up one place, the
// one in the last place goes.
void rotate_backups(SaveFileSystem& files, const std::vector<std::string>& places)
{
    // With a single place the new save replaces the old one by its rename.
    if (places.size() < 2 || !files.exists(places.front()))
        return;
    // Finds the last occupied place by searching from the end; 0 means that there is no backup
    // yet. With files in places 0, 1 and 2 of eleven, highest is 2, and the places above it need
    // no work.
    std::size_t highest = 0;
    for (std::size_t k = places.size() - 1; k >= 1 && highest == 0; --k)
        if (files.exists(places[k]))
            highest = k;
    if (highest == places.size() - 1) {
        if (!files.remove(places.back()))
            talvo::log_error << "The oldest saved game could not be removed: " << places.back() << std::endl;
        --highest;
    }
    // Goes from the highest place down, so that the target of each rename has just been vacated.
    // With highest 2, place 2 moves to 3 and then place 1 to 2; the other direction would rename
    // onto a file still in use. Gaps are skipped and move up with the rest.
    for (std::size_t k = highest; k >= 1; --k) {
        if (files.exists(places[k]) && !files.rename(places[k], places[k + 1]))
            talvo::log_error << "A saved game's backup could not be moved: " << places[k] << std::endl;
    }
    if (!files.rename(places.front(), places[1]))
        talvo::log_error << "The saved game could not become a backup: " << places.front() << std::endl;
}

// What a saved game holds besides the game, applied only when all of it
// was read.
struct Candidate {
    std::shared_ptr<logic::BaseGame> game;
    talvo::kiln::WebStatistics::GameBlock statistics;
    talvo::resources::GroupResourceManager::IgnoreSets ignores;
};

// A saved game larger than this is not read.
constexpr std::int64_t max_saved_game_bytes = std::int64_t{256} << 20;

// The rest of the file in memory, in a stream that reads as the file's
// would (its header's flags): the object reader seeks and asks for its place
// often, which a memory stream answers without going to the disk.
std::string rest_of(talvo::io::IStream& in)
{
    const std::int64_t here = in.tellg();
    // Stays -1 when the end cannot be reached, which the test of end against here below then turns
    // into an exception.
    std::int64_t end = -1;
    if (here >= 0 && in.seekg(0, std::ios_base::end))
        end = in.tellg();
    if (here < 0 || end < here || !in.seekg(here))
        throw talvo::io::Failure("The saved game cannot be measured");
    // The limit is 256 << 20, or 268435456 bytes, and a file of exactly that size still passes. It
    // is tested before the string is allocated, so an oversized file costs no memory.
    if (end - here > max_saved_game_bytes)
        throw talvo::io::Failure("The saved game is too large");
    std::string bytes(static_cast<std::size_t>(end - here), '\0');
    if (!bytes.empty() && !in.read_bytes(bytes.data(), bytes.size()))
        throw talvo::io::Failure("i/o error");
    return bytes;
}

Candidate read_candidate(talvo::io::IStream& file)
{
    file.exceptions(read_exceptions);
    std::stringbuf bytes(rest_of(file), std::ios::in | std::ios::binary);
    talvo::io::IStream in(&bytes, nullptr);
    // No header is read from the memory stream, whose bytes start at the file's current position,
    // so the flags must be copied from the file's stream for the objects to be read in the right
    // form.
    in.set_flags(file.flags());
    in.clear();
    in.exceptions(read_exceptions);
    Candidate candidate;
    std::int32_t version = 0;
    in.read_value(version);
    talvo::io::read_shared_ref(in, candidate.game);
    // read_exceptions covers just three states, so a failure that raises nothing has to be looked
    // for here. Without this test a broken read could pass for a file that merely holds no game.
    if (failed(in))
        throw talvo::io::Failure("i/o error");
    if (!candidate.game)
        throw talvo::io::Failure("The saved game holds no game");
    candidate.statistics = talvo::kiln::WebStatistics::parse_game_block(in);
    candidate.ignores = talvo::resources::GroupResourceManager::read_ignores_block(in);
    if (failed(in))
        throw talvo::io::Failure("i/o error");
    return candidate;
}

} // namespace

std::string saved_game_bytes(const std::shared_ptr<logic::BaseGame>& game) { return serialise(game); }

SaveFileSystem::~SaveFileSystem() = default;

bool SaveFileSystem::exists(const std::string& path) { return platform::path_exists(platform::resolve_path(path).c_str()); }

bool SaveFileSystem::make_folders(const std::string& path) { return talvo::create_folders(path.c_str()); }

int SaveFileSystem::open_for_writing(const std::string& path)
{
    return platform::open_file(platform::resolve_path(path).c_str(),
                               {.write = true, .create = true, .truncate = true, .lock_for_writing = false});
}

bool SaveFileSystem::write(int file, const char* bytes, std::size_t count)
{
    std::size_t done = 0;
    // A write may take fewer bytes than offered: of 10 bytes it may take 6, and the next turn
    // offers the other 4 from offset 6. A result of zero counts as a failure too, otherwise the
    // loop might never end.
    while (done < count) {
        const std::int64_t wrote = platform::write_file(file, bytes + done, count - done);
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool SaveFileSystem::flush(int file) { return platform::sync_file(file); }

bool SaveFileSystem::close(int file) { return platform::close_file(file); }

bool SaveFileSystem::rename(const std::string& from, const std::string& to)
{
    return platform::rename_file(platform::resolve_path(from).c_str(), platform::resolve_path(to).c_str());
}

bool SaveFileSystem::remove(const std::string& path) { return platform::remove_file(platform::resolve_path(path).c_str()); }

SaveFileSystem& save_file_system()
{
    static SaveFileSystem platform_files;
    // The choice is made on each call, so an installed replacement works from the next call on,
    // and installing null brings the platform's operations back.
    SaveFileSystem* files = installed_files();
    return files ? *files : platform_files;
}

SaveFileSystem* set_save_file_system(SaveFileSystem* files)
{
    SaveFileSystem* before = installed_files();
    installed_files() = files;
    return before;
}

bool save_game(const std::shared_ptr<logic::BaseGame>& game, const std::shared_ptr<logic::User>& player,
               talvo::kiln::WriteFailure* failure)
{
    if (talvo::kiln::replaying_recorded_input())
        return false;
    talvo::ProfileBlock block("save_game");
    if (!game || !player) {
        talvo::log_error << "No game saved: " << (game ? "no player is chosen" : "no game is played") << std::endl;
        return false;
    }
    talvo::kiln::WriteFailure own;
    // why always refers to a real object, so the steps below fill it in without a null test. The
    // returns above this line, and the one after an exception, leave the caller's failure as it
    // was.
    talvo::kiln::WriteFailure& why = failure ? *failure : own;
    std::string path;
    std::string bytes;
    try {
        path = save_file_path(player->id(), 0);
        bytes = serialise(game);
    } catch (const std::exception& e) {
        // No folder to tell of: the player's id makes no file name.
        talvo::log_error << "No game saved: " << e.what() << std::endl;
        return false;
    }
    if (bytes.empty()) {
        why = {folder_of(path), "the game's data could not be written out", "the game could not be written into " + path};
        talvo::log_error << "No game saved: " << why.detail << std::endl;
        return false;
    }
    const std::vector<std::string> places = rotation_places(player->id());
    if (places.empty()) {
        why = {folder_of(path), "every saved game there was written by a newer version of the game",
               "every saved game in " + folder_of(path) + " was written by a newer version of the game"};
        talvo::log_error << "No game saved: every saved game of the player was written by a newer version of the game"
                         << std::endl;
        return false;
    }
    SaveFileSystem& files = save_file_system();
    // Built from the "game.sav" path before path is changed to the first usable place, so the
    // temporary name is the same for each save of a player, even when the new save ends up in
    // game1.sav.
    const std::string temporary = path + ".tmp";
    path = places.front();
    platform::set_last_error(0);
    if (!files.make_folders(path)) {
        talvo::kiln::set_write_failure(why, folder_of(path), "the folder " + folder_of(path) + " cannot be made");
        talvo::log_error << "No game saved: " << why.detail << std::endl;
        return false;
    }
    if (!write_whole(files, temporary, bytes, why)) {
        talvo::log_error << "No game saved: " << why.detail << std::endl;
        return false;
    }
    // The older saves start to move here, which is why the temporary file must already be complete
    // and closed. The shift has to precede the rename below, which would otherwise replace the
    // newest save instead of leaving it as a backup.
    rotate_backups(files, places);
    platform::set_last_error(0);
    if (!files.rename(temporary, path)) {
        talvo::kiln::set_write_failure(why, folder_of(path), temporary + " cannot be renamed to " + path);
        files.remove(temporary);
        talvo::log_error << "No game saved: " << why.detail << std::endl;
        return false;
    }
    return true;
}

bool goes_on_after_failed_save(const talvo::kiln::WriteFailure& failure, LeaveTo leave)
{
    const bool to_menu = leave == LeaveTo::menu;
    const std::string text = "The game could not be saved in the folder\n" + failure.folder + "\n" + failure.reason +
                             ".\n\nGo on playing? With No " + (to_menu ? "the game returns to the menu" : "the game ends") +
                             ", and what was done since the last save is lost.";
    // Just an explicit no leaves the game; a question that got no answer comes back as yes and
    // goes on, even when no was the preselected answer.
    const bool go_on = player_questions().ask_yes_no("Game not saved", text,
                                                     to_menu ? PlayerAnswer::yes : PlayerAnswer::no) != PlayerAnswer::no;
    talvo::log_warning << (go_on ? "The player goes on playing" : "The player leaves the game") << " without a save"
                       << std::endl;
    return go_on;
}

logic::SavedGameLoad load_saved_game(const std::shared_ptr<logic::User>& player)
{
    talvo::ProfileBlock block("load_game");
    logic::SavedGameLoad found;
    if (!player)
        return found;
    for (int n = 0; n <= last_save_backup; ++n) {
        std::string path;
        try {
            path = save_file_path(player->id(), n);
        } catch (const std::exception& e) {
            // The id is the same for each n, so trying the other backups would fail in the same
            // way; the search ends here.
            talvo::log_error << "No saved game loaded: " << e.what() << std::endl;
            return found;
        }
        // An earlier verdict on this path is dropped before the file is read again, since another
        // file may stand there by now. If it still comes from a newer version, the handler below
        // records it afresh with its current time.
        newer_version_saves().erase(path);
        Candidate candidate;
        try {
            talvo::kiln::DemoIFStream in(path.c_str());
            // A file that cannot be opened, as when that backup does not exist, is passed over
            // without setting either of the skipped flags.
            if (!in.is_open())
                continue;
            candidate = read_candidate(in);
        } catch (const talvo::ContentError&) {
            // The game's own files are damaged, not the save: no older save
            // would do better.
            throw;
        } catch (const talvo::io::IOVersionException& e) {
            talvo::log_error << "The saved game " << path << " cannot be read: a newer version of the game wrote it ("
                             << e.what() << "); it is kept, and an older one is tried" << std::endl;
            // A time of zero is not recorded, so the entry always holds a usable time for
            // from_newer_version to compare with.
            if (const std::uint64_t time = talvo::file_time(path.c_str()); time != 0)
                newer_version_saves()[path] = time;
            found.skipped_newer_version = true;
            found.current_needs_newer_version = found.current_needs_newer_version || n == 0;
            continue;
        } catch (const std::exception& e) {
            talvo::log_error << "The saved game " << path << " cannot be read (" << e.what() << "); an older one is tried"
                             << std::endl;
            found.skipped_damaged = true;
            continue;
        }
        // Nothing global has changed up to this point, so a file that failed halfway leaves no
        // statistics or ignore sets behind. From here on the candidate is accepted and its parts
        // are handed over.
        talvo::kiln::WebStatistics::instance().apply_game_block(candidate.statistics);
        if (talvo::resources::GroupResourceManager* grm = talvo::kiln::group_resource_manager())
            grm->apply_ignores(std::move(candidate.ignores));
        found.game = std::move(candidate.game);
        return found;
    }
    return found;
}

std::shared_ptr<logic::BaseGame> load_game(const std::shared_ptr<logic::User>& player)
{
    return load_saved_game(player).game;
}

bool save_exists(const std::shared_ptr<logic::User>& player)
{
    if (!player || !logic::Users::is_valid_id(player->id()))
        return false;
    // A replay gets the answer the recording got: it saves nothing, so the
    // disk does not follow the recorded run.
    return talvo::kiln::recorded_answer([&player] {
        SaveFileSystem& files = save_file_system();
        for (int n = 0; n <= last_save_backup; ++n)
            if (files.exists(save_file_path(player->id(), n)))
                return true;
        return false;
    });
}

void delete_save(const std::shared_ptr<logic::User>& player)
{
    // A replay leaves the player's saved games alone, as it writes none.
    if (talvo::kiln::replaying_recorded_input())
        return;
    if (!player || !logic::Users::is_valid_id(player->id()))
        return;
    SaveFileSystem& files = save_file_system();
    for (int n = 0; n <= last_save_backup; ++n) {
        const std::string path = save_file_path(player->id(), n);
        // The test for a newer version comes first, so such a file never reaches the removal. A
        // file that does not exist is no error and is not logged.
        if (from_newer_version(path))
            talvo::log_error << "The saved game " << path << " of a newer version of the game is kept" << std::endl;
        else if (files.exists(path) && !files.remove(path))
            talvo::log_error << "The saved game could not be deleted: " << path << std::endl;
    }
}

} // namespace talvo::kiln_game::kv_engine
