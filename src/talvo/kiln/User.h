#pragma once

// A player: display name and id (the decimal name of the player's folder),
// and what the player's profile keeps: a set of texts and the profile
// objects by key. The name and the id live in the list of players, not in
// the player's file.

#include <map>
#include <memory>
#include <set>
#include <string>

namespace talvo::io {
class IStream;
class OStream;
class Object;
}  // namespace talvo::io

namespace talvo::kiln_game::logic {

class User {
 public:
  User(const std::wstring& name, const std::string& id) : name_(name), id_(id) {}
  virtual ~User() = default;
  User(const User&) = delete;
  User& operator=(const User&) = delete;

  const std::wstring& name() const noexcept { return name_; }
  const std::string& id() const noexcept { return id_; }

  std::set<std::string>& strings() noexcept { return strings_; }
  const std::set<std::string>& strings() const noexcept { return strings_; }
  std::map<std::string, std::shared_ptr<io::Object>>& profile_objects() noexcept {
    return objects_;
  }

  // A word 0, the texts, the profile objects (each through its factory),
  // then save_data.
  void save(io::OStream& stream) const;
  // Reads what save wrote; throws talvo::io::Failure on any failure of the
  // stream, an unknown object class included.
  void load(io::IStream& stream);

 protected:
  // What a derived player class adds to the file.
  virtual void save_data(io::OStream&) const {}
  virtual void load_data(io::IStream&) {}

 private:
  std::wstring name_;
  std::string id_;
  std::set<std::string> strings_;
  std::map<std::string, std::shared_ptr<io::Object>> objects_;
};

}  // namespace talvo::kiln_game::logic
