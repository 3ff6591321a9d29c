// The hidden-object scene: its saved body (golden bytes, hand-built older
// bodies at each gate, refusals), the role members and the draw order as
// objects come and go, deferred removals, lookups, the input handler, the
// detachment, the readiness of scene objects over a scripted manager state,
// and the scene's action bookkeeping and utilities.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/scene/KVSceneObjectTesting.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/scene/SceneUtilities.h"
#include "support/game/world/scene_doubles.h"
#include "support/game/world/world_fixture.h"
#include "talvo/io/Stream.h"

namespace scene_test {

namespace {

using worldtest::Bytes;
using worldtest::hex;
using worldtest::memory;
using namespace enginetest;
using namespace worldtest;
using talvo::io::IStream;
using talvo::io::OStream;
using talvo::kiln_game::NamedProperties;

// Puts the resource manager's state under the test's control: the probe installed here answers
// with the member idle, so a test switches between busy and idle by assignment alone. The service
// log is emptied at the start because the tests that read it compare it whole, order included.
class SceneTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Cleared after the base set-up, so that whatever was logged before the test body cannot
        // appear in an exact comparison.
        service_log().clear();
        // The lambda captures this and reads idle at each call, so a change made between two
        // updates is seen by the next one.
        kv::testing::set_resources_idle_probe([this] { return idle; });
    }
    void TearDown() override
    {
        // The installed probe points into this fixture, so it is replaced by an empty one before
        // the fixture goes away; left in place it would read a destroyed member.
        kv::testing::set_resources_idle_probe({});
        WorldFixture::TearDown();
    }

    // The draw order by object name.
    static std::vector<std::string> order(const kv::KelvaneScene& scene)
    {
        std::vector<std::string> names;
        // The draw order hands out weak pointers. An entry whose object has died is skipped, so
        // the result can be shorter than ordered_objects_count().
        for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i)
            if (auto object = scene.ordered_object(i).lock())
                names.push_back(object->name());
        return names;
    }

    // Owns the factory whose address one test installs again and whose recorded sounds another
    // reads, so it has to live as long as the test body.
    InstalledServices services;
    bool idle = true;
};

// Returns the bytes the scene writes. The stream check is an EXPECT because an ASSERT cannot be
// used in a function that returns a value. An exception from save() passes through, which the test
// without services relies on.
std::string saved(const kv::KelvaneScene& scene)
{
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    scene.save(out);
    EXPECT_TRUE(out.good());
    return buffer->str();
}

// Reads a body into an existing scene. Refusals reach the caller as exceptions. It does not check
// that the bytes were used up, so the test of older bodies opens its own stream and compares the
// position.
void load(kv::KelvaneScene& scene, const std::string& bytes)
{
    auto buffer = memory(bytes);
    IStream in(buffer.get(), nullptr);
    scene.load(in);
}

// The bytes written for a reference that holds no object. The bodies below splice it in with raw()
// wherever a role is empty.
const std::string null_ref = Bytes().head(0).head(0);

// Registry and draw order.

TEST_F(SceneTest, MaterialObjectsGoAfterEveryObjectOfTheirDeepLevel)
{
    kv::KelvaneScene scene("hall");
    for (const auto& [name, level] : std::vector<std::pair<std::string, int>>{{"a", 5}, {"b", 3}, {"c", 5}, {"d", 1}})
        scene.push_back_object(std::make_shared<MaterialDouble>(name, level));
    // Traced: a (5) stands alone, b (3) goes before it, c (5) goes behind its equal a, and d (1)
    // goes to the front. Equal levels therefore keep the order in which they were added.
    EXPECT_EQ(order(scene), (std::vector<std::string>{"d", "b", "a", "c"}));
}

