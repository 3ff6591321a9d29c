// Creating mini-game objects by kind: the built-in kinds make their classes,
// other kinds ask the creation hook and fall back to the default game, and a
// class that is not built fails loudly.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/logic/MiniGameCreation.h"
#include "game/logic/MiniGameCreationTesting.h"
#include "tables/MiniGameKinds.h"

namespace mini_game_creation_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

// A mini game of one class: it keeps the name it was made with.
class GameDouble : public logic::BaseSceneObject {
public:
    // Inside the parentheses name is the parameter, outside it is the member.
    explicit GameDouble(std::string name) : name(std::move(name)) {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    virtual std::string class_name() const = 0;

    std::string name;
};

// Makes a separate type for each row of the kind table, so a test can tell which class was made. N
// is the row number, and -1 stands for the default game.
template <int N>
class GameOf : public GameDouble {
public:
    using GameDouble::GameDouble;
    std::string class_name() const override
    {
        // The table is read only for N of 0 or more; for -1 the first branch is taken and the
        // index is never used.
        return N < 0 ? std::string(tables::default_mini_game_class)
                     : std::string(tables::mini_game_kinds[static_cast<std::size_t>(N)].class_name);
    }
};

// Expands to one bind call for each number in the sequence, in order: GameOf<0> under the class
// name of row 0, GameOf<1> under that of row 1 and so on.
template <int... N>
void bind_kinds(kv::MiniGameCreators& creators, std::integer_sequence<int, N...>)
{
    (creators.bind<GameOf<N>>(tables::mini_game_kinds[N].class_name), ...);
}

// Every class bound.
void bind_all(kv::MiniGameCreators& creators)
{
    // The sequence is as long as the table, so a new row is bound without a change here.
    bind_kinds(creators, std::make_integer_sequence<int, static_cast<int>(tables::mini_game_kinds.size())>{});
    // The default class has no row of its own and is bound separately. Binding a class twice
    // throws.
    creators.bind<GameOf<-1>>(tables::default_mini_game_class);
}

// Gives "(none)" for a null pointer as well, so a failed creation shows as a readable mismatch.
std::string class_of(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    const auto game = std::dynamic_pointer_cast<GameDouble>(object);
    return game ? game->class_name() : "(none)";
}

// Installs a hook for one test.
class HookScope {
public:
    // Setting a hook returns the one before it, which is kept here for the destructor.
    explicit HookScope(kv::mini_game_testing::CreationHook hook)
        : before_(kv::mini_game_testing::set_creation_hook(std::move(hook)))
    {
    }
    // Runs even when a failed ASSERT leaves the test early, so the hook can't leak into later
    // tests.
    ~HookScope() { kv::mini_game_testing::set_creation_hook(std::move(before_)); }

private:
    kv::mini_game_testing::CreationHook before_;
};

TEST(MiniGameCreation, KindsMakeTheirClassesNamedAfterTheGame)
{
    kv::MiniGameCreators creators;
    bind_all(creators);
    // The class name can't be derived from the kind: "monolith_plate" makes the Monolith class.
    // Nothing is trimmed or respelled, so "pipes " with a space and "find_differences" both end at
    // the default game.
    const struct {
        const char* kind;
        const char* class_name;
    } cases[] = {
        {"find_differencies", "FindDifferenciesMiniGameSceneObject"},
        {"pipes", "PipesMiniGameSceneObject"},
        {"monolith_plate", "MonolithMiniGameSceneObject"},
        {"star_sky", "StarSkyMiniGameSceneObject"},
        {"shoot_bats", "ShootBatsMiniGameSceneObject"},
        {"shyup", "ShyupMiniGameSceneObject"},
        {"bee_rondo", "BeeRondoMiniGameSceneObject"},
        {"swap_blocks", "SwapBlocksMiniGameSceneObject"},
        {"move_blocks", "MoveBlocksMiniGameSceneObject"},
        {"inventory_item_lock", "InventoryItemLockMiniGameSceneObject"},
        // Kinds are compared exactly.
        {"Pipes", "DefaultMiniGameSceneObject"},
        {"pipes ", "DefaultMiniGameSceneObject"},
        {"find_differences", "DefaultMiniGameSceneObject"},
        {"keypad", "DefaultMiniGameSceneObject"},
        {"", "DefaultMiniGameSceneObject"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto object = creators.create(c.kind, "game_1");
        EXPECT_EQ(class_of(object), c.class_name);
        // Ends the test on null before the next line follows the pointer.
        ASSERT_TRUE(object);
        EXPECT_EQ(std::dynamic_pointer_cast<GameDouble>(object)->name, "game_1");
        // The first object is still alive here, so a different address proves a second object.
        EXPECT_NE(creators.create(c.kind, "game_1"), object); // a new object each time
    }
}

TEST(MiniGameCreation, AnEmptyNameMakesNothingWhateverTheKind)
{
    kv::MiniGameCreators creators;
    bind_all(creators);
    int hook_calls = 0;
    // This hook would make a game if it were asked, so an unwanted call shows in the results as
    // well as in the counter.
    HookScope hook([&](const std::string&, const std::string&) {
        ++hook_calls;
        return std::make_shared<GameOf<0>>("hooked");
    });
    for (const char* kind : {"pipes", "keypad", ""})
        EXPECT_EQ(creators.create(kind, ""), nullptr) << kind;
    EXPECT_EQ(hook_calls, 0);

    // The empty name is checked before the class is looked up, so even with nothing bound the
    // result is null and not an exception.
    kv::MiniGameCreators unbound; // nothing is made, so nothing is missing
    EXPECT_EQ(unbound.create("pipes", ""), nullptr);
}

TEST(MiniGameCreation, TheHookIsAskedForOtherKindsOnly)
{
    kv::MiniGameCreators creators;
    bind_all(creators);
    std::vector<std::string> asked;
    // The return type is spelled out because the two return statements have different types.
    HookScope hook([&](const std::string& kind, const std::string& name) -> std::shared_ptr<logic::BaseSceneObject> {
        asked.push_back(kind + "/" + name);
        // Row 3 is neither the default game nor "pipes", and the "!" changes the name, so the
        // result can only be the hook's object.
        if (kind == "keypad")
            return std::make_shared<GameOf<3>>(name + "!");
        return nullptr;
    });

    EXPECT_EQ(class_of(creators.create("pipes", "p")), "PipesMiniGameSceneObject");
    const auto hooked = creators.create("keypad", "k");
    EXPECT_EQ(class_of(hooked), "StarSkyMiniGameSceneObject");
    EXPECT_EQ(std::dynamic_pointer_cast<GameDouble>(hooked)->name, "k!");
    // A hook that makes nothing leaves the kind to the default game.
    EXPECT_EQ(class_of(creators.create("slots", "s")), "DefaultMiniGameSceneObject");
    // "pipes" is missing because a built-in kind never reaches the hook. "slots" was asked first
    // and went to the default game only after the hook gave null.
    EXPECT_EQ(asked, (std::vector<std::string>{"keypad/k", "slots/s"}));
}

TEST(MiniGameCreation, TheProgramSetsNoHook)
{
    // Setting returns the hook that was there, which must be empty. This also fails if another
    // test leaves its hook in place.
    const auto none = kv::mini_game_testing::set_creation_hook(nullptr);
    EXPECT_FALSE(none);
}

// A kind whose class is not built never turns into the default game.
TEST(MiniGameCreation, AnUnboundClassFailsLoudly)
{
    kv::MiniGameCreators creators;
    // Only the default game is bound, so a quiet fallback for "shyup" would succeed and be
    // noticed.
    creators.bind<GameOf<-1>>(tables::default_mini_game_class);
    try {
        creators.create("shyup", "s");
        FAIL() << "no exception";
    } catch (const kv::MiniGameClassMissing& e) {
        // The message names both the kind and the class, so it tells which class has to be bound.
        EXPECT_STREQ(e.what(), "Mini game kind \"shyup\": its class ShyupMiniGameSceneObject is not built into the program");
    }
    // A kind outside the table still gets the default game; only a known kind with an unbound
    // class fails.
    EXPECT_EQ(class_of(creators.create("keypad", "k")), "DefaultMiniGameSceneObject");

    // The reverse case: a bound kind works without the default class, and the missing default is
    // reported only when an unknown kind needs it.
    kv::MiniGameCreators without_default;
    without_default.bind<GameOf<1>>("PipesMiniGameSceneObject");
    EXPECT_EQ(class_of(without_default.create("pipes", "p")), "PipesMiniGameSceneObject");
    EXPECT_THROW(without_default.create("keypad", "k"), kv::MiniGameClassMissing);
}

TEST(MiniGameCreation, TheProgramsCreatorsFailWhileNoMiniGameIsBuilt)
{
    // The empty name gives null here too, before it matters that no class is bound.
    EXPECT_EQ(kv::create_mini_game_object("pipes", ""), nullptr);
    EXPECT_THROW(kv::create_mini_game_object("pipes", "pipes_1"), kv::MiniGameClassMissing);
    // An unknown kind needs the default class, which the program doesn't have bound either, so it
    // throws as well.
    EXPECT_THROW(kv::create_mini_game_object("keypad", "k"), kv::MiniGameClassMissing);
}

TEST(MiniGameCreation, BindingTakesTheTablesClassesOnceEach)
{
    kv::MiniGameCreators creators;
    // Only class names from the table are accepted, so a misspelled one fails at binding and not
    // later at creation.
    EXPECT_THROW(creators.bind<GameOf<0>>("KeypadMiniGameSceneObject"), std::logic_error);
    EXPECT_THROW(creators.bind<GameOf<1>>("pipes"), std::logic_error); // a kind, not a class
    creators.bind<GameOf<1>>("PipesMiniGameSceneObject");
    // A second binding is refused and doesn't replace the first.
    EXPECT_THROW(creators.bind<GameOf<1>>("PipesMiniGameSceneObject"), std::logic_error);
    EXPECT_NE(creators.creator("PipesMiniGameSceneObject"), nullptr);
    // Looking up an unbound class gives null; it is create that turns this into an exception.
    EXPECT_EQ(creators.creator("ShyupMiniGameSceneObject"), nullptr);
}

} // namespace

} // namespace mini_game_creation_test
