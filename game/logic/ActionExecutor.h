#pragma once
// Running action lists against a scene. For each packet in order: the switch
// ("active"), the scene binding (a packet of another scene waits in the
// game until that scene is entered), the conditions, the once-only mark, and
// the delay; a packet that passes is reported to the actions debugger and
// sent through the session's dispatcher as a "custom_action" carrying a copy
// of it, or waits in the scene's delayed list. A packet whose conditions
// fail runs its else list (the "actions" of the set prop_base +
// "/else_actions") in its place.
//
// The scene's and the game's part of it (once-only marks, delayed packets,
// packets kept for another scene) are held by ActionListSceneState and
// StoredSceneActions, which the engine's scene and game keep and save.

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/ActionLists.h"
#include "game/logic/Actions.h"

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game {
class ActionDispatcher;
}

namespace talvo::kiln_game::kv_engine {

class KelvaneSceneFace;

// The record of "custom_action": a copy of the packet's name and parameters.
struct ActionPacket : logic::BaseAction {
    explicit ActionPacket(const NamedProperties& packet);

    NamedProperties packet;
};

// Runs the packets against the scene (not null; it must be in a game that a
// session holds). True when the last decision dispatched or delayed a
// packet, or ran a non-empty else list whose result was true; false when
// nothing was run, or a later else list's result was false. Exceptions of
// listeners, conditions and the reader pass to the caller.
bool dispatch_custom_actions(const ActionPackets& packets, KelvaneSceneFace* scene);
bool dispatch_custom_actions(const ActionPacketList& packets, KelvaneSceneFace* scene);

// A scene's record of its action lists: the prop bases of the execute-once
// packets that ran, and the delayed packets in order of addition.
class ActionListSceneState {
public:
    struct Delayed {
        float delay = 0.0f; // seconds left
        NamedProperties packet;
    };

    // Adds the packet's "prop_base"; false when it has none or it is there.
    bool mark_executed_once(const NamedProperties& packet);
    bool was_executed_once(const NamedProperties& packet) const;
    // Appends a copy of the packet. Throws std::length_error "list<T> too
    // long" when the list is full.
    void add_delayed_action(const NamedProperties& packet, float delay);
    // Counts the delays of the entries present at the call down by the
    // seconds; each that reaches 0 or less is sent through the dispatcher as
    // a "custom_action" and removed. Entries added during those dispatches
    // wait for the next update.
    void update(float seconds, ActionDispatcher& dispatcher);
    // Takes out the delayed packets of the kinds named, in their order; the
    // others keep their places and delays.
    std::vector<NamedProperties> take_delayed_actions(const std::set<std::string>& kinds);

    // The marks (a count, then the texts), then the delayed packets (a
    // count, then for each the delay and the packet's record form).
    void save(io::OStream& stream) const;
    // Reads what save wrote; a count that the bytes left cannot hold fails
    // the stream. Stops at the first failure of the stream.
    void load(io::IStream& stream);

    const std::set<std::string>& executed_once_actions() const noexcept { return executed_once_; }
    const std::list<Delayed>& delayed_actions() const noexcept { return delayed_; }

private:
    std::set<std::string> executed_once_;
    std::list<Delayed> delayed_;
};

// A game's packets met while running a list in another scene, by the name of
// that scene. The list holds the shared packets themselves.
class StoredSceneActions {
public:
    // Appends the packet to the list of its "scene_name"; nothing when that
    // is missing or empty. Throws std::length_error "list<T> too long" when
    // the list is full.
    void store_scene_action(const std::shared_ptr<NamedProperties>& packet);
    // When packets wait for the scene: each whose "action_delay" is missing
    // or 0 gets "-1.00" (so it fires at the scene's first update), the list
    // runs against the scene and its entry goes. False when none wait.
    bool run_stored_scene_actions(KelvaneSceneFace* scene);

    const std::map<std::string, ActionPacketList>& stored_scene_actions() const noexcept { return stored_; }

private:
    std::map<std::string, ActionPacketList> stored_;
};

} // namespace talvo::kiln_game::kv_engine
