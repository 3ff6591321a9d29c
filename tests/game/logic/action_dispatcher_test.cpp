// The action dispatcher and the registrator: order of calls, ids, and
// listeners that add, remove and dispatch while a dispatch runs (under the
// address sanitizer, a walk that touched a freed listener would fail here).

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"

namespace action_dispatcher_test {

namespace {

using talvo::kiln_game::ActionDispatcher;
using talvo::kiln_game::ActionListener;
using talvo::kiln_game::logic::ActionKey;
using talvo::kiln_game::logic::BaseAction;
using talvo::kiln_game::logic::PacketActionRegistrator;
using Calls = std::vector<std::string>;
namespace actions = talvo::kiln_game::actions;

// The harness falls back to K when no key is given, so the second key serves for listeners that a
// dispatch of K must leave alone.
const ActionKey K = actions::lb_down;
const ActionKey other = actions::take_object;

// Listeners that log their label, may do something more, and log their own
// destruction (the dispatcher keeps copies).
struct Harness {
    Calls calls;
    Calls freed;
    // Entries stay after a removal. That lets a test remove the same label twice, and makes
    // ids.count("D") mean "D was added at some time", not "D is registered now".
    std::map<std::string, int> ids;
    ActionDispatcher dispatcher; // last: its listeners log into the others

    struct Listener {
        Harness* harness;
        std::string label;
        std::function<void(Harness&)> effect;
        // Copies of one listener share this pointer, while each new listener gets its own. The
        // declared destructor suppresses the implicit move, so even a moved listener is copied and
        // the pointer is never left null.
        std::shared_ptr<int> tracker = std::make_shared<int>();
        // Logs when the last copy goes. The members are still alive in the destructor's body, so
        // the last copy sees a count of 1; temporaries made while registering see more and stay
        // silent.
        ~Listener()
        {
            if (tracker.use_count() == 1)
                harness->freed.push_back(label);
        }
        void operator()(const BaseAction&) const
        {
            // The label is logged before the effect runs, so calls made by a nested dispatch
            // appear behind their caller.
            harness->calls.push_back(label);
            if (effect)
                effect(*harness);
        }
    };

