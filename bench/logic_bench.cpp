// Dispatching one action key to 1, 10 and 100 listeners through a game
// session's dispatcher, against a Boost.Signals2 signal with the same slots
// in the same run.

#include <benchmark/benchmark.h>

#include <boost/signals2/signal.hpp>

#include <cstdint>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "peer_support.h"

namespace {

using talvo::kiln_game::ActionDispatcher;
using talvo::kiln_game::logic::BaseAction;
using talvo::kiln_game::logic::ObjectAction;
namespace actions = talvo::kiln_game::actions;

// Dispatches per timed round, so that each round is long enough to time.
constexpr int rounds = 1000;

// A listener as engine objects write them: compare the key, read the record.
struct Counter {
    std::int64_t* total;
    void on_action(const BaseAction& action)
    {
        if (action.key() == actions::click_material_object)
            *total += static_cast<const ObjectAction&>(action).argument;
    }
};

void BM_DispatchToListeners(benchmark::State& state)
{
    const int listeners = static_cast<int>(state.range(0));
    std::int64_t ours_total = 0;
    std::int64_t theirs_total = 0;
    Counter ours_counter{&ours_total};
    Counter theirs_counter{&theirs_total};

    ActionDispatcher dispatcher;
    boost::signals2::signal<void(const BaseAction&)> signal;
    // Other keys' listeners as a session has them.
    for (int i = 0; i < 50; ++i)
        dispatcher.add_listener(actions::take_object, [](const BaseAction&) {});
    for (int i = 0; i < listeners; ++i) {
        dispatcher.add_listener(actions::click_material_object,
                                [&ours_counter](const BaseAction& a) { ours_counter.on_action(a); });
        signal.connect([&theirs_counter](const BaseAction& a) { theirs_counter.on_action(a); });
    }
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
    if (ours_total != theirs_total)
        state.SkipWithError("the two sides did not make the same calls");
    state.SetItemsProcessed(state.iterations() * rounds);
}
BENCHMARK(BM_DispatchToListeners)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