// Setting a level on an object already in the scene reorders it at once, without a call on the
// scene. An object that is still in order with its neighbours stays put, even when it now equals
// one of them; otherwise it is placed anew, behind the objects of its new level.
TEST_F(SceneTest, AChangedDeepLevelMovesAnObjectOnlyPastANeighbour)
{
    struct Case {
        const char* what;
        std::string object;
        int level;
        std::vector<std::string> expected;
    };
    // Each case starts from a=1, b=3, c=5, d=7. For instance b set to 6 passes c (5) but not d
    // (7), while a set to 5 leaves its place because b (3) is now smaller, and lands behind c, its
    // equal.
    const std::vector<Case> cases = {
        {"equal to the one before", "c", 3, {"a", "b", "c", "d"}},
        {"equal to the one after", "b", 5, {"a", "b", "c", "d"}},
        {"past the one after", "b", 6, {"a", "c", "b", "d"}},
        {"behind every object of the new level", "a", 5, {"b", "c", "a", "d"}},
        {"before the one before", "d", 0, {"d", "a", "b", "c"}},
    };
    for (const Case& c : cases) {
        // A fresh scene and fresh objects for each case, since a changed level would otherwise
        // carry over into the next one.
        kv::KelvaneScene scene("hall");
        std::map<std::string, std::shared_ptr<MaterialDouble>> objects;
        for (const auto& [name, level] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 3}, {"c", 5}, {"d", 7}}) {
            objects[name] = std::make_shared<MaterialDouble>(name, level);
            scene.push_back_object(objects[name]);
        }
        objects[c.object]->set_deep_level(c.level);
        EXPECT_EQ(order(scene), c.expected) << c.what;
    }
}

// A single-object role goes to the object added last: second replaces first, and other_groups
// replaces groups. Script objects are collected in a list instead. Replaced holders stay in the
// scene as ordinary objects, which is why removing them later must not touch the role.
TEST_F(SceneTest, RolesFollowTheObjectsTheyHold)
{
    kv::KelvaneScene scene("hall");
    auto first = std::make_shared<KeyHolderDouble>();
    auto second = std::make_shared<KeyHolderDouble>();
    auto groups = std::make_shared<GroupManagerDouble>();
    auto other_groups = std::make_shared<GroupManagerDouble>();
    auto blinks = std::make_shared<BlinksDouble>();
    auto resources = std::make_shared<kv::SceneResourcesObject>();
    auto script = std::make_shared<ScriptDouble>("s");
    // The doubles are listed through their common base pointer, so the scene has to find out for
    // itself which role each one can fill.
    for (const std::shared_ptr<logic::BaseSceneObject>& object : std::vector<std::shared_ptr<logic::BaseSceneObject>>{
             first, second, groups, other_groups, blinks, resources, script})
        scene.push_back_object(object);
    // The role is held as a pointer to the face, so the object is cast to that face before the
    // addresses are compared.
    EXPECT_EQ(scene.key_holder().lock().get(), static_cast<kv::KeyHolderSceneObjectFace*>(second.get()));
    EXPECT_EQ(scene.items_by_name_group_manager().get(),
              static_cast<kv::ItemsByNameGroupManagerSceneObjectFace*>(other_groups.get()));
    EXPECT_EQ(scene.blinks(), blinks);
    EXPECT_EQ(scene.resources_object(), resources);
    ASSERT_EQ(scene.script_objects().size(), 1u);

    // Removing an object that the role does not hold leaves the role alone.
    scene.remove_object(first.get());
    EXPECT_FALSE(scene.key_holder().expired());
    scene.remove_object(groups.get());
    EXPECT_NE(scene.items_by_name_group_manager(), nullptr);
    // The object it holds clears it.
    scene.remove_object(second.get());
    EXPECT_TRUE(scene.key_holder().expired());
    scene.remove_object(other_groups.get());
    EXPECT_EQ(scene.items_by_name_group_manager(), nullptr);
    scene.remove_object(blinks.get());
    EXPECT_EQ(scene.blinks(), nullptr);
    scene.remove_object(resources.get());
    EXPECT_EQ(scene.resources_object(), nullptr);
    scene.remove_object(script.get());
    EXPECT_TRUE(scene.script_objects().empty());
}

// Removal has two effects checked here: the object leaves the draw order, and the show/hide
// service is told to forget it.
TEST_F(SceneTest, RemovalsOfMaterialObjects)
{
    kv::KelvaneScene scene("hall");
    auto a = std::make_shared<MaterialDouble>("a", 1);
    auto b = std::make_shared<MaterialDouble>("b", 2);
    scene.push_back_object(a);
    scene.push_back_object(b);
    // An object the list does not hold (taken out beforehand) changes nothing.
    auto stranger = std::make_shared<MaterialDouble>("x", 0);
    // Calls the removal hook directly with an object that was never added. Its level 0 would place
    // it first if it got into the order by mistake.
    scene.on_object_removed(stranger);
    EXPECT_EQ(order(scene), (std::vector<std::string>{"a", "b"}));
    scene.remove_object(a.get());
    EXPECT_EQ(order(scene), (std::vector<std::string>{"b"}));
    // One entry comes from the stranger and one from a: the service is told to forget an object
    // even when the draw order did not contain it.
    EXPECT_EQ(service_log(), (std::vector<std::string>{"show_hide forget", "show_hide forget"}));
}

