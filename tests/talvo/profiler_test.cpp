/*
 * Checks the profiler by entering ProfileBlock objects on fresh threads and comparing the report
 * text exactly. The usual path is a reset, blocks run against a clock the test moves by hand, a
 * report with a threshold in percent, and a look at the last section, which belongs to the newest
 * thread. Records outlive their threads, so reports may also hold sections from earlier tests. Two
 * tests install a clock that costs time on each reading to make the profiler's own overhead
 * visible, and the last one lets several threads run against reports and resets.
 */
#include "talvo/Profiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ErrorLogCapture.h"
#include "support/fake_clock.h"

namespace profiler_test {

namespace {

// Clock ticks in one millisecond.
constexpr std::uint64_t kMs = platform::ticks_per_second / 1000;

// Runs the body on a new thread, so its tree is the newest record and the
// last section of the report.
template <class F>
void on_new_thread(F&& body) {
  std::thread thread(std::forward<F>(body));
  // Joining here means that the blocks of the body have ended before the caller asks for a report.
  thread.join();
}

// Cuts the report at its last overhead line, which opens a thread's section. Without such a line
// the result is empty, so a comparison fails with readable output.
std::string last_section(const std::string& report) {
  const auto at = report.rfind("Time lost on profile: ");
  return at == std::string::npos ? std::string() : report.substr(at);
}

class ProfilerTest : public ::testing::Test {
 protected:
  // The clock is a member and is constructed before SetUp runs, so the reset already happens with
  // it in place.
  void SetUp() override { talvo::Profiler::reset(); }
  test::FakeClock clock;
};

// A lasts 200 + 100 = 300 ms and B 100 ms of it. The plain percentage is the share of the whole
// thread, the one in brackets the share of a node's time spent in its children: 100 / 300 = 33.33.
// B has no children and so no brackets.
TEST_F(ProfilerTest, NestedBlocksWithShareOfChildren) {
  on_new_thread([&] {
    talvo::ProfileBlock a("A");
    clock.advance_ms(200);
    {
      talvo::ProfileBlock b("B");
      clock.advance_ms(100);
    }
  });
  EXPECT_EQ(last_section(talvo::Profiler::report(1.0f)),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.30\n"
            "  A: 100.00%[33.33]. time: 0.30. n: 1. average: 300.00\n"
            "    B: 33.33%. time: 0.10. n: 1. average: 100.00\n");
}

// Repeated entries add up in one node: 3 times 100 ms is 0.30 s with an average of 100 ms.
TEST_F(ProfilerTest, SameNameEnteredThreeTimesIsOneNode) {
  on_new_thread([&] {
    for (int i = 0; i < 3; ++i) {
      talvo::ProfileBlock block("Same");
      clock.advance_ms(100);
    }
  });
  EXPECT_EQ(last_section(talvo::Profiler::report(1.0f)),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.30\n"
            "  Same: 100.00%. time: 0.30. n: 3. average: 100.00\n");
}

TEST_F(ProfilerTest, NamesAreToldApartByTextNotByAddress) {
  on_new_thread([&] {
    // Two strings with equal text but separate storage have to meet in one node, which gives "Dyn"
    // n: 2 and 10 + 10 = 20 ms.
    std::string first = "Dyn";
    std::string second = "Dyn";
    {
      talvo::ProfileBlock block(first);
      clock.advance_ms(10);
    }
    {
      talvo::ProfileBlock block(second);
      clock.advance_ms(10);
    }
    // The same buffer with another text is another block.
    first = "Other";
    {
      talvo::ProfileBlock block(first);
      clock.advance_ms(20);
    }
  });
  EXPECT_EQ(last_section(talvo::Profiler::report(1.0f)),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.04\n"
            "  Dyn: 50.00%. time: 0.02. n: 2. average: 10.00\n"
            "  Other: 50.00%. time: 0.02. n: 1. average: 20.00\n");
}

TEST_F(ProfilerTest, NameNeedNotOutliveItsBlock) {
  on_new_thread([&] {
    // The text is longer than the buffer common string classes keep inside the object, so its
    // characters are on the heap and really go away with the string.
    auto name = std::make_unique<std::string>("Lua block with a long name on the heap");
    auto block = std::make_unique<talvo::ProfileBlock>(*name);
    // The name is released while the block is still open, so leaving the block must not need the
    // caller's string any more.
    name.reset();
    clock.advance_ms(50);
    block.reset();
  });
  EXPECT_NE(last_section(talvo::Profiler::report(1.0f))
                .find("  Lua block with a long name on the heap: 100.00%. time: 0.05. n: 1"),
            std::string::npos);
}

TEST_F(ProfilerTest, ReportWhileEnteredIncludesTheTimeSoFar) {
  // Step 1 means that 200 ms have passed inside the block, step 2 that the report has been taken.
  // The clock stands still in between, so the first report sees exactly 200 ms.
  std::atomic<int> step{0};
  std::string during;
  std::thread thread([&] {
    talvo::ProfileBlock block("Open");
    clock.advance_ms(200);
    step = 1;
    while (step != 2) std::this_thread::yield();
    clock.advance_ms(100);
  });
  while (step != 1) std::this_thread::yield();
  during = last_section(talvo::Profiler::report(1.0f));
  step = 2;
  thread.join();
  // The entry is already counted while the block is open, hence n: 1 and an average over the time
  // so far.
  EXPECT_EQ(during,
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.20\n"
            "  Open: 100.00%. time: 0.20. n: 1. average: 200.00\n");
  // The block went on measuring from the report: 200 + 100 ms, once each.
  EXPECT_EQ(last_section(talvo::Profiler::report(1.0f)),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.30\n"
            "  Open: 100.00%. time: 0.30. n: 1. average: 300.00\n");
}

// A reset drops the 200 ms measured so far but keeps the open block: it counts as one entry and
// measures from the reset on, which leaves the 40 ms. Inner is not open at the reset, so its node
// stays with no time and shows neither a count nor an average.
TEST_F(ProfilerTest, ResetWhileEnteredCountsTheBlockOnce) {
  std::atomic<int> step{0};
  std::thread thread([&] {
    talvo::ProfileBlock outer("Outer");
    for (int i = 0; i < 2; ++i) {
      talvo::ProfileBlock inner("Inner");
      clock.advance_ms(100);
    }
    step = 1;
    while (step != 2) std::this_thread::yield();
    clock.advance_ms(40);
  });
  while (step != 1) std::this_thread::yield();
  talvo::Profiler::reset();
  step = 2;
  thread.join();
  EXPECT_EQ(last_section(talvo::Profiler::report(0.0f)),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.04\n"
            "  Outer: 100.00%[0.00]. time: 0.04. n: 1. average: 40.00\n"
            "    Inner: 0.00%. time: 0.00\n");
}

TEST_F(ProfilerTest, ThreadWithoutTimeWritesOnlyItsOverheadLine) {
  on_new_thread([&] { talvo::ProfileBlock block("Idle"); });
  // With no time at all each percentage is 0, which is below 0.1, so even the "all" line is left
  // out. Sections of earlier threads may be present after the reset, so the loop accepts any
  // number of overhead lines from one upwards.
  const std::string report = talvo::Profiler::report(0.1f);
  std::istringstream lines(report);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line, "Time lost on profile: 0");
    ++count;
  }
  EXPECT_GE(count, 1);
  // With threshold 0 nothing is below it.
  EXPECT_EQ(last_section(talvo::Profiler::report(0.0f)),
            "Time lost on profile: 0\n"
            "all: 0.00%[0.00]. time: 0.00\n"
            "  Idle: 0.00%. time: 0.00. n: 1. average: 0.00\n");
}

