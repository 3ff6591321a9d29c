#include "talvo/Profiler.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "talvo/Log.h"
#include "talvo/Timer.h"

namespace talvo {

struct ProfileNode {
  std::vector<std::unique_ptr<ProfileNode>> children;
  std::string name;
  std::int64_t time = 0;
  std::int64_t subtree_overhead = 0;
  std::int64_t own_overhead = 0;
  std::int64_t start = 0;
  double percent = 0.0;
  std::int32_t count = 0;
  ProfileNode* parent = nullptr;
  // Entries not yet left: more than one when a block re-enters its own
  // node (a from_root block inside itself).
  std::int32_t open = 0;
  // Time without profiling overhead, computed by the report.
  std::int64_t net_time = 0;
};

// Taken by the owning thread on every entry and exit, and by reset and
// report while they walk the tree; uncontended it costs one atomic exchange.
class SpinLock {
 public:
  void lock() noexcept {
    while (locked_.exchange(true, std::memory_order_acquire)) {
      while (locked_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() noexcept { locked_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> locked_{false};
};

struct ProfileThread {
  ProfileNode* current = nullptr;
  ProfileNode root;
  SpinLock lock;
};

namespace {

std::mutex& profiler_lock() {
  static std::mutex lock;
  return lock;
}

// Thread records in the order of their first blocks. Never freed: threads
// may still point at their records while the process ends.
std::vector<ProfileThread*>& thread_records() {
  static auto* records = new std::vector<ProfileThread*>;
  return *records;
}

thread_local ProfileThread* t_record = nullptr;

std::int64_t ticks() noexcept { return static_cast<std::int64_t>(Kiln::HighResolutionTicks()); }

std::int64_t since(std::int64_t then) noexcept {
  const std::int64_t d = ticks() - then;
  return d > 0 ? d : 0;
}

ProfileThread* this_thread_record() {
  if (t_record) return t_record;
  auto* record = new ProfileThread;
  {
    std::lock_guard<std::mutex> guard(profiler_lock());
    thread_records().push_back(record);
  }
  t_record = record;
  return record;
}

ProfileNode* find_or_add_child(ProfileNode* parent, std::string_view name) {
  for (const auto& child : parent->children) {
    if (child->name.size() == name.size() &&
        std::equal(name.begin(), name.end(), child->name.begin()))
      return child.get();
  }
  auto node = std::make_unique<ProfileNode>();
  node->name.assign(name.data(), name.size());
  parent->children.push_back(std::move(node));
  return parent->children.back().get();
}

void reset_node(ProfileNode& node, std::int64_t now) {
  node.percent = 0.0;
  node.time = 0;
  node.subtree_overhead = 0;
  node.own_overhead = 0;
  node.net_time = 0;
  node.count = 0;
  if (node.open > 0) {
    node.count = 1;
    node.start = now;
  }
  for (auto& child : node.children) reset_node(*child, now);
}

// Adds the running time of entered nodes and restarts them from now.
void bring_up_to_date(ProfileNode& node) {
  if (node.open > 0) {
    const std::int64_t now = ticks();
    if (now > node.start) node.time += now - node.start;
    node.start = now;
  }
  for (auto& child : node.children) bring_up_to_date(*child);
}

void remove_overhead(ProfileNode& node) {
  node.subtree_overhead = node.own_overhead;
  for (auto& child : node.children) {
    remove_overhead(*child);
    node.subtree_overhead += child->subtree_overhead;
  }
  node.net_time = std::max<std::int64_t>(0, node.time - node.subtree_overhead);
}

void set_percent(ProfileNode& node, std::int64_t base) {
  node.percent =
      base ? static_cast<double>(node.net_time) * 100.0 / static_cast<double>(base) : 0.0;
  for (auto& child : node.children) set_percent(*child, base);
}

float seconds(std::int64_t ticks) {
  const std::uint64_t ms = ticks_to_ms(static_cast<std::uint64_t>(std::max<std::int64_t>(0, ticks)),
                                       Kiln::HighResolutionFrequency());
  return static_cast<float>(ms) / 1000.0f;
}

void append_fixed2(std::string& out, float value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  out.append(buffer, result.ptr);
}

void write_node(std::string& out, const ProfileNode& node, const std::string& indent,
                std::string_view name, float threshold) {
  if (node.percent < threshold) return;
  const float node_seconds = seconds(node.net_time);
  out += indent;
  out += name;
  out += ": ";
  append_fixed2(out, static_cast<float>(node.percent));
  out += '%';
  if (!node.children.empty()) {
    float children_seconds = 0.0f;
    for (const auto& child : node.children) children_seconds += seconds(child->net_time);
    out += '[';
    append_fixed2(out, node_seconds > 0.0f ? children_seconds * 100.0f / node_seconds : 0.0f);
    out += ']';
  }
  out += ". time: ";
  append_fixed2(out, node_seconds);
  if (node.count >= 1) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, node.count);
    out += ". n: ";
    out.append(buffer, result.ptr);
    out += ". average: ";
    append_fixed2(out, node_seconds * 1000.0f / static_cast<float>(node.count));
  }
  out += '\n';
  const std::string child_indent = indent + "  ";
  for (const auto& child : node.children)
    write_node(out, *child, child_indent, child->name, threshold);
}

void report_thread(std::string& out, ProfileThread& record, float threshold) {
  std::lock_guard<SpinLock> guard(record.lock);
  ProfileNode& root = record.root;
  root.time = 0;
  for (auto& top : root.children) {
    // Only an entered top-level node is charged for the update.
    if (top->open == 0) {
      bring_up_to_date(*top);
      continue;
    }
    const std::int64_t t = ticks();
    bring_up_to_date(*top);
    top->own_overhead += since(t);
  }
  for (auto& top : root.children) root.time += top->time;
  // The overhead is taken off report values only, so that a second report
  // without a reset does not subtract it twice.
  root.subtree_overhead = root.own_overhead;
  for (auto& top : root.children) {
    remove_overhead(*top);
    root.subtree_overhead += top->subtree_overhead;
  }
  root.net_time = std::max<std::int64_t>(0, root.time - root.subtree_overhead);
  set_percent(root, root.net_time);

  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds(root.subtree_overhead),
                              std::chars_format::general, 6);
  out += "Time lost on profile: ";
  out.append(buffer, result.ptr);
  out += '\n';
  write_node(out, root, std::string(), "all", threshold);
}

std::string report_locked(float threshold) {
  std::string out;
  for (ProfileThread* record : thread_records()) report_thread(out, *record, threshold);
  return out;
}

}  // namespace

ProfileBlock::ProfileBlock(std::string_view name, bool from_root) {
  const std::int64_t t0 = ticks();
  ProfileThread* record = this_thread_record();
  std::lock_guard<SpinLock> guard(record->lock);
  ProfileNode* parent = record->current && !from_root ? record->current : &record->root;
  ProfileNode* node = find_or_add_child(parent, name);
  previous_ = record->current;
  record->current = node;
  ++node->count;
  const std::int64_t now = ticks();
  node->own_overhead += now > t0 ? now - t0 : 0;
  if (node->open++ == 0) {
    node->parent = previous_;
    node->start = now;
  }
  node_ = node;
  thread_ = record;
}

ProfileBlock::~ProfileBlock() {
  std::lock_guard<SpinLock> guard(thread_->lock);
  // The node that was current at entry: equal to the node's parent for
  // properly nested blocks, and right also when a node was re-entered.
  thread_->current = previous_;
  const std::int64_t t1 = ticks();
  if (node_->open > 0 && --node_->open == 0) {
    if (t1 > node_->start) node_->time += t1 - node_->start;
    node_->start = 0;
  }
  node_->own_overhead += since(t1);
}

void Profiler::reset() {
  std::lock_guard<std::mutex> guard(profiler_lock());
  for (ProfileThread* record : thread_records()) {
    std::lock_guard<SpinLock> thread_guard(record->lock);
    reset_node(record->root, ticks());
  }
}

std::string Profiler::report(float threshold) {
  std::lock_guard<std::mutex> guard(profiler_lock());
  return report_locked(threshold);
}

namespace {

std::string& report_folder_text() {
  static std::string* folder = new std::string;
  return *folder;
}

}  // namespace

void Profiler::set_report_folder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(profiler_lock());
  report_folder_text() = folder;
}

std::string Profiler::report_folder() {
  std::lock_guard<std::mutex> guard(profiler_lock());
  return report_folder_text();
}

bool Profiler::write_report(float threshold) {
  const std::string folder = report_folder();
  if (folder.empty()) {
    if (LogEntry entry = log_warning.open_entry(); entry.stream)
      *entry.stream << "No user-data folder takes files: profile.log is not written" << std::endl;
    return false;
  }
  return write_report(threshold, folder + "profile.log");
}

bool Profiler::write_report(float threshold, const std::string& path) {
  std::lock_guard<std::mutex> guard(profiler_lock());
  const std::string text = report_locked(threshold);
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  if (file) file.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (file) file.close();
  if (!file) {
    if (LogEntry entry = log_warning.open_entry(); entry.stream)
      *entry.stream << "cannot write the profile report \"" << path << "\"" << std::endl;
    return false;
  }
  return true;
}

}  // namespace talvo