    int listen(const std::string& label, ActionKey key = K, std::function<void(Harness&)> effect = {})
    {
        return ids[label] = dispatcher.add_listener(key, Listener{this, label, std::move(effect)});
    }
    // Clears the log first, so the result covers one dispatch. Effects therefore call
    // dispatcher.dispatch() directly: going through this method would wipe what the outer walk has
    // logged.
    Calls dispatch(ActionKey key = K)
    {
        calls.clear();
        dispatcher.dispatch(BaseAction(key));
        return calls;
    }
    // Throws std::out_of_range for a label that was never passed to listen().
    void remove(const std::string& label) { dispatcher.remove_listener(ids.at(label)); }
};

TEST(ActionDispatcher, AKeyWithoutListenersCallsNothing)
{
    Harness h;
    // A listener under another key makes sure that the dispatcher itself is not empty.
    h.listen("A", other);
    EXPECT_EQ(h.dispatch(K), Calls{});
    EXPECT_FALSE(h.dispatcher.has_listeners(K));
}

TEST(ActionDispatcher, ListenersRunInRegistrationOrderEveryTime)
{
    Harness h;
    h.listen("A");
    // X sits between A and B in registration order, yet neither shows up in the other key's calls.
    h.listen("X", other);
    h.listen("B");
    h.listen("C");
    EXPECT_EQ(h.dispatch(), (Calls{"A", "B", "C"}));
    EXPECT_EQ(h.dispatch(), (Calls{"A", "B", "C"}));
    EXPECT_EQ(h.dispatch(other), Calls{"X"});
}

TEST(ActionDispatcher, IdsCountAcrossKeysAndAreNeverReused)
{
    Harness h;
    EXPECT_EQ(h.listen("A"), 0);
    EXPECT_EQ(h.listen("B", other), 1);
    h.remove("A");
    h.remove("B");
    // A had 0 and B had 1 under different keys. Both are gone, and C still gets 2, so an old id
    // held by someone cannot hit a newer listener.
    EXPECT_EQ(h.listen("C"), 2);
    EXPECT_EQ(h.dispatcher.listener_count(), 1u);
}

TEST(ActionDispatcher, RemovingTheLastListenerDropsTheKeyAndANewOneStartsAgain)
{
    Harness h;
    h.listen("A");
    h.remove("A");
    EXPECT_FALSE(h.dispatcher.has_listeners(K));
    // With no dispatch running, the removed listener is freed at once; the later tests show the
    // delay when one is running.
    EXPECT_EQ(h.freed, Calls{"A"});
    EXPECT_EQ(h.dispatch(), Calls{});
    h.listen("B");
    EXPECT_EQ(h.dispatch(), Calls{"B"});
}

TEST(ActionDispatcher, UnknownAndRepeatedRemovalsAreIgnored)
{
    Harness h;
    h.listen("A");
    h.dispatcher.remove_listener(17);
    h.dispatcher.remove_listener(-1);
    h.remove("A");
    // Sends id 0 a second time, since the harness keeps it. B, added afterwards with a new id,
    // must not suffer from it.
    h.remove("A");
    h.listen("B");
    EXPECT_EQ(h.dispatch(), Calls{"B"});
}

// What B does while the dispatch of K runs over A, B, C; what that dispatch
// calls, and what the next one calls.
TEST(ActionDispatcher, ChangesMadeByAListenerDuringADispatch)
{
    const struct {
        const char* what;
        std::function<void(Harness&)> effect;
        Calls first;
        Calls second;
    } cases[] = {
        {"adds D for the same key: D runs in this dispatch",
         [](Harness& h) {
             // Without this check B would add another D in every dispatch, and the second expected
             // list would not hold.
             if (!h.ids.count("D"))
                 h.listen("D");
         },
         {"A", "B", "C", "D"},
         {"A", "B", "C", "D"}},
        {"adds D for another key: not in this walk",
         [](Harness& h) {
             if (!h.ids.count("D"))
                 h.listen("D", other);
         },
         {"A", "B", "C"},
         {"A", "B", "C"}},
        {"removes C, which has not run", [](Harness& h) { h.remove("C"); }, {"A", "B"}, {"A", "B"}},
        {"removes A, which has run", [](Harness& h) { h.remove("A"); }, {"A", "B", "C"}, {"B", "C"}},
        {"removes itself", [](Harness& h) { h.remove("B"); }, {"A", "B", "C"}, {"A", "C"}},
        {"removes every listener of the key",
         [](Harness& h) {
             h.remove("A");
             // B removes itself together with the others. Its own call is already logged and C is
             // skipped, so the walk must cope with a list that empties under it.
             h.remove("B");
             h.remove("C");
         },
         {"A", "B"},
         {}},
        {"removes C and adds it again as D",
         [](Harness& h) {
             if (!h.ids.count("D")) {
                 h.remove("C");
                 h.listen("D");
             }
         },
         {"A", "B", "D"},
         {"A", "B", "D"}},
        {"dispatches the key again once: the inner walk runs to its end first",
         [](Harness& h) {
             // Lets one nested dispatch through. The outer B raises it to 1 and dispatches, the
             // inner B sees 1 and does not. The inner walk gives A, B, C, and then the outer one
             // goes on with its own C. Both levels count back down, so it is 0 again for the
             // second round.
             static int depth = 0;
             if (depth++ == 0)
                 h.dispatcher.dispatch(BaseAction(K));
             --depth;
         },
         {"A", "B", "A", "B", "C", "C"},
         {"A", "B", "A", "B", "C", "C"}},
        {"dispatches again and the inner walk's listener removes C",
         [](Harness& h) {
             if (!h.ids.count("D")) {
                 // D runs in the nested walk over the other key and removes C from the list the
                 // outer walk is still on. The outer walk must notice and skip C. In the second
                 // round D is already in ids, so nothing is dispatched and A and B remain.
                 h.listen("D", other, [](Harness& hh) { hh.remove("C"); });
                 h.dispatcher.dispatch(BaseAction(other));
             }
         },
         {"A", "B", "D"},
         {"A", "B"}},
    };
    for (const auto& c : cases) {
        Harness h;
        h.listen("A");
        // B stands in the middle so that there is one listener which has run and one which has not
        // when its effect starts.
        h.listen("B", K, c.effect);
        h.listen("C");
        EXPECT_EQ(h.dispatch(), c.first) << c.what;
        // The second dispatch shows what the change left behind, apart from its influence on the
        // running walk.
        EXPECT_EQ(h.dispatch(), c.second) << c.what;
    }
}

TEST(ActionDispatcher, TheOnlyListenerOfAKeyMayRemoveItself)
{
    Harness h;
    h.listen("A", K, [](Harness& hh) { hh.remove("A"); });
    EXPECT_EQ(h.dispatch(), Calls{"A"});
    // The listener's own callable is executing when it asks for removal, so destroying it then
    // would pull the captured state from under it.
    EXPECT_EQ(h.freed, Calls{"A"}) << "freed once the dispatch has ended";
    EXPECT_FALSE(h.dispatcher.has_listeners(K));
    EXPECT_EQ(h.dispatch(), Calls{});
}

TEST(ActionDispatcher, AListenerRemovedWhileRunningIsFreedAfterTheOutermostDispatch)
{
    Harness h;
    h.listen("A", K, [](Harness& hh) {
        hh.remove("A");
        EXPECT_EQ(hh.freed, Calls{}) << "still running";
        // The end of this inner dispatch must not free A, because A's call is still on the stack
        // of the outer one.
        hh.dispatcher.dispatch(BaseAction(other));
        EXPECT_EQ(hh.freed, Calls{}) << "a nested dispatch frees nothing";
    });
    h.listen("X", other);
    h.dispatch();
    EXPECT_EQ(h.freed, Calls{"A"});
}

TEST(ActionDispatcher, AListenerThatDropsItsOwnRegistratorEndsItsGroupsCalls)
{
    Harness h;
    auto group = std::make_unique<PacketActionRegistrator>(&h.dispatcher);
    group->add(K, Harness::Listener{&h, "A", {}});
    // Dropping the registrator in the middle of B's call removes A, B and C together. C has not
    // had its turn and is skipped; D was registered directly with the dispatcher and still runs.
    group->add(K, Harness::Listener{&h, "B", [&group](Harness&) { group.reset(); }});
    group->add(K, Harness::Listener{&h, "C", {}});
    h.listen("D");
    EXPECT_EQ(h.dispatch(), (Calls{"A", "B", "D"}));
    EXPECT_EQ(h.dispatch(), Calls{"D"});
}

TEST(ActionDispatcher, ARegistratorRemovesItsListenersNewestFirst)
{
    Harness h;
    // Ids 4, 7 and 9 for the registrator, the rest for others.
    for (int i = 0; i < 4; ++i)
        h.listen("other" + std::to_string(i), other);
    PacketActionRegistrator group(&h.dispatcher);
    const char* labels[] = {"R4", "o5", "o6", "R7", "o8", "R9"};
    for (const char* label : labels) {
        if (label[0] == 'R')
            group.add(K, Harness::Listener{&h, label, {}});
        else
            h.listen(label, other);
    }
    // The registrator records its own ids in the order of adding, with gaps where other listeners
    // came between.
    EXPECT_EQ(group.ids(), (std::vector<int>{4, 7, 9}));
    h.freed.clear();
    group.clear();
    // The order of the frees shows the order of removal, because no dispatch is running that could
    // hold them back.
    EXPECT_EQ(h.freed, (Calls{"R9", "R7", "R4"}));
    EXPECT_TRUE(group.ids().empty());
    EXPECT_EQ(h.dispatch(), Calls{});
}

TEST(ActionDispatcher, DestroyingARegistratorRemovesAllItsListeners)
{
    Harness h;
    {
        PacketActionRegistrator group(&h.dispatcher);
        group.add(K, Harness::Listener{&h, "A", {}});
        // The registrator covers listeners under different keys, and its destructor must reach
        // both.
        group.add(other, Harness::Listener{&h, "B", {}});
        EXPECT_EQ(h.dispatch(), Calls{"A"});
    }
    EXPECT_EQ(h.dispatch(K), Calls{});
    EXPECT_EQ(h.dispatch(other), Calls{});
    EXPECT_EQ(h.dispatcher.listener_count(), 0u);
}

TEST(ActionDispatcher, AnEmptyListenerFailsTheDispatchAfterTheOnesBeforeIt)
{
    Harness h;
    h.listen("A");
    // Adding an empty function is accepted; the error comes when a dispatch reaches it.
    h.dispatcher.add_listener(K, ActionListener());
    h.listen("C");
    // The empty entry stays registered, so the second round must fail in the same way. It also
    // shows that the first exception did not leave the dispatcher stuck in a running state.
    for (int round = 0; round < 2; ++round) {
        h.calls.clear();
        // A plain try block is used because the message is checked as well as the type.
        try {
            h.dispatcher.dispatch(BaseAction(K));
            ADD_FAILURE() << "no exception";
        } catch (const boost::bad_function_call& e) {
            EXPECT_STREQ(e.what(), "call to empty boost::function");
        }
        EXPECT_EQ(h.calls, Calls{"A"}) << "round " << round;
    }
}

TEST(ActionDispatcher, AListenersExceptionReachesTheSenderAndLeavesTheListsSound)
{
    Harness h;
    // A removes C before B throws, so a removal is waiting for cleanup when the exception leaves
    // the walk.
    h.listen("A", K, [](Harness& hh) { hh.remove("C"); });
    h.listen("B", K, [](Harness&) { throw std::runtime_error("listener failed"); });
    h.listen("C");
    EXPECT_THROW(h.dispatch(), std::runtime_error);
    // The log is read directly, since the harness's dispatch() threw before it could return it.
    EXPECT_EQ(h.calls, (Calls{"A", "B"}));
    EXPECT_EQ(h.freed, Calls{"C"}) << "what was removed during the failed dispatch is freed";
    h.remove("B");
    // A asks for C's removal again here, which is ignored because that id is gone.
    EXPECT_EQ(h.dispatch(), Calls{"A"});
}

TEST(ActionDispatcher, TheListenerSeesTheRecordItWasSent)
{
    ActionDispatcher dispatcher;
    std::string seen;
    dispatcher.add_listener(actions::set_cursor, [&seen](const BaseAction& action) {
        // The record arrives as a BaseAction, so the key is checked before the downcast. A
        // mismatch returns from the lambda and leaves seen empty.
        ASSERT_EQ(action.key(), actions::set_cursor);
        seen = static_cast<const talvo::kiln_game::logic::SetCursorAction&>(action).cursor;
    });
    dispatcher.dispatch(talvo::kiln_game::logic::SetCursorAction("normal"));
    EXPECT_EQ(seen, "normal");
}

#ifndef NDEBUG
TEST(ActionDispatcher, DebugBuildsRefuseASecondThreadWhileADispatchRuns)
{
    ActionDispatcher dispatcher;
    std::mutex lock;
    std::condition_variable changed;
    // Both flags are read and written under the lock: inside tells the test that the listener is
    // running, done lets the listener return.
    bool inside = false;
    bool done = false;
    dispatcher.add_listener(K, [&](const BaseAction&) {
        std::unique_lock<std::mutex> hold(lock);
        inside = true;
        changed.notify_all();
        // Waiting gives up the mutex, so the test thread can take it. The predicate covers wakeups
        // without a notification.
        changed.wait(hold, [&] { return done; });
    });
    std::thread first([&] { dispatcher.dispatch(BaseAction(K)); });
    {
        std::unique_lock<std::mutex> hold(lock);
        // Without this wait the second dispatch could come before the first has started, and
        // nothing would be refused.
        changed.wait(hold, [&] { return inside; });
    }
    // Nothing listens to this key, and the call is still refused: the check concerns the thread,
    // not the list. These checks do not return on failure, so the thread is still joined;
    // destroying a joinable std::thread would end the program.
    EXPECT_THROW(dispatcher.dispatch(BaseAction(other)), std::logic_error);
    EXPECT_THROW(dispatcher.add_listener(other, ActionListener()), std::logic_error);
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    changed.notify_all();
    first.join();
    // Once the other thread is out, this one may dispatch.
    EXPECT_NO_THROW(dispatcher.dispatch(BaseAction(other)));
}
#endif

} // namespace

} // namespace action_dispatcher_test
