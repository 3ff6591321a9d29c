/*
 * Builds and takes down what an interface test needs around its game objects: a device, resources
 * from memory or from small written files, a session, and doubles for the screen, buttons and
 * panels. A test fills in property managers, images and fonts, attaches a game to the session,
 * then sends packets or works the doubles. Actions dispatched through the session reach the screen
 * recorder, and buttons and panels come from the installed parts double; both keep lists that the
 * test reads afterwards. Several pieces replace process-wide settings while they live, so setup
 * and teardown have to run in matching, reversed order.
 */
#pragma once
// The harness of the interface and mini-game tests: an application on the
// software device (render targets for snapshots), the common, language and
// scene property managers over files written by the test, game resources
// serving images from memory and fonts from image-font descriptors, a
// session whose dispatcher a recording game screen listens to, the world
// fixture's game and scene doubles (and a game with the interface counter),
// doubles of the buttons and panels other layers build, and a scripted
// source of the helpers' draws.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/font/ResourceFont.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/GameResources.h"
#include "game/logic/ResourcesWalker.h"
#include "game/world/common/InterfaceHelpersTesting.h"
#include "game/world/common/InterfaceParts.h"
#include "resources/ResourceManager.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln_gui/controls/Control.h"
#include "support/game/world/world_fixture.h"
#include "support/held_session.h"
#include "support/studio/a3d/a3d_device_fixture.h"

namespace guidetest {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
using talvo::kiln_game::NamedProperties;

// --- chance ------------------------------------------------------------------------

// The helpers' draws come from the list, in order (0 once it is used up).
class ScriptedRandom {
public:
    // With draws {2, 5}, four calls return 2, 5, 0 and 0. The source is told no range and returns
    // each number unchanged, so the test has to pick values that suit the helper it exercises.
    explicit ScriptedRandom(std::vector<int> draws) : draws_(draws.begin(), draws.end())
    {
        // Setting a source hands back the one it replaces. The destructor puts that one back, so
        // nested instances must end in reverse order of their creation.
        previous_ = kv::interface_testing::set_random_source([this] {
            // Counted before the empty check, so draws past the end of the list count too; a total
            // above the list's length shows that a helper drew more often than scripted.
            ++calls;
            if (draws_.empty())
                return 0;
            const int next = draws_.front();
            draws_.pop_front();
            return next;
        });
    }
    ~ScriptedRandom() { kv::interface_testing::set_random_source(previous_); }
    // The installed lambda holds this object's address and the destructor restores the earlier
    // source, so a copy would share neither correctly.
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    int calls = 0;

private:
    std::deque<int> draws_;
    kv::interface_testing::RandomSource previous_;
};

// --- resources ----------------------------------------------------------------------

inline std::shared_ptr<Kiln::MemoryImage> solid_image(int width, int height, std::uint32_t pixel = 0xFFFFFFFF)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = pixel;
    // The pixels were written through the raw pointer, which the image cannot notice by itself, so
    // it has to be told that they changed.
    image->MarkBitsChanged();
    return image;
}

// An image resource whose picture is given, not read.
class MemoryImageResource : public Kiln::ResourceImage {
public:
    MemoryImageResource(const std::string& path, std::shared_ptr<Kiln::Image> image) : ResourceImage(path, "")
    {
        mImage = std::move(image);
    }
};

// The loader looks in its map at load time, so pictures may be added after it has been registered.
// Each load makes a new resource, but resources of the same path share one picture.
class MemoryImageLoader : public talvo::resources::ResourceLoader {
public:
    std::shared_ptr<talvo::resources::Resource> load(const std::string& path, const std::string&) override
    {
        const auto found = images.find(path);
        // An unknown path still yields a resource, only with a null picture, so a name the test
        // forgot shows up as a missing image and not as a failed load.
        return std::make_shared<MemoryImageResource>(path, found == images.end() ? nullptr : found->second);
    }
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
};

class ListWalker : public talvo::kiln_game::ResourcesWalker {
public:
    explicit ListWalker(std::vector<talvo::kiln_game::ResourceDescription> list) : ResourcesWalker("")
    {
        // Filling the base class's list directly lets a resource loader take the test's entries as
        // if a walk had found them.
        descriptions_ = std::move(list);
    }
};

// --- the game screen's side -----------------------------------------------------------

// Records what the game objects send to the game screen and keeps the
// control layers' show counters (a layer is visible while its counter is
// not negative), switching the layer controls as the game screen does.
class ScreenRecorder {
public:
    struct Attached {
        // Not owned: the pointer is good only while the object that attached the control keeps it
        // alive.
        talvo::kiln::Control* control;
        int layer;
        int order;
    };
    struct Added {
        // Shared ownership, so a recorded renderable lives at least as long as this entry, even
        // after its game object lets go.
        std::shared_ptr<talvo::kiln_game::BaseRenderable> renderable;
        int layer;
        int sub_layer;
    };

