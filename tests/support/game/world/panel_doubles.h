/*
 * Answers the panel's resource lookups from maps, turns its draws into text lines and logs the
 * actions it sends. A Resources object installs itself for its lifetime, so the test fills its
 * maps before the panel asks. TestPanel makes a Recorder for each entry, and these append to the
 * panel's own list, which frame() clears, fills by drawing and returns. PanelWorld enters a scene,
 * adds the inventory, registers its listeners and then attaches the game; actions dispatched
 * through the session end up in actions_log. Hand and Circles give answers set by the test and log
 * the calls they get.
 */
#pragma once
// Doubles of the inventory panel's tests: resource lookups answered from
// maps, a slot picture that logs its draws, a panel that makes those
// pictures, the scene input handler's hand and a circles object, and a
// game with its scene, inventory and a log of the actions the panel sends.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/ActionExecutor.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/inventory/InventorySlotRenderables.h"
#include "support/game/world/inventory_fixture.h"

namespace invtest {

class Resources : public kv::InventoryResources {
public:
    // Keeps what set_inventory_resources returns and hands it back in the destructor. Objects that
    // overlap must therefore end in reverse order of their creation, or a pointer to a dead one
    // would be installed again.
    Resources() : before_(kv::set_inventory_resources(this)) {}
    ~Resources() override { kv::set_inventory_resources(before_); }

    std::shared_ptr<Kiln::Image> game_image(const logic::BaseGame&, const std::string& name) override
    {
        return find(images, name);
    }
    std::shared_ptr<Kiln::Font> game_font(const logic::BaseGame&, const std::string& name) override
    {
        return find(fonts, name);
    }
    std::shared_ptr<talvo::kiln::a3d::Animation> game_animation(const logic::BaseGame&, const std::string& name) override
    {
        return find(animations, name);
    }
    // Searches its own map, so one name can stand for a game picture and a different scene
    // picture, and an entry in images is not found here.
    std::shared_ptr<Kiln::Image> scene_image(const logic::BaseGame&, const std::string& name) override
    {
        return find(scene_images, name);
    }
    bool skin_text(const std::string& path, std::wstring& text) override
    {
        // A path with no entry leaves text as the caller passed it. An entry holding an empty
        // string still counts as found.
        const auto found = texts.find(path);
        if (found == texts.end())
            return false;
        text = found->second;
        return true;
    }

    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
    std::map<std::string, std::shared_ptr<Kiln::Image>> scene_images;
    std::map<std::string, std::shared_ptr<Kiln::Font>> fonts;
    std::map<std::string, std::shared_ptr<talvo::kiln::a3d::Animation>> animations;
    std::map<std::string, std::wstring> texts;

private:
    template <class Map>
    static typename Map::mapped_type find(const Map& map, const std::string& name)
    {
        // An unknown name gives a null pointer, and the lookup adds no entry to the map.
        const auto found = map.find(name);
        return found == map.end() ? nullptr : found->second;
    }

