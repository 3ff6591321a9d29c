// Lamps and the pictures they reveal: switches reaching the darkness and
// ultra-violet renderables at the next update, each lamp only its own
// pictures, the state on re-entry and the records.

#include <gtest/gtest.h>

#include "game/logic/ActionExecutor.h"
#include "game/world/objects/LampSceneObjects.h"
#include "support/game/world/objects_fixture.h"

namespace lamps_test {

namespace {

using namespace objectstest;

class Lamps : public ObjectsFixture {
protected:
    void run(const std::string& kind)
    {
        // The packet carries nothing but its name, which alone selects the switch. It is
        // dispatched on behalf of the hall scene.
        kv::dispatch_custom_actions(kv::ActionPackets{std::make_shared<talvo::kiln_game::NamedProperties>(kind)},
                                    hall.get());
    }
};

TEST_F(Lamps, SwitchesReachTheirPicturesAtTheNextUpdate)
{
    pictures->images["dark"] = solid(8, 8);
    pictures->images["writing"] = solid(8, 8);
    // The common value is set before the darkness object is added. 1.5 has an exact float form, so
    // the plain equality check below holds.
    set_common("root/common/darkness", "lantern_scale", "1.5");
    auto lantern = add(std::make_shared<kv::LanternSceneObject>());
    auto uv_lamp = add(std::make_shared<kv::UltraVioletLanternSceneObject>());
    auto dark = add(std::make_shared<kv::DarknessSceneObject>("dark", 5));
    auto writing = add(std::make_shared<kv::UltraVioletSceneObject>("writing", 6));
    ASSERT_TRUE(dark->darkness_renderable());
    ASSERT_TRUE(writing->uv_renderable());
    EXPECT_EQ(dark->lantern_scale(), 1.5f) << "from the common darkness node";

    // The lamp's own state changes during the dispatch, while its picture follows only in
    // update(). A step of 0 seconds is enough for that.
    run("lantern_on");
    EXPECT_TRUE(lantern->is_on());
    EXPECT_FALSE(uv_lamp->is_on());
    EXPECT_FALSE(dark->darkness_renderable()->active()) << "not during the dispatch";
    dark->update(0.0f);
    writing->update(0.0f);
    EXPECT_TRUE(dark->darkness_renderable()->active());
    EXPECT_FALSE(writing->uv_renderable()->enabled()) << "the lantern does not light ultra-violet writing";

    run("ultra_violet_on");
    writing->update(0.0f);
    EXPECT_TRUE(writing->uv_renderable()->enabled());
    run("lantern_off");
    dark->update(0.0f);
    EXPECT_FALSE(dark->darkness_renderable()->active());

    // The lamp's record keeps its state; re-attaching passes it again.
    EXPECT_EQ(saved(*uv_lamp), std::string("\0\0\0\0\1", 5));
    kv::LanternSceneObject loaded;
    ASSERT_TRUE(load(loaded, std::string("\0\0\0\0\1", 5)));
    EXPECT_TRUE(loaded.is_on());
    // The lantern is switched on while the darkness still shows it as off, and no update runs
    // before the removal. Attaching again must therefore fetch the lamp's state, marked by
    // lamp_changed(), and the next update applies it.
    run("lantern_on");
    hall->remove_object(dark.get());
    add(dark);
    EXPECT_TRUE(dark->lamp_changed());
    dark->update(0.0f);
    EXPECT_TRUE(dark->darkness_renderable()->active());

    // Without a lamp the picture stays dark.
    hall->remove_object(uv_lamp.get());
    run("ultra_violet_on");
    writing->update(0.0f);
    EXPECT_FALSE(writing->uv_renderable()->enabled());

    const std::string bytes = saved(*writing);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0\0", 4));
    kv::UltraVioletSceneObject back;
    ASSERT_TRUE(load(back, bytes));
    EXPECT_EQ(back.name(), "writing");
}

} // namespace

} // namespace lamps_test