    explicit ScreenRecorder(talvo::kiln_game::ActionDispatcher& dispatcher) : registrator_(&dispatcher)
    {
        namespace actions = talvo::kiln_game::actions;
        const auto listener = [this](const logic::BaseAction& action) { on_action(action); };
        // One listener serves all six keys and on_action() sorts them out again; a new kind of
        // action needs both a key here and a branch there.
        for (const logic::ActionKey& key : {actions::attach_control, actions::add_renderable, actions::show_control_layer,
                                            actions::set_cursor, actions::custom_action, actions::want_game_menu})
            registrator_.add(key, listener);
        for (auto& layer : layers)
            layer.set_dimensions({800, 600});
    }

    std::vector<Attached> attached;
    std::vector<Added> added;
    std::vector<std::pair<int, bool>> layer_switches;
    std::vector<std::string> cursors;
    std::vector<NamedProperties> packets;
    int menu_requests = 0;
    // Starts at 0, which counts as visible. Two hides give -2, one show then gives -1 and the
    // layer stays hidden; only the second show, back at 0, reveals it.
    int counters[3] = {0, 0, 0};
    talvo::kiln::Control layers[3];

    // The kinds of the packets sent, in order.
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (const NamedProperties& p : packets)
            out.push_back(p.name());
        return out;
    }

private:
    void on_action(const logic::BaseAction& action)
    {
        namespace actions = talvo::kiln_game::actions;
        // The key tells the concrete action type, and each static_cast below relies on that
        // pairing.
        if (action.key() == actions::attach_control) {
            const auto& r = static_cast<const logic::AttachControlAction&>(action);
            attached.push_back({r.control, r.layer, r.priority});
            // A layer number outside 0 to 2 lands in the last layer, while the record above keeps
            // the number as sent: layer 7 is recorded as 7 but its control goes into layers[2].
            layers[r.layer >= 0 && r.layer <= 2 ? r.layer : 2].add_control(r.control);
        } else if (action.key() == actions::add_renderable) {
            const auto& r = static_cast<const talvo::kiln_game::AddRenderableAction&>(action);
            added.push_back({r.renderable, r.layer, r.priority});
        } else if (action.key() == actions::show_control_layer) {
            const auto& r = static_cast<const logic::ControlLayerAction&>(action);
            layer_switches.emplace_back(r.layer, r.on);
            counters[r.layer] += r.on ? 1 : -1;
            layers[r.layer].set_visible(counters[r.layer] >= 0);
        } else if (action.key() == actions::set_cursor) {
            cursors.push_back(static_cast<const logic::SetCursorAction&>(action).cursor);
        } else if (action.key() == actions::custom_action) {
            // The packet is copied, so the test can inspect it after the dispatched action is
            // gone.
            packets.push_back(static_cast<const kv::ActionPacket&>(action).packet);
        } else if (action.key() == actions::want_game_menu) {
            ++menu_requests;
        }
    }

    // Declared last and therefore destroyed first, before the lists and layers that the listener
    // writes to.
    logic::PacketActionRegistrator registrator_;
};

// --- buttons and panels ---------------------------------------------------------------

class ButtonDouble : public kv::SpotsButtonFace {
public:
    talvo::kiln::Control& control() override { return control_; }
    // The handler is only stored; a test presses the button by calling click().
    void set_click_handler(std::function<void()> handler) override { click = std::move(handler); }
    void use_hand_cursor() override { hand = true; }
    void set_sound(const std::string& pattern) override { sound = pattern; }
    void set_property_holder(std::shared_ptr<talvo::kiln::RectanglePropertyHolderBase> h) override { holder = h; }
    void add_image_spot(const std::string& node, const std::string& manager_id) override
    {
        // Spots are kept as text so that a test can compare them in order: node "n" with manager
        // "m" gives "image n m".
        spots.push_back("image " + node + " " + manager_id);
    }
    void add_text_spot(const std::wstring& text, const std::string& node, const std::string& manager_id) override
    {
        // Text L"Go" on node "n" with manager "m" becomes "text Go|n m". Wide characters are
        // narrowed one by one, so the comparison is meant for plain ASCII text.
        spots.push_back("text " + std::string(text.begin(), text.end()) + "|" + node + " " + manager_id);
    }
    talvo::math::Point2<int> spots_top_left() const override { return top_left; }
    talvo::math::Point2<int> spots_bottom_right() const override { return bottom_right; }

