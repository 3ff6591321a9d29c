// The group resource manager's state file and its block in saved games.
//
// State file: int32 version 1, int32 data version, uint32 count of (string
// key, int64 milliseconds) load times, uint32 count of (string name, group
// record). Group record: int32 version 1, string name, uint32 count of
// members (int32 version 0, string type, file, options), uint32 count of
// (string key, int64 milliseconds) delays. Strings are a uint32 length and
// the bytes; everything is little-endian.
//
// Ignore block: int32 version 0, then per group with ignores its string
// name, int32 version 0, uint32 count and the keys, and last the string
// "@#save_ignores_end#@".

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "resources/GroupResourceManager.h"
#include "talvo/File.h"
#include "talvo/Folder.h"
#include "talvo/Log.h"
#include "talvo/io/FileStream.h"
#include "talvo/io/Stream.h"

namespace talvo::resources {

namespace {

constexpr std::int32_t state_version = 1;
constexpr std::int32_t group_version = 1;
constexpr std::int32_t desc_version = 0;
constexpr std::int32_t ignores_version = 0;
constexpr std::int32_t group_ignores_version = 0;
constexpr const char* ignores_end = "@#save_ignores_end#@";

// Reads primitives and fails loudly: a failed read throws io::Failure, so a
// damaged or truncated input never runs on with stale values. Counts are
// checked against the bytes left when the stream can tell them.
class Reader {
public:
    explicit Reader(io::IStream& in) : in_(in)
    {
        const std::int64_t here = in.tellg();
        if (here < 0 || !in.seekg(0, std::ios_base::end))
            return;
        const std::int64_t end = in.tellg();
        if (end >= here && in.seekg(here))
            end_ = end;
    }

    std::int32_t version(const char* block, std::int32_t supported)
    {
        const std::int32_t stored = value<std::int32_t>();
        if (stored > supported)
            throw io::IOVersionException("Attempt to load a newer version (" + std::to_string(stored) + ") of io-block " +
                                         block + ". The maximum supported loadable version: " + std::to_string(supported));
        return stored;
    }

    template <class T>
    T value()
    {
        T v{};
        if (!in_.read_value(v) || in_.bad())
            fail();
        return v;
    }

    std::string text()
    {
        std::string s;
        if (!in_.read_string(s) || in_.bad())
            fail();
        return s;
    }

    // A count of entries that take at least entry_size bytes each.
    std::uint32_t count(std::uint32_t entry_size)
    {
        const auto n = value<std::uint32_t>();
        if (end_) {
            const std::int64_t here = in_.tellg();
            if (here < 0 || here > *end_ || n > static_cast<std::uint64_t>(*end_ - here) / entry_size)
                throw io::Failure("a count runs past the end of the data");
        }
        return n;
    }

private:
    [[noreturn]] void fail()
    {
        if (!in_.bad())
            in_.setstate(io::Stream::failbit | io::Stream::badbit);
        throw io::Failure("the data ends early");
    }

