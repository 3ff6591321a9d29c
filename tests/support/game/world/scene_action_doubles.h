/*
 * Records the requests that scene actions make as lines of text in one shared log.
 * ActionServicesFactory builds a scene's services from types that join a plain service double with
 * the matching actions face, and hands each logging one a reference to its own log. It also keeps
 * raw pointers to three of them, so a test can set their answers after the scene has taken
 * ownership. ActionObject, SoundsObject and ActionParts write to whichever log they are given, so
 * passing the factory's log puts everything in one order. The log must outlive all that refer to
 * it.
 */
#pragma once
// Doubles of the services and scene objects that the scene's action kinds
// drive: each writes what it is asked into one log, so a test compares the
// lines an action produced.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/world/scene/ChangeableSpots.h"
#include "game/world/scene/SceneActionFaces.h"
#include "support/game/world/scene_doubles.h"

namespace enginetest {

using Log = std::vector<std::string>;

inline std::string two(float value)
{
    // Fixed decimals keep expected lines simple: 0.5 becomes "0.50". snprintf cuts anything beyond
    // 31 characters and still ends the string.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

inline std::string name_of(const kv::SceneObjectPtr& object)
{
    // A null object, or one without the renderable face, gives "?" instead of failing, so the line
    // is still logged.
    const auto* renderable = dynamic_cast<const kv::RenderableSceneObjectFace*>(object.get());
    return renderable ? renderable->name() : "?";
}

// Requests go to the given log, while updates and detaches are still written to service_log() by
// the base double. The other service types here that add an actions face split their output the
// same way.
struct ShowHideActions : ShowHideDouble, kv::ShowHideActionsFace {
    explicit ShowHideActions(Log& log) : log(log) {}
    void show(const kv::SceneObjectPtr& o, float s) override { log.push_back("show " + name_of(o) + " " + two(s)); }
    void hide(const kv::SceneObjectPtr& o, float s, bool remove) override
    {
        // Hiding "lamp" over half a second with removal gives "hide lamp 0.50 remove"; without
        // removal the last word is left out.
        log.push_back("hide " + name_of(o) + " " + two(s) + (remove ? " remove" : ""));
    }
    Log& log;
};

struct DropActions : DropDouble, kv::DropActionsFace {
    explicit DropActions(Log& log) : log(log) {}
    void drop_object_action(const kv::SceneObjectPtr& o, const Kiln::IntPoint& to, float s, float a, float b, float c,
                            float d, bool click) override
    {
        // The four radii are written in the order of the arguments. The word "clickable" ends the
        // line only when click is true.
        log.push_back("drop " + name_of(o) + " to " + std::to_string(to.x) + "," + std::to_string(to.y) + " in " + two(s) +
                      " radii " + two(a) + " " + two(b) + " " + two(c) + " " + two(d) + (click ? " clickable" : ""));
    }
    void break_drop_action(const kv::SceneObjectPtr& o) override { log.push_back("break drop " + name_of(o)); }
    Log& log;
};

struct RotationActions : RotationsDouble, kv::RotationActionsFace {
    explicit RotationActions(Log& log) : log(log) {}
    void rotate(const kv::SceneObjectPtr& o, float target, float x, float y, float s) override
    {
        // The target goes through std::to_string and so has six decimals, unlike the other
        // numbers: "rotate wheel to 90.000000 about 0.50,0.50 in 1.00".
        log.push_back("rotate " + name_of(o) + " to " + std::to_string(target) + " about " + two(x) + "," + two(y) + " in " +
                      two(s));
    }
    Log& log;
};

struct ZoomActions : ZoomDouble, kv::ZoomActionsFace {
    explicit ZoomActions(Log& log) : log(log) {}
    void zoom_object(const std::string& path) override { log.push_back("zoom " + path); }
    void hide_all() override { log.push_back("zoom hide all"); }
    Log& log;
};

struct SubSceneActions : SubScenesDouble, kv::SubSceneActionsFace {
    explicit SubSceneActions(Log& log) : log(log) {}
    // Logs without changing sub_scene, so current_sub_scene() goes on answering what was set there
    // before.
    void show(const std::string& name) override { log.push_back("sub-scene " + name); }
    Log& log;
};

struct BlockActions : BlocksDouble, kv::SkipableBlocksActionsFace {
    explicit BlockActions(Log& log) : log(log) {}
    // Replaces the base version that fills entered, so has_block() stays false after an enter
    // unless the test inserts the name itself.
    void enter(const std::string& n, float s) override { log.push_back("enter " + n + " " + two(s)); }
    void leave(const std::string& n) override { log.push_back("leave " + n); }
    void close(const std::string& n) override { log.push_back("close " + n); }
    void skip(const std::string& n) override { log.push_back("skip " + n); }
    bool is_current(const std::string& n) const override { return n == current; }
    // Set by the test alone; enter and leave do not move it. While it is empty, is_current is
    // false for every name but the empty one.
    std::string current;
    Log& log;
};

// The current dialog is the last one pushed until the test ends it.
struct DialogActions : DialogDouble, kv::SceneDialogsFace {
    explicit DialogActions(Log& log) : log(log) {}
    // An empty path means no dialog, so a request pushed with an empty base_path does not count as
    // current.
    bool has_current_dialog() const override { return !current.empty(); }
    std::string current_dialog_base_path() const override { return current; }
    void current_dialog_next_page() override { log.push_back("next page"); }
    bool current_dialog_skip_to_end() override
    {
        // The attempt is logged even when it is refused. With skippable set, the current dialog
        // ends at once and true is returned; otherwise it stays.
        log.push_back("skip to end");
        if (skippable)
            current.clear();
        return skippable;
    }
    void push_dialog(const kv::DialogRequest& r) override
    {
        // Optional parts are added only when present, the item first, then texts, then images. A
        // request for "note" in "hall" with item "key" and a text spot "a" holding "b" gives
        // "dialog note in hall item key text a=b".
        std::string line = "dialog " + r.base_path + " in " + r.property_manager_id;
        if (!r.inventory_item.empty())
            line += " item " + r.inventory_item;
        if (r.spots) {
            for (const auto& [spot, value] : r.spots->texts)
                line += " text " + spot + "=" + value;
            for (const auto& [spot, value] : r.spots->images)
                line += " image " + spot + "=" + value;
        }
        log.push_back(line);
        pushed.push_back(r);
        current = r.base_path;
    }
    void push_dialog_with_texts(const kv::DialogRequest& r, const std::string& key) override
    {
        // Logged as "hint" so that it differs from push_dialog. The item and spots of the request
        // are not written here, but can be read from pushed.
        log.push_back("hint " + r.base_path + " in " + r.property_manager_id + " text " + key);
        pushed.push_back(r);
        current = r.base_path;
    }
    std::string current;
    bool skippable = false;
    // Holds each request pushed, in order, and is not shortened when a dialog ends.
    std::vector<kv::DialogRequest> pushed;
    Log& log;
};

class ActionServicesFactory : public ServicesFactoryDouble {
public:
    // Each call overwrites dialogs, blocks and sub_scenes, so they point at the services made last
    // and are valid only while the owner of those services lives.
    kv::SceneServices make_services(kv::KelvaneScene&) override
    {
        kv::SceneServices services;
        services.zoom_manager = std::make_unique<ZoomActions>(log);
        auto dialog = std::make_unique<DialogActions>(log);
        // The raw pointer has to be taken before the move, which leaves the local one empty.
        dialogs = dialog.get();
        services.dialog_manager = std::move(dialog);
        services.show_hide_manager = std::make_unique<ShowHideActions>(log);
        services.drop_manager = std::make_unique<DropActions>(log);
        services.rotations = std::make_unique<RotationActions>(log);
        auto block_manager = std::make_unique<BlockActions>(log);
        blocks = block_manager.get();
        services.skipable_blocks = std::move(block_manager);
        auto sub_scenes = std::make_unique<SubSceneActions>(log);
        // The local variable hides the member of the same name, so this-> is needed to reach the
        // member.
        this->sub_scenes = sub_scenes.get();
        services.sub_scene_manager = std::move(sub_scenes);
        services.exit_rects = std::make_unique<ExitsDouble>();
        services.cover_mask = std::make_unique<CoverDouble>();
        return services;
    }
    // Lives in the factory and is referred to by the services it made, so the factory must outlive
    // them.
    Log log;
    DialogActions* dialogs = nullptr;
    BlockActions* blocks = nullptr;
    SubSceneActions* sub_scenes = nullptr;
};

// A clickable object the kinds drive, writing what it is told.
class ActionObject : public MaterialDouble,
                     public kv::TakeableSceneObjectFace,
                     public kv::RenderableObjectActionsFace,
                     public kv::TakeableActionsFace,
                     public kv::ObjectCursorFace {
public:
    // The log is kept as a pointer, not a reference, so that the object can also be default
    // constructed.
    ActionObject(std::string name, Log& log) : MaterialDouble(std::move(name), 0), log(&log) {}
    ActionObject() = default;
    void set_animation_time(float s) override { write("time " + two(s)); }
    void pause_animation(bool pause) override { write(pause ? "pause" : "resume"); }
    void add_particles(const std::string& n, const std::string& image, const std::string& psi,
                       const Kiln::IntPoint& at) override
    {
        write("particles " + n + " " + image + " " + psi + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    void remove_particles(const std::string& n) override { write("no particles " + n); }
    // Only logs, as the other setters here do: state_name() still returns the object's name, and
    // set_takeable keeps no flag.
    void set_state(const std::string& state) override { write("state " + state); }
    float angle() const override { return turn; }
    void set_takeable(bool takeable) override { write(takeable ? "takeable" : "not takeable"); }
    const kv::ActionPackets& take_actions() const override { return on_take; }
    void set_cursor_name(const std::string& cursor) override { write("cursor " + cursor); }

    // What angle() returns; the test sets it, since no method here changes it.
    float turn = 0.0f;
    kv::ActionPackets on_take;

private:
    void write(const std::string& line)
    {
        // A default constructed object has no log and stays silent. With one, the name comes
        // first, as in "lamp pause".
        if (log)
            log->push_back(object_name + " " + line);
    }
    Log* log = nullptr;
};

class PhantomOwner : public ActionObject, public kv::PhantomOwnerFace {
public:
    PhantomOwner(std::string name, Log& log, int phantoms) : ActionObject(std::move(name), log), phantoms(phantoms) {}
    int phantoms_count() const override { return phantoms; }
    int phantoms;
};

// Has no name to put in front, so its lines begin with "group", for example "group rain volume
// 0.50 in 2.00".
class SoundsObject : public PlainObject, public kv::SoundsActionsFace {
public:
    explicit SoundsObject(Log& log) : log(log) {}
    void enable_group(const std::string& g, bool on) override { log.push_back("group " + g + (on ? " on" : " off")); }
    void set_group_volume(const std::string& g, float v, float s) override
    {
        log.push_back("group " + g + " volume " + two(v) + " in " + two(s));
    }
    Log& log;
};

// Writes no log; a test reads leaving and completed instead. It is always ready with no time to
// wait for a skip, and one name answers both name queries.
class MiniGameObject : public PlainObject, public kv::BaseMiniGameSceneObjectFace, public kv::MiniGameActionsFace {
public:
    explicit MiniGameObject(std::string name = {}) : name(std::move(name)) {}
    const std::string& object_name() const override { return name; }
    void set_leaving(bool on) override { leaving = on; }
    bool is_complete() const override { return completed; }
    void set_complete(bool on) override { completed = on; }
    std::string mini_game_name() const override { return name; }
    bool ready() const override { return true; }
    bool complete() const override { return completed; }
    float time_to_skip() const override { return 0.0f; }
    std::string name;
    bool leaving = false;
    bool completed = false;
};

class TriggerObject : public TriggerDouble {
public:
    using TriggerDouble::TriggerDouble;
};

class ActionParts : public kv::SceneActionParts {
public:
    explicit ActionParts(Log& log) : log(log) {}
    kv::SceneObjectPtr make_trigger(const std::string& name) override
    {
        log.push_back("trigger made " + name);
        return std::make_shared<TriggerObject>(name);
    }
    // Returns exactly one object, whatever the scene name, and gives it the same log, so what is
    // later done to the restored object follows the "restored" line.
    std::vector<kv::SceneObjectPtr> create_level_objects(const std::string& scene, const std::string& name) override
    {
        log.push_back("restored " + scene + " " + name);
        return {std::make_shared<ActionObject>(name, log)};
    }
    Log& log;
};

} // namespace enginetest
