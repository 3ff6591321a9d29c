#pragma once

// The action packet: a kind name and an ordered map of named text
// parameters, one value per name. Action lists are read into packets, and
// every packet that runs reaches the listeners as a "custom_action".

#include <map>
#include <memory>
#include <string>

#include "talvo/math/Point2.h"

namespace talvo::io {
class IStream;
class OStream;
}  // namespace talvo::io

namespace talvo::kiln_game {

class NamedProperties {
 public:
  using PropertyMap = std::map<std::string, std::string>;

  NamedProperties() = default;
  // An empty parameter map.
  explicit NamedProperties(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const PropertyMap& properties() const { return properties_; }

  // When the packet has the key: copies its text into value and returns
  // true; otherwise returns false and leaves value as it was.
  bool get_string(const std::string& key, std::string& value) const;
  // The same; the value is whether the text is exactly "true".
  bool get_bool(const std::string& key, bool& value) const;

  // Inserts the key or replaces its text.
  void set_string(const std::string& key, const std::string& value);
  // "true" or "false".
  void set_bool(const std::string& key, bool value);
  // Two decimals ("%0.2f": "0.50", "-1.00").
  void set_float(const std::string& key, float value);
  // Decimal ("4", "-1").
  void set_int(const std::string& key, int value);
  // The first number, "; ", the second ("512; 384").
  void set_point(const std::string& key, const math::Point2<int>& value);

  // The same texts, for code that builds packets itself.
  void set_string_unchecked(const std::string& key, const std::string& value);
  void set_float_unchecked(const std::string& key, float value);
  void set_bool_unchecked(const std::string& key, bool value);
  void set_int_unchecked(const std::string& key, int value);
  void set_point_unchecked(const std::string& key, const math::Point2<int>& value);

  friend bool operator==(const NamedProperties&, const NamedProperties&) = default;

  // The record form: int32 version 0, the name, a uint32 count, then the
  // (key, value) texts in ascending key order.
  static io::OStream& write(io::OStream& stream, const NamedProperties& record);
  // The shared form: int32 1, a byte 1 or 0 for a held or empty pointer,
  // then the record form when held.
  static void write_shared(io::OStream& stream, const std::shared_ptr<NamedProperties>& record);
  // Reads the record form into the record (its parameters replaced); a key
  // that comes twice keeps its last value. Stops at the first failure of
  // the stream; a count that the bytes left cannot hold fails the stream.
  static io::IStream& read(io::IStream& stream, NamedProperties& record);
  // Reads the shared form, or a bare record form, into a new record; the
  // pointer is left empty for an empty pointer or a failed read.
  static void read_shared(io::IStream& stream, std::shared_ptr<NamedProperties>& record);

 private:
  std::string name_;
  PropertyMap properties_;
};

// Whether the text is exactly "true" (case-sensitive, no trimming).
void string_to_bool(const std::string& text, bool& value);

}  // namespace talvo::kiln_game