    talvo::kiln::Control control_;
    std::function<void()> click;
    bool hand = false;
    std::string sound;
    std::shared_ptr<talvo::kiln::RectanglePropertyHolderBase> holder;
    std::vector<std::string> spots;
    // Both corners start at the origin, so the spots have no extent until a test sets them;
    // nothing is worked out from the added spots.
    talvo::math::Point2<int> top_left{0, 0};
    talvo::math::Point2<int> bottom_right{0, 0};
};

// Serves as the tasks panel and as the inventory item's panel alike, since the item face can also
// be handed out as the plain task face.
class PanelDouble : public kv::ItemTaskPanelFace {
public:
    talvo::kiln::Control& control() override { return control_; }
    void mark_changed() override { ++changes; }
    void on_item_taken(const std::string& name) override { taken.push_back(name); }

    talvo::kiln::Control control_;
    int changes = 0;
    std::vector<std::string> taken;
};

// Installed for its lifetime; keeps every button and panel it made.
class PartsDouble : public kv::InterfaceParts {
public:
    // The earlier parts are remembered and put back by the destructor, so this object must outlive
    // every request for a button or panel that it is meant to answer.
    PartsDouble() { previous_ = kv::set_interface_parts(this); }
    ~PartsDouble() override { kv::set_interface_parts(previous_); }

    std::shared_ptr<kv::SpotsButtonFace> make_spots_button(const std::shared_ptr<talvo::kiln_game::GameResources>&) override
    {
        // The list shares ownership with the caller, so a test can still examine a button after
        // the game object has dropped it.
        buttons.push_back(std::make_shared<ButtonDouble>());
        return buttons.back();
    }
    std::shared_ptr<kv::TaskPanelFace> make_tasks_panel(kv::TasksGameObject&) override
    {
        panels.push_back(std::make_shared<PanelDouble>());
        return panels.back();
    }
    std::shared_ptr<kv::ItemTaskPanelFace> make_inventory_item_task_panel(kv::InventoryItemTaskGameObject&) override
    {
        panels.push_back(std::make_shared<PanelDouble>());
        return panels.back();
    }

    std::vector<std::shared_ptr<ButtonDouble>> buttons;
    // Both kinds of panel go into this one list in the order they were made, so a test that
    // creates both tells them apart by position.
    std::vector<std::shared_ptr<PanelDouble>> panels;

private:
    kv::InterfaceParts* previous_ = nullptr;
};

// --- game and scene ---------------------------------------------------------------------

using worldtest::GameDouble;
// The world fixture's scene that runs action lists, by the name the interface
// tests give it.
using SceneDouble = worldtest::ActionListScene;

// The intermediate game with its interface counter.
class CountingGame : public worldtest::GameDouble, public kv::InterfaceCounterFace {
public:
    int interface_counter() const override { return counter; }
    // The value is kept as given, with no lower limit, so a test sees exactly what the code under
    // test wrote, negative numbers included.
    void set_interface_counter(int value) override { counter = value; }
    int counter = 0;
};

// --- the fixture --------------------------------------------------------------------------

class InterfaceHarness : public a3d_scene::A3dPixelTest {
protected:
    void SetUp() override
    {
        A3dPixelTest::SetUp();
        StartDevice();
        auto manager = std::make_shared<talvo::resources::ResourceManager>();
        images_ = std::make_shared<MemoryImageLoader>();
        // Image loads now go to the memory loader, while fonts keep the regular loader and are
        // read from the files that Fonts() writes.
        manager->register_loader(Kiln::ResourceImage::TypeName(), images_);
        Kiln::RegisterFontResourceLoader(*manager);
        app->mResourceRegistry = manager;
        // The global instance points at this fixture's own member, so TearDown has to clear it
        // before the fixture is destroyed.
        talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
        selecter.close_all();
        kv::set_action_list_reader(&kv::property_action_list_reader());
        resources = std::make_shared<talvo::kiln_game::GameResources>("data", "data_en", "fonts", "gui", "sounds");
        session = std::make_unique<testsupport::HeldSession>();
        session->set_game_resources(resources);
        // Made after the session, whose dispatcher it needs, and before any game is attached, so
        // that it hears what objects send from the moment they become live.
        screen = std::make_unique<ScreenRecorder>(session->dispatcher());
    }
    void TearDown() override
    {
        // The game leaves first, while the dispatcher and the recorder still exist. The check
        // covers a setup that stopped before the session was made.
        if (session)
            session->detach_game();
        // The recorder's registrator holds a pointer to the session's dispatcher, so it must go
        // before the session does.
        screen.reset();
        session.reset();
        resources.reset();
        // Pictures go before the device they may have textures on.
        images_.reset();
        app->mResourceRegistry.reset();
        // The cache is a singleton that outlives the test; clearing it keeps fonts from leaking
        // into the next one and drops them while the device is still up.
        talvo::kiln::SysFontCache::instance().clear();
        kv::set_action_list_reader(nullptr);
        talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
        A3dPixelTest::TearDown();
    }

