#pragma once
// Doubles for the resource core and the group resource manager: resources of
// a chosen size, emptiness and use; a loader that knows which files exist,
// counts its calls, can throw, can load another resource from inside a load
// and can hold a load until the test lets it go; and a manager whose ruler
// and loader cycles the test runs itself.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "resources/GroupResourceManager.h"
#include "resources/Resource.h"
#include "support/core_fixture.h"

namespace grmtest {

using talvo::resources::GroupResourceManager;
using talvo::resources::Resource;
using talvo::resources::ResourceDesc;

inline constexpr const char* kType = "test::res";
inline constexpr std::int64_t kMiB = 1024 * 1024;

class FakeResource : public Resource {
public:
    FakeResource(const std::string& path, const std::string& options, bool empty, std::uint32_t size)
        : Resource(path, options), empty_(empty), size_(size)
    {
    }

    std::uint32_t size() const override { return size_; }
    bool is_empty() const override { return empty_; }
    bool is_used() const override { return used; }
    void check_reload() override
    {
        ++reload_checks;
        if (on_reload)
            on_reload();
    }

    std::atomic<bool> used{false};
    std::atomic<int> reload_checks{0};
    std::function<void()> on_reload;

private:
    bool empty_;
    std::uint32_t size_;
};

// Holds loads of chosen paths until opened; tells when a load is waiting.
class Gate {
public:
    void enter()
    {
        std::unique_lock hold(lock_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(hold, [this] { return open_; });
    }
    // False when nobody arrived in time.
    bool wait_for_arrival(int count = 1)
    {
        std::unique_lock hold(lock_);
        return changed_.wait_for(hold, std::chrono::seconds(20), [&] { return waiting_ >= count; });
    }
    void open()
    {
        std::lock_guard hold(lock_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

class FakeLoader : public talvo::resources::ResourceLoader {
public:
    std::shared_ptr<Resource> load(const std::string& path, const std::string& options) override
    {
        {
            std::lock_guard hold(lock_);
            calls_.push_back(path);
        }
        if (gate && gated.count(path) != 0)
            gate->enter();
        if (failing.count(path) != 0)
            throw talvo::resources::LoadError("cannot make " + path);
        if (const auto nested = inner.find(path); nested != inner.end() && manager)
            manager->load(kType, nested->second, "");
        const auto found = files.find(path);
        return std::make_shared<FakeResource>(path, options, found == files.end(), found == files.end() ? 0 : found->second);
    }
    void report_empty(const std::string& name, const std::string&) override
    {
        std::lock_guard hold(lock_);
        reported_.push_back(name);
    }

    std::vector<std::string> calls() const
    {
        std::lock_guard hold(lock_);
        return calls_;
    }
    // The names the manager reported as empty.
    std::vector<std::string> reported() const
    {
        std::lock_guard hold(lock_);
        return reported_;
    }
    int call_count(const std::string& path) const
    {
        std::lock_guard hold(lock_);
        int n = 0;
        for (const std::string& call : calls_)
            n += call == path ? 1 : 0;
        return n;
    }

    // Set up before the loader is used; read-only afterwards.
    std::map<std::string, std::uint32_t> files; // existing files and their sizes
    std::set<std::string> failing;              // loads that throw
    std::map<std::string, std::string> inner;   // loads that load another file first
    std::set<std::string> gated;                // loads that wait at the gate
    Gate* gate = nullptr;
    GroupResourceManager* manager = nullptr;

private:
    mutable std::mutex lock_;
    std::vector<std::string> calls_;
    std::vector<std::string> reported_;
};

// A manager without threads: the test runs the ruler's and the loaders'
// cycles itself.
class ManualGrm : public GroupResourceManager {
public:
    using GroupResourceManager::LoaderFlags;

    void ruler() { ruler_cycle(ruler_state_); }
    bool loader(LoaderFlags& flags) { return loader_cycle(flags); }
    // Runs loader cycles until one finds nothing.
    int drain(LoaderFlags& flags)
    {
        int cycles = 0;
        while (loader_cycle(flags))
            ++cycles;
        return cycles;
    }
    void register_flags(std::shared_ptr<LoaderFlags> flags) { register_loader_thread(std::move(flags)); }

protected:
    void start_threads() override {}

private:
    RulerState ruler_state_;
};

inline std::string key_of(const std::string& file) { return ResourceDesc::make_key(kType, file, ""); }

// Waits (without sleeping) until the condition holds; false after 20 s.
inline bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A manager with a fake loader, started in a temporary folder without a
// state file.
template <class Manager>
class GrmFixture : public core_test::LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        loader = std::make_shared<FakeLoader>();
        loader->manager = &grm;
        grm.register_loader(kType, loader);
    }
    void TearDown() override
    {
        grm.stop();
        LogFixture::TearDown();
    }

    void Start(std::int32_t data_version = 7) { grm.start(folder / "grm.dat", "", data_version); }
    void AddFiles(const std::vector<std::string>& names, std::uint32_t size = 100)
    {
        for (const std::string& name : names)
            loader->files[name] = size;
    }
    void AddMembers(const std::string& group, const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            grm.get_group(group)->add_resource(kType, name, "");
    }

    std::shared_ptr<FakeLoader> loader;
    Manager grm;
};

} // namespace grmtest
