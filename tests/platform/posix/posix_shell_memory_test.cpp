// Starting programs without a shell, opening links with the desktop's
// handler, and the memory figures read from /proc.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/memory_status.h"
#include "platform/posix/shell.h"

namespace posix_shell_memory_test {

using namespace platform;

namespace {

// Replaces the handler for the lifetime of the object and notes its calls.
class RecordedOpens {
public:
    explicit RecordedOpens(bool answer = true)
    {
        // The lambda holds this object's address, which is why copying is deleted and why the
        // destructor must put the old handler back before the object goes.
        old_ = set_shell_open_hook([this, answer](const std::string& target) {
            targets.push_back(target);
            return answer;
        });
    }
    ~RecordedOpens() { set_shell_open_hook(old_); }
    RecordedOpens(const RecordedOpens&) = delete;
    RecordedOpens& operator=(const RecordedOpens&) = delete;

    std::vector<std::string> targets;

private:
    // Whatever handler was set before, handed back by the setter.
    shell_open_hook old_;
};

} // namespace

TEST(ShellOpen, HandsTheTargetOverWholeAndRefusesWhatTheHandlerWouldMisread)
{
    // With the recorder in place no real desktop handler is started by the accepted link.
    RecordedOpens opens;
    // Blanks, quotes and shell characters stay inside the one argument.
    const std::string link = "https://example.org/a b?x=1&y='2';$(echo no)";
    EXPECT_TRUE(shell_open(link));
    ASSERT_EQ(opens.targets, std::vector<std::string>{link});

    struct Case {
        const char* why;
        std::string target;
    };
    const Case refused[] = {
        {"empty", ""},
        {"an option to the handler", "--manual"},
        {"an option to the handler", "-h"},
        {"a NUL cuts the argument short", std::string("https://a.org/\0evil", 19)},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(shell_open(c.target)) << c.why;
    // The one entry is the accepted link from above.
    EXPECT_EQ(opens.targets.size(), 1u) << "refused targets never reach the handler";
}

TEST(ShellOpen, AFailingHandlerIsReported)
{
    // The recorder answers false, so the result must come from the handler and not from the target
    // having looked acceptable.
    RecordedOpens opens(false);
    EXPECT_FALSE(shell_open("https://example.org/"));
    EXPECT_EQ(opens.targets.size(), 1u);
}

TEST(StartProgram, StartsWhatExistsAndReportsWhatDoesNot)
{
    // A bare name, so the program has to be found through the search path. Arguments with a blank
    // or leading dashes are no reason to refuse, unlike a link target that begins with a dash.
    EXPECT_TRUE(start_program("true", {"an argument", "--and another"}));
    EXPECT_FALSE(start_program("orvelle-no-such-program-here", {}));
    EXPECT_FALSE(start_program("", {}));
    // Program arguments end at their first NUL, so this one would arrive as "a"; it is refused
    // instead.
    EXPECT_FALSE(start_program("true", {std::string("a\0b", 3)}));
}

TEST(RunProgramAndWait, GivesTheExitStatusWithEachArgumentWhole)
{
    // The script sees its first argument whole, blanks and shell characters included.
    const std::string argument = "a scene; $(echo no) 'x'";
    // After -c and the script, sh takes the next word as $0 and the following two as $1 and $2.
    // Were the arguments split at blanks, $1 would be "a" and $2 "scene;", the comparison would
    // fail and the status would not be 7.
    EXPECT_EQ(run_program_and_wait("sh", {"-c", "test \"$1\" = \"$2\" && exit 7", "sh", argument, argument}), 7);
    EXPECT_EQ(run_program_and_wait("false", {}), 1);
    // Exit statuses run from 0 to 255, so -1 cannot be mistaken for one a program gave.
    EXPECT_EQ(run_program_and_wait("orvelle-no-such-program-here", {}), -1);
    EXPECT_EQ(run_program_and_wait("true", {std::string("a\0b", 3)}), -1);

    std::vector<std::string> seen;
    // The hook stands in for the real run and its return value becomes the result. It refers to
    // the local list, so it must be taken out before the test returns.
    auto previous = set_run_program_hook([&seen](const std::string& program, const std::vector<std::string>& args) {
        seen.push_back(program);
        seen.insert(seen.end(), args.begin(), args.end());
        return 3;
    });
    EXPECT_EQ(run_program_and_wait("tool", {"one arg"}), 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"tool", "one arg"}));
    set_run_program_hook(std::move(previous));
    // A 0 here shows that the real program ran again; the hook would have given 3.
    EXPECT_EQ(run_program_and_wait("true", {}), 0);
}

TEST(ProcFields, ReadsKilobyteAndPlainValues)
{
    // The values follow tabs and differing runs of blanks, as in /proc. A kB value is multiplied
    // by 1024, so 10240 kB gives 10485760 bytes, while Threads has no unit and stays 7.
    const std::string status = "Name:\tgame\nVmPeak:\t  204800 kB\nVmRSS:\t   10240 kB\nThreads:\t7\nVmBad:\tlots kB\n";
    struct Case {
        const char* name;
        bool found;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"VmRSS", true, 10240ull * 1024},
        {"VmPeak", true, 204800ull * 1024},
        {"Threads", true, 7},
        {"VmBad", false, 0},
        {"VmRS", false, 0}, // a prefix of a name is not the name
        {"Missing", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t bytes = 0;
        EXPECT_EQ(proc_field_bytes(status, c.name, bytes), c.found) << c.name;
        // The output value is compared only after success; nothing is expected of it when the
        // field is refused.
        if (c.found) {
            EXPECT_EQ(bytes, c.bytes) << c.name;
        }
    }
    std::uint64_t bytes = 0;
    // Twenty nines exceed the largest 64-bit value, about 1.8e19, so the number must be refused
    // and not wrapped to a small one.
    EXPECT_FALSE(proc_field_bytes("Huge: 99999999999999999999 kB\n", "Huge", bytes));
}

TEST(ProcFields, TheProcessAndTheSystemReportTheirMemory)
{
    process_memory memory;
    ASSERT_TRUE(read_process_memory(memory));
    EXPECT_GT(memory.resident_bytes, 0u);
    // The peak is a high-water mark, so it can equal the present size but not lie below it.
    EXPECT_GE(memory.peak_bytes, memory.resident_bytes);
    std::uint64_t available = 0;
    ASSERT_TRUE(read_available_memory(available));
    EXPECT_GT(available, 0u);
}

TEST(HeapThresholds, ValuesBeyondWhatTheLibraryTakesAreRefused)
{
    // Each call puts 1 TiB in one argument and an ordinary size in the other, so both limits are
    // tested on their own. The cast comes before the shift because an int cannot be shifted by 40
    // bits.
    EXPECT_FALSE(set_heap_thresholds(std::size_t(1) << 40, 64u << 20));
    EXPECT_FALSE(set_heap_thresholds(32u << 20, std::size_t(1) << 40));
}

} // namespace posix_shell_memory_test
