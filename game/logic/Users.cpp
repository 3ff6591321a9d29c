#include "game/logic/Users.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

#include "platform/posix/debug.h"
#include "platform/posix/file.h"
#include "platform/posix/utf.h"
#include "studio/kiln/DemoIFStream.h"
#include "studio/kiln/Paths.h"
#include "talvo/File.h"
#include "talvo/Folder.h"
#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::logic {

namespace {

constexpr std::size_t max_id_digits = 9;
// Entries reserved ahead of reading; the rest grow as they are read.
constexpr std::uint32_t max_reserved_entries = 1024;

// The UTF-16 units of a wide text, one character at a time.
struct Utf16Units {
    std::uint16_t unit[2];
    int count;
    explicit Utf16Units(wchar_t c)
    {
        const auto v = static_cast<std::uint32_t>(c);
        if (v >= 0x10000 && v <= 0x10FFFF) {
            unit[0] = static_cast<std::uint16_t>(0xD800 + ((v - 0x10000) >> 10));
            unit[1] = static_cast<std::uint16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
            count = 2;
        } else {
            unit[0] = static_cast<std::uint16_t>(v > 0x10FFFF ? 0xFFFD : v);
            count = 1;
        }
    }
};

std::u16string utf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        const Utf16Units u(c);
        out.append(reinterpret_cast<const char16_t*>(u.unit), static_cast<std::size_t>(u.count));
    }
    return out;
}

// A player's name as the log writes it.
std::string log_name(const std::wstring& name) { return platform::utf8_from_utf16(utf16(name)); }

// Serialises through write into an object stream with header and replaces
// the file with it. Nothing is written while a recording is played back.
template <class Write>
bool save_stream_file(const std::string& path, kiln::WriteFailure* failure, Write write)
{
    if (kiln::replaying_recorded_input())
        return true;
    kiln::WriteFailure own;
    kiln::WriteFailure& why = failure ? *failure : own;
    try {
        std::stringbuf bytes;
        io::OStream out(&bytes, nullptr);
        out.write_header();
        write(out);
        if (!out) {
            why = {path, "its data could not be serialised", "its data could not be serialised"};
            talvo::log_error.write("Profile file not written, its data could not be serialised: ") << path << '\n';
            return false;
        }
        if (!kiln::create_folders_for(path, why) || !kiln::save_file_replacing(path, bytes.str(), why)) {
            talvo::log_error.write("Profile file not written: ") << why.detail << '\n';
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        why = {path, e.what(), e.what()};
        talvo::log_error.write("Profile file not written: ") << path << ": " << e.what() << '\n';
        return false;
    }
}

enum class ListRead { missing, whole, damaged };

// The bytes of the smallest entry: an empty name's length and an empty id's.
constexpr std::int64_t min_entry_bytes = 8;
// Unread entries when the list's count cannot be believed.
constexpr std::uint32_t unread_unknown = UINT32_MAX;

// The entries of the list file that read whole, with ids that are folder
// numbers and not taken by an entry before them. The file is damaged when
// any entry is not such, or bytes follow the last one. Each entry dropped is
// logged; unread counts the entries the file announces but that did not read
// (unread_unknown when its count is more than its bytes can hold).
ListRead read_list(const std::string& path, std::vector<std::pair<std::wstring, std::string>>& entries,
                   std::uint32_t& unread)
{
    unread = 0;
    try {
        kiln::DemoIFStream in(path.c_str());
        if (!in.is_open()) {
            // There but not to be opened is no missing list.
            const bool there =
                !kiln::replaying_recorded_input() && platform::path_exists(platform::resolve_path(path).c_str());
            return there ? ListRead::damaged : ListRead::missing;
        }
        std::uint32_t format = 0;
        std::uint32_t count = 0;
        if (!in.read_uint32(format) || !in.read_uint32(count)) {
            // A recorded run that found no list file holds no bytes for it.
            if (kiln::replaying_recorded_input()) {
                char first = 0;
                in.clear();
                if (!in.seekg(0) || !in.read_bytes(&first, 1))
                    return ListRead::missing;
            }
            return ListRead::damaged;
        }
        // Each entry takes at least its two lengths: a count far beyond what
        // the bytes left could hold (a list cut short holds fewer) is no
        // count at all, and names no number of players.
        const std::int64_t start = in.tellg();
        std::int64_t end = -1;
        if (start >= 0 && in.seekg(0, std::ios_base::end))
            end = in.tellg();
        in.clear();
        if (start >= 0)
            in.seekg(start);
        const bool believable = start >= 0 && end >= start &&
                                count <= std::max<std::int64_t>(max_reserved_entries, (end - start) / min_entry_bytes);
        entries.reserve(std::min(count, max_reserved_entries));
        std::set<std::string> ids;
        bool whole = true;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::wstring name;
            std::string id;
            if (!in.read_wstring(name) || !in.read_string(id)) {
                unread = believable ? count - i : unread_unknown;
                return ListRead::damaged;
            }
            // An id that is no folder number, or one already taken, would
            // let a deletion reach the wrong folder.
            if (!Users::is_valid_id(id) || !ids.insert(id).second) {
                talvo::log_error.write("Player list entry dropped: the id of \"")
                    << log_name(name) << "\" is no free folder number\n";
                whole = false;
                continue;
            }
            entries.emplace_back(std::move(name), std::move(id));
        }
        char extra = 0;
        if (in.read_bytes(&extra, 1))
            whole = false;
        return whole ? ListRead::whole : ListRead::damaged;
    } catch (const std::exception& e) {
        talvo::log_error.write("The player list cannot be read: ") << e.what() << '\n';
        return ListRead::damaged;
    }
}

