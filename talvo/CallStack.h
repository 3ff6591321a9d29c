#pragma once

// The call stack of the current thread as text, one line per frame:
//
//   CallStack:
//
//   talvo::crash_here();
//   0x7F12345678AB();
//
// The return addresses are taken on the calling thread; a walker thread
// turns them into names while the caller waits, at most wait_limit_ms. A
// frame is named when an exported symbol covers it, else written as its
// address. Parameter declarations and values are not available here.

#include <cstdint>
#include <iosfwd>
#include <memory>

namespace talvo {

class CallStack {
 public:
  static constexpr int default_wait_limit_ms = 5000;
  static constexpr int max_frames = 512;

  CallStack();
  ~CallStack();
  CallStack(const CallStack&) = delete;
  CallStack& operator=(const CallStack&) = delete;

  // Starts the stack at the frame of a signal handler's context (a
  // ucontext_t) instead of the caller of write; null resets.
  void set_context(const void* context);

  // How long write waits for the walker thread.
  void set_wait_limit(int milliseconds);

  // The clock the wait limit is measured on, in milliseconds (tests drive
  // it); null measures on the steady clock.
  using Clock = std::uint64_t (*)();
  void set_clock(Clock now_ms);

  // Writes the stack. When the walker does not finish in time, the lines
  // it named so far are written, then "CallStack - log timeout error ( N ms )"
  // on a line of its own; the walker's later results are dropped.
  std::ostream& write(std::ostream& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo
