// Blinks: random blinks taken in turn in the drawing order with hidden and
// low objects skipped, the minimum deep level actions, "enable_blink", the
// permanent entries and the saved record.

#include <gtest/gtest.h>

#include "game/logic/ActionExecutor.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/services/BlinksSceneObject.h"
#include "support/game/world/objects_fixture.h"

namespace blinks_test {

namespace {

using namespace objectstest;
using kv::BlinksSceneObject;

class Blinks : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // The switch goes on before a test builds its BlinksSceneObject, whose time_left is read
        // right after it is added. With it on, each interval in these tests is exactly 1.0, so
        // times can be compared without a tolerance.
        talvo::kiln::app_config().set_value("debug/@always_blink", true);
        talvo::kiln::app_config().sync_values();
    }
    std::shared_ptr<kv::MaterialSceneObject> blinking(const std::string& name, int level, const char* type = "small")
    {
        // Picture and settings are all in place before the object is constructed on the last line,
        // and the level is given twice, as a property and as the constructor argument, so that the
        // two agree.
        pictures->images[name] = solid(4, 4);
        set_value(path_of(name), "blink_enabled", "true");
        set_value(path_of(name) + "/blink", "blink_type", type);
        set_value(path_of(name), "deep_level", std::to_string(level));
        return add(std::make_shared<kv::MaterialSceneObject>(name, level));
    }
    void run(const std::string& kind, const std::map<std::string, std::string>& params)
    {
        auto packet = std::make_shared<talvo::kiln_game::NamedProperties>(kind);
        for (const auto& [key, value] : params)
            packet->set_string(key, value);
        kv::dispatch_custom_actions(kv::ActionPackets{packet}, hall.get());
    }
};

TEST_F(Blinks, TheCursorActionSetsEachNamedObjectsCursor)
{
    const auto object = [this](const std::string& name) {
        pictures->images[name] = solid(4, 4);
        return add(std::make_shared<kv::MaterialSceneObject>(name, 1));
    };
    auto door = object("door");
    auto gate = object("gate");
    auto wall = object("wall");
    // The list is split at the semicolon and the space after it is dropped, otherwise gate would
    // not be found. The wall is not named and shows that other objects keep "normal".
    run("set_object_cursor", {{"name", "door; gate"}, {"cursor", "hand"}});
    EXPECT_EQ(door->cursor(), "hand");
    EXPECT_EQ(gate->cursor(), "hand");
    EXPECT_TRUE(gate->cursor_saved());
    EXPECT_EQ(wall->cursor(), "normal");
}

TEST_F(Blinks, CandidatesInTurnSkippingHiddenAndLowObjects)
{
    blinking("a", 1);
    auto b = blinking("b", 2);
    blinking("c", 3);
    b->hide();
    auto blinks = add(std::make_shared<BlinksSceneObject>());
    EXPECT_EQ(blinks->time_left(), 1.0f) << "always blinking: one second";
    // The first update draws the interval again, then a is tried; b is
    // hidden, so c is tried at the very next update; then a after a second.
    std::vector<float> left;
    // The turns go a, b, c, a. The failed turn of b leaves 0.0 instead of a new second, so an
    // update with dt 0.0 is enough to reach c.
    for (float dt : {1.0f, 1.0f, 0.0f, 1.0f}) {
        blinks->update(dt);
        left.push_back(blinks->time_left());
    }
    EXPECT_EQ(left, (std::vector<float>{1.0f, 0.0f, 1.0f, 1.0f}));

    // Below the minimum deep level no candidate blinks: each is tried once
    // per update.
    run("set_objects_min_deep_level", {{"deep_level", "100"}});
    EXPECT_EQ(blinks->min_deep_level(), 100);
    // This uses up the second left by the last blink. With levels of 1 to 3 against a minimum of
    // 100 the turn fails, so 0.0 stays.
    blinks->update(1.0f);
    EXPECT_EQ(blinks->time_left(), 0.0f);
    run("reset_objects_min_deep_level", {});
    EXPECT_EQ(blinks->min_deep_level(), INT32_MIN);
}

TEST_F(Blinks, EnableBlinkAndPermanentEntries)
{
    auto lamp = blinking("lamp", 1, "glow");
    auto key = blinking("key", 1);
    auto blinks = add(std::make_shared<BlinksSceneObject>());
    EXPECT_TRUE(blinks->blink_enabled("lamp"));
    EXPECT_FALSE(blinks->blink_enabled("nothing"));
    blinks->update(0.1f);
    EXPECT_EQ(blinks->permanent_count(), 0u) << "filled at the second update";
    // Two objects can blink but one entry is expected: they differ in blink type, "glow" for the
    // lamp and "small" for the key.
    blinks->update(0.1f);
    EXPECT_EQ(blinks->permanent_count(), 1u);

    run("enable_blink", {{"object_name", "key; lamp"}, {"enable", "false"}});
    EXPECT_FALSE(blinks->blink_enabled("lamp"));
    EXPECT_FALSE(key->blink_data());
    run("enable_blink", {{"object_name", "key"}});
    EXPECT_FALSE(key->blink_data()) << "both parameters are needed";
    run("enable_blink", {{"object_name", "key"}, {"enable", "true"}});
    EXPECT_TRUE(key->blink_data());
    // The key has its blink data back, yet blink_enabled turns false once it is hidden, so the
    // data alone does not decide the answer.
    key->hide();
    EXPECT_FALSE(blinks->blink_enabled("key"));

    const std::string bytes = saved(*blinks);
    // The length 8 is passed because the literal contains zero bytes; without it the string would
    // end after the first byte.
    EXPECT_EQ(bytes, std::string("\1\0\0\0\0\0\0\0", 8));
    BlinksSceneObject loaded;
    EXPECT_TRUE(load(loaded, bytes));
}

} // namespace

} // namespace blinks_test
