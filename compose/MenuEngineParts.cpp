/*
 * Lets the menus drive the hidden-object engine without knowing its concrete classes. Games,
 * sessions and rules arrive as base-class references, are narrowed with dynamic_cast, and an
 * object of another type yields a neutral answer such as false, null or no_scene instead of an
 * error. The engine object keeps no state of its own, so one static instance serves all menus.
 * Installing it also sets the maker of the high-score table, and high_scores relies on that maker
 * to find its own table type in the session.
 */
#include "compose/MenuEngineParts.h"

#include "game/engine/session/Ambrith3Game.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/KelvaneGameScenario.h"
#include "game/engine/session/SavedGames.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/world/common/GameDifficultRules.h"

namespace compose {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

namespace {

// Gives null for a game of another class, so callers must test the result before use.
kv::KelvaneGame* kelvane(logic::BaseGame& game) { return dynamic_cast<kv::KelvaneGame*>(&game); }

} // namespace

std::shared_ptr<logic::BaseGame> KelvaneMenuEngine::create_game(GameKind kind)
{
    if (kind == GameKind::ambrith3)
        return std::make_shared<kv::Ambrith3Game>();
    // Any kind other than ambrith3 ends here, a kind added later included.
    return std::make_shared<kv::KelvaneGame>();
}

void KelvaneMenuEngine::set_difficulty_rules(logic::BaseGame& game, std::shared_ptr<talvo::io::Object> rules)
{
    // Rules of another class become null in the pointer cast, and that null is what the game is
    // given.
    if (kv::KelvaneGame* typed = kelvane(game))
        typed->set_difficulty_rules(std::dynamic_pointer_cast<kv::GameDifficultRules>(rules));
}

bool KelvaneMenuEngine::load_scenario(logic::BaseGame& game)
{
    kv::KelvaneGame* typed = kelvane(game);
    return typed && typed->init("root/kv_engine/scenario");
}

std::uint32_t KelvaneMenuEngine::scene_index(logic::BaseGame& game, const std::string& scene)
{
    kv::KelvaneGame* typed = kelvane(game);
    // The scenario may be absent, for example when load_scenario has not succeeded, and then the
    // answer is no_scene, as it is for a foreign game.
    return typed && typed->scenario() ? typed->scenario()->scene_index(scene) : no_scene;
}

bool KelvaneMenuEngine::start_scene(logic::BaseGame& game, std::uint32_t index)
{
    kv::KelvaneGame* typed = kelvane(game);
    return typed && typed->start_scene(index);
}

std::shared_ptr<talvo::io::Object> KelvaneMenuEngine::make_difficulty_rules(int mode)
{
    return std::make_shared<kv::KVGameDifficultRules>(mode);
}

std::string KelvaneMenuEngine::difficulty_mode_name(const talvo::io::Object& rules)
{
    const auto* typed = dynamic_cast<const kv::GameDifficultRules*>(&rules);
    return typed ? typed->mode_name() : "unknown";
}

bool KelvaneMenuEngine::save_exists(const std::shared_ptr<logic::User>& player) { return kv::save_exists(player); }

logic::SavedGameLoad KelvaneMenuEngine::load_game(const std::shared_ptr<logic::User>& player)
{
    return kv::load_saved_game(player);
}

logic::Users* KelvaneMenuEngine::users(logic::BaseGameSession& session)
{
    auto* typed = dynamic_cast<kv::KelvaneGameSession*>(&session);
    return typed ? &typed->users() : nullptr;
}

kv::HighScores* KelvaneMenuEngine::high_scores(logic::BaseGameSession& session)
{
    auto* typed = dynamic_cast<kv::KelvaneGameSession*>(&session);
    // The session holds its table through an interface. The cast succeeds for a table built by the
    // maker set in InstallMenuEngine; a missing table or one of another class gives null.
    auto* table = typed ? dynamic_cast<MenuHighScoreTable*>(typed->high_scores().get()) : nullptr;
    // Points into the session's table, so it must not be kept longer than that table lives.
    return table ? &table->table : nullptr;
}

void KelvaneMenuEngine::enter_music_mode(logic::BaseGameSession& session, const std::string& mode)
{
    auto* typed = dynamic_cast<kv::KelvaneGameSession*>(&session);
    // A session without music ignores the request.
    if (typed && typed->music())
        typed->music()->enter_music_mode(mode);
}

std::shared_ptr<Kiln::Image> KelvaneMenuEngine::scenario_complete_image(const logic::BaseAction& action)
{
    // The engine's game sends "scenario_complete" only as this record.
    if (action.key() != talvo::kiln_game::actions::scenario_complete)
        return nullptr;
    return static_cast<const kv::ScenarioCompleteRecord&>(action).screen;
}

void InstallMenuEngine()
{
    // Static, because the engine keeps only a plain pointer to it.
    static KelvaneMenuEngine engine;
    kv::set_menu_engine(&engine);
    kv::set_high_score_table_maker([] { return std::make_shared<MenuHighScoreTable>(); });
}

void ResetMenuEngine()
{
    kv::set_menu_engine(nullptr);
    kv::set_high_score_table_maker(nullptr);
}

} // namespace compose
