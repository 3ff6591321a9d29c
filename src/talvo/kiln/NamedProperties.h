#pragma once

// The action packet: a kind name and an ordered map of named text
// parameters, one value per name. Action lists are read into packets, and
// every packet that runs reaches the listeners as a "custom_action".

#include <map>
#include <memory>
#include <string>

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

  friend bool operator==(const NamedProperties&, const NamedProperties&) = default;

  // Stream forms. The record: int32 0, the name, uint32 count, then each
  // key and value in key order. The shared form: int32 1, a byte that is 1
  // when a record follows, then the record.
  static io::OStream& write(io::OStream& stream, const NamedProperties& packet);
  static io::OStream& write_shared(io::OStream& stream,
                                   const std::shared_ptr<NamedProperties>& packet);
  // Reads a record into the packet (the parameters are replaced; a key
  // that comes twice keeps its last value). Reading stops at the first
  // failure of the stream; a count that cannot fit in what is left fails
  // the stream.
  static io::IStream& read(io::IStream& stream, NamedProperties& packet);
  // Reads the shared form, or a bare record (a first int32 of 0 or less),
  // into a new packet; the pointer is empty when the form holds none or the
  // stream failed.
  static io::IStream& read_shared(io::IStream& stream, std::shared_ptr<NamedProperties>& packet);

 private:
  std::string name_;
  PropertyMap properties_;
};

// Whether the text is exactly "true" (case-sensitive, no trimming).
void string_to_bool(const std::string& text, bool& value);

}  // namespace talvo::kiln_game
