#pragma once
// The action dispatcher of a game session: listener functions registered per
// key, called in registration order for every action of that key, and the
// registrator through which an object adds its listeners and drops them as a
// group.
//
// Listeners may add and remove listeners, and dispatch further actions,
// while a dispatch runs: a listener added for the key being dispatched is
// called later in the same dispatch, a removed one that has not run yet is
// not called. A listener removed during a dispatch (the one running, the last
// of its key, or any other) is only marked; the dispatcher frees it when the
// outermost dispatch has ended, so the walk never touches freed memory.
//
// No lock is taken: a dispatcher is used by one thread at a time (the main
// thread, or the scene-change worker while the main thread leaves the game
// alone). Debug builds check that two threads never use it at once.

#include <boost/function.hpp>

#include <atomic>
#include <list>
#include <map>
#include <thread>
#include <vector>

#include "game/logic/ActionKey.h"
#include "game/logic/Actions.h"

namespace talvo::kiln_game {

using ActionListener = boost::function<void(const logic::BaseAction&)>;

class ActionDispatcher {
public:
    ActionDispatcher() = default;
    ActionDispatcher(const ActionDispatcher&) = delete;
    ActionDispatcher& operator=(const ActionDispatcher&) = delete;
    // Frees every listener; none is called or told.
    ~ActionDispatcher() = default;

    // Registers a copy of the listener at the end of the key's list and
    // returns its id: 0, 1, 2 ... across all keys, never reused.
    int add_listener(const logic::ActionKey& key, const ActionListener& listener);
    // Removes a listener; an id that is not registered is ignored.
    void remove_listener(int id) noexcept;
    // Calls the listeners of the action's key in registration order. An
    // empty listener function throws boost::bad_function_call ("call to empty
    // boost::function") after the listeners before it have run; an exception
    // from a listener passes to the sender in the same way.
    void dispatch(const logic::BaseAction& action);

    // Whether the key has a listener that is still registered.
    bool has_listeners(const logic::ActionKey& key) const;
    // The number of registered listeners.
    std::size_t listener_count() const noexcept { return registrations_.size(); }

private:
    struct Entry {
        ActionListener listener;
        bool removed = false; // removed during a dispatch, freed after it
    };
    using List = std::list<Entry>;
    struct Registration {
        logic::ActionKey key;
        List* list;
        List::iterator position;
    };
    class DispatchScope;

    // Frees the listeners marked during the dispatch that has just ended.
    void sweep_() noexcept;
    void check_thread_() const;

    int next_id_ = 0;
    std::map<logic::ActionKey, List> listeners_;
    std::map<int, Registration> registrations_;
    int depth_ = 0;                       // dispatches running
    std::size_t marked_ = 0;              // removed during a dispatch, not freed yet
    std::atomic<std::thread::id> user_{}; // the dispatching thread, checked in debug builds
};

namespace logic {

// Registers an object's listeners with a dispatcher and removes them all,
// newest first, when cleared or destroyed. The dispatcher must outlive it.
class PacketActionRegistrator {
public:
    explicit PacketActionRegistrator(ActionDispatcher* dispatcher) : dispatcher_(dispatcher) {}
    PacketActionRegistrator(const PacketActionRegistrator&) = delete;
    PacketActionRegistrator& operator=(const PacketActionRegistrator&) = delete;
    ~PacketActionRegistrator() { clear(); }

    void add(const ActionKey& key, const ActionListener& listener);
    // Removes every listener it registered, in the reverse order.
    void clear() noexcept;

    const std::vector<int>& ids() const noexcept { return ids_; }

private:
    ActionDispatcher* dispatcher_;
    std::vector<int> ids_;
};

} // namespace logic
} // namespace talvo::kiln_game