    kv::InventoryResources* before_;
};

// Logs "name@x,y wxh" at each draw.
class Recorder : public kv::InventorySlotRenderable {
public:
    // The log is not owned and must live as long as the recorder can be drawn.
    Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void draw(Kiln::Graphics&) override
    {
        // The casts drop fractions rather than round: "key" at 12.7, 3.2 with size 40 by 40 is
        // logged as "key@12,3 40x40".
        log_->push_back(name_ + "@" + std::to_string(int(position().x)) + "," + std::to_string(int(position().y)) + " " +
                        std::to_string(int(size().width)) + "x" + std::to_string(int(size().height)));
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class TestPanel : public kv::InventoryControl {
public:
    using InventoryControl::InventoryControl;

    void on_hovered_item_changed(const std::shared_ptr<kv::InventorySlotGameObject>& item) override
    {
        // Losing the hovered item is logged too, as "(none)", so the list shows both entering and
        // leaving.
        hovered.push_back(item ? item->name() : "(none)");
    }
    // The names drawn in one frame.
    std::vector<std::string> frame()
    {
        // Without this the result would also hold the draws of earlier frames.
        drawn.clear();
        Kiln::MemoryImage target;
        // The recorders paint nothing, so the image only has to exist for the graphics object; its
        // size does not affect their lines.
        target.Create(4, 4);
        Kiln::ImageGraphics graphics(&target);
        on_draw(&graphics);
        return drawn;
    }

    std::vector<std::string> hovered;
    // Recorders keep the address of this vector, so the panel must not be moved or copied from
    // under them.
    std::vector<std::string> drawn;
    // Counts the calls of make_renderable over the panel's whole life; frame() does not reset it,
    // so a test can see whether pictures are made again.
    int made = 0;

protected:
    std::shared_ptr<kv::InventorySlotRenderable>
    make_renderable(const std::shared_ptr<kv::InventorySlotGameObject>& entry) override
    {
        ++made;
        return std::make_shared<Recorder>(entry->name(), &drawn);
    }
};

// The scene input handler's hand.
class Hand : public logic::BaseSceneObject, public kv::KelvaneSceneInputHandlerFace, public kv::InventoryHandInterface {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    std::shared_ptr<kv::InventorySlotGameObjectFace> item_in_hand() const override { return held; }
    std::shared_ptr<kv::InventorySlotGameObjectFace> item_flying_back() const override { return flying; }
    void use_item_in_hand(const std::shared_ptr<kv::InventorySlotGameObjectFace>& item,
                          const std::shared_ptr<logic::BaseSceneObject>& target) override
    {
        // A target that is null or has no renderable face is logged as "?". The item has no such
        // fallback and must not be null.
        const auto* named = dynamic_cast<const kv::RenderableSceneObjectFace*>(target.get());
        log.push_back("use " + item->item_name() + " on " + (named ? named->name() : "?"));
    }
    // Only logs: held and flying stay as the test set them, so a test that needs an empty hand
    // afterwards has to clear held itself.
    void reset_item_in_hand(bool fly_back) override { log.push_back(fly_back ? "drop, fly back" : "drop"); }

    std::shared_ptr<kv::InventorySlotGameObjectFace> held;
    std::shared_ptr<kv::InventorySlotGameObjectFace> flying;
    std::vector<std::string> log;
};

// Whether it is enabled and which names it wants are fixed at construction; opened starts false
// and is set by open() or by the test.
class Circles : public logic::BaseSceneObject, public kv::CirclesHandOverInterface {
public:
    Circles(bool on, std::set<std::string> wanted) : on_(on), wanted_(std::move(wanted)) {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    bool enabled() const override { return on_; }
    bool wants_item(const std::string& name) const override { return wanted_.count(name) != 0; }
    bool is_opened() const override { return opened; }
    void open() override
    {
        opened = true;
        log.push_back("open");
    }
    void add_item_with_image(const std::shared_ptr<logic::BaseSceneObject>& object,
                             const std::shared_ptr<Kiln::MemoryImage>& picture, const Point2<int>& from) override
    {
        // The log gains a line at each call, while image and start keep only the values of the
        // latest one.
        log.push_back("fly " + name_of(object));
        image = picture;
        start = from;
    }
    void add_item(const std::shared_ptr<logic::BaseSceneObject>& object, bool immediate) override
    {
        // The first word tells the two modes apart: "put key" when immediate, "add key" otherwise.
        log.push_back(std::string(immediate ? "put " : "add ") + name_of(object));
    }

    bool opened = false;
    std::vector<std::string> log;
    std::shared_ptr<Kiln::MemoryImage> image;
    Point2<int> start;

private:
    static std::string name_of(const std::shared_ptr<logic::BaseSceneObject>& object)
    {
        const auto* named = dynamic_cast<const kv::RenderableSceneObjectFace*>(object.get());
        return named ? named->name() : "?";
    }

    bool on_;
    std::set<std::string> wanted_;
};

// A session with a game holding the inventory and the scene "hall"; the
// panel's actions are logged as "set_cursor normal", "deactivate_inventory"
// and "custom set_mark:name".
class PanelWorld {
public:
    PanelWorld()
    {
        scene = std::make_shared<ActionListScene>("hall");
        game->enter(scene);
        game->add_game_object(inventory);
        // The listeners capture this, so the object must stay at its address. They are in place
        // before attach_game, so an action dispatched during the attach is logged as well. The
        // casts are unchecked and rely on each action kind arriving with its own class.
        listeners.add(actions::set_cursor, [this](const logic::BaseAction& action) {
            actions_log.push_back("set_cursor " + static_cast<const logic::SetCursorAction&>(action).cursor);
        });
        listeners.add(actions::deactivate_inventory,
                      [this](const logic::BaseAction&) { actions_log.push_back("deactivate_inventory"); });
        listeners.add(actions::custom_action, [this](const logic::BaseAction& action) {
            const auto& packet = static_cast<const kv::ActionPacket&>(action).packet;
            std::string name;
            packet.get_string("name", name);
            actions_log.push_back("custom " + packet.name() + ":" + name);
        });
        session.attach_game(game, false);
    }
    // Detaches while the game, inventory and log still exist; the members are destroyed only after
    // this body, with the session last.
    ~PanelWorld() { session.detach_game(); }

    // Items of the scene "hall", each in its own slot unless slot names
    // repeat.
    std::shared_ptr<kv::InventoryItemGameObject> add(const std::string& name, const std::string& slot = {})
    {
        // The item's object is placed in a temporary scene, also named "hall", while the inventory
        // object is built from it, and is taken out before the inventory gets the result. The
        // scene member is not touched.
        auto owner = std::make_shared<ActionListScene>("hall");
        // With no slot given the name serves as the slot: add("key") uses slot "key", and
        // add("coin", "key") would share it.
        auto object = std::make_shared<ItemObject>(name, slot.empty() ? name : slot);
        owner->push_back_object(object);
        auto made = std::make_shared<kv::InventoryItemGameObject>(object);
        owner->remove_object(object.get());
        inventory->add_item(made);
        return made;
    }

    HeldSession session;
    std::shared_ptr<GameDouble> game = std::make_shared<GameDouble>();
    std::shared_ptr<ActionListScene> scene;
    std::shared_ptr<Inventory> inventory = std::make_shared<Inventory>();
    // Takes the address of the session's dispatcher, so it must be declared after session.
    logic::PacketActionRegistrator listeners{&session.dispatcher()};
    std::vector<std::string> actions_log;
};

} // namespace invtest
