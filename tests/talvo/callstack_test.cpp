/*
 * Checks the text that talvo::CallStack writes: its layout, the readable names, the cap on frames,
 * the wait limit and the start from a signal context. Most tests get a text from stack_text and
 * cut it into names with frame_lines. The timeout test instead installs its own name hook and
 * clock, and works with the walker through the atomics below.
 */
#include "talvo/CallStack.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/stack.h"

namespace callstack_test {

namespace {

// The newline that ends the text adds no line, but the blank line before it comes back as an empty
// string.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The frame lines between the heading and the closing blank line.
std::vector<std::string> frame_lines(const std::string& text) {
  // The heading takes three lines (blank, "CallStack:", blank), so frames start at index 3.
  // Shorter text gives an empty list.
  std::vector<std::string> lines = lines_of(text);
  std::vector<std::string> frames;
  for (std::size_t i = 3; i < lines.size() && !lines[i].empty(); ++i) frames.push_back(lines[i]);
  return frames;
}

// Without a context the walk starts from the current call, so helper frames such as this one can
// appear in the text.
std::string stack_text(const void* context = nullptr) {
  talvo::CallStack stack;
  stack.set_context(context);
  std::ostringstream out;
  stack.write(out);
  return out.str();
}

TEST(CallStack, WritesHeadingAndOneLinePerFrame) {
  const std::string text = stack_text();
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  ASSERT_EQ(text.rfind("\nCallStack:\n\n", 0), 0u) << text;
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  const std::vector<std::string> frames = frame_lines(text);
  ASSERT_FALSE(frames.empty());
  for (const std::string& frame : frames) {
    EXPECT_GE(frame.size(), 3u);
    EXPECT_EQ(frame.substr(frame.size() - 3), "();") << frame;
  }
  // The C library's entry is exported, so the bottom of the main thread is named.
  EXPECT_NE(text.find("\n__libc_start_main();\n"), std::string::npos) << text;
}

TEST(CallStack, DemanglesWithoutParameterList) {
  // A template function keeps its return type, since that is part of its mangled name. Names that
  // do not demangle come back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"_ZN5talvo9CallStack5writeERSo", "talvo::CallStack::write"},
      {"_ZNK1A1fEv", "A::f"},
      {"_ZN1AclEi", "A::operator()"},
      {"_ZNKSt5ctypeIcE8do_widenEc", "std::ctype<char>::do_widen"},
      {"_ZZ4mainENKUlvE_clEv", "main::{lambda()#1}::operator()"},
      {"_Z3fooIiEvT_", "void foo<int>"},
      {"__libc_start_main", "__libc_start_main"},
      {"_Znotmangled", "_Znotmangled"},
  };
  for (const auto& [mangled, readable] : cases)
    EXPECT_EQ(platform::demangle(mangled), readable) << mangled;
}

// Each level must leave a real frame on the stack, hence no inlining and work left to do after the
// call.
[[gnu::noinline]] int recurse_then_write(int depth, std::string& out) {
  if (depth == 0) {
    out = stack_text();
    return 0;
  }
  const int result = recurse_then_write(depth - 1, out) + 1;
  asm volatile("" ::: "memory");  // keeps the call from becoming a jump
  return result;
}

TEST(CallStack, DeepStackIsCutAt512Frames) {
  std::string text;
  // Goes deeper than the cap. The innermost frames are kept, so the entry at the bottom of the
  // stack is missing.
  recurse_then_write(700, text);
  EXPECT_EQ(frame_lines(text).size(), static_cast<std::size_t>(talvo::CallStack::max_frames));
  EXPECT_EQ(text.find("__libc_start_main"), std::string::npos);
}

// Atomic because the walker is still inside slow_names, on another thread, when write returns to
// the test.
std::atomic<int> names_given{0};
std::atomic<bool> release_walker{false};
std::atomic<bool> walker_returned{false};
std::atomic<std::uint64_t> walk_clock_ms{0};

std::uint64_t walk_clock() { return walk_clock_ms.load(); }

// Names the first frame, then lets the wait limit pass on the stack's clock
// and hangs until released.
std::string slow_names(const void*, bool) {
  if (names_given.fetch_add(1) == 0) return "first_frame";
  // Advances the fake clock from 1000 to 1050, exactly the limit of 50, so the test does not
  // depend on real time.
  walk_clock_ms += 50;
  while (!release_walker.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  walker_returned = true;
  return "late_frame";
}

TEST(CallStack, HangingWalkerIsCutAtTheWaitLimit) {
  names_given = 0;
  release_walker = false;
  walker_returned = false;
  walk_clock_ms = 1000;
  const auto previous = platform::set_symbol_name_hook(&slow_names);

  talvo::CallStack stack;
  stack.set_wait_limit(50);
  stack.set_clock(&walk_clock);
  std::ostringstream out;
  stack.write(out);

  // Lets the hanging walker go and waits for it before the previous hook is put back.
  release_walker = true;
  while (!walker_returned.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  platform::set_symbol_name_hook(previous);

  // The name given in time is kept, late_frame is not, and the error line closes the text.
  EXPECT_EQ(out.str(),
            "\nCallStack:\n\nfirst_frame();\n\nCallStack - log timeout error ( 50 ms )\n");
}

// A signal handler has no return value, so it leaves its results here.
std::string from_handler_with_context;
std::string from_handler_without_context;

void on_signal(int, siginfo_t*, void* context) {
  from_handler_with_context = stack_text(context);
  from_handler_without_context = stack_text(nullptr);
}

TEST(CallStack, ContextStartsAtTheInterruptedFrame) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_sigaction = &on_signal;
  // Needed for the handler form with three arguments, which receives the interrupted context.
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  // Returns only after the handler has run, so both texts are filled when they are read below.
  std::raise(SIGUSR1);
  sigaction(SIGUSR1, &previous, nullptr);

  const std::vector<std::string> with = frame_lines(from_handler_with_context);
  const std::vector<std::string> without = frame_lines(from_handler_without_context);
  ASSERT_FALSE(with.empty());
  // The handler's own frames and the signal trampoline are left out; the
  // rest of the stack is the same.
  ASSERT_LT(with.size(), without.size());
  // Compares from the outermost frame inwards, as the extra frames are at the front. The size
  // check above keeps the shorter list first, so the comparison stays in range.
  EXPECT_TRUE(std::equal(with.rbegin(), with.rend(), without.rbegin()));
  EXPECT_EQ(with.back(), without.back());
  EXPECT_NE(from_handler_with_context.find("\n__libc_start_main();\n"), std::string::npos);
}

}  // namespace

}  // namespace callstack_test
