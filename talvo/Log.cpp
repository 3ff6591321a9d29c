#include "talvo/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/posix/debug.h"
#include "talvo/DefaultLog.h"
#include "talvo/File.h"
#include "talvo/LogTesting.h"
#include "writable_folder.h"

namespace talvo {
namespace {

struct LogState {
  std::recursive_mutex lock;
  LogSettings master;
  LogSettings defaults;
  // Node-based: a record's address stays valid while the process runs.
  std::unordered_map<std::string, LogSettings> registry;
  // The names of the channels made so far (node-based, never removed).
  std::unordered_set<std::string> channel_names;
  std::atomic<bool> settings_read{false};
  bool settings_reading = false;  // guarded by lock
  bool default_log = false;       // guarded by lock
  LogFileBuf* process_buffer = nullptr;
  LogStream* process_stream = nullptr;
};

// Created on first use and never destroyed, so that logging works during
// static destruction too.
LogState& log_state() {
  static LogState* instance = new LogState;
  return *instance;
}

// The buffer of the default log: until its file is named, or while no folder
// takes the file, its entries wait here.
struct HeldLog {
  static constexpr std::size_t limit = 1u << 20;
  // Null while there is no default log.
  std::atomic<const LogFileBuf*> buffer{nullptr};
  // Guarded by that buffer's lock.
  std::string text;
  // No folder took the named file: entries go to the standard error.
  bool to_stderr = false;
};

HeldLog& held_log() {
  static HeldLog* instance = new HeldLog;
  return *instance;
}

bool holds(const LogFileBuf* buffer) {
  return held_log().buffer.load(std::memory_order_acquire) == buffer;
}

// The standard error takes what the log held and every later line.
void release_held_log_to_stderr() {
  std::string& text = held_log().text;
  held_log().to_stderr = true;
  std::fwrite(text.data(), 1, text.size(), stderr);
  text.clear();
}

// Entries of this thread are not written while it writes a log file itself
// (the file layer logs its own opens and failures).
thread_local int writing_log = 0;

struct WritingLog {
  WritingLog() noexcept { ++writing_log; }
  ~WritingLog() { --writing_log; }
};

// Reads the settings file once, whichever thread opens the first entry;
// other threads wait for it on the log lock.
void ensure_settings_read() {
  LogState& s = log_state();
  if (s.settings_read.load(std::memory_order_acquire)) return;
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.settings_reading || s.settings_read.load(std::memory_order_relaxed)) return;
  s.settings_reading = true;
  read_log_settings();
  s.settings_read.store(true, std::memory_order_release);
  s.settings_reading = false;
}

// A channel's name, kept for the life of the process.
const char* keep_channel_name(const std::string& name) {
  if (name.empty()) return "";
  LogState& s = log_state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.channel_names.insert(name).first->c_str();
}

int clamp_severity(int severity) { return severity < 0 ? 0 : severity > 2 ? 2 : severity; }

// Opens the buffer's named file (the default log's outside the program's
// folders, with what it held first); false, and the name forgotten, when no
// folder takes it.
bool open_log_file(const LogFileBuf* buffer, std::unique_ptr<File>& file, std::string& name,
                   int mode) {
  WritingLog writing;
  if (!file) file = std::make_unique<File>();
  const bool held = holds(buffer);
  if (!detail::open_in_writable_folder(*file, name.c_str(), mode, !held)) {
    name.clear();
    if (held) release_held_log_to_stderr();
    return false;
  }
  std::string& text = held_log().text;
  if (held) held_log().to_stderr = false;
  if (held && !text.empty() && file->write(text.data(), text.size()) == text.size()) text.clear();
  return true;
}

void flush_process_log_at_exit() {
  LogState& s = log_state();
  std::unique_lock<std::recursive_mutex> guard(s.lock, std::try_to_lock);
  if (!guard || !s.process_stream) return;
  std::unique_lock<std::recursive_mutex> buffer_guard(s.process_buffer->lock(), std::try_to_lock);
  if (!buffer_guard) return;
  s.process_stream->flush();
  // A default log that never got a file: the text is not lost.
  std::string& held = held_log().text;
  if (holds(s.process_buffer) && !held.empty()) std::fwrite(held.data(), 1, held.size(), stderr);
  held.clear();
}

}  // namespace

// ---------------------------------------------------------------------------

