/*
 * Composes the paths of the engine's content and of the player's files. The constants share one
 * KeptLayout, whose slots are filled at first use and often from one another: the scenario table
 * needs the scenario path, which needs the xml folder. Such dependencies must not form a circle.
 * Scene paths go through that table, and save paths through the profiles folder, after the names
 * in them are checked.
 */
#include "game/logic/FileLayout.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "game/logic/FileLayoutTesting.h"
#include "game/logic/PropertyPaths.h"
#include "game/logic/Users.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/XmlDocument.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// A value built at its first use and kept until the layout is forgotten
// (tests only). A call meanwhile from another thread waits for the build; a
// build that throws keeps nothing.
template <class T>
class Kept {
public:
    // The lock is held while build runs, so build may ask other slots but never this one:
    // std::mutex is not recursive.
    template <class Build>
    const T& get(Build build)
    {
        // The usual path takes no lock. The acquire pairs with the release below, so a thread that
        // sees the pointer also sees the finished value.
        if (const T* value = value_.load(std::memory_order_acquire))
            return *value;
        std::lock_guard hold(lock_);
        // Tested again because another thread may have built the value while this one waited for
        // the lock. The store comes after build returns, so an exception leaves the pointer null
        // and the next call tries again.
        if (!value_.load(std::memory_order_relaxed))
            value_.store(new T(build()), std::memory_order_release);
        return *value_.load(std::memory_order_relaxed);
    }
    // The lock keeps out a build, but not readers that took the pointer without it, so no other
    // thread may be using the slot or a reference from it.
    void forget()
    {
        std::lock_guard hold(lock_);
        delete value_.exchange(nullptr);
    }

private:
    std::mutex lock_;
    std::atomic<const T*> value_{nullptr};
};

std::string current_language()
{
    std::string code = talvo::kiln::language();
    return code.empty() ? std::string("en") : code;
}

// The language of the three language files and their folder, taken when
// the first of them is built.
struct LanguageXml {
    // Must stay declared before folder, whose initializer reads it: "de" gives "xml_de".
    std::string code = current_language();
    std::string folder = "xml_" + code;
};

struct KeptLayout {
    Kept<LanguageXml> language;
    Kept<std::string> data_objects;
    Kept<std::string> xml;
    Kept<std::string> profiles;
    Kept<std::string> data;
    Kept<std::string> properties;
    Kept<std::string> language_properties;
    Kept<std::string> resources;
    Kept<std::string> language_file;
    Kept<std::string> user_defined;
    Kept<std::string> high_scores;
    Kept<std::string> default_scores;
    Kept<std::string> scenario;
    Kept<std::string> language_data;
    Kept<std::string> particles;
    Kept<ScenesObjectsFolders> scenes;

    void forget()
    {
        // A new string slot has to be added to this list as well, otherwise it keeps its old value
        // after a reset.
        for (Kept<std::string>* text :
             {&data_objects, &xml, &profiles, &data, &properties, &language_properties, &resources, &language_file,
              &user_defined, &high_scores, &default_scores, &scenario, &language_data, &particles})
            text->forget();
        language.forget();
        scenes.forget();
    }
};

// Being constinit, it is ready before dynamic initialization starts, so static objects of other
// files can call these functions. Kept does not delete its value on destruction, so the strings
// also last until the process ends.
constinit KeptLayout kept;

const LanguageXml& language_xml()
{
    return kept.language.get([] { return LanguageXml(); });
}

const std::string& data_objects_folder()
{
    return kept.data_objects.get([] { return data_folder() + "/objects"; });
}

// Does nothing when the check has passed; otherwise what begins the message, followed by the name
// and the reason.
void throw_name_fault(const talvo::ContentName& checked, const char* what, const std::string& name)
{
    if (!checked)
        TALVO_THROW(std::invalid_argument(std::string(what) + " \"" + talvo::shown_content_name(name) +
                                          "\" names nothing: " + checked.reason()));
}

} // namespace

const std::string& xml_folder()
{
    return kept.xml.get([] { return std::string("xml"); });
}

const std::string& profiles_folder()
{
    return kept.profiles.get([] { return talvo::kiln::user_file_path("profiles"); });
}

const std::string& data_folder()
{
    return kept.data.get([] { return std::string("data"); });
}

const std::string& properties_xml_path()
{
    return kept.properties.get([] { return xml_folder() + "/properties.xml"; });
}

const std::string& language_properties_xml_path()
{
    return kept.language_properties.get(
        [] { return language_xml().folder + "/properties_" + language_xml().code + ".xml"; });
}

const std::string& resources_xml_path()
{
    return kept.resources.get([] { return xml_folder() + "/resources.xml"; });
}

const std::string& language_xml_path()
{
    return kept.language_file.get([] { return language_xml().folder + "/" + language_xml().code + ".xml"; });
}

const std::string& user_defined_xml_path()
{
    return kept.user_defined.get([] { return xml_folder() + "/" + "user_defined" + ".xml"; });
}

const std::string& high_scores_path()
{
    return kept.high_scores.get([] { return profiles_folder() + "/kv_engine.hs"; });
}

