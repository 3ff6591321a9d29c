#include "talvo/CallStack.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/posix/stack.h"

namespace talvo {
namespace {

// The frames signal handling adds above the context; more room than that is
// never needed to still hold max_frames below it.
constexpr int capture_room = CallStack::max_frames + 128;

// One walk, shared by the caller and the walker thread, so that a walker
// left behind after a timeout never touches the caller's memory.
struct Walk {
  std::vector<const void*> frames;
  std::size_t exact_frames = 0;  // leading frames that are program counters, not return addresses

  std::mutex lock;
  std::condition_variable finished;
  std::string text;
  bool done = false;
  bool abandoned = false;

  void run() {
    append("\nCallStack:\n\n");
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const void* pc = frames[i];
      if (!pc) continue;
      std::string line = platform::symbol_name(pc, i >= exact_frames);
      if (line.empty()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "0x%08llX",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pc)));
        line = buffer;
      }
      line += "();\n";
      if (!append(line)) return;
    }
    append("\n");
    std::lock_guard<std::mutex> guard(lock);
    done = true;
    finished.notify_all();
  }

  // False once the caller stopped waiting.
  bool append(const std::string& piece) {
    std::lock_guard<std::mutex> guard(lock);
    if (abandoned) return false;
    text += piece;
    return true;
  }
};

}  // namespace

struct CallStack::Impl {
  const void* context = nullptr;
  int wait_limit_ms = default_wait_limit_ms;
  Clock clock = nullptr;
};

CallStack::CallStack() : impl_(std::make_unique<Impl>()) {}

CallStack::~CallStack() = default;

void CallStack::set_context(const void* context) { impl_->context = context; }

void CallStack::set_wait_limit(int milliseconds) {
  impl_->wait_limit_ms = milliseconds < 0 ? 0 : milliseconds;
}

void CallStack::set_clock(Clock now_ms) { impl_->clock = now_ms; }

std::ostream& CallStack::write(std::ostream& out) {
  auto walk = std::make_shared<Walk>();

  std::vector<void*> captured(capture_room);
  captured.resize(static_cast<std::size_t>(platform::capture_stack(captured.data(), capture_room)));
  if (captured.empty()) return out;

  std::size_t first = 0;
  if (const void* pc = platform::context_pc(impl_->context)) {
    // Start at the interrupted frame; without it in the stack, keep all.
    for (std::size_t i = 0; i < captured.size(); ++i) {
      if (captured[i] == pc) {
        first = i;
        walk->exact_frames = 1;
        break;
      }
    }
  }
  for (std::size_t i = first; i < captured.size() && walk->frames.size() < max_frames; ++i) {
    walk->frames.push_back(captured[i]);
  }

  const Clock clock = impl_->clock;
  const std::uint64_t start = clock ? clock() : 0;
  std::thread walker;
  try {
    walker = std::thread([walk] { walk->run(); });
  } catch (const std::system_error&) {
  }
  bool waited = true;
  if (!walker.joinable()) {
    walk->run();  // no thread to spare: name the frames here
  } else {
    std::unique_lock<std::mutex> guard(walk->lock);
    const auto walked = [&] { return walk->done; };
    bool in_time = false;
    if (clock) {
      // A clock of its own is read between short waits.
      while (!walk->done && clock() - start < static_cast<std::uint64_t>(impl_->wait_limit_ms))
        walk->finished.wait_for(guard, std::chrono::milliseconds(1), walked);
      in_time = walk->done;
    } else {
      in_time =
          walk->finished.wait_for(guard, std::chrono::milliseconds(impl_->wait_limit_ms), walked);
    }
    if (in_time) {
      guard.unlock();
      walker.join();
    } else {
      walk->abandoned = true;
      waited = false;
      guard.unlock();
      walker.detach();
    }
  }

  std::lock_guard<std::mutex> guard(walk->lock);
  out << walk->text;
  if (!waited) {
    out << std::endl
        << "CallStack - log timeout error ( " << impl_->wait_limit_ms << " ms )" << std::endl;
  }
  out.flush();
  return out;
}

}  // namespace talvo