LogSettings::LogSettings() noexcept
    : suspend_count(0), levels{all_levels, all_levels, all_levels} {}

LogSettings::LogSettings(const LogSettings& other) noexcept
    : suspend_count(other.suspend_count.load(std::memory_order_relaxed)),
      levels{other.levels[0].load(std::memory_order_relaxed),
             other.levels[1].load(std::memory_order_relaxed),
             other.levels[2].load(std::memory_order_relaxed)} {}

LogSettings& LogSettings::operator=(const LogSettings& other) noexcept {
  suspend_count.store(other.suspend_count.load(std::memory_order_relaxed),
                      std::memory_order_relaxed);
  for (int i = 0; i < 3; ++i)
    levels[i].store(other.levels[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
  return *this;
}

void LogSettings::disable(int flags, std::int32_t level) noexcept {
  const std::int64_t lowered = static_cast<std::int64_t>(level) - 1;
  for (int i = 0; i < 3; ++i) {
    if (!(flags & (1 << i))) continue;
    if (lowered < levels[i].load(std::memory_order_relaxed))
      levels[i].store(static_cast<std::int32_t>(lowered < INT32_MIN ? INT32_MIN : lowered),
                      std::memory_order_relaxed);
  }
}

void LogSettings::enable(int flags, std::int32_t level) noexcept {
  for (int i = 0; i < 3; ++i) {
    if (!(flags & (1 << i))) continue;
    if (level > levels[i].load(std::memory_order_relaxed))
      levels[i].store(level, std::memory_order_relaxed);
  }
}

bool LogSettings::passes(int severity, std::int32_t level) const noexcept {
  return suspend_count.load(std::memory_order_relaxed) <= 0 &&
         levels[clamp_severity(severity)].load(std::memory_order_relaxed) >= level;
}

LogSettings& master_log_settings() { return log_state().master; }

LogSettings& default_log_settings() { return log_state().defaults; }

LogSettings* find_log_settings(const std::string& name) {
  LogState& s = log_state();
  if (name == "!") return &s.master;
  if (name == "*") return &s.defaults;
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  auto found = s.registry.find(name);
  return found != s.registry.end() ? &found->second : nullptr;
}

LogSettings* get_log_settings(const std::string& name) {
  LogState& s = log_state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (LogSettings* found = find_log_settings(name)) return found;
  return &s.registry.emplace(name, s.defaults).first->second;
}

std::vector<std::string> log_settings_names() {
  LogState& s = log_state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  std::vector<std::string> names;
  names.reserve(s.registry.size());
  for (const auto& entry : s.registry) names.push_back(entry.first);
  return names;
}

bool log_enabled(const LogSettings* channel_settings, int severity, std::int32_t level) {
  if (writing_log > 0) return false;
  LogState& s = log_state();
  return s.master.passes(severity, level) &&
         (channel_settings ? channel_settings : &s.defaults)->passes(severity, level);
}

bool log_enabled(const std::string& name, int severity, std::int32_t level) {
  std::lock_guard<std::recursive_mutex> guard(log_state().lock);
  const LogSettings* record = (name == "!" || name == "*") ? nullptr : find_log_settings(name);
  return log_enabled(record, severity, level);
}

void log_init(int flags, std::int32_t level) {
  LogState& s = log_state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.master.disable(flags, level);
  s.defaults.disable(flags, level);
}

std::recursive_mutex& log_lock() { return log_state().lock; }

LogSuspension::LogSuspension() noexcept { ++log_state().master.suspend_count; }

LogSuspension::~LogSuspension() { --log_state().master.suspend_count; }

// ---------------------------------------------------------------------------

LogFileBuf::LogFileBuf() : echo_(platform::debugger_present()) {}

LogFileBuf::~LogFileBuf() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (pptr() != pbase()) flush_(nullptr, 0);
}

void LogFileBuf::open(const std::string& file_name, int mode) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  file_name_ = file_name;
  // The default log holds its entries while it has no name, and is made
  // when it gets one, so that it is this run's log.
  const bool held = holds(this);
  mode_ = file_name.empty() && !held ? 0 : mode;
  if (held && !file_name_.empty() && !(file_ && file_->is_open()))
    open_log_file(this, file_, file_name_, mode_);
}

bool LogFileBuf::close() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const bool flushed = flush_(nullptr, 0);
  bool closed = true;
  if (file_ && file_->is_open()) {
    WritingLog writing;
    closed = file_->close();
  }
  return flushed && closed;
}

