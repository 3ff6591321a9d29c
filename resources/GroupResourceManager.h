#pragma once

// The application's resource manager: caches what it loads under a key,
// learns which resources each named group uses, loads the groups that are
// asked for ahead of time on its loader threads and frees memory by level
// when the loaded data grows past fixed limits. What it learned (load times,
// group members) is kept in a state file between runs; the groups' ignore
// sets travel inside saved games.
//
// Threads: the caller of start (the main thread) runs every operation but
// load, which any thread may call. A ruler thread turns the group requests
// into a job queue and frees memory; the loader threads take jobs, urgent
// ones first.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "resources/ResourceManager.h"
#include "talvo/Timer.h"

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::resources {

// One resource request. The key is always built from the other three.
struct ResourceDesc {
    ResourceDesc() = default;
    ResourceDesc(std::string type, std::string file, std::string options);

    // type + "_f?_" + file + "_o?_" + options
    static std::string make_key(const std::string& type, const std::string& file, const std::string& options);

    std::string type;
    std::string file;
    std::string options;
    std::string key;
};

// A named set of resources that a screen, a scene or a loading screen used.
class Group {
public:
    // A stored delay when the key has none.
    static constexpr std::int64_t no_delay = 3600000;

    explicit Group(std::string name);
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    const std::string& name() const { return name_; }

    // Restarts the group's stopwatch at zero and lets it run.
    void start_timer();
    // The stopwatch reading when the key was last requested; no_delay when
    // it never was.
    std::int64_t delay(const std::string& key) const;
    // Records a member (once) and its delay (the newest reading wins).
    void add_resource(const std::string& type, const std::string& file, const std::string& options);
    void add_resource(const ResourceDesc& desc);
    // Records a member without touching the delays.
    void insert_resource(const ResourceDesc& desc);
    // Empties the members; the delays stay.
    void clear_resources();
    // Copies, in key order.
    std::vector<ResourceDesc> resources() const;
    std::size_t resource_count() const;
    std::map<std::string, std::int64_t> delays() const;
    void set_delay(const std::string& key, std::int64_t milliseconds);

    // Ignored members are never loaded nor counted for this group.
    void add_ignore(const std::string& key);
    bool is_ignored(const std::string& key) const;
    bool has_ignores() const;
    std::set<std::string> ignores() const;
    void set_ignores(std::set<std::string> keys);

    // The "group_ignores" block: version, count, keys. Reading replaces the
    // ignore set only when the whole block was read; a newer block throws
    // talvo::io::IOVersionException, a truncated one talvo::io::Failure.
    void write_ignores(io::OStream& stream) const;
    void read_ignores(io::IStream& stream);

private:
    std::string name_;
    mutable std::mutex resource_lock_; // members, delays, stopwatch
    std::map<std::string, ResourceDesc> resources_;
    std::map<std::string, std::int64_t> delays_;
    talvo::Stopwatch stopwatch_;
    mutable std::mutex ignore_lock_;
    std::set<std::string> ignores_;
};

class GroupResourceManager : public ResourceManager {
public:
    // Levels of a group request.
    enum : std::int32_t { level_released = 0, level_kept = 1, level_normal = 2, level_urgent = 3 };
    // Bytes of cached data above which the resources of a level may be freed.
    static constexpr std::array<std::int64_t, 4> limits = {209715200, 471859200, 524288000, 629145600};
    // The group that names every resource ever requested; never loaded.
    static constexpr const char* not_load_group_name = "#not_load#";

    struct Job {
        ResourceDesc desc;
        std::int32_t level = 0;
    };

    // What load_now queued.
    struct LoadEstimate {
        bool any = false;
        std::uint64_t per_thread_ms = 0;
        std::int32_t job_count = 0;
    };

    struct MemoryUsage {
        std::int64_t total = 0;
        std::int64_t in_use = 0;
    };

    GroupResourceManager();
    // Stops the threads.
    ~GroupResourceManager() override;

    // Number of loader threads start creates (4 unless set).
    void set_loader_count(std::int32_t count);
    std::int32_t loader_count() const { return loader_count_; }

    // Reads the state file (the fallback when the state file gave no
    // group), starts the threads, creates "#not_load#", pushes the group with
    // the empty name and requests "#not_load#" at level 0.
    void start(const std::string& state_path, const std::string& fallback_path, std::int32_t data_version);
    // Pops every group, stops and joins the threads, forgets the groups and
    // requests, logs what is still held and empties the cache. A second call
    // does nothing.
    void stop();

    // The resource of the request, from the cache or loaded now on the
    // calling thread; records the request in the current group (or, inside
    // another load, as a dependent) and in "#not_load#". A failing loader's
    // exception reaches the caller.
    std::shared_ptr<Resource> load(const std::string& type, const std::string& file, const std::string& options) override;

    // Asks for a group at a level (clamped to 0..3); the group keeps one
    // request, its latest.
    void request(const std::string& name, std::int32_t level);
    // Requests the group at level 0 and lets the ruler look at the memory.
    void release_group(const std::string& name);
    void push_group(const std::string& name);
    // Nothing happens on an empty stack.
    void pop_group();
    // Collects the group for the next load_now.
    void wait(const std::string& name);
    // Queues every missing member of the waiting groups as an urgent job and
    // requests those groups at level 3.
    void load_now(LoadEstimate* estimate);
    // No urgent work is queued, waiting or being loaded.
    bool is_idle() const;
    // Share of the urgent work taken so far; 1 when there was none.
    float progress() const;
    // Every member the group does not ignore is cached (true for a group
    // never named).
    bool is_group_loaded(const std::string& name) const;
    // Drops empty resources from the cache and lets every cached resource
    // look at its file.
    void check_and_reload();
    // Adds the request to the current group's ignore set.
    void ignore(const std::string& type, const std::string& file, const std::string& options);
    MemoryUsage memory_usage() const;
    // Logs every group with its members, delays, load times and sizes.
    void report() const;

    // Creates and registers an empty group when the name is new.
    std::shared_ptr<Group> get_group(const std::string& name);
    // Empty when the name is new.
    std::shared_ptr<Group> find_group(const std::string& name) const;
    std::shared_ptr<Group> current_group() const;
    std::vector<std::shared_ptr<Group>> groups() const;

    // The state file and the saved-game block. load_state and save_state
    // never throw; load_ignores throws talvo::io::IOVersionException for a
    // newer block and talvo::io::Failure for a damaged or truncated one, and
    // then changes nothing.
    void load_state(const std::string& path);
    void save_state();
    void save_ignores(io::OStream& stream) const;
    void load_ignores(io::IStream& stream);
    // The saved-game block in two steps: read whole without changing
    // anything (throwing as load_ignores does), then applied. The ignore
    // sets by group name.
    using IgnoreSets = std::map<std::string, std::set<std::string>>;
    static IgnoreSets read_ignores_block(io::IStream& stream);
    void apply_ignores(IgnoreSets sets);
    // The block of the sets, as save_ignores writes those of its groups.
    static void write_ignores_block(io::OStream& stream, const IgnoreSets& sets);

    bool is_loaded(const std::string& key) const;
    bool is_loading(const std::string& key) const;
    std::shared_ptr<Resource> find_loaded(const std::string& key) const;
    bool is_dependent(const std::string& key) const;
    // Sets the urgent flag of the loader thread that is loading the key.
    void mark_urgent(const std::string& key);

    // The cached resource of the request, or loads it on the calling thread
    // and caches it; the first of two threads to finish wins the entry.
    std::shared_ptr<Resource> do_job(const ResourceDesc& desc);

    // The stored load time of the key as an estimate: 1 when unknown or 0
    // (an unknown key is added with 0), at most one hour.
    std::int64_t load_time_estimate(const std::string& key);

    // Inspection.
    std::int32_t change_counter() const { return change_counter_.load(); }
    std::int32_t data_version() const { return data_version_; }
    const std::string& state_path() const { return state_path_; }
    std::map<std::string, std::int64_t> stored_load_times() const;
    std::map<std::string, std::int64_t> measured_load_times() const;
    std::multimap<std::int32_t, std::shared_ptr<Group>> requests() const;
    std::vector<Job> jobs() const;
    std::vector<Job> urgent_jobs() const;
    std::size_t cached_count() const;

protected:
    // What a loader thread shows the others.
    struct LoaderFlags {
        std::atomic<bool> busy{false};
        std::atomic<bool> urgent{false};
    };
    // What the ruler keeps from one cycle to the next.
    struct RulerState {
        std::set<std::string> keys;
        std::int32_t seen_changes = 0;
    };

    // Starts the ruler and the loader threads; called by start.
    virtual void start_threads();
    // One cycle of the ruler: rebuilds the job queue when the requests
    // changed, frees memory when the cache changed.
    void ruler_cycle(RulerState& state);
    // One cycle of a loader: takes a job and runs it. False when no job was
    // found (the caller sleeps).
    bool loader_cycle(LoaderFlags& flags);
    // Registers the flags of the calling thread.
    void register_loader_thread(std::shared_ptr<LoaderFlags> flags);

private:
    void ruler_main();
    void loader_main(std::int32_t index);
    // A loader's rest: until jobs were queued since it counted them (seen)
    // or the threads must stop; false then.
    bool loader_rest(std::uint64_t seen);
    // The ruler's rest: until a request or the cache changed since the last
    // cycle (each change wakes it); false when the threads must stop.
    bool ruler_rest(const RulerState& state);
    // Wake the ruler (a request or the cache changed) or the loaders (jobs
    // were queued).
    void wake_ruler();
    void wake_loaders();
    std::uint64_t jobs_posted();
    void rebuild_jobs(RulerState& state);
    void clean_memory();
    std::shared_ptr<Group> not_load_group() const;
    // Marks the key as loading by the calling thread; false when another
    // thread is loading it. Checking and marking under one lock keeps two
    // loader threads from loading the same key.
    bool claim_loading(const std::string& key);
    // Unmarks the key when the calling thread marked it.
    void release_loading(const std::string& key);

    // Groups, the group stack and the current group.
    mutable std::mutex groups_lock_;
    std::map<std::string, std::shared_ptr<Group>> groups_;
    std::vector<std::shared_ptr<Group>> group_stack_;
    std::shared_ptr<Group> current_group_;
    std::shared_ptr<Group> not_load_group_;

    // Stored and measured load times share one lock.
    mutable std::mutex load_times_lock_;
    std::map<std::string, std::int64_t> stored_load_times_;
    std::map<std::string, std::int64_t> measured_load_times_;

    mutable std::shared_mutex requests_lock_;
    std::multimap<std::int32_t, std::shared_ptr<Group>> requests_;

    mutable std::shared_mutex thread_flags_lock_;
    std::map<std::thread::id, std::shared_ptr<LoaderFlags>> thread_flags_;

    mutable std::shared_mutex jobs_lock_;
    std::list<Job> jobs_;

    // Urgent jobs, the wait list and resetting the estimates.
    mutable std::shared_mutex urgent_lock_;
    std::list<Job> urgent_jobs_;
    std::vector<std::shared_ptr<Group>> wait_list_;

    mutable std::shared_mutex cache_lock_;
    std::map<std::string, std::shared_ptr<Resource>> loaded_;

    mutable std::shared_mutex loading_lock_;
    std::map<std::string, std::thread::id> loading_;

    mutable std::shared_mutex dependents_lock_;
    std::set<std::string> dependents_;

    std::atomic<std::int64_t> estimated_total_{0};
    std::atomic<std::int64_t> estimated_done_{0};
    std::atomic<bool> requests_changed_{false};
    std::atomic<std::int32_t> change_counter_{0};

    std::string state_path_;
    std::int32_t loader_count_ = 4;
    std::thread::id creator_thread_;
    std::int32_t data_version_ = 0;

    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    // Guards the rests' checks against the wakes; jobs_posted_ counts the
    // times jobs were queued.
    std::mutex wake_lock_;
    std::condition_variable ruler_wake_;
    std::condition_variable loader_wake_;
    std::uint64_t jobs_posted_ = 0;
};

} // namespace talvo::resources
