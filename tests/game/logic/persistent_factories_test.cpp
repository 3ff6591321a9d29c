// The persistent names of the saved classes and their factories: the table,
// the order of registration, names that must find nothing, and older names
// that make the same class as the current one.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "game/logic/ObjectRefs.h"
#include "game/logic/PersistentFactories.h"
#include "support/game/logic/logic_fixture.h"
#include "tables/PersistentNames.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace persistent_factories_test {

namespace {

using logictest::memory;
using tables::FactoryGroup;
using talvo::kiln_game::PersistentFactories;
namespace logic = talvo::kiln_game::logic;

struct GameDouble : logic::BaseGameObject {
    static int live;
    std::int32_t value = 0;
    GameDouble() { ++live; }
    ~GameDouble() override { --live; }
    void save(talvo::io::OStream& s) const override { s.write_value(value); }
    void load(talvo::io::IStream& s) override { s.read_value(value); }
};
int GameDouble::live = 0;
struct SceneDouble : GameDouble {};
struct ProductGameDouble : GameDouble {};

std::vector<std::string_view> names_of(FactoryGroup group)
{
    std::vector<std::string_view> names;
    for (const auto& row : tables::persistent_factory_names)
        if (row.group == group)
            names.push_back(row.name);
    return names;
}

TEST(PersistentNames, EveryNameIsDistinctAndEachGroupHasItsCount)
{
    std::set<std::string_view> distinct;
    for (const auto& row : tables::persistent_factory_names)
        EXPECT_TRUE(distinct.insert(row.name).second) << row.name;
    EXPECT_EQ(distinct.size(), 173u);
    EXPECT_EQ(names_of(FactoryGroup::engine).size(), 84u);
    EXPECT_EQ(names_of(FactoryGroup::kelvane_alias).size(), 78u);
    EXPECT_EQ(names_of(FactoryGroup::ambrith_3_alias).size(), 6u);
    EXPECT_EQ(names_of(FactoryGroup::product).size(), 5u);
}

TEST(PersistentNames, TheRowsStandInTheOrderOfRegistration)
{
    const auto& rows = tables::persistent_factory_names;
    const struct {
        std::size_t index;
        const char* name;
    } spots[] = {
        {0, "class talvo::kiln_game::kv_engine::KVGameDifficultRules"},
        {1, "class talvo::kiln_game::kv_engine::KelvaneGame"},
        {16, "class talvo::kiln_game::kv_engine::ZoomedContentFactory"},
        {57, "class talvo::kiln_game::kv_engine::ItemsByType"},
        {77, "class talvo::kiln_game::kv_engine::MonolithMiniGameSceneObject"},
        {83, "class talvo::kiln_game::kv_engine::Ambrith3NecessaryObjectsByNameSceneObject"},
        {84, "class talvo::kelvane::KVGameDifficultRules"},
        {85, "class talvo::kelvane::KelvaneGame"},
        {161, "class talvo::kelvane::MonolithMiniGameSceneObject"},
        {162, "class talvo::kiln_game::ambrith_3::Ambrith3Game"},
        {165, "class talvo::kiln_game::ambrith_3::Ambrith3Scene"},
        {167, "class talvo::kiln_game::ambrith_3::Ambrith3NecessaryObjectsByNameSceneObject"},
        {168, "class talvo::kiln_game::orvelle::OVGame"},
        {172, "class talvo::kiln_game::orvelle::OVNecessaryObjectsByNameSceneObject"},
    };
    for (const auto& spot : spots)
        EXPECT_EQ(rows[spot.index].name, spot.name) << spot.index;
    // The older names follow the current ones class by class.
    for (std::size_t i = 0; i < 84; ++i) {
        EXPECT_EQ(rows[84 + i].class_name, rows[i].class_name) << i;
        EXPECT_TRUE(rows[i].name.ends_with("::" + std::string(rows[i].class_name))) << rows[i].name;
        EXPECT_TRUE(rows[84 + i].name.ends_with("::" + std::string(rows[i].class_name))) << rows[84 + i].name;
    }
}

// Binds doubles to a few rows for the length of a test.
class PersistentFactoriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        factories.bind<GameDouble>("KelvaneGame");
        factories.bind<SceneDouble>("Ambrith3Scene");
        factories.bind<ProductGameDouble>("OVGame");
        factories.register_all();
    }

    PersistentFactories factories;
};

