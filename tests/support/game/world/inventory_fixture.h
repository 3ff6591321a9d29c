/*
 * Gives an inventory test everything it runs on: savable item objects, a panel with computable
 * geometry, an inventory that builds that panel, and a fixture that installs the global hooks. A
 * test writes XML through level(), which registers it in the selecter; the bridge then offers the
 * same managers to the engine's action-list reader. The inventory makes its panel through
 * create_control() and records panels and attachments in public fields the test can inspect.
 * Globals point at fixture members between SetUp() and TearDown(), so they have to be unset before
 * the fixture goes away.
 */
#pragma once
// The inventory's tests: property managers read from XML files written by
// the test (the application layer's selecter, bridged to the engine's
// action-list reader), scene objects of items, a panel with places, and an
// inventory whose panel is that panel; the game and scene doubles and the
// world's saved classes come from the world's fixture, the session is the
// held session.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/PersistentFactories.h"
#include "game/logic/PropertyLevels.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryFaces.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "game/world/scene/ItemsByType.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/core_fixture.h"
#include "support/game/world/world_fixture.h"
#include "support/held_session.h"
#include "support/property_managers_bridge.h"
#include "support/stream_bytes.h"
#include "tables/StringKeys.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/PropertySet.h"

namespace invtest {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
namespace actions = talvo::kiln_game::actions;
using talvo::math::Dimensions2;
using talvo::math::Point2;

using Bytes = testsupport::StreamBytes;
using testsupport::hex;
using testsupport::memory;

// The scene object of a taken item.
class ItemObject : public logic::BaseSceneObject, public virtual kv::InventoryItemSceneObjectInterface {
public:
    ItemObject() = default;
    // The sub-scene is optional; without it sub_scene_name() gives an empty string.
    ItemObject(std::string name, std::string slot, std::string sub_scene = {})
        : name_(std::move(name)), slot_(std::move(slot)), sub_scene_(std::move(sub_scene))
    {
    }

    // The name, slot name and sub-scene.
    void save(talvo::io::OStream& s) const override
    {
        // The three strings carry no tags, so load() has to read them in exactly this order. The
        // state name is not written: a loaded object keeps the "normal" it was constructed with.
        s.write_string(name_);
        s.write_string(slot_);
        s.write_string(sub_scene_);
    }
    void load(talvo::io::IStream& s) override
    {
        s.read_string(name_);
        s.read_string(slot_);
        s.read_string(sub_scene_);
    }

    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return true; }
    bool shown() const override { return true; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return {}; }
    const std::string& state_name() const override { return state_; }
    bool can_take() const override { return true; }
    std::string slot_name() const override { return slot_; }
    std::string sub_scene_name() const override { return sub_scene_; }

private:
    std::string name_;
    std::string slot_;
    std::string sub_scene_;
    std::string state_ = "normal";
};

// Adds only the global-item interface. Saving, loading and the accessors come from ItemObject, so
// both kinds write the same three strings and differ in their registered class name.
class GlobalItemObject : public ItemObject, public kv::GlobalInventoryItemSceneObjectInterface {
public:
    using ItemObject::ItemObject;
};

// These pointers are constant-initialised, so they are ready before the factories below are
// constructed from them. Being inline, each factory is one object however many test sources
// include the header.
inline const char* const item_class = "class inventory_test::Item";
inline const char* const global_item_class = "class inventory_test::GlobalItem";
inline const talvo::PersistentClass<ItemObject> item_factory(item_class);
inline const talvo::PersistentClass<GlobalItemObject> global_item_factory(global_item_class);

using testsupport::HeldSession;
using worldtest::ActionListScene;
using worldtest::GameDouble;

inline const talvo::PersistentClass<ActionListScene> scene_factory("class inventory_test::Scene");

// A panel whose places are given rectangles; the cursor is over it when
// the test says so.
class Panel : public kv::InventoryControl {
public:
    struct Place {
        Point2<int> position;
        Dimensions2<int> size;
    };

    using InventoryControl::InventoryControl;

    int places_count() const override { return static_cast<int>(places.size()); }
    // The index wraps round: with 4 places, index 5 gives place 1. There must be at least one
    // place, because the modulo divides by the number of places.
    Point2<int> place_position(unsigned index) const override { return places.at(index % places.size()).position; }
    Dimensions2<int> place_dimensions(unsigned index) const override { return places.at(index % places.size()).size; }
    bool is_cursor_inside() const override { return cursor_inside; }
    // Reports no place for every point, so a test cannot pick a place through cursor coordinates.
    int place_at(const Point2<int>&) const override { return -1; }

    // n places of 50 x 50, 60 pixels apart from (10, 10).
    void make_places(int n)
    {
        // Old places are dropped first, so a second call replaces the row. With n = 4 the left
        // edges are 10, 70, 130 and 190, and the last place ends at x = 240.
        places.clear();
        for (int i = 0; i < n; ++i)
            places.push_back({{10 + 60 * i, 10}, {50, 50}});
    }

    std::vector<Place> places;
    bool cursor_inside = false;
};

// The inventory with the test's panel; what it attached is recorded.
class Inventory : public kv::InventoryGameObject {
public:
    // Read when create_control() runs, so a test that wants another number sets it before the
    // panel is made; later changes go through the panel's make_places().
    int places = 4;
    int panels_made = 0;
    std::vector<std::pair<int, int>> attached; // layer, order

