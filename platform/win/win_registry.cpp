#include "platform/win/win_registry.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/posix/file.h"
#include "platform/posix/folders.h"
#include "platform/win/win_instance.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "kiln registry 1";
// A file larger than this is not a registry of ours; it reads as empty.
constexpr std::int64_t kFileMax = 64ll << 20;

std::mutex& registry_lock()
{
    static std::mutex lock;
    return lock;
}

std::string& file_override()
{
    static std::string path;
    return path;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_text(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Whether key lies under (or is) parent.
bool under_key(std::string_view key, std::string_view parent)
{
    if (key.size() < parent.size() || !same_text(key.substr(0, parent.size()), parent))
        return false;
    return key.size() == parent.size() || parent.empty() || key[parent.size()] == '\\';
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char kHex[] = "0123456789ABCDEF";

void escape_into(std::string& out, std::string_view text)
{
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x21 || c == 0x7F || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
}

bool unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int hi = hex_digit(text[i + 1]);
        const int lo = hex_digit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool parse_line(std::string_view line, registry_value& value)
{
    std::string_view fields[5];
    for (int i = 0; i < 5; ++i) {
        const std::size_t tab = line.find('\t');
        if ((tab == std::string_view::npos) != (i == 4))
            return false;
        fields[i] = line.substr(0, tab);
        line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }
    const auto parse_number = [](std::string_view text, int base, std::uint32_t& out) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
        return error == std::errc() && end == text.data() + text.size() && !text.empty();
    };
    if (!parse_number(fields[0], 16, value.root) || !parse_number(fields[3], 10, value.type))
        return false;
    if (!unescape(fields[1], value.key) || !unescape(fields[2], value.name))
        return false;
    const std::string_view hex = fields[4];
    if (hex.size() % 2 != 0 || hex.size() / 2 > registry_value_max)
        return false;
    value.data.resize(hex.size() / 2);
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        const int hi = hex_digit(hex[2 * i]);
        const int lo = hex_digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        value.data[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

std::vector<registry_value>::iterator find_value(std::vector<registry_value>& values, std::uint32_t root,
                                                 std::string_view key, std::string_view name)
{
    return std::find_if(values.begin(), values.end(), [&](const registry_value& v) {
        return v.root == root && same_text(v.key, key) && same_text(v.name, name);
    });
}

std::vector<registry_value> load_file(const std::string& path)
{
    const file_handle file = open_file(path.c_str(), {.read = true, .lock_for_writing = false});
    if (file == invalid_file)
        return {};
    std::string text;
    const std::int64_t size = file_size(file);
    if (size > 0 && size <= kFileMax) {
        text.resize(static_cast<std::size_t>(size));
        const std::int64_t got = read_file(file, text.data(), text.size());
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    close_file(file);
    return parse_registry(text);
}

bool save_file(const std::string& path, const std::vector<registry_value>& values)
{
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !create_private_folders(path.substr(0, slash)))
        return false;
    const std::string text = format_registry(values);
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    remove_file(temporary.c_str()); // left by a run that died while writing
    const file_handle file =
        open_file(temporary.c_str(), {.write = true, .create = true, .truncate = true, .private_file = true});
    if (file == invalid_file)
        return false;
    const bool written =
        write_file(file, text.data(), text.size()) == static_cast<std::int64_t>(text.size()) && sync_file(file);
    if (!close_file(file) || !written || !rename_file(temporary.c_str(), path.c_str())) {
        remove_file(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string registry_file()
{
    std::lock_guard hold(registry_lock());
    if (!file_override().empty())
        return file_override();
    const std::string folder = user_data_folder();
    return folder.empty() ? std::string() : folder + "/kiln/registry.txt";
}

void set_registry_file(const std::string& path)
{
    std::lock_guard hold(registry_lock());
    file_override() = path;
}

std::vector<registry_value> parse_registry(std::string_view text)
{
    std::vector<registry_value> values;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (std::exchange(first, false)) {
            if (line != kHeader)
                return {};
            continue;
        }
        registry_value value;
        if (!parse_line(line, value))
            continue;
        const auto it = find_value(values, value.root, value.key, value.name);
        if (it != values.end())
            *it = std::move(value);
        else
            values.push_back(std::move(value));
    }
    return values;
}

std::string format_registry(const std::vector<registry_value>& values)
{
    std::string out(kHeader);
    out += '\n';
    for (const registry_value& v : values) {
        char root[9];
        std::snprintf(root, sizeof root, "%08X", static_cast<unsigned>(v.root));
        out += root;
        out += '\t';
        escape_into(out, v.key);
        out += '\t';
        escape_into(out, v.name);
        out += '\t';
        out += std::to_string(v.type);
        out += '\t';
        for (std::uint8_t b : v.data) {
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        out += '\n';
    }
    return out;
}

bool registry_set_value(std::uint32_t root, std::string_view key, std::string_view name, std::uint32_t type,
                        const void* data, std::uint32_t length)
{
    if (length > registry_value_max || (length > 0 && !data))
        return false;
    const std::string path = registry_file();
    if (path.empty())
        return false;
    std::lock_guard hold(registry_lock());
    std::vector<registry_value> values = load_file(path);
    auto it = find_value(values, root, key, name);
    if (it == values.end()) {
        values.push_back({root, std::string(key), std::string(name), type, {}});
        it = values.end() - 1;
    }
    it->type = type;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    it->data.assign(bytes, bytes + length);
    return save_file(path, values);
}

bool registry_get_value(std::uint32_t root, std::string_view key, std::string_view name, registry_value& out)
{
    const std::string path = registry_file();
    if (path.empty())
        return false;
    std::lock_guard hold(registry_lock());
    std::vector<registry_value> values = load_file(path);
    const auto it = find_value(values, root, key, name);
    if (it == values.end())
        return false;
    out = std::move(*it);
    return true;
}

bool registry_query_value(std::uint32_t root, std::string_view key, std::string_view name, std::uint32_t& type, void* data,
                          std::uint32_t& length)
{
    registry_value value;
    if (!registry_get_value(root, key, name, value))
        return false;
    const auto size = static_cast<std::uint32_t>(value.data.size());
    type = value.type;
    if (data && length < size) {
        length = size;
        return false;
    }
    if (data && size > 0)
        std::memcpy(data, value.data.data(), size);
    length = size;
    return true;
}

bool registry_key_exists(std::uint32_t root, std::string_view key)
{
    const std::string path = registry_file();
    if (path.empty())
        return false;
    std::lock_guard hold(registry_lock());
    const std::vector<registry_value> values = load_file(path);
    return std::any_of(values.begin(), values.end(),
                       [&](const registry_value& v) { return v.root == root && under_key(v.key, key); });
}

bool registry_read_string(std::string_view key, std::string_view name, std::string& out)
{
    registry_value value;
    if (!registry_get_value(HKEY_CURRENT_USER, key, name, value) || value.type != REG_SZ)
        return false;
    std::string text(value.data.begin(), value.data.end());
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    out = std::move(text);
    return true;
}

bool registry_write_string(std::string_view key, std::string_view name, std::string_view text)
{
    return registry_set_value(HKEY_CURRENT_USER, key, name, REG_SZ, text.data(), static_cast<std::uint32_t>(text.size()));
}

std::string registry_file_path() { return registry_file(); }

} // namespace platform