TEST_F(PersistentFactoriesTest, BoundClassesRegisterInTheTablesOrder)
{
    EXPECT_EQ(factories.registered_names(), (std::vector<std::string_view>{
                                                "class talvo::kiln_game::kv_engine::KelvaneGame",
                                                "class talvo::kiln_game::kv_engine::Ambrith3Scene",
                                                "class talvo::kelvane::KelvaneGame",
                                                "class talvo::kiln_game::ambrith_3::Ambrith3Scene",
                                                "class talvo::kiln_game::orvelle::OVGame",
                                            }));
}

TEST_F(PersistentFactoriesTest, OlderNamesMakeTheSameClassAsTheCurrentOne)
{
    const struct {
        const char* current;
        const char* older;
        const std::type_info& type;
    } cases[] = {
        {"class talvo::kiln_game::kv_engine::KelvaneGame", "class talvo::kelvane::KelvaneGame", typeid(GameDouble)},
        {"class talvo::kiln_game::kv_engine::Ambrith3Scene", "class talvo::kiln_game::ambrith_3::Ambrith3Scene",
         typeid(SceneDouble)},
    };
    for (const auto& c : cases) {
        talvo::AbstractFactory* current = talvo::find_factory(c.current);
        talvo::AbstractFactory* older = talvo::find_factory(c.older);
        ASSERT_NE(current, nullptr) << c.current;
        ASSERT_NE(older, nullptr) << c.older;
        EXPECT_NE(current, older) << "each name has its own instance";
        for (talvo::AbstractFactory* factory : {current, older}) {
            void* object = factory->create_obj();
            talvo::io::Object* as_object = factory->as_object(object);
            ASSERT_NE(as_object, nullptr);
            EXPECT_TRUE(typeid(*as_object) == c.type) << factory->name();
            factory->destroy(object);
        }
    }
}

TEST_F(PersistentFactoriesTest, NamesNotInTheTableOrNotBoundFindNothing)
{
    const char* misses[] = {
        "class talvo::kelvane::Ambrith3Game",                // older names of Ambrith3 classes are D's
        "class talvo::kelvane::Ambrith3Scene",               //
        "class talvo::kelvane::OVGame",                      // product classes have one name
        "class talvo::kiln_game::kv_engine::kelvaneGame",    // letter case
        "class talvo::kiln_game::kv_engine::KelvaneGame ",   // trailing blank
        "class  talvo::kiln_game::kv_engine::KelvaneGame",   // two blanks
        "struct talvo::kiln_game::kv_engine::KelvaneGame",   // keyword
        "talvo::kiln_game::kv_engine::KelvaneGame",          // no keyword
        "class talvo::kiln_game::kv_engine::KelvaneGam",     // cut short
        "class talvo::kiln_game::kv_engine::HintGameObject", // a class not built (bound) yet
        "class talvo::kelvane::HintGameObject",              //
        "class talvo::kiln_game::orvelle::OVScene",          //
        "class talvo::kiln_game::kv_engine::ActionKey",      // not a saved class
    };
    for (const char* name : misses)
        EXPECT_EQ(talvo::find_factory(name), nullptr) << name;
}

