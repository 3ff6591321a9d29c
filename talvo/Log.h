#pragma once

// Named log channels, their settings and the process log file.
//
// Usage:
//   static talvo::LogChannel log_x("x", talvo::log_info_flag);
//   if (talvo::LogEntry e = log_x.open_entry(); e.stream) *e.stream << "text" << std::endl;
//   talvo::log_error << "failed: " << code << std::endl;

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace talvo {

class File;
class LogStream;

// Severity flags of channels and settings; the lowest set bit wins.
enum : int { log_error_flag = 1, log_warning_flag = 2, log_info_flag = 4, log_all_flags = 7 };
// Severity indexes.
enum : int { log_error_severity = 0, log_warning_severity = 1, log_info_severity = 2 };

// One settings record: per severity, the highest level that may be written.
// Fields are atomic because channels read them without a lock.
struct LogSettings {
  static constexpr std::int32_t all_levels = INT32_MAX;

  LogSettings() noexcept;
  LogSettings(const LogSettings& other) noexcept;
  LogSettings& operator=(const LogSettings& other) noexcept;

  // For each severity in flags: threshold = min(threshold, level - 1).
  void disable(int flags, std::int32_t level) noexcept;
  // For each severity in flags: threshold = max(threshold, level).
  void enable(int flags, std::int32_t level) noexcept;
  // Whether this record lets an entry of the severity index and level pass.
  bool passes(int severity, std::int32_t level) const noexcept;

  std::atomic<std::int32_t> suspend_count;
  std::atomic<std::int32_t> levels[3];  // error, warning, info
};

// The master record ("!"), the default record ("*") and the registry.
LogSettings& master_log_settings();
LogSettings& default_log_settings();
LogSettings* find_log_settings(const std::string& name);
LogSettings* get_log_settings(const std::string& name);
// The names of the registry's records.
std::vector<std::string> log_settings_names();

bool log_enabled(const LogSettings* channel_settings, int severity, std::int32_t level);
bool log_enabled(const std::string& name, int severity, std::int32_t level);

// Switches off (flags, level) on the master and default records.
void log_init(int flags = log_all_flags, std::int32_t level = -2147483647);

// The process-wide recursive log lock.
std::recursive_mutex& log_lock();

// Raises the master record's suspend count for its lifetime.
class LogSuspension {
 public:
  LogSuspension() noexcept;
  ~LogSuspension();
  LogSuspension(const LogSuspension&) = delete;
  LogSuspension& operator=(const LogSuspension&) = delete;
};

// Stream buffer of a log stream: prefixes each entry, indents continuation
// lines, writes to its file (opened on the first flush) and echoes errors and
// warnings to an attached debugger.
class LogFileBuf : public std::streambuf {
 public:
  LogFileBuf();
  ~LogFileBuf() override;
  LogFileBuf(const LogFileBuf&) = delete;
  LogFileBuf& operator=(const LogFileBuf&) = delete;

  // Stores the name; mode (talvo open-mode bits) is kept only with a name.
  void open(const std::string& file_name, int mode);
  // Starts a new entry; flushes pending text of another channel or severity.
  // False when that flush failed.
  bool begin_entry(const char* name, int severity, std::int32_t level);
  // Flushes pending text and closes the file; the name and mode stay, so the
  // next flush opens the file again.
  bool close();

  std::recursive_mutex& lock() noexcept { return lock_; }
  bool echo() const noexcept { return echo_; }
  void set_echo(bool echo) noexcept { echo_ = echo; }
  int mode() const noexcept { return mode_; }
  const std::string& file_name() const noexcept { return file_name_; }
  const std::string& prefix() const noexcept { return prefix_; }
  // The log file, or null before the first flush.
  const File* file() const noexcept { return file_.get(); }

 protected:
  int overflow(int c) override;
  int sync() override;

 private:
  bool flush_(const char* extra, std::size_t extra_size);
  void make_prefix();

  std::recursive_mutex lock_;
  bool echo_;
  std::unique_ptr<File> file_;
  int mode_ = 0;
  std::string file_name_;
  std::unique_ptr<char[]> block_;
  std::size_t block_size_ = 0;
  bool has_name_ = false;
  std::string entry_name_;
  int entry_severity_ = log_info_severity;
  std::int32_t entry_level_ = 0;
  std::string prefix_;
  bool at_entry_start_ = false;
  bool after_line_end_ = false;
};

// An output stream over a log buffer.
class LogStream : public std::ostream {
 public:
  // Held by an open entry: the buffer's lock and whether the stream was good.
  class Sentry {
   public:
    explicit Sentry(LogStream& stream);
    ~Sentry();
    Sentry(const Sentry&) = delete;
    Sentry& operator=(const Sentry&) = delete;

    LogStream& stream() const noexcept { return stream_; }
    bool ok() const noexcept { return ok_; }

   private:
    LogStream& stream_;
    bool ok_;
    std::unique_lock<std::recursive_mutex> buffer_lock_;
  };

  explicit LogStream(LogFileBuf& buffer);
  // mode: talvo open-mode bits; the output bit is added.
  LogStream(LogFileBuf& buffer, const std::string& file_name, int mode);

  LogFileBuf& buffer() const noexcept { return *buffer_; }

 private:
  LogFileBuf* buffer_;
};

// The handle of an open entry; empty (null stream) when the channel is
// disabled. The entry is closed when the last copy goes.
struct LogEntry {
  LogStream* stream = nullptr;
  std::shared_ptr<LogStream::Sentry> sentry;

  explicit operator bool() const noexcept { return stream != nullptr; }

  template <class T>
  LogEntry& operator<<(const T& value) {
    if (stream) *stream << value;
    return *this;
  }
  LogEntry& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    if (stream) *stream << manipulator;
    return *this;
  }
};