// The numbered folders below the profiles folder, in number order, with
// whether each holds a profile (only those are players).
std::vector<std::pair<std::string, bool>> numbered_folders(const std::string& folder)
{
    std::vector<std::pair<std::string, bool>> ids;
    for (const talvo::FileFinder::Record& record : talvo::FileFinder(folder + "/*", talvo::FileFinder::folders)) {
        if (Users::is_valid_id(record.name))
            ids.emplace_back(record.name, talvo::file_exists(Users::user_file(folder, record.name).c_str()));
    }
    std::sort(ids.begin(), ids.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    return ids;
}

} // namespace

bool Utf16Less::operator()(const std::wstring& a, const std::wstring& b) const { return utf16(a) < utf16(b); }

struct Users::Impl_ {
    struct Entry {
        std::wstring name;
        std::string id;
    };

    std::string folder;
    std::string list_path;
    std::string last_user_path;
    std::vector<Entry> entries;
    Names names;
    std::wstring last_user;
    // The list on disk could not be read whole nor kept aside: writing it
    // over would lose the players only it names.
    bool damaged_list_unsaved = false;

    std::vector<Entry>::iterator find(const std::wstring& name)
    {
        return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    }
};

Users::Users(const std::string& folder) : impl_(std::make_unique<Impl_>())
{
    impl_->folder = folder;
    impl_->list_path = folder + "/user_names.dat";
    impl_->last_user_path = folder + "/last_logged_user.dat";
    load_list();
}

Users::~Users() = default;

std::shared_ptr<User> Users::create_user(const std::wstring& name, const std::string& id)
{
    return std::make_shared<User>(name, id);
}

const Users::Names& Users::names() const { return impl_->names; }

bool Users::has_user(const std::wstring& name) const { return impl_->names.count(name) != 0; }

std::size_t Users::entry_count() const { return impl_->entries.size(); }

std::pair<std::wstring, std::string> Users::entry(std::size_t index) const
{
    const Impl_::Entry& e = impl_->entries.at(index);
    return {e.name, e.id};
}