bool LogFileBuf::begin_entry(const char* name, int severity, std::int32_t level) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  bool flushed = true;
  const std::string_view new_name = name ? name : "";
  if (pptr() != pbase() && (new_name != entry_name_ || severity != entry_severity_))
    flushed = flush_(nullptr, 0);
  has_name_ = name != nullptr;
  entry_name_ = new_name;
  entry_severity_ = clamp_severity(severity);
  entry_level_ = level;
  make_prefix();
  at_entry_start_ = true;
  after_line_end_ = false;
  return flushed;
}

void LogFileBuf::make_prefix() {
  prefix_.clear();
  if (has_name_) {
    prefix_ += '[';
    prefix_ += entry_name_;
    prefix_ += "] ";
  }
  if (entry_severity_ == log_error_severity)
    prefix_ += "error: ";
  else if (entry_severity_ == log_warning_severity)
    prefix_ += "warning: ";
}

int LogFileBuf::overflow(int c) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!(mode_ & 0x02)) return traits_type::eof();
  if (!block_) {
    block_size_ = page_size();
    if (block_size_ < 16) block_size_ = 16;
    block_.reset(new char[block_size_]);
    setp(block_.get(), block_.get() + block_size_ - 2);
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  bool flushed;
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    flushed = flush_(nullptr, 0);
  } else {
    const char extra = traits_type::to_char_type(c);
    flushed = flush_(&extra, 1);
  }
  return flushed ? traits_type::not_eof(c) : traits_type::eof();
}

int LogFileBuf::sync() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return flush_(nullptr, 0) ? 0 : -1;
}

bool LogFileBuf::flush_(const char* extra, std::size_t extra_size) {
  std::string text;
  if (pbase() != pptr()) text.assign(pbase(), pptr());
  if (extra_size) text.append(extra, extra_size);
  if (block_) setp(block_.get(), block_.get() + block_size_ - 2);
  if (text.empty()) return true;

  WritingLog writing;
  if ((!file_ || !file_->is_open()) && !file_name_.empty())
    open_log_file(this, file_, file_name_, mode_);

  const std::string indent(prefix_.size(), ' ');
  std::string output;
  output.reserve(text.size() + prefix_.size() + 16);
  if (at_entry_start_) {
    output = prefix_;
    at_entry_start_ = false;
  } else if (after_line_end_) {
    output = indent;
  }
  after_line_end_ = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    output += text[i];
    if (text[i] == '\n' && i + 1 < text.size()) output += indent;
  }
  if (text.back() == '\n') after_line_end_ = true;

  if (echo_ && entry_severity_ <= log_warning_severity) platform::debug_output(output);

  // With a file, success is a complete write (a failed write is never
  // reported as done, even when the debugger saw the text); without one,
  // only the echo can take the text.
  if (file_ && file_->is_open()) return file_->write(output.data(), output.size()) == output.size();
  if (holds(this) && held_log().to_stderr)
    return std::fwrite(output.data(), 1, output.size(), stderr) == output.size();
  if (holds(this)) {
    std::string& held = held_log().text;
    held.append(output, 0, HeldLog::limit - std::min(HeldLog::limit, held.size()));
    return true;
  }
  return echo_;
}

// ---------------------------------------------------------------------------

LogStream::Sentry::Sentry(LogStream& stream)
    : stream_(stream), ok_(false), buffer_lock_(stream.buffer().lock()) {
  // A stream with a file tries again after a failed write (a full disk may
  // have room by now); one without a file stays mute.
  const LogFileBuf& buffer = stream.buffer();
  if (stream.bad() && !buffer.file_name().empty() && (buffer.mode() & 0x02)) stream.clear();
  if (stream.good() && stream.tie()) stream.tie()->flush();
  ok_ = stream.good();
}

LogStream::Sentry::~Sentry() = default;

LogStream::LogStream(LogFileBuf& buffer) : std::ostream(&buffer), buffer_(&buffer) {}

LogStream::LogStream(LogFileBuf& buffer, const std::string& file_name, int mode)
    : std::ostream(&buffer), buffer_(&buffer) {
  buffer.open(file_name, mode | 0x02);
}

// ---------------------------------------------------------------------------

