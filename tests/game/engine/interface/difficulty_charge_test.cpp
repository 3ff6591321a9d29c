// The difficulty queries with and without rules, and the hint charge's
// members: the clamped charge, the charge time under the difficulty factor,
// the hint button's place in the interface layer and the charge as the
// game's scripts read and fill it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/engine/interface/Ambrith3HintGameObject.h"
#include "game/engine/interface/DifficultyQueries.h"
#include "game/engine/interface/HintCharge.h"
#include "game/engine/interface/HintGameObject.h"
#include "game/engine/session/GameLua.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/world/common/GameDifficultRules.h"
#include "scripting/bindings/LuaEngineFaces.h"
#include "support/game/world/interface_harness.h"

namespace difficulty_charge_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;

TEST(DifficultyQueries, AGameWithoutRulesPlaysAsCasual)
{
    struct Case {
        const char* what;
        std::shared_ptr<kv::GameDifficultRules> rules;
        bool casual;
        float factor;
        std::string key;
        std::string suffixed;
    };
    // The factor is 1 for casual and for no rules, 2 for expert. The suffix is added blindly under
    // expert: an empty key becomes "_expert" and a key that already ends in it gets a second one,
    // so a caller must add it once only.
    const Case cases[] = {
        {"no rules", nullptr, true, 1.0f, "root/common/click_penalty", "root/common/click_penalty"},
        {"casual", std::make_shared<kv::KVGameDifficultRules>(0), true, 1.0f, "root/common/click_penalty",
         "root/common/click_penalty"},
        {"expert", std::make_shared<kv::KVGameDifficultRules>(1), false, 2.0f, "root/common/click_penalty",
         "root/common/click_penalty_expert"},
        {"expert, an empty key", std::make_shared<kv::KVGameDifficultRules>(1), false, 2.0f, "", "_expert"},
        {"expert, the suffix again", std::make_shared<kv::KVGameDifficultRules>(1), false, 2.0f, "a_expert",
         "a_expert_expert"},
    };
    for (const Case& c : cases) {
        kv::KelvaneGame game;
        game.set_difficulty_rules(c.rules);
        EXPECT_EQ(kv::is_casual_difficulty(game), c.casual) << c.what;
        EXPECT_EQ(kv::hint_charge_factor(game), c.factor) << c.what;
        // The suffix is appended in place, so each case works on a copy of its key.
        std::string key = c.key;
        kv::append_difficulty_suffix(game, key);
        EXPECT_EQ(key, c.suffixed) << c.what;
    }

    // Nothing is cached: a change of the game's rules is seen at once.
    kv::KelvaneGame game;
    // One game goes from expert rules to none, and the answer must follow: null rules bring back
    // casual play.
    game.set_difficulty_rules(std::make_shared<kv::KVGameDifficultRules>(1));
    EXPECT_FALSE(kv::is_casual_difficulty(game));
    game.set_difficulty_rules(nullptr);
    EXPECT_TRUE(kv::is_casual_difficulty(game));
}

// Gives the saving and loading empty bodies so that the class can be created, and makes the
// inherited members public so that a test can set a state directly.
class HintDouble : public kv::HintChargeAccess {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    using HintChargeAccess::charge_;
    using HintChargeAccess::charge_time_;
    using HintChargeAccess::hint_control_;
};

TEST(HintCharge, AddedChargeStaysBetweenEmptyAndFull)
{
    // The sum is held to the range 0 to 1: 0.8 + 0.5 = 1.3 gives 1, 0.3 - 1 = -0.7 gives 0, while
    // 0.25 + 0.5 = 0.75 passes unchanged. A negative amount is allowed and drains the charge.
    const struct {
        float start;
        float amount;
        float result;
    } cases[] = {{0.3f, -1.0f, 0.0f},  {1.0f, -1.0f, 0.0f}, {0.8f, 0.5f, 1.0f},
                 {0.25f, 0.5f, 0.75f}, {0.0f, -0.1f, 0.0f}, {0.5f, 0.0f, 0.5f}};
    for (const auto& c : cases) {
        HintDouble hint;
        // Written straight to the member, so that only the call below is under test.
        hint.charge_ = c.start;
        hint.add_charge(c.amount);
        EXPECT_FLOAT_EQ(hint.charge(), c.result) << c.start << " + " << c.amount;
    }
}