TEST_F(ProfilerTest, NodesBelowTheThresholdAreLeftOutWithTheirChildren) {
  on_new_thread([&] {
    {
      talvo::ProfileBlock big("Big");
      clock.advance_ms(9901);
    }
    {
      talvo::ProfileBlock small("Small");
      clock.advance_ms(90);
      // Inner shares the scope of Small and is destroyed before it, so its 9 ms count for both:
      // Small has 90 + 9 = 99 ms of 10000, or 0.99 %.
      talvo::ProfileBlock inner("Inner");
      clock.advance_ms(9);
    }
  });
  EXPECT_EQ(last_section(talvo::Profiler::report(1.0f)),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 10.00\n"
            "  Big: 99.01%. time: 9.90. n: 1. average: 9901.00\n");
  // The threshold is compared with the share of the whole thread. Inner is 9.09 % of Small but
  // only 0.09 % of the thread, so its line is missing while the brackets of Small still include
  // it.
  EXPECT_EQ(last_section(talvo::Profiler::report(0.1f)),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 10.00\n"
            "  Big: 99.01%. time: 9.90. n: 1. average: 9901.00\n"
            "  Small: 0.99%[9.09]. time: 0.10. n: 1. average: 99.00\n");
}

// A clock that moves 1 ms on every reading, so the profiler's own work has
// a known cost.
std::atomic<std::uint64_t> g_busy_now{1000 * platform::ticks_per_second};
// Returns the time before the step, so two readings in a row are 1 ms apart. The counter is atomic
// because the measured thread and the reporting one both read it.
std::uint64_t busy_clock() { return g_busy_now.fetch_add(kMs); }

