// Costs of the instruments that sit on hot paths: a log channel that is
// switched off, a profiler block, and property lookups through parents.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/Timer.h"
#include "talvo/properties/PropertySet.h"

namespace {

// Times small operations: reading the tick counter, opening a log entry, entering a profiler block
// and looking up a property. Setup such as creating property sets and names comes before the state
// loop, so it stays out of the timing. The sibling and parent benchmarks take their size from
// state.range(0), which shows how the cost grows with the number of blocks or links.
void BM_HighResolutionTicks(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Kiln::HighResolutionTicks());
}
BENCHMARK(BM_HighResolutionTicks);

void BM_DisabledLogChannel(benchmark::State& state)
{
    talvo::log_init();
    static talvo::LogChannel channel("bench.disabled", talvo::log_info_flag);
    int value = 42;
    for (auto _ : state) {
        // The entry lives for the whole if statement. Without a stream the message is not
        // formatted, so the loop times just open_entry and the test.
        if (talvo::LogEntry entry = channel.open_entry(); entry.stream)
            *entry.stream << "value " << value << std::endl;
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_DisabledLogChannel);

void BM_ProfileBlock(benchmark::State& state)
{
    talvo::ProfileBlock outer("bench.outer");
    for (auto _ : state) {
        talvo::ProfileBlock block("bench.block");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProfileBlock);

void BM_ProfileBlockAmongSiblings(benchmark::State& state)
{
    // The block is found by a linear search among its siblings.
    talvo::ProfileBlock outer("bench.siblings");
    // Each sibling closes at the end of its pass, so they lie side by side under the outer block
    // instead of nesting.
    for (int i = 0; i < state.range(0); ++i)
        talvo::ProfileBlock sibling("bench.sibling " + std::to_string(i));
    for (auto _ : state) {
        talvo::ProfileBlock block("bench.last");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProfileBlockAmongSiblings)->Arg(8)->Arg(64);

void BM_PropertyOwnLookup(benchmark::State& state)
{
    talvo::properties::PropertyManager manager;
    talvo::properties::Properties* set = manager.create("root/set");
    for (int i = 0; i < 20; ++i)
        set->add_property(std::make_shared<talvo::properties::Property>("name" + std::to_string(i), "v"));
    const std::string name = "name7";
    for (auto _ : state)
        benchmark::DoNotOptimize(set->property(name));
}
BENCHMARK(BM_PropertyOwnLookup);

void BM_PropertyLookupThroughParents(benchmark::State& state)
{
    // A chain of sets, each inheriting from the next; the name sits in the last.
    talvo::properties::PropertyManager manager;
    const int depth = static_cast<int>(state.range(0));
    std::string id = "root/chain/0";
    talvo::properties::Properties* first = manager.create(id);
    talvo::properties::Properties* set = first;
    // Every pass gives the current set ten properties that do not match, then links the next set
    // as its parent and moves on to it. With depth 4, sets 0 to 3 hold the misses and set 4 holds
    // color, four links away from first.
    for (int i = 1; i <= depth; ++i) {
        for (int k = 0; k < 10; ++k)
            set->add_property(std::make_shared<talvo::properties::Property>("own" + std::to_string(k), "v"));
        const std::string parent_id = "root/chain/" + std::to_string(i);
        manager.create(parent_id);
        set = set->link_parent(parent_id);
    }
    set->add_property(std::make_shared<talvo::properties::Property>("color", "red"));
    const std::string name = "color";
    for (auto _ : state)
        benchmark::DoNotOptimize(first->property(name));
}
BENCHMARK(BM_PropertyLookupThroughParents)->Arg(1)->Arg(4)->Arg(16);

} // namespace
