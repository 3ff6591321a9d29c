// Writing and reading a million demo commands through Kiln::Buffer.

#include <benchmark/benchmark.h>

#include "framework/core/demo/DemoCommand.h"
#include "framework/core/util/Buffer.h"

namespace {

// Times encoding a fixed list of one million commands into a Kiln::Buffer and decoding them again.
// The list is built once, from the index alone, so both benchmarks work on the same input. The
// reading benchmark fills its buffer with the routine that the writing one times, then drains it
// on each pass and checks the count.
constexpr int kCommands = 1'000'000;

// A mix like a recorded run: updates, step lengths, small mouse moves,
// buttons, keys, characters and the odd round trip.
Kiln::DemoCommand CommandFor(int i)
{
    Kiln::DemoCommand c;
    switch (i % 8) {
    case 0:
        c.code = Kiln::DemoUpdate;
        break;
    case 1:
        c.code = Kiln::DemoUnfixedStep;
        c.value = 16 + i % 3;
        break;
    case 2:
    case 3:
        c.isShort = true;
        c.code = Kiln::DemoShortMouseDelta;
        // The index spreads x over -15 to 15 and y over 15 down to -13, so both signs occur.
        c.x = i % 31 - 15;
        c.y = 15 - i % 29;
        break;
    case 4:
        c.isShort = true;
        c.code = Kiln::DemoShortMouseButton;
        // Bit 4 of i alternates the flag in pairs: 4 and 12 give false, 20 and 28 give true.
        c.flag = (i & 16) != 0;
        c.button = 1;
        break;
    case 5:
        c.code = Kiln::DemoKeyChar;
        c.key = 0x0430 + i % 32;
        break;
    case 6:
        c.code = Kiln::DemoMouseMove;
        c.x = i % 1280;
        c.y = i % 768;
        break;
    default:
        c.code = Kiln::DemoRoundTrip;
        c.data = {1, 2, 3, static_cast<std::uint8_t>(i)};
        break;
    }
    return c;
}

std::vector<Kiln::DemoCommand> MakeCommands()
{
    std::vector<Kiln::DemoCommand> commands;
    commands.reserve(kCommands);
    for (int i = 0; i < kCommands; ++i)
        commands.push_back(CommandFor(i));
    return commands;
}

const std::vector<Kiln::DemoCommand>& Commands()
{
    static const std::vector<Kiln::DemoCommand> commands = MakeCommands();
    return commands;
}

void WriteAll(Kiln::Buffer& buffer)
{
    std::int32_t last = 0;
    const auto& commands = Commands();
    // Two commands share each step (0, 0, 1, 1, up to 499,999).
    for (int i = 0; i < kCommands; ++i)
        Kiln::WriteDemoCommand(buffer, last, i / 2, commands[static_cast<std::size_t>(i)]);
}

void BM_WriteDemoCommands(benchmark::State& state)
{
    // Builds the static list before timing starts; otherwise the first iteration would pay for it.
    Commands();
    for (auto _ : state) {
        Kiln::Buffer buffer;
        WriteAll(buffer);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_WriteDemoCommands)->Unit(benchmark::kMillisecond);

void BM_ReadDemoCommands(benchmark::State& state)
{
    Kiln::Buffer buffer;
    WriteAll(buffer);
    for (auto _ : state) {
        // The buffer is filled only once, so each pass must go back to the start before it can
        // read the commands again.
        buffer.RewindRead();
        std::int32_t step = 0;
        Kiln::DemoCommand command;
        int count = 0;
        while (Kiln::ReadDemoCommand(buffer, step, command))
            ++count;
        if (count != kCommands)
            state.SkipWithError("command count differs");
        benchmark::DoNotOptimize(step);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_ReadDemoCommands)->Unit(benchmark::kMillisecond);

} // namespace
