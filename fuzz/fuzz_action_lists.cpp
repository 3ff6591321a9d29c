// Action lists as content writes them: a property file whose set "root/list"
// holds the list text under "actions" and whose sets below it hold the
// items, their conditions, else lists and groups. The list is read into
// packets and run against a scene of a game held by a session; the packets
// that reach the listeners, the delayed ones and those kept for another
// scene all carry their prop bases.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/PropertyLevels.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/properties/Holder.h"

namespace fuzz_action_lists {
namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
using talvo::kiln_game::NamedProperties;

// The single manager id in play: the list is read under it and the selecter answers to it. The
// scene below is named by its own literal with the same text.
const std::string kManager = "hall";

// Reports every block as absent, whatever name is asked for.
class Blocks : public kv::SkipableBlocksManagerFace {
public:
    bool has_block(const std::string&) const override { return false; }
};

// A scene with nothing in it: lookups give null, zero or an empty pointer. The once-marks and
// delayed actions are the exception, forwarded to a real ActionListSceneState so that the list
// runs against working bookkeeping.
class Scene : public kv::KelvaneSceneFace {
public:
    Scene() : KelvaneSceneFace("hall") {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    std::shared_ptr<kv::SceneResourcesObject> resources_object() const override { return nullptr; }
    std::shared_ptr<logic::BaseSceneObject> active_mini_game() const override { return nullptr; }
    std::size_t ordered_objects_count() const override { return 0; }
    std::weak_ptr<kv::RenderableSceneObjectFace> ordered_object(std::size_t) const override { return {}; }
    std::weak_ptr<kv::KeyHolderSceneObjectFace> key_holder() const override { return {}; }
    std::shared_ptr<kv::ItemsByNameGroupManagerSceneObjectFace> items_by_name_group_manager() const override
    {
        return nullptr;
    }
    // Handed out by reference, so the blocks must be a member that lives as long as the scene.
    const kv::SkipableBlocksManagerFace& skipable_blocks() const override { return blocks_; }
    bool was_executed_once(const NamedProperties& packet) const override { return state.was_executed_once(packet); }
    bool mark_executed_once(const NamedProperties& packet) override { return state.mark_executed_once(packet); }
    void add_delayed_action(const NamedProperties& packet, float delay) override { state.add_delayed_action(packet, delay); }

    // Public because the fuzz entry point advances it directly to release the delayed packets.
    kv::ActionListSceneState state;

private:
    Blocks blocks_;
};

// Offers one current scene and no marks or Lua wrapper; packets meant for another scene are kept
// in a real StoredSceneActions, where the entry point reads them back.
class Game : public kv::KelvaneGameFace {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    std::shared_ptr<kv::KelvaneSceneFace> current_scene() const override { return scene; }
    bool have_global_mark(const std::string&) const override { return false; }
    const kv::LuaGameWrapperFace* lua_wrapper() const override { return nullptr; }
    void store_scene_action(const std::shared_ptr<NamedProperties>& packet) override { stored.store_scene_action(packet); }
    // Links both ways: the game keeps the scene as the current one and in its inherited object
    // list, and the scene learns its owner.
    void own(const std::shared_ptr<Scene>& owned)
    {
        scene = owned;
        objects_.push_back(owned);
        set_owner(*owned, this);
    }