const std::string& default_scores_xml_path()
{
    return kept.default_scores.get([] { return language_xml().folder + "/default_scores_" + language_xml().code + ".xml"; });
}

const std::string& scenario_xml_path()
{
    return kept.scenario.get([] { return xml_folder() + "/scenario.xml"; });
}

const std::string& language_data_folder()
{
    // Asks for the language itself instead of using language_xml(), so it is bound at its own
    // first call. If the language changes from "en" to "de" in between, "xml_en" stays in use
    // beside "data_de".
    return kept.language_data.get([] { return "data_" + current_language(); });
}

const std::string& particles_folder()
{
    return kept.particles.get([] { return data_folder() + "/psi"; });
}

std::string sounds_folder() { return data_folder() + "/sounds"; }

// The id becomes a folder name, so it is checked before it is joined. Backup 0 adds no number and
// 3 gives "game3.sav"; there is no upper limit here, so last_save_backup is for callers to keep.
std::string save_file_path(const std::string& player_id, int backup)
{
    if (!logic::Users::is_valid_id(player_id))
        TALVO_THROW(std::invalid_argument("Not a player id: " + player_id));
    if (backup < 0)
        TALVO_THROW(std::invalid_argument("Not a backup number: " + std::to_string(backup)));
    std::string path = profiles_folder() + "/" + player_id + "/game";
    if (backup != 0)
        path += std::to_string(backup);
    return path + ".sav";
}

// The scene name is checked before the table is asked, because for an unlisted scene the table
// joins the name to the path as it stands.
std::string scene_objects_folder(const std::string& scene, const std::string& sub_scene)
{
    throw_name_fault(check_scene_name(scene), "The scene name", scene);
    std::string folder = ScenesObjectsFolders::instance().objects_folder(scene);
    if (sub_scene.empty())
        return folder;
    // A sub-scene's name is a folder below the scene's: no step leaves it.
    talvo::ContentName sub =
        talvo::resolve_content_name(sub_scene, folder + "/" + sub_scenes_folder(), {.no_step_up = true});
    throw_name_fault(sub, "The sub-scene name", sub_scene);
    // A member is not moved implicitly on return, so without std::move the path would be copied.
    return std::move(sub.path);
}

std::string scene_sounds_folder(const std::string& scene) { return scene_objects_folder(scene) + "/sounds"; }

std::string scene_mini_games_folder(const std::string& scene) { return scene_objects_folder(scene) + "/mini_games"; }

// Different names can give the same result: "a/b" and "a:b" both become "a_b", so it does not keep
// names unique.
std::string safe_path_component(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return "_";
    std::string out = name;
    for (char& c : out)
        if (c == '/' || c == '\\' || c == ':')
            c = '_';
    return out;
}

std::string path_below(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return path;
    // The size test comes first so that the index is in range, and it asks for at least one
    // character after the separator: the folder itself gives an empty result. The separator test
    // keeps "data/objects/hallway/a" from counting as below "data/objects/hall".
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 || path[folder.size()] != '/')
        return {};
    return path.substr(folder.size() + 1);
}

talvo::ContentName check_scene_name(const std::string& name)
{
    return talvo::resolve_content_name(name, data_objects_folder(), {.one_name = true});
}

const ScenesObjectsFolders& ScenesObjectsFolders::instance()
{
    return kept.scenes.get([] { return ScenesObjectsFolders(scenario_xml_path()); });
}

ScenesObjectsFolders::ScenesObjectsFolders(const std::string& scenario_path)
{
    const talvo::kiln::xml::Document document(scenario_path);
    const talvo::kiln::xml::NodePtr scenes =
        talvo::kiln::xml::select_node(document.nodes(), "root/kv_engine/scenario/scenes");
    // The table stays empty, and objects_folder then gives the default folder for each scene.
    if (!scenes)
        return;
    for (const talvo::kiln::xml::NodePtr& child : scenes->children) {
        // A scene whose name fails the check is logged and left out; the remaining ones are still
        // read.
        if (!talvo::resolve_content_name(talvo::log_error, "scenario", scenario_path, child->name, data_objects_folder(),
                                         {.one_name = true}))
            continue;
        std::string folder = data_objects_folder() + "/" + child->name;
        if (const talvo::kiln::xml::Attribute* attribute = child->attribute("objects_folder")) {
            const std::string named = talvo::kiln::to_narrow_string(attribute->text());
            // An empty name keeps the folder's separator; one at fault
            // leaves the scene its own folder.
            if (named.empty())
                folder = data_objects_folder() + "/";
            else if (std::optional<std::string> path = talvo::resolve_content_name(
                         talvo::log_error, "scenario", scenario_path, named, data_objects_folder()))
                folder = std::move(*path);
        }
        // Assignment through the index replaces an earlier entry, which makes the last node of a
        // name win; emplace would keep the first.
        folders_[child->name] = std::move(folder);
    }
}

std::string ScenesObjectsFolders::objects_folder(const std::string& scene) const
{
    const auto it = folders_.find(scene);
    return it != folders_.end() ? it->second : data_objects_folder() + "/" + scene;
}

namespace file_layout_testing {

void reset() { kept.forget(); }

} // namespace file_layout_testing

} // namespace talvo::kiln_game::kv_engine