    // The common and language managers over the texts; a scene's manager
    // under its name.
    void Properties(const std::string& common, const std::string& lang = "<root/>",
                    const std::map<std::string, std::string>& scenes = {})
    {
        Register(talvo::kiln::common_property_manager_id, "common", common);
        Register(talvo::kiln::lang_property_manager_id, "lang", lang);
        // The manager's id is the bare scene name and only the file gets the prefix: scene "hall"
        // is registered as "hall" and stored in scene_hall.xml.
        for (const auto& [scene, text] : scenes)
            Register(scene, "scene_" + scene, text);
    }

    // Game resources of the given names: images from memory, fonts from
    // image-font descriptors whose every letter is width pixels wide.
    void Images(const std::map<std::string, std::shared_ptr<Kiln::Image>>& named)
    {
        std::vector<talvo::kiln_game::ResourceDescription> list;
        for (const auto& [name, image] : named) {
            const std::string path = "gui/" + name;
            // The loader's key and the description's path must be the same string, or the lookup
            // finds no picture: "arrow" uses "gui/arrow" in both places.
            images_->images[path] = image;
            list.push_back({talvo::kiln_game::ResourceDescription::image, name, path, false});
        }
        resources->gui_loader().fill(ListWalker(list));
    }
    void Fonts(const std::map<std::string, int>& widths)
    {
        std::vector<talvo::kiln_game::ResourceDescription> list;
        for (const auto& [name, width] : widths) {
            const std::string path = Folder() + "/fonts_" + name + ".txt";
            std::ofstream out(path, std::ios::binary);
            // Seven characters are matched by seven equal widths, so the two lists must grow
            // together. Texts measured in tests should keep to the space and the letters a, b, c,
            // x, y and z.
            out << "CreateLayer Main;\nLayerSetCharWidths Main (' ', 'a', 'b', 'c', 'x', 'y', 'z') (" << width << ", "
                << width << ", " << width << ", " << width << ", " << width << ", " << width << ", " << width << ");\n";
            list.push_back({talvo::kiln_game::ResourceDescription::font, name, path, false});
        }
        // Each file's stream was closed at the end of its loop pass, so the descriptors are
        // complete on disk before the loader gets the list.
        resources->fonts_loader().fill(ListWalker(list));
    }

    // The game joins the session; its objects become live.
    void Start(const std::shared_ptr<logic::BaseGame>& game) { session->attach_game(game, false); }

    void Send(const std::string& kind, const std::map<std::string, std::string>& parameters = {})
    {
        // The kind becomes the packet's name, and all parameters are set as strings, numbers
        // included.
        NamedProperties packet(kind);
        for (const auto& [key, value] : parameters)
            packet.set_string(key, value);
        session->dispatcher().dispatch(kv::ActionPacket(packet));
    }

    // Changes only the application's size; the recorder's layer controls keep their 800 by 600.
    void Wide() { app->mWidth = 1280, app->mHeight = 720; }

    // The stored value of the common manager's set, "<none>" when missing.
    std::string Stored(const std::string& name, const std::string& id = "root/gui/interface")
    {
        talvo::properties::Properties* set = talvo::kiln::common_property_manager()->find(id);
        talvo::properties::Property* property = set ? set->own_property(name) : nullptr;
        return property ? property->value() : "<none>";
    }

    talvo::kiln::PropertyManagerSelecter selecter;
    std::shared_ptr<talvo::kiln_game::GameResources> resources;
    std::unique_ptr<testsupport::HeldSession> session;
    std::unique_ptr<ScreenRecorder> screen;
    // Built with the fixture, so it is already installed when SetUp runs and stays so until after
    // TearDown.
    PartsDouble parts;

private:
    void Register(const std::string& id, const std::string& file, const std::string& text)
    {
        const std::string path = Folder() + "/" + file + ".xml";
        // The temporary stream closes at the end of this statement, so the text is fully written
        // before the manager is registered on the path.
        std::ofstream(path, std::ios::binary) << text;
        selecter.register_property_manager(id, path);
    }

    std::shared_ptr<MemoryImageLoader> images_;
};

} // namespace guidetest