    std::shared_ptr<Scene> scene;
    kv::StoredSceneActions stored;
};

class Session : public kv::KelvaneGameSessionFace {
public:
    // Stores the game and gives it this session, again linking both directions.
    void hold(const std::shared_ptr<logic::BaseGame>& game)
    {
        game_ = game;
        set_session(*game, this);
    }
};

// Resolves ids to the one manager under test. The pointer is borrowed, so it has to be set before
// the first lookup and the manager must outlive the selecter's use.
class Selecter : public kv::PropertyManagerSelecterFace {
public:
    talvo::properties::PropertyManager* find_property_manager(const std::string& id) override
    {
        // Any other id gives null, which holder() passes on as a null holder.
        return id == kManager ? manager : nullptr;
    }
    void register_property_manager(const std::string&, const std::string&) override {}
    void unregister_property_manager(const std::string&) override {}
    std::shared_ptr<talvo::properties::PropertyHolder> holder(const std::string& path, const std::string& id) override
    {
        talvo::properties::PropertyManager* found = find_property_manager(id);
        return found ? std::make_shared<talvo::properties::PropertyHolder>(found, path) : nullptr;
    }
    talvo::properties::PropertyManager* manager = nullptr;
};

// Searching backwards from position 0 can match just at the start, so this is a prefix test:
// "root/list/a" passes, while "root/list" lacks the final slash and aborts. A packet with no
// prop_base aborts as well.
void check(const NamedProperties& packet)
{
    std::string prop_base;
    if (!packet.get_string("prop_base", prop_base) || prop_base.rfind("root/list/", 0) != 0)
        std::abort();
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_action_lists)(int*, char***)
{
    fuzz::quiet_log();
    kv::register_custom_action_reader(kv::read_set_scene_objects_offset);
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_action_lists)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("list.xml", data, size);
    talvo::kiln::KilnPropertyManager manager;
    try {
        manager.load(path);
    } catch (const std::runtime_error&) {
        // A file the manager refuses is an ordinary outcome. Returning here leaves nothing to
        // undo, as the global pointers are not yet set.
        return 0;
    }
    manager.set_read_only();
    Selecter selecter;
    selecter.manager = &manager;
    // This registers the address of a local, which is why it is cleared again before the function
    // returns.
    kv::set_property_manager_selecter(&selecter);
    kv::set_action_list_reader(&kv::property_action_list_reader());

    Session session;
    auto game = std::make_shared<Game>();
    auto scene = std::make_shared<Scene>();
    session.hold(game);
    game->own(scene);
    // The cast relies on custom_action being sent with an ActionPacket. The listener runs while
    // packets are dispatched and again when delayed ones are released.
    session.dispatcher().add_listener(talvo::kiln_game::actions::custom_action, [](const logic::BaseAction& action) {
        check(static_cast<const kv::ActionPacket&>(action).packet);
    });

    const std::string list = talvo::properties::PropertyHolder(&manager, "root/list").get_string("actions", "");
    kv::ActionPackets packets;
    // Reading with "root/list" as the base is what gives packets the prefix that check() demands.
    kv::enum_actions(list, "root/list", kManager, packets);
    std::vector<std::string> items;
    talvo::kiln::split_list(items, list);
    // The text is split a second time, independently of the reader, and must give one item per
    // packet. Equal counts also make items[i] valid in the loop below.
    if (packets.size() != items.size())
        std::abort();
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // Copied because the suffix is stripped in place. Packets must follow the order of the
        // items, each named after its item without the index.
        std::string kind = items[i];
        talvo::kiln_game::strip_index_suffix(kind);
        if (packets[i]->name() != kind)
            std::abort();
        check(*packets[i]);
    }
    // Thrown errors are tolerated, but std::abort is not an exception, so a failed check inside a
    // listener still ends the process.
    try {
        kv::dispatch_custom_actions(packets, scene.get());
        // One large step instead of waiting: delayed packets that come due go through the
        // session's dispatcher and so reach the listener above.
        scene->state.update(1000.0f, session.dispatcher());
        // Packets kept for another scene are not dispatched here, so they are checked straight
        // from the store.
        for (const auto& [name, stored] : game->stored.stored_scene_actions())
            for (const auto& packet : stored)
                check(*packet);
    } catch (const std::exception&) {
        // Conditions and listeners may fail; the failure reaches the caller.
    }
    kv::set_action_list_reader(nullptr);
    kv::set_property_manager_selecter(nullptr);
    return 0;
}

} // namespace fuzz_action_lists
