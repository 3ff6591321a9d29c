/*
 * Caches loaded resources by key and records in named groups which resources belong together. load
 * notes the resource in the current group, or as a dependent when called from inside another load,
 * and do_job then answers from the cache or runs the loader. request, wait and load_now load
 * nothing themselves: they queue groups and jobs and wake the ruler or the loaders. The shared
 * state is split over several locks, so methods copy data out under one lock and work on the copy,
 * and loaders, reloads and the release of dropped resources run with the cache unlocked.
 */
#include "resources/GroupResourceManager.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "resources/GroupResourceManagerParts.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"

namespace talvo::resources {

// ResourceDesc

ResourceDesc::ResourceDesc(std::string type_, std::string file_, std::string options_)
    : type(std::move(type_)), file(std::move(file_)), options(std::move(options_)), key(make_key(type, file, options))
{
}

std::string ResourceDesc::make_key(const std::string& type, const std::string& file, const std::string& options)
{
    // The markers keep the parts apart even when they would read the same joined: ab with c gives
    // ab_f?_c, a with bc gives a_f?_bc. Groups, cache and load times all use this key, so another
    // layout would no longer find load times stored under the old one.
    return type + "_f?_" + file + "_o?_" + options;
}

// Group

Group::Group(std::string name) : name_(std::move(name))
{
    // Stopped at zero until start_timer.
    stopwatch_.stop();
    stopwatch_.restart(0);
}

// Delays recorded by add_resource count from this call; before it they are recorded as 0.
void Group::start_timer()
{
    std::lock_guard hold(resource_lock_);
    stopwatch_.restart(0);
    stopwatch_.resume();
}

std::int64_t Group::delay(const std::string& key) const
{
    std::lock_guard hold(resource_lock_);
    const auto found = delays_.find(key);
    return found == delays_.end() ? no_delay : found->second;
}

void Group::add_resource(const std::string& type, const std::string& file, const std::string& options)
{
    add_resource(ResourceDesc(type, file, options));
}

// Adding a known key again keeps the first description but overwrites its delay with the current
// time, so the delay tells of the latest use.
void Group::add_resource(const ResourceDesc& desc)
{
    std::lock_guard hold(resource_lock_);
    resources_.try_emplace(desc.key, desc);
    delays_[desc.key] = static_cast<std::int64_t>(stopwatch_.elapsed_ms());
}

// Leaves the delay alone: for a new key delay returns no_delay until set_delay or add_resource
// supplies one.
void Group::insert_resource(const ResourceDesc& desc)
{
    std::lock_guard hold(resource_lock_);
    resources_.try_emplace(desc.key, desc);
}

// Delays and ignores outlive the resources.
void Group::clear_resources()
{
    std::lock_guard hold(resource_lock_);
    resources_.clear();
}

// Returns a copy, so callers can go through it, and ask this group or the cache about each entry,
// without holding the lock.
std::vector<ResourceDesc> Group::resources() const
{
    std::lock_guard hold(resource_lock_);
    std::vector<ResourceDesc> copy;
    copy.reserve(resources_.size());
    for (const auto& [key, desc] : resources_)
        copy.push_back(desc);
    return copy;
}

std::size_t Group::resource_count() const
{
    std::lock_guard hold(resource_lock_);
    return resources_.size();
}

std::map<std::string, std::int64_t> Group::delays() const
{
    std::lock_guard hold(resource_lock_);
    return delays_;
}

void Group::set_delay(const std::string& key, std::int64_t milliseconds)
{
    std::lock_guard hold(resource_lock_);
    delays_[key] = milliseconds;
}

void Group::add_ignore(const std::string& key)
{
    std::lock_guard hold(ignore_lock_);
    ignores_.insert(key);
}

bool Group::is_ignored(const std::string& key) const
{
    std::lock_guard hold(ignore_lock_);
    return ignores_.count(key) != 0;
}

bool Group::has_ignores() const
{
    std::lock_guard hold(ignore_lock_);
    return !ignores_.empty();
}

std::set<std::string> Group::ignores() const
{
    std::lock_guard hold(ignore_lock_);
    return ignores_;
}

void Group::set_ignores(std::set<std::string> keys)
{
    std::lock_guard hold(ignore_lock_);
    ignores_ = std::move(keys);
}

// GroupResourceManager

namespace {

LogChannel& log_grm()
{
    static LogChannel channel("grm", log_info_flag);
    return channel;
}

// The key a thread is loading, so that loads made from inside a loader are
// told apart.
struct LoadMarker {
    const GroupResourceManager* manager = nullptr;
    const std::string* key = nullptr;
};
// Each thread has its own marker, so it needs no lock.
thread_local LoadMarker load_marker;

} // namespace

LogChannel& log_resources_error()
{
    static LogChannel channel("resources", log_error_flag);
    return channel;
}

// Saves the marker it replaces, so nested loads unwind in order: when A loads B, the end of B
// makes A the current key again. Only the pointer is kept, so the key string must outlive the
// scope.
LoadMarkerScope::LoadMarkerScope(const GroupResourceManager* manager, const std::string* key)
    : previous_manager_(load_marker.manager), previous_key_(load_marker.key)
{
    load_marker = {manager, key};
}

LoadMarkerScope::~LoadMarkerScope() { load_marker = {previous_manager_, previous_key_}; }

bool LoadMarkerScope::inside_load(const GroupResourceManager* manager)
{
    // The manager is compared too, so a loader that calls a different manager does not make that
    // resource a dependent there.
    return load_marker.manager == manager && load_marker.key != nullptr;
}

GroupResourceManager::GroupResourceManager() = default;

// stop comes first, while the locks and queues still exist.
GroupResourceManager::~GroupResourceManager() { stop(); }

void GroupResourceManager::set_loader_count(std::int32_t count) { loader_count_ = std::max<std::int32_t>(count, 0); }

std::shared_ptr<Resource> GroupResourceManager::load(const std::string& type, const std::string& file,
                                                     const std::string& options)
{
    const ResourceDesc desc(type, file, options);
    // A resource loaded from inside a loader comes along with the outer one, so it is noted as a
    // dependent and not added to the current group.
    if (LoadMarkerScope::inside_load(this)) {
        std::unique_lock hold(dependents_lock_);
        dependents_.insert(desc.key);
    } else if (const std::shared_ptr<Group> group = current_group()) {
        group->add_resource(desc);
    }
    if (const std::shared_ptr<Group> not_load = not_load_group())
        not_load->add_resource(desc);
    return do_job(desc);
}

std::shared_ptr<Resource> GroupResourceManager::do_job(const ResourceDesc& desc)
{
    if (std::shared_ptr<Resource> cached = find_loaded(desc.key))
        return cached;

    // The key is marked as loading by this thread until the load ends, also
    // when the loader throws. A main-thread load does not wait for a loader
    // thread loading the same key; the first to finish wins the cache entry.
    struct LoadingScope {
        GroupResourceManager& manager;
        const std::string& key;

        LoadingScope(GroupResourceManager& m, const std::string& k) : manager(m), key(k)
        {
            std::unique_lock hold(manager.loading_lock_);
            // When two threads load the same key, the entry names the one that came last, which is
            // the thread mark_urgent will find.
            manager.loading_.insert_or_assign(key, std::this_thread::get_id());
        }
        ~LoadingScope() { manager.release_loading(key); }
    };
    const LoadingScope loading(*this, desc.key);
    const LoadMarkerScope marker(this, &desc.key);
    const Stopwatch watch;
    // If the loader throws, nothing is cached and no time is measured, but both scopes still undo
    // their marks.
    std::shared_ptr<Resource> resource = do_load(desc.type, desc.file, desc.options);
    const auto elapsed = static_cast<std::int64_t>(watch.elapsed_ms());

    // Declared outside the locked block, so that a resource that lost the race is destroyed after
    // the cache lock is released.
    std::shared_ptr<Resource> dropped;
    bool added = false;
    {
        std::unique_lock hold(cache_lock_);
        const auto [place, inserted] = loaded_.try_emplace(desc.key, resource);
        added = inserted;
        if (inserted) {
            ++change_counter_;
        } else {
            dropped = std::move(resource);
            // The caller gets the object already in the cache, so all users of a key share one
            // resource.
            resource = place->second;
        }
    }
    if (added)
        wake_ruler(); // the ruler looks at the memory again
    {
        std::lock_guard hold(load_times_lock_);
        measured_load_times_[desc.key] = elapsed;
    }
    return resource;
}

void GroupResourceManager::request(const std::string& name, std::int32_t level)
{
    level = std::clamp<std::int32_t>(level, level_released, level_urgent);
    const std::shared_ptr<Group> group = get_group(name);
    if (LogEntry entry = log_grm().open_entry(); entry.stream)
        *entry.stream << (level != level_released ? "load: " : "unload: ") << name << ", " << group->resource_count()
                      << std::endl;
    {
        std::unique_lock hold(requests_lock_);
        // A group has at most one request. An entry of another level is removed before the new one
        // goes in, so raising a group to urgent moves it; an entry of the same level ends the call
        // without waking the ruler.
        for (auto it = requests_.begin(); it != requests_.end(); ++it) {
            if (it->second != group)
                continue;
            if (it->first == level)
                return;
            requests_.erase(it);
            break;
        }
        requests_.emplace(level, group);
    }
    requests_changed_ = true;
    wake_ruler();
}

void GroupResourceManager::release_group(const std::string& name)
{
    request(name, level_released);
    // Done here as well, because request returns early when the release is already queued.
    ++change_counter_;
    wake_ruler();
}

void GroupResourceManager::push_group(const std::string& name)
{
    // Fetched before locking, because get_group takes groups_lock_ itself.
    const std::shared_ptr<Group> group = get_group(name);
    std::lock_guard hold(groups_lock_);
    group_stack_.push_back(group);
    current_group_ = group;
}

void GroupResourceManager::pop_group()
{
    std::lock_guard hold(groups_lock_);
    if (group_stack_.empty())
        return;
    group_stack_.pop_back();
    current_group_ = group_stack_.empty() ? nullptr : group_stack_.back();
}

void GroupResourceManager::wait(const std::string& name)
{
    const std::shared_ptr<Group> group = get_group(name);
    if (LogEntry entry = log_grm().open_entry(); entry.stream)
        *entry.stream << "wait: " << name << ", " << group->resource_count() << std::endl;
    // Does not block: the group is only noted, and its jobs are queued by the next load_now.
    std::unique_lock hold(urgent_lock_);
    wait_list_.push_back(group);
}

void GroupResourceManager::load_now(LoadEstimate* estimate)
{
    {
        // This lock stays held while the group, cache, load-time and request locks are taken, so
        // code holding one of those must not then wait for urgent_lock_.
        std::unique_lock hold(urgent_lock_);
        estimated_total_ = 0;
        estimated_done_ = 0;
        std::set<std::string> seen;
        std::int64_t total = 0;
        std::int32_t count = 0;
        for (const std::shared_ptr<Group>& group : wait_list_) {
            for (const ResourceDesc& desc : group->resources()) {
                // A resource shared by two waiting groups is queued and counted once. The ignore
                // test comes first, so a key ignored in one group does not enter seen and can
                // still be queued by another.
                if (group->is_ignored(desc.key) || !seen.insert(desc.key).second)
                    continue;
                if (is_loaded(desc.key))
                    continue;
                urgent_jobs_.push_back(Job{desc, level_urgent});
                total += load_time_estimate(desc.key);
                ++count;
            }
        }
        // Published only when the sum is complete; until then the total is 0 and progress returns
        // 1.
        estimated_total_ = total;
        for (const std::shared_ptr<Group>& group : wait_list_)
            request(group->name(), level_urgent);
        wait_list_.clear();
        if (estimate) {
            *estimate = LoadEstimate{};
            // The queue may still hold jobs of an earlier call, so any can be true with a
            // job_count of 0.
            if (!urgent_jobs_.empty()) {
                estimate->any = true;
                // At least one thread is assumed, which avoids a division by zero when the loader
                // count is 0. Jobs of 30 and 50 ms with four loaders give 20 ms per thread.
                const auto threads = static_cast<std::uint64_t>(std::max<std::int32_t>(loader_count_, 1));
                estimate->per_thread_ms = static_cast<std::uint64_t>(total) / threads;
                estimate->job_count = count;
            }
        }
    }
    // Woken after the lock is released, so the loaders can take it at once.
    wake_loaders();
}

bool GroupResourceManager::is_idle() const
{
    {
        std::shared_lock hold(urgent_lock_);
        if (!wait_list_.empty() || !urgent_jobs_.empty())
            return false;
    }
    // Empty queues are not enough: a thread may still be busy with an urgent load, which its flag
    // tells.
    std::shared_lock hold(thread_flags_lock_);
    for (const auto& [id, flags] : thread_flags_) {
        if (flags->urgent)
            return false;
    }
    return true;
}

float GroupResourceManager::progress() const
{
    // Read once, so the value tested against 0 is also the divisor. 20 of 80 estimated
    // milliseconds done gives 0.25.
    const std::int64_t total = estimated_total_;
    if (total == 0)
        return 1.0f;
    return static_cast<float>(static_cast<double>(estimated_done_.load()) / static_cast<double>(total));
}

bool GroupResourceManager::is_group_loaded(const std::string& name) const
{
    // The lookup does not create the group; an unknown name counts as loaded, as does a group
    // whose missing resources are all ignored.
    const std::shared_ptr<Group> group = find_group(name);
    if (!group)
        return true;
    for (const ResourceDesc& desc : group->resources()) {
        if (!group->is_ignored(desc.key) && !is_loaded(desc.key))
            return false;
    }
    return true;
}

void GroupResourceManager::check_and_reload()
{
    const ProfileBlock block("GroupResourceManager::check_and_reload");
    // Collects the empty resources, so that their destructors run after the cache lock is
    // released.
    std::vector<std::shared_ptr<Resource>> dropped;
    {
        std::unique_lock hold(cache_lock_);
        for (auto it = loaded_.begin(); it != loaded_.end();) {
            if (it->second->is_empty()) {
                dropped.push_back(std::move(it->second));
                it = loaded_.erase(it);
            } else {
                ++it;
            }
        }
    }
    dropped.clear();

    // The copy keeps every resource alive and leaves the cache unlocked during the reloads. A
    // reload may load other resources, and adding those to the cache needs the exclusive lock.
    std::map<std::string, std::shared_ptr<Resource>> copy;
    {
        std::shared_lock hold(cache_lock_);
        copy = loaded_;
    }
    for (const auto& [key, resource] : copy) {
        // Loads made by a reload count as dependents.
        const LoadMarkerScope marker(this, &key);
        // Caught per resource, so one failed reload does not keep the others from being checked.
        try {
            resource->check_reload();
        } catch (const std::exception& error) {
            if (LogEntry entry = log_resources_error().open_entry(); entry.stream)
                *entry.stream << key << " cannot be reloaded: " << error.what() << std::endl;
        }
    }
}

void GroupResourceManager::ignore(const std::string& type, const std::string& file, const std::string& options)
{
    if (const std::shared_ptr<Group> group = current_group())
        group->add_ignore(ResourceDesc::make_key(type, file, options));
}

GroupResourceManager::MemoryUsage GroupResourceManager::memory_usage() const
{
    MemoryUsage usage;
    std::shared_lock hold(cache_lock_);
    for (const auto& [key, resource] : loaded_) {
        const std::int64_t size = resource->size();
        usage.total += size;
        // The cache itself holds one reference, so a count above 1 means that someone else holds
        // the resource too.
        if (resource->is_used() || resource.use_count() > 1)
            usage.in_use += size;
    }
    return usage;
}

void GroupResourceManager::report() const
{
    for (const std::shared_ptr<Group>& group : groups()) {
        if (group->name() == not_load_group_name)
            continue;
        if (LogEntry entry = log_info.open_entry(); entry.stream)
            *entry.stream << group->name() << std::endl;
        for (const ResourceDesc& desc : group->resources()) {
            const std::shared_ptr<Resource> cached = find_loaded(desc.key);
            if (cached && cached->is_empty())
                continue;
            std::int64_t load_time = 0;
            {
                std::lock_guard hold(load_times_lock_);
                const auto found = stored_load_times_.find(desc.key);
                if (found != stored_load_times_.end())
                    load_time = found->second;
            }
            if (load_time == 0)
                load_time = 1;
            if (LogEntry entry = log_info.open_entry(); entry.stream)
                *entry.stream << "  " << desc.type << ": " << desc.file << ", delay:" << group->delay(desc.key)
                              << ", load_time: " << load_time << std::endl;
            if (cached && cached->size() != 0) {
                if (LogEntry entry = log_info.open_entry(); entry.stream)
                    *entry.stream << ", mem: " << cached->size() << std::endl;
            }
        }
    }
}

std::shared_ptr<Group> GroupResourceManager::get_group(const std::string& name)
{
    std::lock_guard hold(groups_lock_);
    // A new name gives a null entry, which is filled under the same lock, so two threads asking
    // for it receive the same group.
    std::shared_ptr<Group>& group = groups_[name];
    if (!group)
        group = std::make_shared<Group>(name);
    return group;
}

std::shared_ptr<Group> GroupResourceManager::find_group(const std::string& name) const
{
    std::lock_guard hold(groups_lock_);
    const auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : found->second;
}

std::shared_ptr<Group> GroupResourceManager::current_group() const
{
    std::lock_guard hold(groups_lock_);
    return current_group_;
}

std::shared_ptr<Group> GroupResourceManager::not_load_group() const
{
    std::lock_guard hold(groups_lock_);
    return not_load_group_;
}

std::vector<std::shared_ptr<Group>> GroupResourceManager::groups() const
{
    std::lock_guard hold(groups_lock_);
    std::vector<std::shared_ptr<Group>> copy;
    copy.reserve(groups_.size());
    for (const auto& [name, group] : groups_)
        copy.push_back(group);
    return copy;
}

bool GroupResourceManager::is_loaded(const std::string& key) const
{
    std::shared_lock hold(cache_lock_);
    return loaded_.count(key) != 0;
}

bool GroupResourceManager::is_loading(const std::string& key) const
{
    std::shared_lock hold(loading_lock_);
    return loading_.count(key) != 0;
}

std::shared_ptr<Resource> GroupResourceManager::find_loaded(const std::string& key) const
{
    std::shared_lock hold(cache_lock_);
    const auto found = loaded_.find(key);
    return found == loaded_.end() ? nullptr : found->second;
}

bool GroupResourceManager::is_dependent(const std::string& key) const
{
    std::shared_lock hold(dependents_lock_);
    return dependents_.count(key) != 0;
}

void GroupResourceManager::mark_urgent(const std::string& key)
{
    std::shared_lock loading(loading_lock_);
    const auto found = loading_.find(key);
    // No flag is set for a key that nobody is loading or that the creator thread loads itself.
    if (found == loading_.end() || found->second == creator_thread_)
        return;
    std::shared_lock flags(thread_flags_lock_);
    const auto thread = thread_flags_.find(found->second);
    if (thread != thread_flags_.end())
        thread->second->urgent = true;
}

std::int64_t GroupResourceManager::load_time_estimate(const std::string& key)
{
    std::lock_guard hold(load_times_lock_);
    // An unseen key is entered with 0 and estimated as 1 ms, so each queued job adds to the total
    // that progress divides by. The upper limit is one hour.
    const std::int64_t stored = stored_load_times_.try_emplace(key, 0).first->second;
    // A damaged state file may hold anything; the sums must not overflow.
    return std::clamp<std::int64_t>(stored, 1, 3600000);
}

std::map<std::string, std::int64_t> GroupResourceManager::stored_load_times() const
{
    std::lock_guard hold(load_times_lock_);
    return stored_load_times_;
}

std::map<std::string, std::int64_t> GroupResourceManager::measured_load_times() const
{
    std::lock_guard hold(load_times_lock_);
    return measured_load_times_;
}

std::multimap<std::int32_t, std::shared_ptr<Group>> GroupResourceManager::requests() const
{
    // A snapshot: the groups are shared with the manager, but later changes to the list do not
    // show in it.
    std::shared_lock hold(requests_lock_);
    return requests_;
}

std::vector<GroupResourceManager::Job> GroupResourceManager::jobs() const
{
    std::shared_lock hold(jobs_lock_);
    return {jobs_.begin(), jobs_.end()};
}

std::vector<GroupResourceManager::Job> GroupResourceManager::urgent_jobs() const
{
    std::shared_lock hold(urgent_lock_);
    return {urgent_jobs_.begin(), urgent_jobs_.end()};
}

std::size_t GroupResourceManager::cached_count() const
{
    std::shared_lock hold(cache_lock_);
    return loaded_.size();
}

} // namespace talvo::resources