bool Users::is_valid_id(const std::string& id)
{
    if (id.empty() || id.size() > max_id_digits)
        return false;
    if (id.size() > 1 && id[0] == '0')
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Users::user_file(const std::string& folder, const std::string& id) { return folder + "/" + id + "/user.dat"; }

std::shared_ptr<User> Users::add_user(const std::wstring& name)
{
    // A stray numbered folder is passed over, and so is the id of a player
    // whose folder is not made yet: two players must never share a folder.
    std::string id;
    for (unsigned n = 0;; ++n) {
        id = std::to_string(n);
        const bool listed =
            std::any_of(impl_->entries.begin(), impl_->entries.end(), [&](const Impl_::Entry& e) { return e.id == id; });
        if (!listed && !talvo::file_exists((impl_->folder + "/" + id).c_str()))
            break;
    }
    std::shared_ptr<User> user = create_user(name, id);
    impl_->entries.push_back({name, id});
    impl_->names.insert(name);
    save_list();
    return user;
}

void Users::delete_user(const std::wstring& name)
{
    auto it = impl_->find(name);
    if (it != impl_->entries.end()) {
        if (!kiln::replaying_recorded_input() && is_valid_id(it->id))
            talvo::delete_tree((impl_->folder + "/" + it->id).c_str());
        *it = impl_->entries.back();
        impl_->entries.pop_back();
        impl_->names.erase(name);
    }
    save_list();
}

std::shared_ptr<User> Users::load_user(const std::wstring& name)
{
    auto it = impl_->find(name);
    if (it == impl_->entries.end())
        return {};
    const std::string id = it->id;
    const std::string path = user_file(impl_->folder, id);
    try {
        kiln::DemoIFStream in(path.c_str());
        std::shared_ptr<User> user = create_user(name, id);
        if (in.is_open())
            user->load(in);
        in.close();
        return user;
    } catch (const std::exception& e) {
        const std::string narrow = kiln::to_narrow_string(name);
        if (platform::debugger_present())
            platform::debug_output("\nRecreate User: " + narrow + "\n\n");
        talvo::log_error.write("The profile of player \"")
            << log_name(name) << "\" cannot be read (" << e.what() << "); a fresh profile replaces it\n";
    }
    // The damaged file goes aside; the player's folder, with its saved games,
    // stays. The fresh profile takes its place at once, so the folder still
    // holds a profile and a list rebuilt later finds the player.
    std::shared_ptr<User> fresh = create_user(name, id);
    if (kiln::replaying_recorded_input())
        return fresh;
    if (talvo::move_aside(path, ".bad").empty())
        talvo::log_error.write("The damaged profile could not be renamed aside: ") << path << '\n';
    else
        save_user(fresh);
    return fresh;
}

bool Users::save_user(const std::shared_ptr<User>& user, kiln::WriteFailure* failure)
{
    if (!user)
        return false;
    if (!is_valid_id(user->id())) {
        talvo::log_error.write("Profile not written: the player id \"") << user->id() << "\" is no folder number\n";
        if (failure)
            *failure = {impl_->folder, "the player id is no folder number", "the player id is no folder number"};
        return false;
    }
    return save_stream_file(user_file(impl_->folder, user->id()), failure, [&](io::OStream& out) { user->save(out); });
}

const std::wstring& Users::last_user()
{
    load_last_user();
    return impl_->last_user;
}

void Users::set_last_user(const std::wstring& name)
{
    impl_->last_user = name;
    save_last_user();
}

bool Users::save_list(kiln::WriteFailure* failure)
{
    if (impl_->damaged_list_unsaved) {
        talvo::log_error.write("The player list is not written: the damaged one could not be kept aside\n");
        if (failure)
            *failure = {impl_->list_path.substr(0, impl_->list_path.find_last_of('/')),
                        "the damaged player list could not be kept aside",
                        "the damaged player list could not be kept aside"};
        return false;
    }
    return save_stream_file(impl_->list_path, failure, [&](io::OStream& out) {
        out.write_uint32(0);
        out.write_uint32(static_cast<std::uint32_t>(impl_->entries.size()));
        for (const Impl_::Entry& e : impl_->entries) {
            out.write_wstring(std::wstring_view(e.name));
            out.write_string(e.id);
        }
    });
}

void Users::save_last_user()
{
    save_stream_file(impl_->last_user_path, nullptr,
                     [&](io::OStream& out) { out.write_wstring(std::wstring_view(impl_->last_user)); });
}

void Users::load_list()
{
    std::vector<std::pair<std::wstring, std::string>> entries;
    std::uint32_t unread = 0;
    const ListRead read = read_list(impl_->list_path, entries, unread);
    if (read == ListRead::missing)
        return;
    impl_->entries.clear();
    impl_->names.clear();
    for (auto& [name, id] : entries) {
        impl_->names.insert(name);
        impl_->entries.push_back({std::move(name), std::move(id)});
    }
    if (read == ListRead::damaged)
        recover_list(unread);
}

void Users::recover_list(std::uint32_t unread)
{
    std::size_t found = 0;
    std::vector<std::string> renamed;
    std::vector<std::string> left_out;
    for (const auto& [id, has_profile] : numbered_folders(impl_->folder)) {
        const bool listed = std::any_of(impl_->entries.begin(), impl_->entries.end(),
                                        [&, &wanted = id](const Impl_::Entry& e) { return e.id == wanted; });
        if (listed)
            continue;
        if (!has_profile) {
            left_out.push_back(id);
            continue;
        }
        std::wstring name = L"Player " + std::to_wstring(std::stoul(id) + 1);
        for (int n = 2; has_user(name); ++n)
            name = L"Player " + std::to_wstring(std::stoul(id) + 1) + L" (" + std::to_wstring(n) + L")";
        impl_->entries.push_back({name, id});
        impl_->names.insert(name);
        renamed.push_back("\"" + log_name(name) + "\" (folder " + id + ")");
        ++found;
    }
    talvo::log_error.write("The player list ")
        << impl_->list_path << " cannot be read whole; " << impl_->entries.size() - found
        << " players were read from it and " << found << " more found in their folders\n";
    // What the rebuilt list drops or names anew, so a player who misses a
    // name can find out why.
    if (unread == unread_unknown)
        talvo::log_error.write("The damaged player list gives no believable count of players: the names it held "
                               "beyond those read are lost\n");
    else if (unread != 0)
        talvo::log_error.write("The names of ") << unread << " players of the damaged list are lost\n";
    for (const std::string& player : renamed)
        talvo::log_error.write("A player whose name the damaged list lost comes back as ") << player << '\n';
    for (const std::string& id : left_out)
        talvo::log_error.write("The player folder ")
            << impl_->folder << '/' << id << " holds no profile and is left out of the rebuilt player list\n";
    // A recorded run played back leaves the disk as it is.
    if (kiln::replaying_recorded_input())
        return;
    // The damaged file stays in place until the list that replaces it is
    // written whole, so no moment goes without one of the two.
    const std::string aside = talvo::copy_aside(impl_->list_path, ".bad");
    if (aside.empty()) {
        impl_->damaged_list_unsaved = true;
        talvo::log_error.write("The damaged player list could not be kept aside and is not written over: ")
            << impl_->list_path << '\n';
        return;
    }
    talvo::log_error.write("The damaged player list is kept as ") << aside << '\n';
    save_list();
}

void Users::load_last_user()
{
    impl_->last_user.clear();
    try {
        kiln::DemoIFStream in(impl_->last_user_path.c_str());
        if (in.is_open() && !in.read_wstring(impl_->last_user))
            impl_->last_user.clear();
    } catch (const std::exception& e) {
        impl_->last_user.clear();
    }
}

} // namespace talvo::kiln_game::logic
