#pragma once

// Exceptions of the studio library, error-info records and the report hook
// that every throw site calls before throwing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace talvo {

// Where a throw happened; handed to the report hook.
struct SourceLocation {
  const char* file = nullptr;      // may be null or empty
  std::int32_t line = 0;           // 0: unknown
  const char* function = nullptr;  // qualified name; may be null or empty
};

// One failure described in layers. The record owns neither pointer; records
// live on the stack until the exception that formats them has been built.
class ErrorInfo {
 public:
  explicit ErrorInfo(const char* subject = nullptr, const ErrorInfo* cause = nullptr) noexcept
      : subject(subject), cause(cause) {}
  ErrorInfo(const ErrorInfo&) = default;
  ErrorInfo& operator=(const ErrorInfo&) = default;
  virtual ~ErrorInfo();

  // Writes the record's text into buffer (always terminated when size > 0)
  // and returns the number of characters written, without the terminator.
  virtual std::size_t format(char* buffer, std::size_t size) const;

  const char* subject;
  const ErrorInfo* cause;
};

// A fixed description such as "i/o error".
class TextualErrorInfo : public ErrorInfo {
 public:
  explicit TextualErrorInfo(const char* text = nullptr, const char* subject = nullptr,
                            const ErrorInfo* cause = nullptr) noexcept
      : ErrorInfo(subject, cause), text(text) {}

  std::size_t format(char* buffer, std::size_t size) const override;

  const char* text;
};

// An operating-system error code; code 0 takes the calling thread's last error.
class SystemErrorInfo : public ErrorInfo {
 public:
  explicit SystemErrorInfo(std::uint32_t code = 0, const char* subject = nullptr,
                           const ErrorInfo* cause = nullptr) noexcept;

  void set_code(std::uint32_t code) noexcept;
  std::size_t format(char* buffer, std::size_t size) const override;

  std::uint32_t code;
};

// Base of the studio's own exceptions: a fixed message buffer and a default
// message (the dynamic type's name) produced on the first what().
class Exception : public std::exception {
 public:
  static constexpr std::size_t message_size = 2048;

  Exception() noexcept;
  explicit Exception(const char* message) noexcept;
  explicit Exception(const std::string& message) noexcept;
  explicit Exception(const ErrorInfo& info);
  Exception(const Exception& other) noexcept;
  Exception& operator=(const Exception& other) noexcept;
  ~Exception() override;

  const char* what() const noexcept override;

  // Writes the default message into buffer (message_size characters).
  virtual void describe(char* buffer) const;

 protected:
  // Replaces the message, cut to message_size - 1 characters.
  void set_message(std::string_view message) noexcept;

 private:
  mutable char message_[message_size];
};

// Content the program cannot go without (an archive, a document, a picture
// or a font) is missing or damaged: what() names the file and the reason,
// for the box that ends the program.
class ContentError : public std::runtime_error {
 public:
  // what(): "The file \"<file>\" cannot be used: <reason>".
  ContentError(std::string file, std::string reason);

  const std::string& file() const noexcept { return file_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string file_;
  std::string reason_;
};

// The readable name of a dynamic type as the run-time type information gives it.
std::string type_display_name(const std::type_info& type);

// Report hooks: write the exception to the "exception" channel; the result
// says whether to break into a debugger before throwing (always false here).
// They write nothing on a thread that holds its reports, nor for a
// ContentError, which its catcher tells.
bool report_exception(const SourceLocation& location, const std::exception& exception);
bool report_unknown_exception(const SourceLocation& location);
template <class T>
bool report_unknown_exception(const SourceLocation& location, const T&) {
  return report_unknown_exception(location);
}

// While one lives, exceptions thrown on its thread are not reported: a
// reader that turns its failures into a line of its own holds them.
class HeldExceptionReports {
 public:
  HeldExceptionReports();
  ~HeldExceptionReports();
  HeldExceptionReports(const HeldExceptionReports&) = delete;
  HeldExceptionReports& operator=(const HeldExceptionReports&) = delete;
};

// The location text of a report: "file(line) : function : ".
std::string location_text(const SourceLocation& location);

// Raises a breakpoint trap at the caller.
void debug_break();

[[noreturn]] void throw_logic_error(const SourceLocation& location, const char* text);
[[noreturn]] void throw_domain_error(const SourceLocation& location, const char* text);
[[noreturn]] void throw_runtime_error(const SourceLocation& location, const char* text);
// Throws talvo::Exception with the text without reporting it.
[[noreturn]] void throw_not_implemented(const char* text = "NOT IMPLEMENTED");

namespace detail {

// Cuts a __PRETTY_FUNCTION__ text down to the qualified function name.
template <std::size_t N>
constexpr std::array<char, N> qualified_function_name(const char (&text)[N]) {
  std::array<char, N> out{};
  std::size_t end = N - 1;
  std::size_t depth = 0;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    const char c = text[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>' && depth > 0) {
      --depth;
    } else if (c == '(' && depth == 0) {
      if (i >= 8 && std::string_view(text + i - 8, 8) == "operator") continue;
      end = i;
      break;
    }
  }
  std::size_t begin = 0;
  depth = 0;
  for (std::size_t i = end; i > 0; --i) {
    const char c = text[i - 1];
    if (c == '>') {
      ++depth;
    } else if (c == '<' && depth > 0) {
      --depth;
    } else if (c == ' ' && depth == 0) {
      begin = i;
      break;
    }
  }
  std::size_t n = 0;
  for (std::size_t i = begin; i < end; ++i) out[n++] = text[i];
  return out;
}

template <class E>
[[noreturn]] void throw_reported(const SourceLocation& location, E&& exception) {
  using T = std::decay_t<E>;
  T copy(std::forward<E>(exception));
  bool stop;
  if constexpr (std::is_base_of_v<std::exception, T>) {
    stop = report_exception(location, copy);
  } else {
    stop = report_unknown_exception(location, copy);
  }
  if (stop) debug_break();
  throw copy;
}

}  // namespace detail
}  // namespace talvo

// The throw site's location (file, line, qualified function name).
#define TALVO_SOURCE_LOCATION                                                 \
  (__extension__({                                                            \
    static constexpr auto talvo_function_name_ =                              \
        ::talvo::detail::qualified_function_name(__PRETTY_FUNCTION__);        \
    ::talvo::SourceLocation{__FILE__, __LINE__, talvo_function_name_.data()}; \
  }))

// Reports the exception with the throw site's location, then throws it.
#define TALVO_THROW(...) ::talvo::detail::throw_reported(TALVO_SOURCE_LOCATION, __VA_ARGS__)
