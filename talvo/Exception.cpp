/*
 * Turns layered error records into text, keeps that text in fixed-size exception buffers, and
 * reports exceptions to a log channel before they are thrown. Records format themselves
 * recursively through their causes, and an exception copies the result, so it needs no record
 * afterwards. The throw helpers build the exception, pass it to the report hook and then throw it;
 * a per-thread counter can silence the hook.
 */
#include "talvo/Exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>

#include "platform/posix/debug.h"
#include "platform/posix/error.h"
#include "talvo/Log.h"

namespace talvo {
namespace {

// Copies at most size - 1 characters of text into buffer and terminates it.
std::size_t copy_cut(char* buffer, std::size_t size, std::string_view text) {
  // size must be at least 1, or size - 1 wraps around. With size 8 and ten characters of text,
  // seven are copied and the terminator takes the last byte.
  const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace

ErrorInfo::~ErrorInfo() = default;

std::size_t ErrorInfo::format(char* buffer, std::size_t size) const {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  std::size_t n = 0;
  if (cause) {
    n = cause->format(buffer, size);
    // A derived cause may return any count; the clamp keeps size - n at 1 or more for the copy
    // below.
    if (n > size - 1) n = size - 1;
  }
  if (subject && *subject) {
    std::string quoted = " ('";
    quoted += subject;
    quoted += "')";
    n += copy_cut(buffer + n, size - n, quoted);
  }
  return n;
}

std::size_t TextualErrorInfo::format(char* buffer, std::size_t size) const {
  if (!buffer || size == 0) return 0;
  const std::size_t n = copy_cut(buffer, size, text ? std::string_view(text) : std::string_view());
  // The base continues at the terminator, adding the cause and then the subject: "i/o error" with
  // subject "a.dat" and no cause gives "i/o error ('a.dat')". As n is at most size - 1, at least
  // one byte is left.
  return n + ErrorInfo::format(buffer + n, size - n);
}

// A zero code is resolved here, at construction, so a later change of the thread's last error does
// not alter the record.
SystemErrorInfo::SystemErrorInfo(std::uint32_t code, const char* subject,
                                 const ErrorInfo* cause) noexcept
    : ErrorInfo(subject, cause), code(code != 0 ? code : platform::last_error()) {}

void SystemErrorInfo::set_code(std::uint32_t new_code) noexcept {
  code = new_code != 0 ? new_code : platform::last_error();
}

std::size_t SystemErrorInfo::format(char* buffer, std::size_t size) const {
  if (!buffer || size == 0) return 0;
  const std::size_t n = copy_cut(buffer, size, platform::error_text(code));
  return n + ErrorInfo::format(buffer + n, size - n);
}

Exception::Exception() noexcept { message_[0] = '\0'; }

Exception::Exception(const char* message) noexcept {
  message_[0] = '\0';
  if (message) set_message(message);
}

Exception::Exception(const std::string& message) noexcept {
  message_[0] = '\0';
  set_message(message);
}

Exception::Exception(const ErrorInfo& info) {
  message_[0] = '\0';
  info.format(message_, message_size);
}

Exception::Exception(const Exception& other) noexcept : std::exception(other) {
  std::memcpy(message_, other.message_, message_size);
}

Exception& Exception::operator=(const Exception& other) noexcept {
  std::exception::operator=(other);
  std::memcpy(message_, other.message_, message_size);
  return *this;
}

Exception::~Exception() = default;

// The default text is made here and not in the constructor, where typeid and virtual calls would
// still see the base class. A failure in describe must not leave this noexcept function, which
// would end the program; the message then stays empty.
const char* Exception::what() const noexcept {
  if (message_[0] == '\0') {
    try {
      describe(message_);
    } catch (...) {
      message_[0] = '\0';
    }
  }
  return message_;
}

void Exception::describe(char* buffer) const {
  copy_cut(buffer, message_size, type_display_name(typeid(*this)));
}

void Exception::set_message(std::string_view message) noexcept {
  copy_cut(message_, message_size, message);
}

std::string type_display_name(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence the free below, which accepts null. When
  // demangling fails, the raw type name is used.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

std::string location_text(const SourceLocation& location) {
  std::string text;
  if (location.file && *location.file) {
    text += location.file;
    text += '(';
    text += std::to_string(location.line);
    text += ") : ";
  }
  if (location.function && *location.function) {
    text += location.function;
    text += " : ";
  }
  return text;
}

namespace {
// A depth, not a flag, so nested holds on one thread end only with the outermost one.
thread_local int held_reports = 0;
}  // namespace

HeldExceptionReports::HeldExceptionReports() { ++held_reports; }

HeldExceptionReports::~HeldExceptionReports() { --held_reports; }

bool report_exception(const SourceLocation& location, const std::exception& exception) {
  if (held_reports > 0) return false;
  // A content file that cannot be used is no fault of the program: the code
  // that ends on it tells the player and the log which file and why.
  if (dynamic_cast<const ContentError*>(&exception)) return false;
  LogEntry entry = log_exception_channel().open_entry();
  if (entry.stream) {
    *entry.stream << type_display_name(typeid(exception)) << "\n    " << location_text(location)
                  << "\n    " << exception.what() << std::endl;
  }
  return false;
}

bool report_unknown_exception(const SourceLocation& location) {
  if (held_reports > 0) return false;
  LogEntry entry = log_exception_channel().open_entry();
  if (entry.stream)
    *entry.stream << "Unknown Exception: "
                  << "    " << location_text(location) << "..." << std::endl;
  return false;
}

void debug_break() { platform::debug_break(); }

namespace {

template <class E>
[[noreturn]] void report_and_throw(const SourceLocation& location, const char* text) {
  // The standard exceptions cannot be built from a null pointer, so null becomes an empty text.
  E exception(text ? text : "");
  if (report_exception(location, exception)) debug_break();
  throw exception;
}

}  // namespace

void throw_logic_error(const SourceLocation& location, const char* text) {
  report_and_throw<std::logic_error>(location, text);
}

void throw_domain_error(const SourceLocation& location, const char* text) {
  report_and_throw<std::domain_error>(location, text);
}

void throw_runtime_error(const SourceLocation& location, const char* text) {
  report_and_throw<std::runtime_error>(location, text);
}

// A null text leaves the message empty, and what() then gives the type name.
void throw_not_implemented(const char* text) { throw Exception(text); }

// The base is initialised first and only reads both strings; they are moved into the members
// afterwards, so the order matters.
ContentError::ContentError(std::string file, std::string reason)
    : std::runtime_error("The file \"" + file + "\" cannot be used: " + reason),
      file_(std::move(file)),
      reason_(std::move(reason)) {}

}  // namespace talvo