    std::shared_ptr<kv::InventoryControl> create_control() override
    {
        // Counted on every call, which lets a test tell whether a panel was built again or reused.
        ++panels_made;
        auto panel = std::make_shared<Panel>(this);
        // The size and position are fixed so that expected coordinates can be worked out by hand.
        // At 60 pixels a step, six places fit the width of 400: the sixth spans 310 to 360, while
        // a seventh would end at 420.
        panel->set_dimensions({400, 70});
        panel->set_position({100, 500});
        panel->make_places(places);
        return panel;
    }
    void attach_control(talvo::kiln_game::ActionDispatcher& dispatcher, kv::InventoryControl* panel) override
    {
        // The pair is a constant and is not read back from the base class, so the length of the
        // list is what tells how often the panel was attached. The base call still does the real
        // attaching.
        attached.emplace_back(1, -1);
        InventoryGameObject::attach_control(dispatcher, panel);
    }
    // Global items are the test's objects; the dialog's picture is the
    // test's (none by default).
    std::shared_ptr<logic::BaseSceneObject> create_global_item_object(const std::string& name) override
    {
        // The name doubles as the slot name and the sub-scene stays empty, so a test can look the
        // item up by one string.
        return std::make_shared<GlobalItemObject>(name, name);
    }
    bool find_dialog_image(std::shared_ptr<Kiln::Image>& image, Point2<int>& position) const override
    {
        // Without a picture the call returns false and leaves both output arguments as the caller
        // passed them.
        if (!dialog_image)
            return false;
        image = dialog_image;
        position = dialog_point;
        return true;
    }
    std::shared_ptr<Kiln::Image> dialog_image;
    Point2<int> dialog_point{0, 0};

    // The unchecked cast holds because create_control() makes a Panel; before a control exists the
    // result is null.
    Panel* panel() const { return static_cast<Panel*>(control().get()); }
    kv::KVInventoryShowController* controller() const
    {
        // Also unchecked: it relies on the show controller being a KVInventoryShowController, and
        // gives null when there is none.
        return static_cast<kv::KVInventoryShowController*>(show_controller().get());
    }
};

inline const talvo::PersistentClass<Inventory> inventory_factory("class inventory_test::Inventory");

// Managers of the application layer read from files the test writes, the
// engine's action-list reader over them, the configuration's switches and
// the world's classes with their persistent names.
class InventoryFixture : public core_test::LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        // Leftovers of an earlier test are removed before the switches are registered, so each
        // test starts from the same configuration.
        talvo::kiln::app_config().clear();
        kv::config_switches_testing::reset();
        kv::register_config_switches();
        talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
        // The engine reaches the managers through this bridge, while the application layer uses
        // the instance set just above. Both lead to the same selecter, so an edit made through one
        // is seen through the other.
        kv::set_property_manager_selecter(&bridge);
        kv::set_action_list_reader(&kv::property_action_list_reader());
        // Message boxes are recorded and answered with 1. The lambda captures this fixture, so the
        // earlier hook is kept and put back in TearDown().
        previous_box_ = platform::set_message_box_hook([this](const platform::message_box_request& request) {
            boxes.push_back(request);
            return 1;
        });
    }
    void TearDown() override
    {
        platform::set_message_box_hook(previous_box_);
        // The reader and the bridge are withdrawn before the managers they read from are closed,
        // and the selecter stops being the global instance only after that.
        kv::set_action_list_reader(nullptr);
        kv::set_property_manager_selecter(nullptr);
        selecter.close_all();
        talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
        kv::config_switches_testing::reset();
        talvo::kiln::app_config().clear();
        LogFixture::TearDown();
    }

    void design_mode(bool on)
    {
        // The value has to be in the configuration before sync_values() is called. TearDown()
        // clears the configuration, so the setting does not carry over into the next test.
        talvo::kiln::app_config().set_value("debug/@design_mode", on);
        talvo::kiln::app_config().sync_values();
    }

    // Writes the XML text and registers it under the id.
    void level(const std::string& id, const std::string& xml)
    {
        const std::string file = folder / (id + ".xml");
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before it is registered. The header declares windows-1251, so non-ASCII text in
        // xml must already be in that encoding.
        std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" << xml;
        selecter.register_property_manager(id, file);
    }
    talvo::properties::Properties* set(const std::string& id, const std::string& path)
    {
        talvo::properties::PropertyManager* manager = selecter.find_property_manager(id);
        // Null stands for either an unknown id or a path the manager does not find; callers here
        // test for both at once.
        return manager ? manager->find(path) : nullptr;
    }
    // The key's value; "(missing)" without the set or the key.
    std::string value(const std::string& id, const std::string& path, const std::string& key)
    {
        talvo::properties::Properties* found = set(id, path);
        talvo::properties::Property* property = found ? found->own_property(key) : nullptr;
        // The marker keeps a missing key apart from a key whose value is an empty string.
        return property ? property->value() : "(missing)";
    }
    void edit(const std::string& id, const std::string& path, const std::string& key, const std::string& text)
    {
        talvo::properties::Properties* found = set(id, path);
        // A failed assertion leaves only this helper: the test is marked as failed but continues
        // after the call.
        ASSERT_NE(found, nullptr) << path;
        // An existing property is changed in place, so pointers to it see the new text; a new one
        // is added only when the key is absent.
        if (talvo::properties::Property* property = found->own_property(key))
            property->set_value(text);
        else
            found->add_property(std::make_shared<talvo::properties::Property>(key, text));
    }

    talvo::kiln::PropertyManagerSelecter selecter;
    std::vector<platform::message_box_request> boxes;

private:
    // Declared after selecter because it is built from it: members are constructed in declaration
    // order and destroyed in reverse, so the bridge is gone first.
    testsupport::PropertyManagersBridge bridge{selecter};
    platform::message_box_hook previous_box_;
};

} // namespace invtest