// The resource set records unloaded objects by their path below the scene's folder without the
// extension, so an object of a sub-scene needs its sub-scene in the key.
TEST_F(SceneTest, ARemovedRenderableObjectIsMarkedUnloadedInTheResourceSet)
{
    // The files are written before the resource set joins the scene. The count of 2 checked below
    // shows that it found both, the one in the nested folder included.
    std::filesystem::create_directories("data/objects/hall/sub_scenes/cave");
    core_test::write_file("data/objects/hall/a.png", "x");
    core_test::write_file("data/objects/hall/sub_scenes/cave/b.png", "x");
    kv::KelvaneScene scene("hall");
    auto resources = std::make_shared<kv::SceneResourcesObject>();
    scene.push_back_object(resources);
    ASSERT_EQ(resources->resources_count(), 2u);
    auto a = std::make_shared<MaterialDouble>("a", 1);
    auto b = std::make_shared<MaterialDouble>("b", 1);
    // With the sub-scene set, b is recorded as sub_scenes/cave/b, matching its file; a has none
    // and is recorded by its bare name.
    b->sub = "cave";
    scene.push_back_object(a);
    scene.push_back_object(b);
    scene.remove_object(a.get());
    scene.remove_object(b.get());
    EXPECT_EQ(resources->unloaded(), (std::set<std::string>{"a", "sub_scenes/cave/b"}));
}

// The lookup turns a raw pointer into the shared owner. An object listed in the scene is returned
// itself, a part known only through a multi-part object yields that object, and anything else
// gives null.
TEST_F(SceneTest, APartOfAMultiPartObjectStandsForTheWhole)
{
    kv::KelvaneScene scene("hall");
    auto multi = std::make_shared<MultiItemDouble>("set", 0);
    auto part = std::make_shared<MaterialDouble>("leaf", 1);
    auto listed_part = std::make_shared<MaterialDouble>("stem", 1);
    // Both are parts of the set, but stem is also added to the scene by itself, so its own entry
    // has to win over the whole.
    multi->items = {part, listed_part};
    scene.push_back_object(multi);
    scene.push_back_object(listed_part);
    EXPECT_EQ(kv::KelvaneScene::find_shared_object(scene, part.get()), multi);
    EXPECT_EQ(kv::KelvaneScene::find_shared_object(scene, listed_part.get()), listed_part);
    MaterialDouble unknown("none", 0);
    EXPECT_EQ(kv::KelvaneScene::find_shared_object(scene, &unknown), nullptr);
}

// A deferred removal leaves the object in the scene until the flush, so code walking the objects
// meanwhile still finds it. Asking twice must not run the removal twice.
TEST_F(SceneTest, AnObjectRemovedLaterTwiceIsRemovedOnce)
{
    kv::KelvaneScene scene("hall");
    auto a = std::make_shared<MaterialDouble>("a", 1);
    scene.push_back_object(a);
    scene.remove_object_later(a);
    scene.remove_object_later(a);
    EXPECT_EQ(scene.object_count(), 1u);
    scene.flush_removed_objects();
    EXPECT_EQ(scene.object_count(), 0u);
    EXPECT_TRUE(scene.pending_removals().empty());
    // The object outlives its removal because the test still holds it, so its pointer back to the
    // scene has to be cleared.
    EXPECT_EQ(a->scene(), nullptr);
    // A single entry proves that the removal ran once; the empty scene alone would not show it.
    EXPECT_EQ(service_log(), (std::vector<std::string>{"show_hide forget"}));
}