TEST(Profiler, OwnOverheadIsReportedAndTakenOffOnce) {
  talvo::Profiler::reset();
  // The hook is in place before the thread starts and stays until both reports are taken, as a
  // report may read the clock too.
  const platform::clock_hook previous = platform::set_clock_hook(&busy_clock);
  on_new_thread([&] {
    talvo::ProfileBlock block("Costly");
    g_busy_now += 100 * kMs;
  });
  // Entry: 1 ms, exit: 1 ms. The block is left, so the report has nothing
  // to bring up to date and charges nothing.
  const std::string first = last_section(talvo::Profiler::report(1.0f));
  const std::string second = last_section(talvo::Profiler::report(1.0f));
  platform::set_clock_hook(previous);

  // The overhead of 0.002 s is the 1 ms for the entry and the 1 ms for the exit. The time of 99 ms
  // prints as 0.10 s after rounding, so the average is the figure that shows the deduction.
  EXPECT_EQ(first,
            "Time lost on profile: 0.002\n"
            "all: 100.00%[100.00]. time: 0.10\n"
            "  Costly: 100.00%. time: 0.10. n: 1. average: 99.00\n");
  // A second report does not take the overhead off again.
  EXPECT_EQ(second, first);
}

TEST(Profiler, ReportChargesTheUpdateOfAnEnteredBlock) {
  talvo::Profiler::reset();
  const platform::clock_hook previous = platform::set_clock_hook(&busy_clock);
  std::atomic<int> step{0};
  std::thread thread([&] {
    talvo::ProfileBlock block("Open");
    g_busy_now += 100 * kMs;
    step = 1;
    while (step != 2) std::this_thread::yield();
  });
  while (step != 1) std::this_thread::yield();
  // Entry: 1 ms; each report reads the clock three times around the
  // update of the entered block and is charged 2 ms for it.
  const std::string first = last_section(talvo::Profiler::report(1.0f));
  const std::string second = last_section(talvo::Profiler::report(1.0f));
  // The block is released only after the second report, so that both reports find it open and have
  // to update it.
  step = 2;
  thread.join();
  // The thread is joined before the old clock returns, because leaving the block reads the clock
  // as well.
  platform::set_clock_hook(previous);

  EXPECT_EQ(first,
            "Time lost on profile: 0.003\n"
            "all: 100.00%[100.00]. time: 0.10\n"
            "  Open: 100.00%. time: 0.10. n: 1. average: 99.00\n");
  // The lost time grows by the 2 ms charged for the first update, from 0.003 to 0.005. The average
  // rises from 99 to 100 ms since the open block goes on measuring while the clock is read.
  EXPECT_EQ(second,
            "Time lost on profile: 0.005\n"
            "all: 100.00%[100.00]. time: 0.10\n"
            "  Open: 100.00%. time: 0.10. n: 1. average: 100.00\n");
}

// The second argument looks the name up from the root, so the inner block lands on the node that
// is already open. The 30 ms that pass must count once and not as 30 + 10, while both entries
// count, which gives an average of 15. After has to appear at top level, so both exits must lead
// back to the root.
TEST_F(ProfilerTest, BlockReenteringItsOwnNodeFromRootNests) {
  on_new_thread([&] {
    {
      talvo::ProfileBlock outer("Lookup", true);
      clock.advance_ms(10);
      {
        talvo::ProfileBlock again("Lookup", true);
        clock.advance_ms(10);
      }
      clock.advance_ms(10);
    }
    talvo::ProfileBlock after("After");
    clock.advance_ms(30);
  });
  EXPECT_EQ(last_section(talvo::Profiler::report(1.0f)),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.06\n"
            "  Lookup: 50.00%. time: 0.03. n: 2. average: 15.00\n"
            "  After: 50.00%. time: 0.03. n: 1. average: 30.00\n");
}

// A and B are both open during the same 10 ms and stand side by side, so the total is 20 ms, more
// than the clock moved. A has no brackets because B is not its child.
TEST_F(ProfilerTest, FromRootBlockSitsAtTopLevel) {
  on_new_thread([&] {
    talvo::ProfileBlock a("A");
    talvo::ProfileBlock b("B", true);
    clock.advance_ms(10);
  });
  EXPECT_EQ(last_section(talvo::Profiler::report(1.0f)),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.02\n"
            "  A: 50.00%. time: 0.01. n: 1. average: 10.00\n"
            "  B: 50.00%. time: 0.01. n: 1. average: 10.00\n");
}

// Y starts inside X and outlives it. When X ends, the current position goes back to X's parent, so
// Z appears at top level and not below X or Y. Y runs for 20 ms against the 10 ms of X, which
// explains the 200 % in brackets, and the total is X + Z = 20 ms.
TEST_F(ProfilerTest, BlockEndedOutOfOrderLeavesItsParentCurrent) {
  on_new_thread([&] {
    auto x = std::make_unique<talvo::ProfileBlock>("X");
    auto y = std::make_unique<talvo::ProfileBlock>("Y");
    clock.advance_ms(10);
    x.reset();
    {
      talvo::ProfileBlock z("Z");
      clock.advance_ms(10);
    }
    y.reset();
  });
  EXPECT_EQ(last_section(talvo::Profiler::report(1.0f)),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.02\n"
            "  X: 50.00%[200.00]. time: 0.01. n: 1. average: 10.00\n"
            "    Y: 100.00%. time: 0.02. n: 1. average: 20.00\n"
            "  Z: 50.00%. time: 0.01. n: 1. average: 10.00\n");
}

