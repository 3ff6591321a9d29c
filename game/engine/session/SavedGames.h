#pragma once
// A player's saved game: "game.sav" in the player's folder, with up to ten
// backups game1.sav (the newest) to game10.sav.
//
// A save is written whole into "game.sav.tmp" and flushed to the disk
// first; only then are the backups shifted up by one (game10.sav dropped),
// "game.sav" moved to game1.sav and the temporary file renamed to
// "game.sav". A write that fails before the shift shifts nothing. A final
// rename that fails leaves the shift done and no "game.sav" (as does a
// crash between the two steps), so the save before it is game1.sav. A
// failed save removes its temporary file (a crash may leave it; the next
// save truncates it), is logged and says where and why it failed, so the
// player can be told; the complete save before it always stays under a
// name that loading tries.
//
// Loading tries "game.sav", then game1.sav to game10.sav. A candidate is
// read whole (the game, the statistics block, the resource manager's
// ignore sets) before anything of it is applied; a damaged, truncated or
// newer one is logged by name, left on disk, and the next older one tried.
// Whether a save exists asks for the same eleven files, so the menu offers
// to continue whenever a load has a file to try.
//
// A file that a newer version of the game wrote (a block of a version this
// one does not know) is never moved or deleted once a load has found it:
// saves and their backups rotate through the other places, and deleting
// the ended game keeps it. The newer version finds it where it left it.
//
// File layout: the object-stream header, int32 0, the game by reference,
// the statistics block, the resource manager's block. The game's record,
// like every object record in it, is a head (identity, class name and, when
// the header's flags say so, the body's length) and a body that is what the
// class's own `save` writes (read back by its `load`); an object that a
// `save` writes goes in the same way, whole the first time and as a
// reference after. This file knows none of the game's fields.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/SavedGameLoad.h"
#include "studio/kiln/SafeSave.h"

namespace talvo::kiln_game::logic {
class BaseGame;
class User;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

// The file operations of a save, which tests replace to make a step fail.
class SaveFileSystem {
public:
    virtual ~SaveFileSystem();
    virtual bool exists(const std::string& path);
    // Creates the missing folders of the path (not the file itself).
    virtual bool make_folders(const std::string& path);
    // A handle of a new, empty file for writing; -1 on failure.
    virtual int open_for_writing(const std::string& path);
    virtual bool write(int file, const char* bytes, std::size_t count);
    // Down to the disk.
    virtual bool flush(int file);
    virtual bool close(int file);
    // The target must not exist, except for the last step of a save.
    virtual bool rename(const std::string& from, const std::string& to);
    virtual bool remove(const std::string& path);
};

// The installed file operations (the platform's unless a test installed
// others); set returns the ones before.
SaveFileSystem& save_file_system();
SaveFileSystem* set_save_file_system(SaveFileSystem* files);

// Writes the player's saved game; nothing while a recorded run is played
// back, nor without a game. False when nothing was saved (logged); when the
// save was tried and failed, the failure says in which folder and why.
bool save_game(const std::shared_ptr<logic::BaseGame>& game, const std::shared_ptr<logic::User>& player,
               talvo::kiln::WriteFailure* failure = nullptr);

// Where the game goes when the player gives up on a failed save.
enum class LeaveTo { menu, desktop };
// Tells the player that the game could not be saved, in which folder and
// why, and asks whether to go on playing (true) or to leave all the same,
// losing what was done since the last save. Going on is the default when
// leaving is for the menu; quitting is, when the player asked to quit.
// Asked through the installed player's questions (NotInstalled without).
bool goes_on_after_failed_save(const talvo::kiln::WriteFailure& failure, LeaveTo leave);
// The bytes save_game writes for the game; empty when it could not be
// serialised (logged).
std::string saved_game_bytes(const std::shared_ptr<logic::BaseGame>& game);
// The newest saved game of the player that reads whole, its statistics and
// ignore sets applied, and what was passed over to reach it.
logic::SavedGameLoad load_saved_game(const std::shared_ptr<logic::User>& player);
// The game alone; empty when no file reads whole.
std::shared_ptr<logic::BaseGame> load_game(const std::shared_ptr<logic::User>& player);
// Whether any file that load_game tries exists: "game.sav" or a backup. A
// replay gets the answer its recording got.
bool save_exists(const std::shared_ptr<logic::User>& player);
// Deletes "game.sav" and its backups (the game has ended): neither the menu
// nor a load finds the ended game again. A replay deletes nothing.
void delete_save(const std::shared_ptr<logic::User>& player);

} // namespace talvo::kiln_game::kv_engine