// Three objects share the name door, so each lookup has to tell them apart by kind as well as by
// name. Names are compared with their case, hence no match for Door.
TEST_F(SceneTest, LookupsByKindAndName)
{
    kv::KelvaneScene scene("hall");
    auto script = std::make_shared<ScriptDouble>("door");
    auto trigger = std::make_shared<TriggerDouble>("door");
    auto material = std::make_shared<MaterialDouble>("door", 0);
    scene.push_back_object(std::make_shared<PlainObject>());
    scene.push_back_object(trigger);
    scene.push_back_object(script);
    scene.push_back_object(material);
    EXPECT_EQ(kv::find_lua_script_object(scene, "door"), script);
    EXPECT_EQ(kv::find_lua_script_object(scene, "Door"), nullptr);
    EXPECT_EQ(kv::find_trigger_object(scene, "door"), trigger);
    // The vector starts with a script in it to show that collecting replaces earlier contents
    // rather than appending to them.
    std::vector<std::shared_ptr<logic::BaseSceneObject>> renderables = {script};
    kv::collect_renderable_scene_objects(renderables, scene);
    EXPECT_EQ(renderables, (std::vector<std::shared_ptr<logic::BaseSceneObject>>{material}));
}

// Life cycle.

TEST_F(SceneTest, TheInputHandlerIsTheLastObjectWhileTheSceneIsInTheGame)
{
    // The scene is held by a shared pointer because the game takes shared ownership of the objects
    // added to it.
    auto scene = std::make_shared<kv::KelvaneScene>("hall");
    scene->push_back_object(std::make_shared<PlainObject>());
    GameDouble game;
    game.add_game_object(scene);
    ASSERT_NE(scene->input_handler(), nullptr);
    EXPECT_EQ(scene->object_at(scene->object_count() - 1), scene->input_handler());
    game.remove_game_object(scene.get());
    EXPECT_EQ(scene->input_handler(), nullptr);
    // Back to the one plain object: leaving the game takes the handler out of the object list, not
    // just out of its accessor.
    EXPECT_EQ(scene->object_count(), 1u);
}

// A scene can be built while no services factory is set; it then reports that it has none, and the
// operations that need them throw instead of quietly doing nothing. Saving is among them, because
// the services take part in the body.
TEST_F(SceneTest, WithoutServicesTheSceneFailsLoudly)
{
    kv::set_scene_services_factory(nullptr);
    kv::KelvaneScene scene("hall");
    EXPECT_FALSE(scene.has_services());
    EXPECT_THROW(saved(scene), kv::NotInstalled);
    EXPECT_THROW(scene.dialog_manager(), kv::NotInstalled);
    EXPECT_THROW(scene.create_input_handler(), kv::NotInstalled);
    // The factory setting is global, so it is put back for whatever follows. The checks above are
    // EXPECTs, which lets execution reach this line even when one of them fails.
    kv::set_scene_services_factory(&services.factory);
}

// Detaching shuts down the running services but must not drop what belongs to a save: run-once
// marks, delayed actions and events. A second attachment has to find them unchanged.
TEST_F(SceneTest, LeavingTheGameStopsTheServicesAndKeepsTheSavedState)
{
    auto scene = std::make_shared<kv::KelvaneScene>("hall");
    scene->push_back_object(std::make_shared<PlainObject>());
    NamedProperties once("show_object");
    once.set_string("prop_base", "root/scenes/hall/a");
    scene->mark_executed_once(once);
    scene->add_delayed_action(once, 2.0f);
    scene->add_event("container_opening_event");
    // The attachment hooks are called directly, without a game, so the log holds just what the
    // scene does in them.
    scene->on_game_attached();
    scene->on_game_detached();
    // The order is part of the check: the blocks are attached before the cover is made, and on the
    // way out the exits go first and the blocks last.
    EXPECT_EQ(service_log(),
              (std::vector<std::string>{"exits read root/scenes/hall/params/exit_rects", "blocks attached",
                                        "cover made of 1", "exits detached", "zoom detached", "dialog detached",
                                        "show_hide detached", "drop detached", "rotations detached", "blocks detached"}));
    EXPECT_TRUE(scene->was_executed_once(once));
    EXPECT_EQ(scene->action_state().delayed_actions().size(), 1u);
    EXPECT_TRUE(scene->has_event("container_opening_event"));
    scene->on_game_attached();
    EXPECT_TRUE(scene->attached());
    // Still one action: attaching again neither loses the waiting action nor queues a second copy.
    EXPECT_EQ(scene->action_state().delayed_actions().size(), 1u);
}

// Readiness of scene objects.