// "profile.log" goes to the report folder (the user-data folder), never
// into the working folder, which is the program's own: without a report
// folder nothing is written and one warning says so.
TEST_F(ProfilerTest, WritesProfileLogInTheReportFolderOnly) {
  on_new_thread([&] {
    talvo::ProfileBlock block("Written");
    clock.advance_ms(5);
  });
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() /
      ("orvelle_profiler_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  const fs::path program = folder / "program";
  const fs::path user = folder / "user";
  fs::create_directories(program);
  fs::create_directories(user);
  {
    // The inner scope closes the stream, so the old text is in the file before the report replaces
    // it.
    std::ofstream old(user / "profile.log");
    old << "an older report that is replaced\n";
  }
  const fs::path previous = fs::current_path();
  // The working folder starts empty, so a file written by a relative path would show up in the
  // check after each case.
  fs::current_path(program);
  struct Case {
    const char* what;
    std::string folder;
    bool written;
    std::string warning;
  };
  // The folders end in a slash because the expected warning has the file name directly after the
  // given text. The last folder does not exist, and the report has to fail there with a warning.
  const Case cases[] = {
      {"the user-data folder", user.string() + "/", true, ""},
      {"none", "", false, "No user-data folder takes files: profile.log is not written"},
      {"one that takes no files", (folder / "missing").string() + "/", false,
       "cannot write the profile report \"" + (folder / "missing").string() + "/profile.log\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh capture for each case keeps the warnings apart; the single line feed expected below
    // stands for exactly one warning line.
    testsupport::ErrorLogCapture warnings(talvo::log_warning);
    talvo::Profiler::set_report_folder(c.folder);
    EXPECT_EQ(talvo::Profiler::write_report(1.0f), c.written);
    const std::string text = warnings.Text();
    if (c.warning.empty()) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_NE(text.find(c.warning), std::string::npos) << text;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    EXPECT_TRUE(fs::is_empty(program)) << "the working folder is only read";
  }
  // The report folder and the current folder are shared by the whole process. Leaving the program
  // folder also has to come before its removal further down.
  talvo::Profiler::set_report_folder("");
  fs::current_path(previous);

  std::ifstream in(user / "profile.log");
  std::stringstream text;
  text << in.rdbuf();
  // No block is open and the clock stands still, so a new report repeats the written text exactly.
  EXPECT_EQ(text.str(), talvo::Profiler::report(1.0f));
  EXPECT_EQ(text.str().find("older"), std::string::npos);
  fs::remove_all(folder);
}

TEST(Profiler, ReportAndResetRunSafelyBesideBusyThreads) {
  talvo::Profiler::reset();
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  // The threads wait for this flag, so they enter blocks at about the same time as the reports and
  // resets begin.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        talvo::ProfileBlock outer("Busy.outer");
        talvo::ProfileBlock inner(i % 2 ? "Busy.odd" : "Busy.even");
      }
    });
  }
  go = true;
  for (int i = 0; i < 50; ++i) {
    talvo::Profiler::report(0.0f);
    // Ten of the 50 rounds reset as well, so resets hit blocks at varying depths.
    if (i % 5 == 0) talvo::Profiler::reset();
  }
  for (auto& thread : threads) thread.join();

  // Without a reset in between, every entry is counted.
  static int run = 0;
  // The number grows when the test is repeated in one process, so nodes from an earlier run cannot
  // match the name.
  const std::string name = "Counted " + std::to_string(run++);
  threads.clear();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) talvo::ProfileBlock block(name);
    });
  }
  for (int i = 0; i < 20; ++i) talvo::Profiler::report(0.0f);
  for (auto& thread : threads) thread.join();
  // Threshold 0 lists nodes however little time they took.
  const std::string report = talvo::Profiler::report(0.0f);
  std::size_t found = 0;
  const std::string line_start = "  " + name + ": ";
  for (std::size_t at = report.find(line_start); at != std::string::npos;
       at = report.find(line_start, at + 1)) {
    const auto end = report.find('\n', at);
    EXPECT_NE(report.substr(at, end - at).find(". n: 1000. "), std::string::npos)
        << report.substr(at, end - at);
    ++found;
  }
  // Each thread has a tree of its own, so four lines with n: 1000 are expected and not one with n:
  // 4000.
  EXPECT_EQ(found, static_cast<std::size_t>(kThreads));
}

}  // namespace

}  // namespace profiler_test
