#pragma once
// The game that the saved-game seeds hold and the fuzz target reads back,
// shared by the seed writer and the target: the engine's game with the
// parts of later layers left out, a plain scene, the scenario they name,
// and the folders a saved game lives in.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/engine/EngineClasses.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/KelvaneGameScenario.h"
#include "game/logic/PersistentFactories.h"
#include "studio/kiln/Paths.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace fuzz {

class SavedScene : public talvo::kiln_game::logic::BaseScene {
public:
    using BaseScene::BaseScene;
    void save(talvo::io::OStream& s) const override { BaseScene::save(s); }
    void load(talvo::io::IStream& s) override { BaseScene::load(s); }
};

// Reads its scenario but builds and prepares no scenes.
class SavedGame : public talvo::kiln_game::kv_engine::KelvaneGame {
public:
    using KelvaneGame::counters_;
    using KelvaneGame::current_scene_;
    using KelvaneGame::global_marks_;
    using KelvaneGame::no_auto_load_scenes_;
    using KelvaneGame::play_time_;
    using KelvaneGame::scenario_path_;
    using KelvaneGame::scene_index_;
    using KelvaneGame::scene_states_;
    using KelvaneGame::stored_actions_;

    void on_update(float) override {}
    void handle_action(const talvo::kiln_game::logic::BaseAction&) override {}

protected:
    void prepare_next_scenes_resources() override {}
};

inline const talvo::PersistentClass<SavedScene> saved_scene_class{"class fuzz::SavedScene"};
inline const talvo::PersistentClass<SavedGame> saved_game_class{"class fuzz::SavedGame"};

inline const char* const saved_game_scenario = "<root><kv_engine><scenario><scenes>"
                                               "<hall type=\"hidden_objects\"/><attic type=\"hidden_objects\"/>"
                                               "<cellar type=\"hidden_objects\"/></scenes></scenario></kv_engine></root>";

// Makes the folder the working folder with the scenario file, and its
// "appdata" the user-data folder; registers the engine's saved classes.
inline void enter_saved_game_folder(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder + "/xml/levels");
    fs::create_directories(folder + "/appdata");
    ::setenv("XDG_DATA_HOME", (folder + "/appdata").c_str(), 1);
    fs::current_path(folder);
    // The scenario, and an empty level for each of its scenes: a game does
    // not start without its scenes' levels.
    const auto write = [](const char* path, const char* text) {
        std::FILE* file = std::fopen(path, "wb");
        if (!file)
            std::abort();
        std::fputs(text, file);
        std::fclose(file);
    };
    write("xml/scenario.xml", saved_game_scenario);
    for (const char* level : {"xml/levels/hall.xml", "xml/levels/attic.xml", "xml/levels/cellar.xml"})
        write(level, "<root/>");
    talvo::kiln::set_user_folder_postfix("Talvorin/Orvelle/talvorin");
    talvo::kiln::set_language("en");
    talvo::kiln_game::kv_engine::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
    talvo::kiln_game::register_persistent_factories();
}

} // namespace fuzz
