#pragma once
// Where the engine's content and the player's data live. Content paths are
// relative paths of the content tree (the "xml", "xml_" + language, "data"
// and "data_" + language folders, in the archives or as loose files);
// player-data paths begin with the user-data folder. Pieces are joined with
// "/".
//
// Constants are built at their first call, once for the process (a call
// from another thread meanwhile waits for it), and returned by reference;
// a build that throws is tried again at the next call. The language-bound
// ones keep the language current at their first build ("en" while none is
// set). Builders compose a new string at every call.
//
// Names that reach a path from content, saved games or the player list are
// checked: a player id is decimal digits (as the player list gives them), a
// scene's name is one name, and a sub-scene's takes no ".." step; each goes
// through the one check of names read from content (talvo/LeftOutFiles.h:
// no control character, no way outside the game's folders). A name at
// fault throws std::invalid_argument; an objects folder in the scenario at
// fault, taken from data/objects, names the scenario once with why, and
// the scene keeps its default folder.

#include <map>
#include <string>

#include "talvo/LeftOutFiles.h"

namespace talvo::kiln_game::kv_engine {

const std::string& xml_folder();                   // xml
const std::string& profiles_folder();              // {user data}profiles
const std::string& data_folder();                  // data
const std::string& properties_xml_path();          // xml/properties.xml
const std::string& language_properties_xml_path(); // xml_{lang}/properties_{lang}.xml
const std::string& resources_xml_path();           // xml/resources.xml
const std::string& language_xml_path();            // xml_{lang}/{lang}.xml
const std::string& user_defined_xml_path();        // xml/user_defined.xml
const std::string& high_scores_path();             // {profiles}/kv_engine.hs
const std::string& default_scores_xml_path();      // xml_{lang}/default_scores_{lang}.xml
const std::string& scenario_xml_path();            // xml/scenario.xml
const std::string& language_data_folder();         // data_{lang}
const std::string& particles_folder();             // data/psi
std::string sounds_folder();                       // data/sounds

// The number of the newest backup and of the oldest one kept.
inline constexpr int first_save_backup = 1;
inline constexpr int last_save_backup = 10;

// {profiles}/{id}/game.sav for backup 0, {profiles}/{id}/game{n}.sav for
// the others. Throws std::invalid_argument for an id that is not a player
// id or a negative number.
std::string save_file_path(const std::string& player_id, int backup);

// The scene's objects folder, or {folder}/sub_scenes/{sub} for a sub-scene
// (an empty sub-scene name means none).
std::string scene_objects_folder(const std::string& scene, const std::string& sub_scene = {});
std::string scene_sounds_folder(const std::string& scene);     // {folder}/sounds
std::string scene_mini_games_folder(const std::string& scene); // {folder}/mini_games

// The one check of names read from content for a scene's name, which names
// a folder and a level file: one name (no separator, not "." or ".."), with
// no control character.
talvo::ContentName check_scene_name(const std::string& name);

// The rest of the path below the folder ("a/b" of "data/objects/hall/a/b"
// below "data/objects/hall"); empty for a path that does not lie below it.
std::string path_below(const std::string& path, const std::string& folder);

// A name from the content as one part of a path: "/", "\" and ":" become
// "_", and "", "." and ".." become "_".
std::string safe_path_component(const std::string& name);

// Each scene's objects folder from "xml/scenario.xml" (the children of
// "root/kv_engine/scenario/scenes": their "objects_folder", else their own
// name, taken from data/objects; a later node of the same name wins), read
// once for the process at the first scene-folder query.
class ScenesObjectsFolders {
public:
    // The process-wide table.
    static const ScenesObjectsFolders& instance();

    // Reads the scenario file at the path (a missing or unreadable file, or
    // one without the node, gives no entries).
    explicit ScenesObjectsFolders(const std::string& scenario_path);

    // The stored folder, or data/objects/{scene} for a scene not listed.
    std::string objects_folder(const std::string& scene) const;
    const std::map<std::string, std::string>& folders() const noexcept { return folders_; }

private:
    std::map<std::string, std::string> folders_;
};

} // namespace talvo::kiln_game::kv_engine