TEST_F(SceneTest, AnObjectBecomesReadyOncePerAttachmentWhenTheManagerIsIdle)
{
    auto scene = std::make_shared<kv::KelvaneScene>("hall");
    auto object = std::make_shared<ReadyCounter>();
    scene->push_back_object(object);
    // Made busy before the attachment; with an idle manager the object would become ready at once
    // and there would be nothing pending to observe.
    idle = false;
    scene->on_game_attached();
    EXPECT_TRUE(object->resources_pending());
    object->update(0.1f);
    EXPECT_EQ(object->ready, 0) << "the loaders are busy";
    idle = true;
    object->update(0.1f);
    // The second idle update checks that readiness is not announced again: the count stays at 1.
    object->update(0.1f);
    EXPECT_EQ(object->ready, 1);

    // Detached before the manager became idle: no readiness for that attachment.
    idle = false;
    scene->on_game_detached();
    scene->on_game_attached();
    scene->on_game_detached();
    idle = true;
    // The object is detached here, so an update with an idle manager must not pay out readiness
    // from the attachment that ended.
    object->update(0.1f);
    EXPECT_EQ(object->ready, 1);
    scene->on_game_attached();
    EXPECT_EQ(object->ready, 2) << "an idle manager makes it ready during the attachment";

    // Added to a live scene while nothing loads: ready before the next update.
    auto late = std::make_shared<ReadyCounter>();
    // The scene is still attached and idle is still true, so adding the object is enough and no
    // update is called.
    scene->push_back_object(late);
    EXPECT_EQ(late->ready, 1);
}

TEST_F(SceneTest, ABareSceneObjectSavesFourZeroBytes)
{
    kv::KVSceneObject object;
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    object.save(out);
    EXPECT_EQ(buffer->str(), std::string(4, '\0'));
    // Values other than zero show that load() takes any four bytes and does not insist on the
    // zeros that save() writes.
    auto in_buffer = memory(std::string("\x07\x08\x09\x0A", 4));
    IStream in(in_buffer.get(), nullptr);
    object.load(in);
    EXPECT_TRUE(in.good());

    kv::KelvaneScene scene("hall");
    auto owned = std::make_shared<PlainObject>();
    scene.push_back_object(owned);
    EXPECT_EQ(kv::owner_of(*owned), &scene);
    GameDouble game;
    // A scene is not owned by a scene, so it gets null, while the plain object above gets the
    // scene that holds it.
    EXPECT_EQ(kv::owner_of(scene), nullptr);
}

// The saved body.

// A scene whose every field is its own: services, a delayed packet, a mark
// and an event, no objects.
kv::KelvaneScene& fill(kv::KelvaneScene& scene)
{
    NamedProperties packet("show_object");
    packet.set_string("name", "box");
    packet.set_string("prop_base", "root/scenes/hall/p");
    scene.add_delayed_action(packet, 1.5f);
    // The mark is kept by the packet's prop_base, so the body lists just root/scenes/hall/p for it
    // and not the whole packet.
    scene.mark_executed_once(packet);
    scene.add_event("container_opening_event");
    // Handing back the same scene lets the call be nested inside saved(). Each call adds another
    // delayed action, so a scene should be filled once.
    return scene;
}

// The bytes of the one delayed action that fill() queues: its delay of 1.5, the packet name, the
// number of properties, then each name with its value. It must change together with fill().
Bytes delayed_entry()
{
    return Bytes()
        .i32(0)
        .f32(1.5f)
        .i32(0)
        .str("show_object")
        .u32(2)
        .str("name")
        .str("box")
        .str("prop_base")
        .str("root/scenes/hall/p");
}

