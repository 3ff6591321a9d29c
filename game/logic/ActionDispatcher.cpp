/*
 * Stores listeners in one list per key, plus a map from id to list position, so a removal by id
 * need not search the lists. This relies on std::map and std::list keeping their nodes in place:
 * stored pointers and iterators stay valid while other entries come and go. DispatchScope counts
 * nested dispatches; above zero, remove_listener marks entries, and the end of the outermost scope
 * sweeps them. PacketActionRegistrator collects the ids of one owner for removal as a group.
 */
#include "game/logic/ActionDispatcher.h"

#include <iterator>
#include <limits>
#include <stdexcept>

#include "talvo/Exception.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game {

// Counts a dispatch; the outermost one frees what was removed meanwhile.
class ActionDispatcher::DispatchScope {
public:
    explicit DispatchScope(ActionDispatcher& dispatcher) : dispatcher_(dispatcher)
    {
#ifndef NDEBUG
        auto expected = std::thread::id();
        // When the exchange fails, expected holds the thread already dispatching; the same thread
        // means a nested dispatch and is allowed. A throw here comes before the count is raised,
        // and the destructor of an unfinished scope does not run.
        if (!dispatcher.user_.compare_exchange_strong(expected, std::this_thread::get_id()) &&
            expected != std::this_thread::get_id())
            talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "ActionDispatcher used by two threads at once");
#endif
        ++dispatcher.depth_;
    }
    ~DispatchScope()
    {
        if (--dispatcher_.depth_ > 0)
            return;
        if (dispatcher_.marked_ > 0)
            dispatcher_.sweep_();
        dispatcher_.user_.store(std::thread::id(), std::memory_order_relaxed);
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    ActionDispatcher& dispatcher_;
};

void ActionDispatcher::check_thread_() const
{
#ifndef NDEBUG
    const std::thread::id user = user_.load();
    if (user != std::thread::id() && user != std::this_thread::get_id())
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "ActionDispatcher used by two threads at once");
#endif
}

int ActionDispatcher::add_listener(const logic::ActionKey& key, const ActionListener& listener)
{
    check_thread_();
    if (next_id_ == std::numeric_limits<int>::max())
        TALVO_THROW(std::length_error("ActionDispatcher: no listener ids left"));
    // new_key records whether this call created the list, so that a failure below erases a list
    // made here but leaves an existing one alone.
    const auto [slot, new_key] = listeners_.try_emplace(key);
    List& list = slot->second;
    bool appended = false;
    try {
        list.push_back(Entry{listener});
        appended = true;
        registrations_.emplace(next_id_, Registration{key, &list, std::prev(list.end())});
    } catch (...) {
        // Tells a failed registration, where the entry must come out again, from a failed append.
        // The id is advanced after success, so a failed add uses none up.
        if (appended)
            list.pop_back();
        if (new_key)
            listeners_.erase(slot);
        throw;
    }
    return next_id_++;
}

void ActionDispatcher::remove_listener(int id) noexcept
{
    const auto found = registrations_.find(id);
    if (found == registrations_.end())
        return;
    const Registration registration = found->second;
    // Erased at once even during a dispatch, so a second removal of the same id finds nothing and
    // marked_ counts an entry once.
    registrations_.erase(found);
    if (depth_ > 0) {
        // A walk may stand on it or come to it: mark it, free it later.
        registration.position->removed = true;
        ++marked_;
        return;
    }
    registration.list->erase(registration.position);
    // The key comes from the local copy, which outlives the erased list.
    if (registration.list->empty())
        listeners_.erase(registration.key);
}

void ActionDispatcher::sweep_() noexcept
{
    // Stops once marked_ reaches zero: with two marks, both in the first list, the later lists are
    // not visited.
    for (auto slot = listeners_.begin(); slot != listeners_.end() && marked_ > 0;) {
        List& list = slot->second;
        for (auto entry = list.begin(); entry != list.end();) {
            if (entry->removed) {
                entry = list.erase(entry);
                --marked_;
            } else {
                ++entry;
            }
        }
        // Lists empty out only by removals made during a dispatch.
        if (list.empty())
            slot = listeners_.erase(slot);
        else
            ++slot;
    }
    marked_ = 0;
}

void ActionDispatcher::dispatch(const logic::BaseAction& action)
{
    talvo::ProfileBlock block("ActionDispatcher::dispatch");
    DispatchScope scope(*this);
    const auto found = listeners_.find(action.key());
    if (found == listeners_.end())
        return;
    // In place: listeners added meanwhile are appended and reached, removed
    // ones stay in the list, marked, until the outermost dispatch ends.
    List& list = found->second;
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if (entry->removed)
            continue;
        // Tested after the removed flag, so an empty listener that was already removed is skipped
        // instead of throwing. On a throw, scope still lowers the count and sweeps.
        if (entry->listener.empty())
            TALVO_THROW(boost::bad_function_call());
        entry->listener(action);
    }
}

bool ActionDispatcher::has_listeners(const logic::ActionKey& key) const
{
    const auto found = listeners_.find(key);
    if (found == listeners_.end())
        return false;
    // During a dispatch a list may hold nothing but marked entries, so its presence alone proves
    // no listener.
    for (const Entry& entry : found->second)
        if (!entry.removed)
            return true;
    return false;
}

namespace logic {

void PacketActionRegistrator::add(const ActionKey& key, const ActionListener& listener)
{
    if (!dispatcher_)
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "PacketActionRegistrator without a dispatcher");
    const int id = dispatcher_->add_listener(key, listener);
    try {
        ids_.push_back(id);
    } catch (...) {
        // Without its id in ids_, clear could not find the listener, so it is taken back before
        // the exception goes on.
        dispatcher_->remove_listener(id);
        throw;
    }
}

void PacketActionRegistrator::clear() noexcept
{
    while (!ids_.empty()) {
        dispatcher_->remove_listener(ids_.back());
        ids_.pop_back();
    }
}

} // namespace logic
} // namespace talvo::kiln_game