TEST_F(PersistentFactoriesTest, ObjectsAreWrittenUnderTheCurrentName)
{
    auto buffer = memory();
    {
        talvo::io::OStream out(buffer.get(), nullptr);
        logic::write_game_object_refs(out, {std::make_shared<GameDouble>(), std::make_shared<ProductGameDouble>()});
    }
    const std::string bytes = buffer->str();
    EXPECT_NE(bytes.find("class talvo::kiln_game::kv_engine::KelvaneGame"), std::string::npos);
    EXPECT_NE(bytes.find("class talvo::kiln_game::orvelle::OVGame"), std::string::npos);
    EXPECT_EQ(bytes.find("kelvane::"), std::string::npos);
}

TEST_F(PersistentFactoriesTest, AnOlderNameInAStreamReadsAsItsClass)
{
    const std::string older = "class talvo::kelvane::KelvaneGame";
    const std::string stream =
        logictest::Bytes().u32(1).head(2).name(older).u32(4).u32(31).head(3).name("long").u32(4).u32(0);
    auto buffer = memory(stream);
    talvo::io::IStream in(buffer.get(), nullptr);
    std::vector<std::shared_ptr<logic::BaseGameObject>> read;
    logic::read_game_object_refs(in, read);
    ASSERT_EQ(read.size(), 1u);
    auto game = std::dynamic_pointer_cast<GameDouble>(read[0]);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->value, 31);
    EXPECT_TRUE(in.good());
}

TEST_F(PersistentFactoriesTest, UnregisteringUndoesEveryRegistration)
{
    factories.unregister_all();
    EXPECT_TRUE(factories.registered_names().empty());
    for (const auto& row : tables::persistent_factory_names)
        EXPECT_EQ(talvo::find_factory(row.name), nullptr) << row.name;
    EXPECT_EQ(talvo::find_persistent_type_name(typeid(GameDouble)), nullptr);
    // Registering again gives one factory per name, with nothing chained.
    factories.register_all();
    factories.register_all();
    EXPECT_EQ(factories.registered_names().size(), 5u);
    for (std::string_view name : factories.registered_names())
        EXPECT_EQ(talvo::find_factory(name)->next(), nullptr) << name;
}

TEST_F(PersistentFactoriesTest, BindingIsCheckedAgainstTheTable)
{
    PersistentFactories other;
    EXPECT_THROW(other.bind<GameDouble>("KelvaneGam"), std::logic_error);
    EXPECT_THROW(other.bind<GameDouble>("class talvo::kiln_game::kv_engine::KelvaneGame"), std::logic_error);
    other.bind<GameDouble>("HintGameObject");
    EXPECT_THROW(other.bind<SceneDouble>("HintGameObject"), std::logic_error);
    EXPECT_THROW(factories.bind<GameDouble>("InfoGameObject"), std::logic_error) << "registered already";
}

TEST(EngineFactory, CreatesDistinctObjectsDestroysNullAndRefusesToCopy)
{
    talvo::Factory<GameDouble, 2> factory;
    const int live = GameDouble::live;
    void* a = factory.create_obj();
    void* b = factory.create_obj();
    EXPECT_NE(a, b);
    EXPECT_EQ(static_cast<GameDouble*>(a)->value, 0);
    EXPECT_EQ(GameDouble::live, live + 2);
    factory.destroy(a);
    factory.destroy(b);
    factory.destroy(nullptr);
    EXPECT_EQ(GameDouble::live, live);

    GameDouble source;
    void* storage = factory.allocate();
    const std::pair<void*, const void*> arguments[] = {{nullptr, nullptr}, {storage, &source}};
    for (const auto& [to, from] : arguments) {
        try {
            factory.uninitialized_copy(to, from);
            ADD_FAILURE() << "no exception";
        } catch (const talvo::FactoryExc& e) {
            EXPECT_STREQ(e.what(),
                         "Factory<tv::Factory::uninitialized_copy(): The factory does not support this method.> not "
                         "found");
        }
    }
    ::operator delete(storage);
    EXPECT_EQ(GameDouble::live, live + 1) << "only the source";
}

} // namespace

} // namespace persistent_factories_test