TEST_F(SceneTest, TheBodyOfVersionSixteenHoldsEveryFieldInOrder)
{
    kv::KelvaneScene scene("hall");
    // Written out by hand and not produced by a save, so a change in the order or width of a field
    // shows up. A new field belongs behind a new version number, as the gates in old_body() do it,
    // or older saves stop loading.
    const std::string expected = Bytes()
                                     .i32(16)
                                     .u32(0)
                                     .str("hall")
                                     .u32(0) // objects
                                     .u32(0) // reserved
                                     .u32(0) // draw order
                                     .u32(0) // pending removals
                                     .u32(0xD1)
                                     .u32(1)
                                     .raw(delayed_entry())
                                     .raw(null_ref) // key holder
                                     .raw(null_ref) // group manager
                                     .u32(0x5E)
                                     .u32(0xD2)
                                     .raw(null_ref) // resource set
                                     .raw(null_ref) // input handler
                                     .u32(0x55)
                                     .u32(0) // stopped mini games
                                     .u32(0x20)
                                     .u32(0xB1)
                                     .raw(null_ref) // active mini game
                                     .raw(null_ref) // blinks
                                     .u32(1)
                                     .str("root/scenes/hall/p")
                                     .str("")       // active mini game name
                                     .raw(null_ref) // next mini game
                                     .u32(0)        // script objects
                                     .i32(0)        // Lua wrapper
                                     .u32(0)        // stopped scripts
                                     .u32(0xE1)
                                     .u32(0xC0)
                                     .u32(1)
                                     .str("container_opening_event");
    // Compared as hex text, so that a mismatch in binary data can be read in the failure message.
    EXPECT_EQ(hex(saved(fill(scene))), hex(expected));
}

// After loading, the roles, the draw order and the pending removals must refer to the very objects
// in the restored list and not to separate copies. The comparisons therefore go through
// object_at().
TEST_F(SceneTest, ASceneWithObjectsComesBackWithItsRolesAndOrder)
{
    kv::KelvaneScene scene("hall");
    auto keys = std::make_shared<KeyHolderDouble>();
    auto groups = std::make_shared<GroupManagerDouble>();
    auto blinks = std::make_shared<BlinksDouble>();
    auto script = std::make_shared<ScriptDouble>();
    auto deep = std::make_shared<MaterialDouble>("deep", 9);
    auto front = std::make_shared<MaterialDouble>("front", 1);
    for (const std::shared_ptr<logic::BaseSceneObject>& object :
         std::vector<std::shared_ptr<logic::BaseSceneObject>>{keys, groups, blinks, script, deep, front})
        scene.push_back_object(object);
    // Left unflushed on purpose: front is saved both as an object and as a pending removal, which
    // is why six objects are expected after loading.
    scene.remove_object_later(front);

    kv::KelvaneScene read;
    load(read, saved(fill(scene)));
    EXPECT_EQ(read.name(), "hall");
    // An ASSERT, because the checks below index the objects from 0 to 5.
    ASSERT_EQ(read.object_count(), 6u);
    // The restored object is known only by its base pointer, so its face has to be found with a
    // dynamic cast before the addresses can be compared.
    EXPECT_EQ(read.key_holder().lock().get(), dynamic_cast<kv::KeyHolderSceneObjectFace*>(read.object_at(0).get()));
    EXPECT_EQ(read.items_by_name_group_manager().get(),
              dynamic_cast<kv::ItemsByNameGroupManagerSceneObjectFace*>(read.object_at(1).get()));
    EXPECT_EQ(read.blinks(), read.object_at(2));
    ASSERT_EQ(read.script_objects().size(), 1u);
    EXPECT_EQ(read.script_objects()[0].lock(), read.object_at(3));
    ASSERT_EQ(read.ordered_objects_count(), 2u);
    // Just the two material objects take part in the draw order. The object at index 5, front with
    // level 1, comes before deep with level 9, although it was added later.
    EXPECT_EQ(read.ordered_objects()[0].lock(), read.object_at(5)) << "the order is restored as saved";
    ASSERT_EQ(read.pending_removals().size(), 1u);
    EXPECT_EQ(read.pending_removals().front(), read.object_at(5));
    EXPECT_EQ(read.action_state().delayed_actions().size(), 1u);
    EXPECT_EQ(read.events(), (std::set<std::string>{"container_opening_event"}));
    // The scene was already filled above, so it is saved here as it stands; calling fill() again
    // would queue a second action and make the bodies differ.
    EXPECT_EQ(hex(saved(read)), hex(saved(scene)));
}

