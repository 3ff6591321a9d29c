// The game object model: dispatching one action key to 1, 10 and 100
// listeners through a game session's dispatcher, against a Boost.Signals2
// signal with the same slots; and saving and loading 5,000 game objects
// listed twice by reference, against Boost.Serialization's tracking of the
// same shared pointers. Each pair runs in the same loop.

#include <benchmark/benchmark.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ObjectRefs.h"
#include "peer_support.h"
#include "talvo/Factory.h"

namespace {

using talvo::kiln_game::ActionDispatcher;
using talvo::kiln_game::logic::BaseAction;
using talvo::kiln_game::logic::ObjectAction;
namespace actions = talvo::kiln_game::actions;

// Dispatches per timed round, so that each round is long enough to time.
constexpr int rounds = 1000;

// A listener as engine objects write them: compare the key, read the record.
struct Counter {
    // Borrowed, not owned: the integer has to outlive the counter and the callbacks that use it.
    std::int64_t* total;
    void on_action(const BaseAction& action)
    {
        // The key test has to come before the cast: static_cast checks nothing at run time, so the
        // key is what tells that the action is an ObjectAction.
        if (action.key() == actions::click_material_object)
            *total += static_cast<const ObjectAction&>(action).argument;
    }
};

// Both sides get the same number of counting listeners, and each matching call adds the action's
// argument to that side's total. With 10 listeners, one timed round makes 1,000 dispatches and so
// adds 10,000 to a total.
void BM_DispatchToListeners(benchmark::State& state)
{
    const int listeners = static_cast<int>(state.range(0));
    std::int64_t ours_total = 0;
    std::int64_t theirs_total = 0;
    Counter ours_counter{&ours_total};
    Counter theirs_counter{&theirs_total};

    // Declared after the counters, so the dispatcher and the signal are destroyed first and their
    // callbacks do not outlive what they refer to.
    ActionDispatcher dispatcher;
    boost::signals2::signal<void(const BaseAction&)> signal;
    // Other keys' listeners as a session has them.
    for (int i = 0; i < 50; ++i)
        dispatcher.add_listener(actions::take_object, [](const BaseAction&) {});
    for (int i = 0; i < listeners; ++i) {
        // The lambdas capture the counters by reference, so all listeners of one side add to one
        // shared total.
        dispatcher.add_listener(actions::click_material_object,
                                [&ours_counter](const BaseAction& a) { ours_counter.on_action(a); });
        signal.connect([&theirs_counter](const BaseAction& a) { theirs_counter.on_action(a); });
    }
    // The argument of 1 makes each total a plain count of listener calls, which is what the
    // comparison after the run relies on.
    const ObjectAction action(actions::click_material_object, nullptr, 1);

    bench::run_against_peer(state, {[&] {
                                        for (int i = 0; i < rounds; ++i)
                                            dispatcher.dispatch(action);
                                    },
                                    [&] {
                                        for (int i = 0; i < rounds; ++i)
                                            signal(action);
                                    },
                                    {}});
    // The totals agree when both sides ran equally often and reached the same number of listeners.
    // A listener skipped on one side would leave its total behind and mark the run as failed.
    if (ours_total != theirs_total)
        state.SkipWithError("the two sides did not make the same calls");
    // Counts dispatches, not listener calls: the figure per iteration is 1,000 whether there is 1
    // listener or 100.
    state.SetItemsProcessed(state.iterations() * rounds);
}
BENCHMARK(BM_DispatchToListeners)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

constexpr int saved_objects = 5000;

// The fields are written without names, so load has to read them in the order and with the types
// that save uses. A new field goes into both methods at the same position, and into PeerItem to
// keep the comparison even.
struct SavedItem : talvo::kiln_game::logic::BaseGameObject {
    std::int32_t value = 0;
    std::string name;
    void save(talvo::io::OStream& s) const override
    {
        s.write_value(value);
        s.write_string(name);
    }
    void load(talvo::io::IStream& s) override
    {
        s.read_value(value);
        s.read_string(name);
    }
};
// Defined at namespace scope ahead of the save and load benchmarks. The lists hold these objects
// through base class pointers, so the concrete class is not visible from the list type.
const talvo::PersistentClass<SavedItem> saved_item_class("class bench::SavedItem");

// The same fields for Boost.Serialization.
struct PeerItem {
    std::int32_t value = 0;
    std::string name;
    // Boost calls this one template for both directions: the & operator writes with an output
    // archive and reads with an input archive, so the field order cannot differ between them.
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& value;
        archive& name;
    }
};