void flush_log() {
  LogStream* stream;
  {
    std::lock_guard<std::recursive_mutex> guard(log_state().lock);
    stream = log_state().process_stream;
  }
  if (!stream) return;
  // The buffer lock without the log lock, as everywhere.
  std::lock_guard<std::recursive_mutex> buffer_guard(stream->buffer().lock());
  if (stream->good()) stream->flush();
}

std::string log_file_name() {
  const std::string executable = module_file_name();
  const PathParts parts = split_path(executable);
  std::string name = parts.name.empty() ? std::string("_talvo") : std::string(parts.name);
  return name + ".log";
}

LogStream* log_file_stream() {
  LogState& s = log_state();
  {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.process_stream) return s.process_stream;
  }
  // Built outside the log lock (opening the buffer takes the buffer's lock);
  // the first one installed wins.
  auto buffer = std::make_unique<LogFileBuf>();
  auto stream = std::make_unique<LogStream>(*buffer, log_file_name(), 0x02 | 0x10);
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.process_stream) {
    s.process_buffer = buffer.release();
    s.process_stream = stream.release();
    std::atexit(&flush_process_log_at_exit);
  }
  return s.process_stream;
}

// ---------------------------------------------------------------------------

LogChannel::LogChannel(const std::string& name, int severity_flags, std::int32_t level)
    : stream(nullptr),
      stream_source(&log_file_stream),
      name(keep_channel_name(name)),
      settings(get_log_settings(name)),
      severity(severity_of(severity_flags)),
      level(level) {}

LogChannel::LogChannel(LogStream* stream, const std::string& name, int severity_flags,
                       std::int32_t level)
    : stream(stream),
      stream_source(nullptr),
      name(keep_channel_name(name)),
      settings(get_log_settings(name)),
      severity(severity_of(severity_flags)),
      level(level) {}

LogChannel::LogChannel(LogStream* stream, int severity_flags, std::int32_t level)
    : stream(stream),
      stream_source(nullptr),
      name(""),
      settings(nullptr),
      severity(severity_of(severity_flags)),
      level(level) {}

LogEntry LogChannel::open_entry() { return open_entry(level); }

LogEntry LogChannel::open_entry(std::int32_t entry_level) {
  ensure_settings_read();
  if (!log_enabled(settings, severity, entry_level)) return {};
  return open_(name, entry_level);
}

LogEntry LogChannel::open_entry(const std::string& entry_name) {
  ensure_settings_read();
  if (!log_enabled(entry_name, severity, level)) return {};
  return open_(entry_name.c_str(), level);
}

LogEntry LogChannel::open_(const char* entry_name, std::int32_t entry_level) {
  LogStream* target;
  {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    target = stream;
  }
  if (!target && stream_source) {
    // The source may build its stream; it takes the locks it needs.
    LogStream* source = stream_source();
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    if (!stream) stream = source;
    target = stream;
  }
  if (!target) return {};
  // The buffer lock is taken after the log lock is released: a thread that
  // holds the log lock never waits for a buffer lock.
  LogEntry entry;
  entry.sentry = std::make_shared<LogStream::Sentry>(*target);
  entry.stream = target;
  if (!target->buffer().begin_entry(entry_name, severity, entry_level))
    target->setstate(std::ios_base::badbit);
  return entry;
}

LogEntry LogChannel::write(const char* text) {
  LogEntry entry = open_entry();
  if (entry.stream && text) *entry.stream << text;
  return entry;
}

LogEntry LogChannel::write(char c) {
  LogEntry entry = open_entry();
  if (entry.stream) *entry.stream << c;
  return entry;
}

constinit LogChannel log_error(LogChannel::DefaultTag{}, log_error_flag);
constinit LogChannel log_warning(LogChannel::DefaultTag{}, log_warning_flag);
constinit LogChannel log_info(LogChannel::DefaultTag{}, log_info_flag);

LogChannel& log_exception_channel() {
  static LogChannel* channel = new LogChannel("exception", log_error_flag);
  return *channel;
}

LogChannel& log_io_channel(int severity) {
  static LogChannel* channels[3] = {new LogChannel("talvo.io", log_error_flag),
                                    new LogChannel("talvo.io", log_warning_flag),
                                    new LogChannel("talvo.io", log_info_flag)};
  return *channels[clamp_severity(severity)];
}

LogChannel& log_assertion_channel() {
  static LogChannel* channel = new LogChannel("assertion", log_error_flag);
  return *channel;
}