TEST(HintCharge, TheChargeTimeFollowsTheGamesDifficulty)
{
    auto game = std::make_shared<kv::KelvaneGame>();
    auto hint = std::make_shared<HintDouble>();
    // The base time stays at 60 throughout; the factor is applied on each call. Expert rules give
    // 60 * 2 = 120, and going back to casual gives 60 again, which a time scaled in place would
    // not.
    hint->charge_time_ = 60.0f;
    EXPECT_FLOAT_EQ(hint->effective_charge_time(), 60.0f) << "outside a game";
    game->add_game_object(hint);
    EXPECT_FLOAT_EQ(hint->effective_charge_time(), 60.0f) << "a game without rules";
    game->set_difficulty_rules(std::make_shared<kv::KVGameDifficultRules>(1));
    EXPECT_FLOAT_EQ(hint->effective_charge_time(), 120.0f);
    game->set_difficulty_rules(std::make_shared<kv::KVGameDifficultRules>(0));
    EXPECT_FLOAT_EQ(hint->effective_charge_time(), 60.0f);
    EXPECT_FALSE(hint->indicator_hidden());
    // Hiding the indicator must not switch on the hidden mode: the two are separate states.
    hint->set_indicator_hidden(true);
    EXPECT_TRUE(hint->indicator_hidden());
    EXPECT_FALSE(hint->hidden_mode());
}

using HintButton = guidetest::InterfaceHarness;

TEST_F(HintButton, LiesAboveThePanelsOtherButtons)
{
    auto game = std::make_shared<guidetest::GameDouble>();
    auto hint = std::make_shared<HintDouble>();
    game->add_game_object(hint);
    Start(game);
    // With no control yet the call does nothing, so it may come before the control is made.
    hint->attach_control();
    EXPECT_TRUE(screen->attached.empty()) << "no control, nothing placed";
    hint->hint_control_ = std::make_shared<talvo::kiln::Control>();
    hint->attach_control();
    ASSERT_EQ(screen->attached.size(), 1u);
    EXPECT_EQ(screen->attached[0].control, hint->hint_control_.get());
    EXPECT_EQ(screen->attached[0].layer, 1);
    // Order 2 within layer 1; the journal of the diary tests takes order 3 in the same layer.
    EXPECT_EQ(screen->attached[0].order, 2);
}

using ScriptedHint = guidetest::InterfaceHarness;

TEST_F(ScriptedHint, ScriptsReadAndChargeTheGamesHintObject)
{
    // The base time comes from the indicator's node, and both kinds of hint object must read it
    // from there: 60 under the expert factor of 2 gives the 120 expected below.
    Properties(R"(<root><gui><interface><hint><indicator charge_time="60"/></hint></interface></gui></root>)");
    const std::shared_ptr<kv::HintGameObject> kinds[] = {std::make_shared<kv::HintGameObject>(),
                                                         std::make_shared<kv::Ambrith3HintGameObject>()};
    // Each kind gets a game of its own, so neither the charge nor the rules carry over from one
    // pass to the next.
    for (const std::shared_ptr<kv::HintGameObject>& hint : kinds) {
        const char* kind = dynamic_cast<kv::Ambrith3HintGameObject*>(hint.get()) ? "layered" : "plain";
        kv::KelvaneGame game;
        game.set_difficulty_rules(std::make_shared<kv::KVGameDifficultRules>(1));
        game.add_game_object(hint);
        const std::shared_ptr<kv::LuaGameFace>& lua = game.lua().lua_game();
        EXPECT_FLOAT_EQ(lua->hint_energy(), 1.0f) << kind << ": a new hint object is full";
        EXPECT_FLOAT_EQ(lua->hint_charge_time(), 120.0f) << kind << ": under the expert factor";
        EXPECT_FALSE(lua->hint_hidden_mode()) << kind;
        // The charge runs 1 - 0.7 = 0.3, then 0.8, then 1.3 held to 1, then -1 held to 0. The
        // checks read it now through the script face and now from the object, so both must see the
        // same value.
        lua->charge_hint(-0.7f);
        EXPECT_FLOAT_EQ(hint->charge(), 0.3f) << kind;
        lua->charge_hint(0.5f);
        EXPECT_FLOAT_EQ(lua->hint_energy(), 0.8f) << kind;
        lua->charge_hint(0.5f);
        EXPECT_FLOAT_EQ(hint->charge(), 1.0f) << kind << ": held to full";
        lua->charge_hint(-2.0f);
        EXPECT_FLOAT_EQ(hint->charge(), 0.0f) << kind << ": held to empty";
        // The array still owns the hint object when this pass's game is destroyed, so it is taken
        // out of the game first.
        game.remove_game_object(hint.get());
    }
}

} // namespace

} // namespace difficulty_charge_test
