// Runs a fuzz target's entry point without libFuzzer, over input files and
// folders and over variations of each input drawn from a fixed seed, so a
// sanitizer build of the tests checks every parser on the same inputs on any
// machine. One program holds many targets (replay_targets.h); the first
// argument names the one to run.
//
//   fuzz_replay fuzz_<name> [-runs=N] PATH...
//
// Every input runs once, and variations of each follow until about N runs in
// all (at least one variation each).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replay_targets.h"

extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

using Bytes = std::vector<std::uint8_t>;

// xorshift64*: the same sequence everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }

private:
    std::uint64_t state_;
};

std::uint64_t hash_of(const Bytes& bytes)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// One to four edits of the kinds that break parsers: cuts, flipped bits,
// boundary values, inserted, removed and repeated runs of bytes.
Bytes vary(const Bytes& input, Random& random)
{
    static constexpr std::uint8_t kInteresting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x40};
    Bytes out = input;
    const std::size_t edits = 1 + random.below(4);
    for (std::size_t e = 0; e < edits; ++e) {
        switch (random.below(6)) {
        case 0: // cut the tail
            out.resize(random.below(out.size() + 1));
            break;
        case 1: // flip one bit
            if (!out.empty())
                out[random.below(out.size())] ^= static_cast<std::uint8_t>(1u << random.below(8));
            break;
        case 2: // a boundary value, as a byte or a little-endian 32-bit field
            if (!out.empty()) {
                const std::size_t at = random.below(out.size());
                const std::uint8_t value = kInteresting[random.below(std::size(kInteresting))];
                const std::size_t width = random.below(2) ? 4 : 1;
                for (std::size_t i = 0; i < width && at + i < out.size(); ++i)
                    out[at + i] = i == 0 ? value : ((value & 0x80) ? 0xFF : 0x00);
            }
            break;
        case 3: { // insert random bytes
            const std::size_t at = random.below(out.size() + 1);
            Bytes run(1 + random.below(16));
            for (std::uint8_t& b : run)
                b = static_cast<std::uint8_t>(random.next());
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
            break;
        }
        case 4: // remove a run
            if (!out.empty()) {
                const std::size_t at = random.below(out.size());
                const std::size_t n = 1 + random.below(std::min<std::size_t>(out.size() - at, 64));
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
            break;
        default: // repeat a run
            if (!out.empty() && out.size() < (1u << 20)) {
                const std::size_t at = random.below(out.size());
                const std::size_t n = 1 + random.below(std::min<std::size_t>(out.size() - at, 64));
                const Bytes run(out.begin() + static_cast<std::ptrdiff_t>(at),
                                out.begin() + static_cast<std::ptrdiff_t>(at + n));
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
            }
            break;
        }
    }
    return out;
}

bool read_file(const std::filesystem::path& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

const fuzz::replay::Target* find_target(const char* name)
{
    for (std::size_t i = 0; i < fuzz::replay::target_count; ++i)
        if (std::strcmp(fuzz::replay::targets[i].name, name) == 0)
            return &fuzz::replay::targets[i];
    return nullptr;
}

const fuzz::replay::Target* g_target = nullptr;

// The input under test, written out when a sanitizer ends the process.
const Bytes* g_current = nullptr;
std::filesystem::path g_start;

void write_current_input()
{
    if (!g_current)
        return;
    char name[64];
    std::snprintf(name, sizeof name, "crash-%016llx", static_cast<unsigned long long>(hash_of(*g_current)));
    if (std::FILE* out = std::fopen((g_start / name).c_str(), "wb")) {
        std::fwrite(g_current->data(), 1, g_current->size(), out);
        std::fclose(out);
        std::fprintf(stderr, "the input is in %s\n", (g_start / name).c_str());
    }
}

void run(const Bytes& input)
{
    g_current = &input;
    // A copy of exactly the input's size, so a read past its end is caught.
    std::uint8_t* copy = static_cast<std::uint8_t*>(std::malloc(input.size() ? input.size() : 1));
    if (!input.empty())
        std::memcpy(copy, input.data(), input.size());
    g_target->test_one_input(copy, input.size());
    std::free(copy);
    g_current = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    g_target = argc > 1 ? find_target(argv[1]) : nullptr;
    if (!g_target) {
        if (argc > 1)
            std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        std::fprintf(stderr, "usage: %s TARGET [-runs=N] PATH...\nknown targets:\n", argv[0]);
        for (std::size_t i = 0; i < fuzz::replay::target_count; ++i)
            std::fprintf(stderr, "  %s\n", fuzz::replay::targets[i].name);
        return 2;
    }
    // The target sees the command line it would have as a program of its
    // own: its name taken out.
    std::vector<char*> args(argv, argv + argc + 1);
    args.erase(args.begin() + 1);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();

    // Before the target's set-up, which may change the working folder.
    g_start = std::filesystem::current_path();
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(&write_current_input);
    if (g_target->initialize)
        g_target->initialize(&argc, &argv);

    long total_runs = 0;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::filesystem::path path = g_start / arg;
        if (arg.rfind("-runs=", 0) == 0) {
            total_runs = std::strtol(arg.c_str() + 6, nullptr, 10);
            continue;
        }
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(path, error)) {
            files.push_back(path);
        }
        // A target may have no seeds of one kind: a missing folder is skipped.
    }
    if (files.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 2;
    }
    // The same order everywhere, whatever the folder listing gives.
    std::sort(files.begin(), files.end());

    const long files_count = static_cast<long>(files.size());
    const long variations = total_runs > 0 ? std::max(1L, (total_runs - files_count) / files_count) : 0;
    std::size_t runs = 0;
    for (const std::filesystem::path& path : files) {
        Bytes input;
        if (!read_file(path, input)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 2;
        }
        // Printed before the run, so a crash names its input.
        std::fprintf(stderr, "input %s\n", path.c_str());
        run(input);
        ++runs;
        Random random(hash_of(input));
        for (long v = 0; v < variations; ++v) {
            run(vary(input, random));
            ++runs;
        }
    }
    std::fprintf(stderr, "%zu inputs from %zu files, no finding\n", runs, files.size());
    return 0;
}
