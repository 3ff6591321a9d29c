#pragma once

// The players of the game and their profiles under one folder:
// "user_names.dat" (the display names with their ids, in list order),
// "last_logged_user.dat" (the name chosen last) and <id>/"user.dat" (each
// player's profile). Every change is written at once; nothing is written
// while a recorded run is played back, and reads go through the recording.

#include <memory>
#include <set>
#include <string>

#include "game/logic/User.h"
#include "studio/kiln/SafeSave.h"

namespace talvo::kiln_game::logic {

// Orders names by their UTF-16 code units.
struct Utf16Less {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

class Users {
public:
    using Names = std::set<std::wstring, Utf16Less>;

    // Reads the list file of the folder (not the last-user file).
    explicit Users(const std::string& folder);
    virtual ~Users();
    Users(const Users&) = delete;
    Users& operator=(const Users&) = delete;

    // Makes a new player object; nothing is read or written.
    virtual std::shared_ptr<User> create_user(const std::wstring& name, const std::string& id);

    const Names& names() const;
    bool has_user(const std::wstring& name) const;
    // Appends a player with the first free id (no folder of that number and
    // no listed player with it) and writes the list. The name is not checked:
    // callers ask has_user first.
    std::shared_ptr<User> add_user(const std::wstring& name);
    // Deletes the player's folder, moves the last entry into its place and
    // writes the list (also when there is no such player).
    void delete_user(const std::wstring& name);
    // The player with its profile; empty when the name has no entry. A missing
    // profile gives a fresh player; an unreadable one is renamed aside
    // ("user.dat.bad") and a fresh player of the same id (and folder, so its
    // saved games stay) comes back, its profile written at once.
    std::shared_ptr<User> load_user(const std::wstring& name);
    // False when the profile was not written (logged; the failure says where
    // and why).
    bool save_user(const std::shared_ptr<User>& user, kiln::WriteFailure* failure = nullptr);
    // Reads the last-user file again; "" when it is missing.
    const std::wstring& last_user();
    void set_last_user(const std::wstring& name);

    // Reads the list file. One that cannot be read whole keeps the entries
    // read whole and gets back the players whose folders hold a profile (as
    // "Player <id + 1>"); the damaged file is kept as "user_names.dat.bad"
    // (or .bad2 ...) and the list written anew. While the damaged file
    // cannot be kept aside, the list is not written over. Entries dropped,
    // names lost and numbered folders left out are logged.
    void load_list();
    // False when the list was not written (logged; the failure says where
    // and why).
    bool save_list(kiln::WriteFailure* failure = nullptr);
    void load_last_user();
    void save_last_user();
    static std::string user_file(const std::string& folder, const std::string& id);

    // Whether the text is an id: decimal digits only, no sign, no leading
    // zero, at most nine digits.
    static bool is_valid_id(const std::string& id);

    // The entries in list order (name, id).
    std::size_t entry_count() const;
    std::pair<std::wstring, std::string> entry(std::size_t index) const;

private:
    // Completes a damaged list from the player folders; unread: the entries
    // the file announced but that did not read.
    void recover_list(std::uint32_t unread);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace talvo::kiln_game::logic