// The body of an older version, fields up to the gate of that version.
std::string old_body(int version, bool obsolete_object)
{
    // Builds the fields present in every version, then adds what each gate lets in. The conditions
    // must keep this order, because the loader reads the fields one after another with no way to
    // skip.
    Bytes body;
    // The reserved field holds 7 rather than 0, so the test can tell a value that was read from a
    // default.
    body.i32(version).u32(0).str("hall").u32(0).u32(7).u32(0).u32(0).u32(0xD1).u32(1).raw(delayed_entry());
    body.raw(null_ref).raw(null_ref).u32(0x5E).u32(0xD2).raw(null_ref).raw(null_ref);
    if (version > 0)
        body.u32(0x55);
    if (version > 1)
        body.u32(0);
    if (version > 2)
        body.u32(0x20);
    if (version > 3)
        body.u32(0xB1);
    if (version > 4)
        body.raw(null_ref);
    if (version > 5)
        body.raw(null_ref);
    if (version > 6)
        body.u32(1).str("root/scenes/hall/p");
    // A reference that existed from version 8 to version 12. Version 13 adds no field; it only
    // drops this one, so a body of version 13 ends after the three counts above that gate's
    // number.
    if (version >= 8 && version <= 12) {
        // The old field may hold a complete object or nothing, and the loader has to get past both
        // to reach the fields after it.
        if (obsolete_object)
            body.head(1).name("class engine_test::PlainObject").u32(0).block(2, 0);
        else
            body.raw(null_ref);
    }
    if (version > 8)
        body.str("game_a").raw(null_ref);
    if (version > 9)
        body.u32(0);
    if (version > 10)
        body.u32(0);
    if (version > 11)
        body.u32(0);
    if (version > 13)
        body.u32(0xE1);
    if (version > 14)
        body.u32(0xC0);
    if (version > 15)
        body.u32(1).str("e");
    return body;
}

// Covers 22 bodies: versions 0 to 16 with an empty obsolete reference, and versions 8 to 12 once
// more with an object in it.
TEST_F(SceneTest, OlderBodiesLoadByTheirGates)
{
    for (int version = 0; version <= 16; ++version) {
        for (bool obsolete_object : {false, true}) {
            if (obsolete_object && (version < 8 || version > 12))
                continue;
            kv::KelvaneScene scene;
            const std::string body = old_body(version, obsolete_object);
            auto buffer = memory(body);
            IStream in(buffer.get(), nullptr);
            ASSERT_NO_THROW(scene.load(in)) << version;
            // The position must equal the body's length. A gate off by one version would leave
            // bytes unread or run past the end, even if the fields checked below came out right.
            EXPECT_EQ(in.tellg(), static_cast<std::int64_t>(body.size())) << "read whole, version " << version;
            EXPECT_EQ(scene.reserved(), 7u);
            EXPECT_EQ(scene.action_state().delayed_actions().size(), 1u) << version;
            // Given no packet name on purpose: the mark is looked up by prop_base alone.
            NamedProperties marked;
            marked.set_string("prop_base", "root/scenes/hall/p");
            EXPECT_EQ(scene.was_executed_once(marked), version > 6) << version;
            EXPECT_EQ(scene.events().size(), version > 15 ? 1u : 0u) << version;
        }
    }
}

TEST_F(SceneTest, RefusedBodies)
{
    kv::KelvaneScene scene;
    // The version is all this body holds, so it has to be refused before any other field is read.
    // 17 is one above the version that save() writes.
    EXPECT_THROW(load(scene, Bytes().i32(17)), talvo::io::IOVersionException);
    EXPECT_THROW(load(scene, Bytes().i32(16).u32(0).str("hall")), talvo::io::Failure) << "ends early";
    // Version 0 keeps the body short, and with no delayed actions the key holder is the next
    // reference. The object stored there is a blinks object, which does not have the key holder's
    // face.
    const std::string wrong_role = Bytes()
                                       .i32(0)
                                       .u32(0)
                                       .str("hall")
                                       .u32(0)
                                       .u32(0)
                                       .u32(0)
                                       .u32(0)
                                       .u32(0xD1)
                                       .u32(0)
                                       .head(1)
                                       .name("class engine_test::Blinks")
                                       .u32(0)
                                       .block(2, 0);
    EXPECT_THROW(load(scene, wrong_role), talvo::io::Failure) << "blinks in the key holder's place";
    // The huge count stands where the length of the draw order is read. It has to end in the
    // stream's own failure, not in an attempt to make room for that many entries.
    EXPECT_THROW(load(scene, Bytes().i32(0).u32(0).str("hall").u32(0).u32(0).u32(0xFFFFFF00)), talvo::io::Failure)
        << "a count the stream cannot hold";
}

// Action bookkeeping and utilities.

