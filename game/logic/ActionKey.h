#pragma once
// Action keys: event names interned once per process into integer ids.
// Keys compare, order and copy as integers; the name lives only in the
// registry, and object streams carry the name, never the id.
//
// The registry interns the action vocabulary (tables/ActionVocabulary.h)
// before any other name, in the table's order, so a vocabulary name's id is
// its index in the table and its key is a compile-time constant
// (ActionVocabulary.h). Any other name takes the next id on first use.
//
// Neither keys nor the registry take a lock: names are interned on the
// threads that run the game's logic, which never run it at the same time.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tables/ActionVocabulary.h"

namespace talvo::io {
class OStream;
class IStream;
} // namespace talvo::io

namespace talvo::kiln_game::logic {

class ActionKey {
public:
    // The key of the empty name "", an ordinary key with an id of its own.
    ActionKey();
    // Interns the name (compared byte for byte, case-sensitive).
    explicit ActionKey(std::string_view name);
    explicit ActionKey(const char* name) : ActionKey(std::string_view(name)) {}
    explicit ActionKey(const std::string& name) : ActionKey(std::string_view(name)) {}

    // The key of a name of the action vocabulary, known when the program is
    // built; a name outside the vocabulary does not compile.
    static consteval ActionKey vocabulary(std::string_view name) { return ActionKey(tables::action_index(name), 0); }

    constexpr std::uint32_t id() const noexcept { return id_; }
    // The registry's name for the key; the reference stays valid for the
    // rest of the run.
    const std::string& name() const;

    friend constexpr bool operator==(ActionKey a, ActionKey b) noexcept { return a.id_ == b.id_; }
    friend constexpr bool operator<(ActionKey a, ActionKey b) noexcept { return a.id_ < b.id_; }

private:
    constexpr ActionKey(std::uint32_t id, int) noexcept : id_(id) {}

    std::uint32_t id_;
};

// The names and ids of the process. Ids are handed out as 0, 1, 2 ... in the
// order names are first interned, the vocabulary first; none is reused or
// released.
class ActionKeyRegistry {
public:
    // A registry holding the action vocabulary, ids 0 to 67 in table order.
    ActionKeyRegistry();
    ActionKeyRegistry(const ActionKeyRegistry&) = delete;
    ActionKeyRegistry& operator=(const ActionKeyRegistry&) = delete;

    // The process's registry, created on first use.
    static ActionKeyRegistry& instance();

    // The id of the name, handing out the next id to a new name.
    std::uint32_t intern(std::string_view name);
    // The name of an id; the empty text for an id never handed out.
    const std::string& name(std::uint32_t id) const noexcept;
    // The id the next new name receives (the number of names held).
    std::uint32_t next_id() const noexcept { return static_cast<std::uint32_t>(names_.size()); }

private:
    std::map<std::string, std::uint32_t, std::less<>> ids_;
    std::vector<const std::string*> names_; // by id: the keys of ids_
};

// The start-up step that creates the registry, and so interns the
// vocabulary, on the main thread before any other thread exists.
void intern_action_vocabulary();

// The stream form of a key: a uint32 version written as 0 (any value is
// accepted on reading) and the name as a length-prefixed string.
talvo::io::OStream& write_action_key(talvo::io::OStream& stream, const ActionKey& key);
// Reads a key, interning its name. A failed read gives the key of "" and
// leaves the report to the stream's state or exception.
talvo::io::IStream& read_action_key(talvo::io::IStream& stream, ActionKey& key);

} // namespace talvo::kiln_game::logic
