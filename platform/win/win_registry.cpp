// The registry file: one value per line, "key<TAB>name<TAB>text", with tab,
// line feed, carriage return and backslash escaped in each field. The file
// is replaced as a whole through a temporary file.

#include "platform/win/win_registry.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/posix/file.h"
#include "platform/posix/folders.h"

namespace platform {

namespace {

std::mutex& registry_lock()
{
    static std::mutex lock;
    return lock;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Key path and value name, compared without case; the stored spelling is
// kept beside the value.
struct Entry {
    std::string key;
    std::string name;
    std::string text;
};
using Values = std::map<std::pair<std::string, std::string>, Entry>;

std::string escape(std::string_view field)
{
    std::string out;
    for (const char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            c = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        out += c;
    }
    return out;
}

Values read_values()
{
    Values values;
    const std::string path = registry_file_path();
    const file_handle file = open_file(path.c_str(), {.read = true, .lock_for_writing = false});
    if (file == invalid_file)
        return values;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const std::int64_t got = read_file(file, buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close_file(file);

    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos)
            continue; // not a value line
        Entry entry{unescape(line.substr(0, first)), unescape(line.substr(first + 1, second - first - 1)),
                    unescape(line.substr(second + 1))};
        values[{lower(entry.key), lower(entry.name)}] = std::move(entry);
    }
    return values;
}

bool write_values(const Values& values)
{
    std::string bytes;
    for (const auto& [id, entry] : values)
        bytes += escape(entry.key) + '\t' + escape(entry.name) + '\t' + escape(entry.text) + '\n';

    const std::string path = registry_file_path();
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        // Create the folders of the path one by one.
        for (std::size_t at = path.find('/', 1); at != std::string::npos && at <= slash; at = path.find('/', at + 1))
            make_folder(path.substr(0, at).c_str());
    }
    const std::string temporary = path + ".tmp";
    const file_handle file =
        open_file(temporary.c_str(), {.write = true, .create = true, .truncate = true, .lock_for_writing = false});
    if (file == invalid_file)
        return false;
    const bool written =
        write_file(file, bytes.data(), bytes.size()) == static_cast<std::int64_t>(bytes.size()) && sync_file(file);
    const bool closed = close_file(file);
    if (!written || !closed || !rename_file(temporary.c_str(), path.c_str())) {
        remove_file(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string registry_file_path() { return user_data_folder() + "/registry.txt"; }

bool registry_read_string(std::string_view key, std::string_view name, std::string& out)
{
    std::lock_guard guard(registry_lock());
    const Values values = read_values();
    const auto it = values.find({lower(key), lower(name)});
    if (it == values.end())
        return false;
    out = it->second.text;
    return true;
}

bool registry_write_string(std::string_view key, std::string_view name, std::string_view text)
{
    std::lock_guard guard(registry_lock());
    Values values = read_values();
    Entry& entry = values[{lower(key), lower(name)}];
    if (entry.key.empty()) {
        entry.key = std::string(key);
        entry.name = std::string(name);
    }
    entry.text = std::string(text);
    return write_values(values);
}

} // namespace platform
