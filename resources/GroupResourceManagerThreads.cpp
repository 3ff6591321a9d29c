// The group resource manager's life cycle and its ruler and loader threads.

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <typeinfo>
#include <utility>

#include "platform/posix/thread_priority.h"
#include "resources/GroupResourceManager.h"
#include "resources/GroupResourceManagerParts.h"
#include "talvo/Exception.h"
#include "talvo/File.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"

namespace talvo::resources {

namespace {

// The entry lives until the end of the if statement, so it stays open for the whole write; without
// a stream the message is left out.
void log_job_failure(const std::string& key, const char* what)
{
    if (LogEntry entry = log_resources_error().open_entry(); entry.stream)
        *entry.stream << "grm: the job " << key << " failed and is dropped: " << what << std::endl;
}

} // namespace

// Restores the groups from the state file and turns to the fallback only when no group is known
// afterwards, so a state file that exists but yields no group still leads to the fallback. A path
// that is empty or names no file is passed over. Both loads come before the threads start, so the
// ruler's first cycle already finds the restored groups.
void GroupResourceManager::start(const std::string& state_path, const std::string& fallback_path, std::int32_t data_version)
{
    creator_thread_ = std::this_thread::get_id();
    data_version_ = data_version;
    state_path_ = state_path;

    if (!state_path.empty() && file_exists(state_path.c_str()))
        load_state(state_path);
    bool known = false;
    {
        std::lock_guard hold(groups_lock_);
        known = !groups_.empty();
    }
    if (!known && !fallback_path.empty() && file_exists(fallback_path.c_str()))
        load_state(fallback_path);

    // Cleared before the threads exist, as their loops run only while it is false; this also lets
    // a start follow an earlier stop.
    stopping_ = false;
    start_threads();

    const std::shared_ptr<Group> not_load = get_group(not_load_group_name);
    {
        std::lock_guard hold(groups_lock_);
        not_load_group_ = not_load;
    }
    // The group begins without resources, whatever a loaded state put into it. Its request below
    // stands at level_released, which rebuild_jobs passes over, so that request queues no jobs.
    not_load->clear_resources();
    push_group("");
    request(not_load_group_name, level_released);
}

void GroupResourceManager::start_threads()
{
    threads_.emplace_back([this] { ruler_main(); });
    for (std::int32_t index = 0; index < loader_count_; ++index)
        threads_.emplace_back([this, index] { loader_main(index); });
}

// Ends the threads before it empties the containers they work on: groups, requests, job queues and
// flags are cleared only after the joins. Each block takes one lock and gives it back before the
// next, so no lock order has to be kept here. Because it joins, it must not be called from the
// ruler or a loader thread.
void GroupResourceManager::stop()
{
    {
        std::lock_guard hold(groups_lock_);
        group_stack_.clear();
        current_group_ = nullptr;
    }

    {
        std::lock_guard hold(wake_lock_);
        stopping_ = true;
    }
    // The ruler and the loaders wait on separate conditions, so both are notified. A loader in the
    // middle of a job finishes it first, and the join waits that long.
    ruler_wake_.notify_all();
    loader_wake_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
    threads_.clear();

    {
        std::lock_guard hold(groups_lock_);
        groups_.clear();
        not_load_group_ = nullptr;
    }
    {
        std::unique_lock hold(requests_lock_);
        requests_.clear();
    }
    {
        std::unique_lock hold(jobs_lock_);
        jobs_.clear();
    }
    {
        std::unique_lock hold(urgent_lock_);
        urgent_jobs_.clear();
        wait_list_.clear();
    }
    {
        std::unique_lock hold(thread_flags_lock_);
        thread_flags_.clear();
    }

    // Swapped out so that the report, and the release of the resources when this map leaves scope,
    // run without cache_lock_.
    std::map<std::string, std::shared_ptr<Resource>> cache;
    {
        std::unique_lock hold(cache_lock_);
        cache.swap(loaded_);
    }
    std::map<std::string, std::uint64_t> class_totals;
    for (const auto& [key, resource] : cache) {
        const Resource& held = *resource;
        // typeid of a reference to a polymorphic object gives its dynamic class, so sizes add up
        // per derived class: 300 and 200 bytes of one class make 500. Empty and dependent
        // resources count here too, although the checks below pass over them.
        class_totals[type_display_name(typeid(held))] += held.size();
        if (is_dependent(key) || held.is_empty())
            continue;
        if (held.is_used()) {
            if (LogEntry entry = log_resources_error().open_entry(); entry.stream)
                *entry.stream << key << " data still using, size: " << held.size() << std::endl;
        }
        // The local map holds one reference itself, so a count of 3 means two other holders.
        if (resource.use_count() > 1) {
            if (LogEntry entry = log_resources_error().open_entry(); entry.stream)
                *entry.stream << key << " ref counter: " << resource.use_count() << ", size: " << held.size() << std::endl;
        }
    }
    for (const auto& [name, total] : class_totals) {
        if (LogEntry entry = log_info.open_entry(); entry.stream)
            *entry.stream << name << ":" << total << std::endl;
    }
}

// The threads rest until work wakes them: a request or a change of the
// cache the ruler, queued jobs the loaders. A rest checks its condition
// under the wake lock, which a wake takes after the change, so no wake is
// missed and no rest needs a timeout.
bool GroupResourceManager::loader_rest(std::uint64_t seen)
{
    // Returns false only for a stop, which ends loader_main's loop. With seen at 7 and
    // jobs_posted_ already at 8 it returns without sleeping.
    std::unique_lock hold(wake_lock_);
    loader_wake_.wait(hold, [&] { return stopping_ || jobs_posted_ != seen; });
    return !stopping_;
}

bool GroupResourceManager::ruler_rest(const RulerState& state)
{
    std::unique_lock hold(wake_lock_);
    ruler_wake_.wait(hold,
                     [&] { return stopping_ || requests_changed_.load() || change_counter_.load() != state.seen_changes; });
    return !stopping_;
}

void GroupResourceManager::wake_ruler()
{
    {
        std::lock_guard hold(wake_lock_);
    }
    // One notify is enough, as start_threads makes a single ruler.
    ruler_wake_.notify_one();
}

void GroupResourceManager::wake_loaders()
{
    {
        std::lock_guard hold(wake_lock_);
        // A count and not a flag: each loader compares it with its own earlier reading, so nobody
        // has to reset it and one loader cannot use up the wake of another.
        ++jobs_posted_;
    }
    loader_wake_.notify_all();
}

std::uint64_t GroupResourceManager::jobs_posted()
{
    std::lock_guard hold(wake_lock_);
    return jobs_posted_;
}

// try_emplace inserts only an absent key, so of several threads asking for one key a single one
// gets true. A second claim by the holder gives false too.
bool GroupResourceManager::claim_loading(const std::string& key)
{
    std::unique_lock hold(loading_lock_);
    return loading_.try_emplace(key, std::this_thread::get_id()).second;
}

void GroupResourceManager::release_loading(const std::string& key)
{
    std::unique_lock hold(loading_lock_);
    const auto found = loading_.find(key);
    // Only the claiming thread can erase the entry; a release by another thread, or of an
    // unclaimed key, changes nothing.
    if (found != loading_.end() && found->second == std::this_thread::get_id())
        loading_.erase(found);
}

void GroupResourceManager::register_loader_thread(std::shared_ptr<LoaderFlags> flags)
{
    std::unique_lock hold(thread_flags_lock_);
    thread_flags_[std::this_thread::get_id()] = std::move(flags);
}

void GroupResourceManager::ruler_main()
{
    platform::lower_calling_thread_priority();
    RulerState state;
    while (!stopping_) {
        try {
            ruler_cycle(state);
        } catch (const std::exception& error) {
            if (LogEntry entry = log_resources_error().open_entry(); entry.stream)
                *entry.stream << "grm: the ruler's cycle failed: " << error.what() << std::endl;
        }
        if (!ruler_rest(state))
            break;
    }
}

void GroupResourceManager::loader_main(std::int32_t)
{
    platform::lower_calling_thread_priority();
    auto flags = std::make_shared<LoaderFlags>();
    register_loader_thread(flags);
    while (!stopping_) {
        // Counted before looking for a job: jobs queued after the look wake
        // the rest at once.
        const std::uint64_t seen = jobs_posted();
        bool worked = false;
        try {
            worked = loader_cycle(*flags);
        } catch (const std::exception& error) {
            if (LogEntry entry = log_resources_error().open_entry(); entry.stream)
                *entry.stream << "grm: a loader's cycle failed: " << error.what() << std::endl;
        }
        // After a job the loop looks again without a rest, so the queues are drained first; it
        // rests after an empty look or a failed cycle.
        if (!worked && !loader_rest(seen))
            break;
    }
    // The flags stay in thread_flags_ after this thread ends, so they must not go on showing work.
    flags->busy = false;
    flags->urgent = false;
}

void GroupResourceManager::ruler_cycle(RulerState& state)
{
    // Cleared before the rebuild, so a request that arrives meanwhile sets it again and leads to
    // another cycle. Clearing it afterwards would lose that request.
    if (requests_changed_.exchange(false)) {
        const ProfileBlock block("grm_ruler_func.rebuild_jobs");
        rebuild_jobs(state);
    }
    const std::int32_t changes = change_counter_;
    if (changes != state.seen_changes) {
        state.seen_changes = changes;
        clean_memory();
    }
}

void GroupResourceManager::rebuild_jobs(RulerState& state)
{
    state.keys.clear();
    {
        std::unique_lock hold(jobs_lock_);
        jobs_.clear();
    }
    const auto requested = requests();
    bool queued = false;
    // Highest level first, and within a level the latest request first.
    for (auto entry = requested.rbegin(); entry != requested.rend(); ++entry) {
        const auto& [level, group] = *entry;
        if (level == level_released)
            continue;
        for (const ResourceDesc& desc : group->resources()) {
            // The ignore check comes first, so a key ignored in one group is not recorded and a
            // later group may still queue it. Otherwise the first group to name a key wins: named
            // at levels 3 and 1, it is queued once, with level 3.
            if (group->is_ignored(desc.key) || !state.keys.insert(desc.key).second)
                continue;
            if (is_loaded(desc.key) || is_loading(desc.key))
                continue;
            std::unique_lock hold(jobs_lock_);
            jobs_.push_back(Job{desc, level});
            queued = true;
        }
    }
    if (queued)
        wake_loaders();
}

// Drops cached resources level by level, lowest first, until the total is under that level's
// limit. With limits of 100 and 200 and a total of 250, level 0 drops until the total is below
// 100; if its candidates free only 30, the remaining 220 still exceeds 200 and level 1 is tried.
// Once the total equals the memory in use, nothing more can be freed and the work ends.
void GroupResourceManager::clean_memory()
{
    MemoryUsage usage = memory_usage();
    if (usage.total == usage.in_use || usage.total <= limits[0])
        return;

    // Each cached key is a candidate of the highest level that names it.
    std::array<std::vector<std::string>, limits.size()> candidates;
    {
        const ProfileBlock block("grm_ruler_func.prepare_clean");
        std::set<std::string> keys;
        const auto requested = requests();
        for (auto entry = requested.rbegin(); entry != requested.rend(); ++entry) {
            const auto& [level, group] = *entry;
            for (const ResourceDesc& desc : group->resources()) {
                if (keys.count(desc.key) != 0 || group->is_ignored(desc.key))
                    continue;
                keys.insert(desc.key);
                if (usage.total > limits[level] && is_loaded(desc.key))
                    candidates[level].push_back(desc.key);
            }
        }
    }

    const ProfileBlock block("grm_ruler_func.clean_memory");
    for (std::size_t level = 0; level < limits.size(); ++level) {
        if (usage.total <= limits[level])
            continue;
        for (const std::string& key : candidates[level]) {
            if (usage.total < limits[level] || usage.total == usage.in_use)
                break;
            // Declared outside the locked block, so the resource is destroyed after cache_lock_ is
            // given back and its destructor never runs under that lock.
            std::shared_ptr<Resource> dropped;
            {
                std::unique_lock hold(cache_lock_);
                const auto found = loaded_.find(key);
                if (found == loaded_.end() || found->second.use_count() != 1 || found->second->is_used())
                    continue;
                usage.total -= found->second->size();
                dropped = std::move(found->second);
                loaded_.erase(found);
            }
        }
        if (usage.total == usage.in_use)
            break;
    }
}

// Takes at most one job, urgent ones first. The result is true whenever a job was taken, even if
// its key turns out to be loaded or claimed elsewhere, so that loader_main looks for the next one
// at once; false means both queues were empty.
bool GroupResourceManager::loader_cycle(LoaderFlags& flags)
{
    flags.busy = false;
    flags.urgent = false;
    std::optional<Job> job;
    {
        const ProfileBlock block("grm_loader_func.find_job");
        {
            std::unique_lock hold(urgent_lock_);
            if (!urgent_jobs_.empty()) {
                // Set under the lock, so is_idle sees the job queued or this
                // thread urgent.
                flags.busy = true;
                flags.urgent = true;
                job = std::move(urgent_jobs_.front());
                urgent_jobs_.pop_front();
                estimated_done_ += load_time_estimate(job->desc.key);
            }
        }
        if (!job) {
            std::unique_lock hold(jobs_lock_);
            if (!jobs_.empty()) {
                flags.busy = true;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        if (!job)
            return false;
        if (is_loaded(job->desc.key)) {
            flags.busy = false;
        } else if (!claim_loading(job->desc.key)) {
            // The other thread finishes it; is_idle waits for it when urgent.
            if (flags.urgent)
                mark_urgent(job->desc.key);
            flags.busy = false;
        }
    }
    if (flags.busy) {
        const ProfileBlock block("grm_loader_func.do_job");
        // The destructor gives the claim back on every way out of the block, even if logging a
        // failure throws; a claim left behind would keep the key from being claimed again. It
        // refers to the key inside job, which therefore has to outlive it.
        struct Claim {
            GroupResourceManager& manager;
            const std::string& key;
            ~Claim() { manager.release_loading(key); }
        } claim{*this, job->desc.key};
        try {
            do_job(job->desc);
        } catch (const std::exception& error) {
            log_job_failure(job->desc.key, error.what());
        } catch (...) {
            log_job_failure(job->desc.key, "an exception of an unknown type");
        }
    }
    return true;
}

} // namespace talvo::resources