using LogStreamSource = LogStream* (*)();

// Writes what the process log holds in its block to its file: the main
// loop calls it at every step, and a box before it shows, so that the log
// is there to read while the program runs or waits.
void flush_log();

// The process log stream (the file log_file_name()), created on first use.
LogStream* log_file_stream();
// The executable's base name (or "_talvo") and ".log".
std::string log_file_name();

// A named channel with a severity and a level.
class LogChannel {
 public:
  // Process log; settings of the name (created when missing).
  explicit LogChannel(const std::string& name, int severity_flags = log_info_flag,
                      std::int32_t level = 0);
  // Own stream; settings of the name.
  LogChannel(LogStream* stream, const std::string& name, int severity_flags,
             std::int32_t level = 0);
  // Own stream, empty name, default settings.
  LogChannel(LogStream* stream, int severity_flags, std::int32_t level = 0);

  struct DefaultTag {};
  // The unnamed default channels: constant data, no settings record.
  constexpr LogChannel(DefaultTag, int severity_flags) noexcept
      : stream(nullptr),
        stream_source(&log_file_stream),
        name(""),
        settings(nullptr),
        severity(severity_of(severity_flags)),
        level(0) {}

  LogChannel(const LogChannel&) = delete;
  LogChannel& operator=(const LogChannel&) = delete;

  LogEntry open_entry();
  LogEntry open_entry(std::int32_t level);
  LogEntry open_entry(const std::string& name);

  LogEntry write(const char* text);
  LogEntry write(char c);
  template <class T>
  LogEntry write(const T& value) {
    LogEntry entry = open_entry();
    if (entry.stream) *entry.stream << value;
    return entry;
  }
  template <class T>
  LogEntry operator<<(const T& value) {
    return write(value);
  }
  LogEntry operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    LogEntry entry = open_entry();
    if (entry.stream) *entry.stream << manipulator;
    return entry;
  }

  static constexpr int severity_of(int flags) noexcept {
    return (flags & log_error_flag)     ? log_error_severity
           : (flags & log_warning_flag) ? log_warning_severity
                                        : log_info_severity;
  }

  LogStream* stream;
  LogStreamSource stream_source;
  // Zero-terminated; the text lives as long as the process, so that a
  // channel is plain data and the default channels are constant.
  const char* name;
  LogSettings* settings;
  int severity;
  std::int32_t level;

 private:
  LogEntry open_(const char* entry_name, std::int32_t entry_level);
};

// The unnamed default channels.
extern constinit LogChannel log_error;
extern constinit LogChannel log_warning;
extern constinit LogChannel log_info;

// Channels of the library.
LogChannel& log_exception_channel();       // "exception", error
LogChannel& log_io_channel(int severity);  // "talvo.io", by severity index
LogChannel& log_assertion_channel();       // "assertion", error
// The object streams' trace: an unnamed info channel on a stream of its own
// whose buffer is opened on no file, so the trace reaches no file unless
// one is given to it below.
LogChannel& log_object_trace_channel();
// Opens the trace's buffer on the file (truncated at the first entry), or
// on none again for an empty path. The streams trace their objects only
// while it has a file.
void set_object_trace_file(const std::string& path);
bool object_trace_has_file() noexcept;

// Makes the library's channels, so that they take their settings records
// before the program's log_init switches the defaults off. The program's
// start-up calls it first; later calls do nothing.
void register_library_log_channels();

// Log settings file (".log.ini" beside the executable).
std::string log_settings_file_name();
// Reads and applies the settings file; never throws (a malformed file keeps
// the values read up to the fault). Called once by the first entry opened.
void read_log_settings();
// Parses settings text and applies it; throws talvo::Exception
// "NOT IMPLEMENTED" for a sign followed by "=".
void apply_log_settings(const std::string& text);

}  // namespace talvo