namespace {

struct ObjectTrace {
  LogFileBuf buffer;
  LogStream stream{buffer};
  LogChannel channel{&stream, log_info_flag, 0};
};

}  // namespace

LogChannel& log_object_trace_channel() {
  // Never destroyed, like the other library channels: objects may be
  // written while the process ends.
  static ObjectTrace* trace = new ObjectTrace;
  return trace->channel;
}

namespace {

std::atomic<bool> object_trace_file{false};

}  // namespace

void set_object_trace_file(const std::string& path) {
  LogFileBuf& buffer = log_object_trace_channel().stream->buffer();
  std::lock_guard<std::recursive_mutex> guard(buffer.lock());
  buffer.close();
  buffer.open(path, 0x02 | 0x10);
  object_trace_file.store(!path.empty(), std::memory_order_relaxed);
}

bool object_trace_has_file() noexcept { return object_trace_file.load(std::memory_order_relaxed); }

namespace {

// The default log's rule: errors and warnings of every channel pass.
void enable_default_log_severities(LogState& s) {
  const int flags = log_error_flag | log_warning_flag;
  s.master.enable(flags, LogSettings::all_levels);
  s.defaults.enable(flags, LogSettings::all_levels);
  for (auto& [name, record] : s.registry) record.enable(flags, LogSettings::all_levels);
}

}  // namespace

bool start_default_log() {
  LogState& s = log_state();
  {
    // Started before (at the program's first moment): its rule holds again
    // after a later log_init.
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.default_log) {
      enable_default_log_severities(s);
      return true;
    }
  }
  {
    // A settings file decides everything; opening it may log.
    LogSuspension suspension;
    File file;
    const std::string name = log_settings_file_name();
    if (open_in_writable_folder(file, name.c_str(), open_read)) return false;
  }
  {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.default_log = true;
    enable_default_log_severities(s);
  }
  // The buffer lock without the log lock, as everywhere.
  LogFileBuf& buffer = log_file_stream()->buffer();
  std::lock_guard<std::recursive_mutex> buffer_guard(buffer.lock());
  buffer.close();
  held_log().to_stderr = false;
  held_log().buffer.store(&buffer, std::memory_order_release);
  buffer.open(std::string(), open_write | open_truncate);
  return true;
}

void set_default_log_file(const std::string& path) {
  {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    if (!log_state().default_log) return;
  }
  LogStream* stream = log_file_stream();
  std::lock_guard<std::recursive_mutex> buffer_guard(stream->buffer().lock());
  if (path.empty()) {
    // No user-data folder at all: the standard error takes the log now.
    if (!holds(&stream->buffer())) return;
    stream->flush();
    release_held_log_to_stderr();
    return;
  }
  stream->buffer().open(path, open_write | open_truncate);
  stream->clear();
}

void register_library_log_channels() {
  log_exception_channel();
  log_object_trace_channel();
  log_io_channel(log_info_severity);
  log_assertion_channel();
}

// ---------------------------------------------------------------------------

namespace log_testing {

void reset_log() {
  LogState& s = log_state();
  LogFileBuf* buffer;
  LogStream* stream;
  {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.master = LogSettings();
    s.defaults = LogSettings();
    for (auto& [name, record] : s.registry) record = LogSettings();
    s.settings_read.store(false);
    s.settings_reading = false;
    s.default_log = false;
    buffer = s.process_buffer;
    stream = s.process_stream;
  }
  if (!stream) return;
  // The buffer lock is taken without the log lock, as everywhere.
  std::lock_guard<std::recursive_mutex> buffer_guard(buffer->lock());
  buffer->close();
  held_log().buffer.store(nullptr, std::memory_order_release);
  held_log().text.clear();
  held_log().to_stderr = false;
  buffer->open(log_file_name(), 0x02 | 0x10);
  buffer->set_echo(platform::debugger_present());
  stream->clear();
}

void mark_log_settings_read() { log_state().settings_read.store(true); }

void drop_unused_log_settings() {
  LogState& s = log_state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // Channels keep pointers to their records: those of the empty name and of
  // every named channel stay.
  for (auto it = s.registry.begin(); it != s.registry.end();) {
    if (!it->first.empty() && !s.channel_names.count(it->first))
      it = s.registry.erase(it);
    else
      ++it;
  }
}

}  // namespace log_testing
}  // namespace talvo