TEST_F(SceneTest, RunOnceMarksNeedAPropBase)
{
    kv::KelvaneScene scene("hall");
    NamedProperties bare("show_object");
    // Without a prop_base there is nothing to record the mark under, so both calls return false;
    // the second shows that false here does not mean already marked.
    EXPECT_FALSE(scene.mark_executed_once(bare));
    EXPECT_FALSE(scene.mark_executed_once(bare));
    NamedProperties a("show_object");
    a.set_string("prop_base", "p");
    // A different action with the same prop_base counts as the same one, so marking it fails and
    // asking about it succeeds.
    NamedProperties b("hide_object");
    b.set_string("prop_base", "p");
    EXPECT_TRUE(scene.mark_executed_once(a));
    EXPECT_FALSE(scene.mark_executed_once(b)) << "one record per prop_base";
    EXPECT_TRUE(scene.was_executed_once(b));
}

TEST_F(SceneTest, Utilities)
{
    EXPECT_EQ(kv::mini_game_block_name("Pipes 2"), "mini_game_Pipes 2");
    EXPECT_EQ(kv::join_list({"a", "b", "c"}), "a; b; c");
    EXPECT_EQ(kv::join_list({"a"}), "a");
    EXPECT_EQ(kv::join_list({}), "");

    NamedProperties packet("move");
    // Three numbers, of which the first two are taken: 12 and -4. Fewer than two, as in the
    // property one, is a failure, and so is a missing property.
    packet.set_string("to", "12; -4; 9");
    packet.set_string("one", "12");
    std::pair<int, int> pair{0, 0};
    EXPECT_TRUE(kv::get_int_pair(packet, "to", pair));
    EXPECT_EQ(pair, std::make_pair(12, -4));
    EXPECT_FALSE(kv::get_int_pair(packet, "one", pair));
    EXPECT_FALSE(kv::get_int_pair(packet, "none", pair));

    auto open = std::make_shared<ContainerDouble>("box", 0);
    // The open container does hold the key, so the false answer comes from its being open and not
    // from a missing item.
    open->held = "key";
    open->open = true;
    auto closed = std::make_shared<ContainerDouble>("chest", 0);
    closed->held = "coin";
    const std::vector<std::shared_ptr<logic::BaseSceneObject>> containers = {open, closed};
    EXPECT_FALSE(kv::any_container_contains(containers, "key")) << "an open container is passed over";
    EXPECT_TRUE(kv::any_container_contains(containers, "coin"));
    EXPECT_FALSE(kv::any_container_contains(containers, "gem"));
}

// Candidates are numbered from 1 and counted up to the first gap. With 1, 2 and 4 present the
// choice is between 1 and 2, and 4 is out of reach.
TEST_F(SceneTest, RandomTextKeysStopAtTheFirstMissingNumber)
{
    const std::set<std::string> keys = {"root/hints/@nothing_1", "root/hints/@nothing_2", "root/hints/@nothing_4"};
    std::vector<std::string> requested;
    const auto has = [&](const std::string& key) { return keys.count(key) != 0; };
    const auto request = [&](const std::string& key) { requested.push_back(key); };
    std::set<std::string> drawn;
    // Enough draws for both keys to turn up: with an even choice, the chance that one of them
    // stays away for 64 draws is 1 in 2 to the power 63.
    for (int i = 0; i < 64; ++i)
        drawn.insert(kv::random_text_key("root/hints", "nothing", has, request));
    EXPECT_EQ(drawn, (std::set<std::string>{"root/hints/@nothing_1", "root/hints/@nothing_2"}));
    EXPECT_TRUE(requested.empty());
    // With no numbered text at all the result is still a usable key, number 1, and that key is
    // passed to the request callback. The callback stayed silent while texts existed.
    EXPECT_EQ(kv::random_text_key("root/hints", "missing", has, request), "root/hints/@missing_1");
    EXPECT_EQ(requested, (std::vector<std::string>{"root/hints/@missing_1"}));
}

TEST_F(SceneTest, DialogSoundsAndControls)
{
    auto scene = std::make_shared<kv::KelvaneScene>("hall");
    EXPECT_EQ(scene->play_dialog_sound("hello", true), 7u);
    EXPECT_EQ(scene->play_dialog_sound("door", false), 9u);
    // The flag picks the place the sound is taken from: true gives common, false the scene's own
    // name, so door is recorded under hall.
    EXPECT_EQ(services.factory.sounds, (std::vector<std::string>{"common hello", "hall door"}));
}

} // namespace

} // namespace scene_test