    io::IStream& in_;
    std::optional<std::int64_t> end_;
};

// Smallest encodings: a string is its length word, a version or a count
// four bytes, a time eight.
constexpr std::uint32_t min_time_entry = 4 + 8;
constexpr std::uint32_t min_group_entry = 4 + 4 + 4 + 4 + 4;
constexpr std::uint32_t min_member = 4 + 4 + 4 + 4;
constexpr std::uint32_t min_key = 4;

void write_i32(io::OStream& out, std::int32_t v) { out.write_value(v); }
void write_i64(io::OStream& out, std::int64_t v) { out.write_value(v); }
void write_u32(io::OStream& out, std::uint64_t v) { out.write_value(static_cast<std::uint32_t>(v)); }

void write_times(io::OStream& out, const std::map<std::string, std::int64_t>& times)
{
    write_u32(out, times.size());
    for (const auto& [key, ms] : times) {
        out.write_string(key);
        write_i64(out, ms);
    }
}

void write_group(io::OStream& out, const Group& group)
{
    write_i32(out, group_version);
    out.write_string(group.name());
    const std::vector<ResourceDesc> members = group.resources();
    write_u32(out, members.size());
    for (const ResourceDesc& desc : members) {
        write_i32(out, desc_version);
        out.write_string(desc.type);
        out.write_string(desc.file);
        out.write_string(desc.options);
    }
    write_times(out, group.delays());
}

} // namespace

void Group::write_ignores(io::OStream& stream) const
{
    std::lock_guard hold(ignore_lock_);
    write_i32(stream, group_ignores_version);
    write_u32(stream, ignores_.size());
    for (const std::string& key : ignores_)
        stream.write_string(key);
}

void Group::read_ignores(io::IStream& stream)
{
    Reader in(stream);
    in.version("group_ignores", group_ignores_version);
    std::set<std::string> keys;
    for (std::uint32_t n = in.count(min_key); n > 0; --n)
        keys.insert(in.text());
    set_ignores(std::move(keys));
}

void GroupResourceManager::save_ignores(io::OStream& stream) const
{
    IgnoreSets sets;
    for (const std::shared_ptr<Group>& group : groups())
        if (group->has_ignores())
            sets[group->name()] = group->ignores();
    write_ignores_block(stream, sets);
}

void GroupResourceManager::write_ignores_block(io::OStream& stream, const IgnoreSets& sets)
{
    write_i32(stream, ignores_version);
    for (const auto& [name, keys] : sets) {
        if (keys.empty())
            continue;
        stream.write_string(name);
        Group block(name);
        block.set_ignores(keys);
        block.write_ignores(stream);
    }
    stream.write_string(ignores_end);
}

void GroupResourceManager::load_ignores(io::IStream& stream)
{
    // Everything is read before anything changes, so a damaged block leaves
    // the ignore sets as they were.
    apply_ignores(read_ignores_block(stream));
}

GroupResourceManager::IgnoreSets GroupResourceManager::read_ignores_block(io::IStream& stream)
{
    Reader in(stream);
    in.version("grm_ignores", ignores_version);
    IgnoreSets read;
    for (;;) {
        const std::string name = in.text();
        if (name == ignores_end)
            break;
        Group block(name);
        block.read_ignores(stream);
        read[name] = block.ignores();
    }
    return read;
}

void GroupResourceManager::apply_ignores(IgnoreSets sets)
{
    for (const std::shared_ptr<Group>& group : groups())
        group->set_ignores({});
    for (auto& [name, keys] : sets)
        get_group(name)->set_ignores(std::move(keys));
}

void GroupResourceManager::load_state(const std::string& path)
{
    try {
        io::IFStream file;
        file.set_flags(file.flags() | io::Stream::no_header);
        file.open(path.c_str(), open_read);
        if (!file.is_open() || !file.good())
            return;
        Reader in(file);
        const std::int32_t version = in.version("grm_version", state_version);
        const std::int32_t stored_data_version = version > 0 ? in.value<std::int32_t>() : 0;
        if (stored_data_version != data_version_)
            return;

        {
            std::lock_guard hold(load_times_lock_);
            stored_load_times_.clear();
        }
        for (std::uint32_t n = in.count(min_time_entry); n > 0; --n) {
            std::string key = in.text();
            const auto ms = in.value<std::int64_t>();
            std::lock_guard hold(load_times_lock_);
            stored_load_times_[std::move(key)] = ms;
        }

        {
            std::lock_guard hold(groups_lock_);
            groups_.clear();
        }
        for (std::uint32_t n = in.count(min_group_entry); n > 0; --n) {
            in.text(); // the map's key: the same name as the record's
            const std::int32_t record_version = in.version("grm_group", group_version);
            auto group = std::make_shared<Group>(in.text());
            {
                std::lock_guard hold(groups_lock_);
                groups_[group->name()] = group;
            }
            for (std::uint32_t m = in.count(min_member); m > 0; --m) {
                in.version("grm_group_resource_desc", desc_version);
                std::string type = in.text();
                std::string file_name = in.text();
                std::string options = in.text();
                group->insert_resource(ResourceDesc(std::move(type), std::move(file_name), std::move(options)));
            }
            if (record_version > 0) {
                for (std::uint32_t d = in.count(min_time_entry); d > 0; --d) {
                    const std::string key = in.text();
                    group->set_delay(key, in.value<std::int64_t>());
                }
            }
        }
    } catch (const std::exception&) {
        // A damaged or foreign file: keep what was read before the fault.
    }
}

void GroupResourceManager::save_state()
{
    if (state_path_.empty())
        return;
    if (const std::shared_ptr<Group> not_load = not_load_group())
        not_load->clear_resources();
    // Written whole or not at all: a file cut by a crash or a full disk
    // would cost the next start what was learned.
    std::string error;
    try {
        std::stringbuf bytes(std::ios::out | std::ios::binary);
        io::OStream out(&bytes, nullptr);
        out.set_flags(out.flags() | io::Stream::no_header);
        out.exceptions(io::Stream::badbit | io::Stream::failbit | io::Stream::eofbit);
        write_i32(out, state_version);
        write_i32(out, data_version_);
        std::map<std::string, std::int64_t> times;
        {
            std::lock_guard hold(load_times_lock_);
            for (const auto& [key, ms] : measured_load_times_)
                stored_load_times_[key] = ms;
            times = stored_load_times_;
        }
        write_times(out, times);
        const std::vector<std::shared_ptr<Group>> all = groups();
        write_u32(out, all.size());
        for (const std::shared_ptr<Group>& group : all) {
            out.write_string(group->name());
            write_group(out, *group);
        }
        create_folders(state_path_.c_str());
        if (save_file_replacing(state_path_, bytes.str(), error))
            return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    log_error.write("The resource manager's state was not written to ") << state_path_ << ": " << error << '\n';
}

} // namespace talvo::resources