using Items = std::vector<std::shared_ptr<talvo::kiln_game::logic::BaseGameObject>>;
using PeerItems = std::vector<std::shared_ptr<PeerItem>>;

// Appends to both lists without clearing them, so callers pass empty ones. Index 7 gives value 7
// and name "item_7" on both sides, in separate objects.
void make_items(Items& ours, PeerItems& theirs)
{
    for (int i = 0; i < saved_objects; ++i) {
        auto item = std::make_shared<SavedItem>();
        auto peer = std::make_shared<PeerItem>();
        item->value = peer->value = i;
        item->name = peer->name = "item_" + std::to_string(i);
        ours.push_back(item);
        theirs.push_back(peer);
    }
}

// Two lists of the same objects: the second holds references only.
std::string save_ours(const Items& items)
{
    // One stream takes both lists, since sharing between them can be recognised only within the
    // same stream. No header is written here and the load benchmark reads none; the two have to
    // stay matched.
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    talvo::kiln_game::logic::write_game_object_refs(out, items);
    talvo::kiln_game::logic::write_game_object_refs(out, items);
    return buffer.str();
}

std::string save_theirs(const PeerItems& items)
{
    std::ostringstream out(std::ios::binary);
    {
        // The inner block destroys the archive before the string is taken, so whatever it writes
        // on destruction is included.
        boost::archive::binary_oarchive archive(out);
        // Boost tracks objects saved through pointers, so the second copy of the list stores
        // references to the items already written.
        archive << items << items;
    }
    return out.str();
}

void BM_SaveSharedObjects(benchmark::State& state)
{
    Items ours;
    PeerItems theirs;
    make_items(ours, theirs);
    bench::run_against_peer(state, {[&] { benchmark::DoNotOptimize(save_ours(ours).size()); },
                                    [&] { benchmark::DoNotOptimize(save_theirs(theirs).size()); },
                                    {}});
    // Counts the 5,000 distinct objects, although each one is listed twice.
    state.SetItemsProcessed(state.iterations() * saved_objects);
}
BENCHMARK(BM_SaveSharedObjects)->Unit(benchmark::kMicrosecond);

void BM_LoadSharedObjects(benchmark::State& state)
{
    Items ours;
    PeerItems theirs;
    make_items(ours, theirs);
    // Both byte strings are made once, before the run, so saving is not part of the timed loads.
    const std::string our_bytes = save_ours(ours);
    const std::string their_bytes = save_theirs(theirs);
    bench::run_against_peer(state, {[&] {
                                        // Each round needs a new buffer and stream, as the
                                        // previous round read its own to the end. Copying the
                                        // bytes into the buffer is part of the time on both sides.
                                        std::stringbuf buffer(our_bytes, std::ios::in | std::ios::binary);
                                        talvo::io::IStream in(&buffer, nullptr);
                                        Items first, second;
                                        talvo::kiln_game::logic::read_game_object_refs(in, first);
                                        talvo::kiln_game::logic::read_game_object_refs(in, second);
                                        // The size test comes first, so back() is not called on an
                                        // empty list. The second test compares pointers, not
                                        // contents: equal copies would fail it, and only the same
                                        // object in both lists passes.
                                        if (first.size() != saved_objects || first.back() != second.back())
                                            state.SkipWithError("our lists did not come back shared");
                                    },
                                    [&] {
                                        std::istringstream in(their_bytes, std::ios::binary);
                                        boost::archive::binary_iarchive archive(in);
                                        PeerItems first, second;
                                        // Has to read the lists through one archive, in the number
                                        // and order in which save_theirs wrote them.
                                        archive >> first >> second;
                                        if (first.size() != saved_objects || first.back() != second.back())
                                            state.SkipWithError("their lists did not come back shared");
                                    },
                                    {}});
    state.SetItemsProcessed(state.iterations() * saved_objects);
}
BENCHMARK(BM_LoadSharedObjects)->Unit(benchmark::kMicrosecond);

} // namespace
