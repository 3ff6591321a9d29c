#include <cctype>
#include <charconv>
#include <climits>
#include <string>
#include <string_view>

#include "platform/posix/debug.h"
#include "talvo/Exception.h"
#include "talvo/File.h"
#include "talvo/Log.h"

namespace talvo {
namespace {

// Larger settings files are read up to this size.
constexpr std::size_t max_settings_size = 1u << 20;

constexpr std::int32_t all_on = 2147483647;
constexpr std::int32_t all_off = -2147483647;

enum class TokenKind { end, keyword, section, comment, directive, value, ignored };

struct Token {
  TokenKind kind = TokenKind::end;
  int severity_flag = 0;  // keyword
  std::string text;       // section name or value text
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  Token next() {
    skip_space();
    Token token;
    if (at_end()) return token;
    const char c = get();
    switch (c) {
      case 'e':
      case 'w':
      case 'i':
        token.kind = TokenKind::keyword;
        token.severity_flag = c == 'e'   ? log_error_flag
                              : c == 'w' ? log_warning_flag
                                         : log_info_flag;
        while (!at_end() && std::isalpha(static_cast<unsigned char>(peek()))) get();
        return token;
      case '[':
        token.kind = TokenKind::section;
        token.text = section_name();
        return token;
      case ';':
        token.kind = TokenKind::comment;
        skip_line();
        return token;
      case '/':
        if (!at_end() && peek() == '/') {
          token.kind = TokenKind::comment;
          skip_line();
        } else {
          token.kind = TokenKind::ignored;
          if (!at_end()) get();
        }
        return token;
      case '#':
        token.kind = TokenKind::directive;
        while (!at_end() && std::isalpha(static_cast<unsigned char>(peek()))) get();
        skip_space();
        skip_line();
        return token;
      case '=':
        token.kind = TokenKind::value;
        token.text = value(0);
        return token;
      case '+':
      case '-':
        token.kind = TokenKind::value;
        token.text = value(c);
        return token;
      case '*':
        token.kind = TokenKind::value;
        token.text = "+*";
        return token;
      default:
        token.kind = TokenKind::ignored;
        return token;
    }
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  char get() { return text_[pos_++]; }

  void skip_space() {
    while (!at_end() && std::isspace(static_cast<unsigned char>(peek()))) ++pos_;
  }

  void skip_line() {
    while (!at_end() && get() != '\n') {
    }
  }

  char escaped() {
    if (at_end()) return '\\';
    const char c = get();
    switch (c) {
      case 'a':
        return '\a';
      case 'b':
        return '\b';
      case 'f':
        return '\f';
      case 'n':
        return '\n';
      case 'r':
        return '\r';
      case 't':
        return '\t';
      case 'v':
        return '\v';
      default:
        return c;
    }
  }

  // After "[": a quoted name, or the characters up to "]".
  std::string section_name() {
    skip_space();
    std::string name;
    if (at_end()) return name;
    const char first = get();
    if (first == '"' || first == '\'') {
      while (!at_end()) {
        const char c = get();
        if (c == first || c == ']') break;
        name += c == '\\' ? escaped() : c;
      }
      skip_space();
      if (!at_end()) get();  // the closing "]"
      return name;
    }
    if (first == ']') return name;
    name += first == '\\' ? escaped() : first;
    while (!at_end()) {
      const char c = get();
      if (c == ']') break;
      name += c == '\\' ? escaped() : c;
    }
    return name;
  }

  // A value after "=" (sign 0) or after a sign.
  std::string value(char sign) {
    skip_space();
    if (sign == 0) {
      if (!at_end() && (peek() == '+' || peek() == '-')) sign = get();
      skip_space();
    } else if (!at_end() && peek() == '=') {
      throw_not_implemented("NOT IMPLEMENTED");
    }
    std::string text;
    if (sign) text += sign;
    if (!at_end() && peek() == '*') {
      get();
      return sign == '-' ? "-*" : "+*";
    }
    if (!at_end() && std::isdigit(static_cast<unsigned char>(peek()))) {
      while (!at_end() && std::isdigit(static_cast<unsigned char>(peek()))) text += get();
      return text;
    }
    return text + "*";
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

std::int32_t value_number(const std::string& text) {
  if (text.size() == 2 && text[1] == '*') {
    if (text[0] == '+') return all_on;
    if (text[0] == '-') return all_off;
  }
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  std::int64_t number = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    number = number * 10 + (text[pos++] - '0');
    if (number > INT32_MAX) {
      number = static_cast<std::int64_t>(INT32_MAX) + 1;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    }
  }
  if (negative) number = -number;
  if (number > INT32_MAX) number = INT32_MAX;
  return static_cast<std::int32_t>(number);
}

void apply_value(const std::string& section, int flags, std::int32_t number) {
  LogSettings* record = get_log_settings(section);
  if (number == all_off) {
    record->disable(flags, 0);
  } else {
    if (number <= 0) record->disable(flags, number == INT32_MIN ? INT32_MAX : -number);
    if (number >= 0) record->enable(flags, number);
  }
}

// Reads the whole file (text mode), up to max_settings_size bytes.
std::string read_settings_text(File& file) {
  std::string text;
  char buffer[4096];
  while (text.size() < max_settings_size) {
    const std::size_t n = file.read(buffer, sizeof buffer);
    if (n == 0) break;
    text.append(buffer, n);
  }
  if (text.size() > max_settings_size) text.resize(max_settings_size);
  return text;
}

}  // namespace

std::string log_settings_file_name() {
  const std::string executable = module_file_name();
  const PathParts parts = split_path(executable);
  std::string name = parts.name.empty() ? std::string("_talvo") : std::string(parts.name);
  return name + ".log.ini";
}

void apply_log_settings(const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(log_lock());
  Tokenizer tokens(text);
  std::string section;
  Token previous;
  for (;;) {
    Token token = tokens.next();
    switch (token.kind) {
      case TokenKind::end:
        return;
      case TokenKind::section:
        section = token.text;
        if (section != "*" && section != "!" && !find_log_settings(section))
          get_log_settings(section);
        break;
      case TokenKind::value: {
        const int flags =
            previous.kind == TokenKind::keyword ? previous.severity_flag : log_all_flags;
        apply_value(section, flags, value_number(token.text));
        if (section == "*") {
          // The default record then overwrites every channel record.
          const LogSettings defaults = default_log_settings();
          for (const std::string& name : log_settings_names()) *get_log_settings(name) = defaults;
        }
        break;
      }
      default:
        break;
    }
    if (token.kind != TokenKind::comment) previous = std::move(token);
  }
}

void read_log_settings() {
  LogSuspension suspension;
  try {
    File file;
    const std::string name = log_settings_file_name();
    if (open_in_writable_folder(file, name.c_str(), open_read))
      apply_log_settings(read_settings_text(file));
  } catch (const std::exception& error) {
    // A log call must not throw: the values read so far stay in force.
    if (platform::debugger_present()) {
      std::string text = log_settings_file_name() + ": ";
      text += error.what();
      text += '\n';
      platform::debug_output(text);
    }
  } catch (...) {
  }
}

}  // namespace talvo
