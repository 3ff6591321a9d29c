// The group resource manager with its real ruler and loader threads. These
// tests also run under ThreadSanitizer (the tsan preset). They wait for
// conditions, never for time.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/resources/grm_fixture.h"

namespace grm_threads_test {

namespace {

using grmtest::eventually;
using grmtest::Gate;
using grmtest::key_of;
using grmtest::kType;
using talvo::resources::GroupResourceManager;

// The ruler and loader threads run from Start() on, so a state between two steps can be asserted
// reliably while a Gate holds a loader; the rest is polled with eventually().
class GrmThreadsTest : public grmtest::GrmFixture<GroupResourceManager> {
protected:
    std::vector<std::string> Files(const std::string& prefix, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(prefix + std::to_string(i));
        return names;
    }
};

TEST_F(GrmThreadsTest, LoadNowLoadsAWaitingGroupOnTheLoaderThreads)
{
    const auto files = Files("f", 60);
    AddFiles(files);
    Start();
    // Naming the files as members without loading them leaves 60 jobs for the loader threads. Had
    // they been loaded here, load_now would find nothing to queue.
    AddMembers("level", files);
    grm.wait("level");
    GroupResourceManager::LoadEstimate estimate;
    grm.load_now(&estimate);
    EXPECT_EQ(estimate.job_count, 60);
    ASSERT_TRUE(eventually([&] { return grm.is_idle(); }));
    EXPECT_TRUE(grm.is_group_loaded("level"));
    EXPECT_FLOAT_EQ(grm.progress(), 1.0f);
    for (const std::string& file : files)
        EXPECT_EQ(loader->call_count(file), 1) << file;
}

TEST_F(GrmThreadsTest, RequestedGroupsLoadAheadOfTime)
{
    const auto files = Files("n", 20);
    AddFiles(files);
    Start();
    AddMembers("next scene", files);
    grm.request("next scene", 2);
    // is_idle() can't be used here: work from a normal request doesn't count, so it may be true
    // before anything has loaded.
    ASSERT_TRUE(eventually([&] { return grm.is_group_loaded("next scene"); }));
}

TEST_F(GrmThreadsTest, AnUrgentJobMarksTheThreadAlreadyLoadingItsKey)
{
    Gate gate;
    loader->gate = &gate;
    loader->gated.insert("slow");
    AddFiles({"slow"});
    Start();
    AddMembers("ahead", {"slow"});
    grm.request("ahead", 2);
    // Without this wait the urgent request could come first, and no thread would be loading the
    // key yet.
    ASSERT_TRUE(gate.wait_for_arrival()); // a loader thread holds "slow"
    EXPECT_TRUE(grm.is_idle());           // normal work does not count

    AddMembers("now", {"slow"});
    grm.wait("now");
    grm.load_now(nullptr);
    // Another loader takes the urgent job, finds the key loading and marks
    // the first thread urgent instead.
    ASSERT_TRUE(eventually([&] { return grm.urgent_jobs().empty(); }));
    // The urgent queue is empty, yet the manager isn't idle: the mark on the held thread is what
    // shows that "slow" is still on its way.
    EXPECT_FALSE(grm.is_idle());
    gate.open();
    ASSERT_TRUE(eventually([&] { return grm.is_idle(); }));
    EXPECT_TRUE(grm.is_loaded(key_of("slow")));
    EXPECT_EQ(loader->call_count("slow"), 1);
}

TEST_F(GrmThreadsTest, FailingJobsNeverEndTheProgram)
{
    auto files = Files("ok", 10);
    AddFiles(files);
    for (int i = 0; i < 10; ++i) {
        loader->failing.insert("bad" + std::to_string(i));
        files.push_back("bad" + std::to_string(i));
    }
    Start();
    AddMembers("mixed", files);
    grm.get_group("mixed")->add_resource("no::such::type", "x", "");
    grm.wait("mixed");
    grm.load_now(nullptr);
    ASSERT_TRUE(eventually([&] { return grm.is_idle(); }));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(grm.is_loaded(key_of("ok" + std::to_string(i))));
    // The urgent request queues the failed keys once more as normal jobs;
    // those fail too, and no key stays marked as loading.
    ASSERT_TRUE(eventually([&] {
        // An empty queue alone isn't enough, since a job leaves the queue before its load has
        // ended; the loading marks cover that gap.
        if (!grm.jobs().empty())
            return false;
        for (int i = 0; i < 10; ++i) {
            if (grm.is_loading(key_of("bad" + std::to_string(i))))
                return false;
        }
        return true;
    }));
    EXPECT_FALSE(grm.is_loaded(key_of("bad0")));
}

TEST_F(GrmThreadsTest, TheMainThreadAndTheLoadersShareOneCacheEntryPerKey)
{
    const auto files = Files("s", 40);
    AddFiles(files);
    Start();
    AddMembers("both", files);
    grm.wait("both");
    grm.load_now(nullptr);
    // The main thread asks for the same files while the loaders work.
    std::vector<std::shared_ptr<talvo::resources::Resource>> mine;
    // `mine` keeps the returned pointers, so the comparison below tells whether the loader threads
    // and this one ended with the same object for a key, whoever got there first.
    for (const std::string& file : files)
        mine.push_back(grm.load(kType, file, ""));
    ASSERT_TRUE(eventually([&] { return grm.is_idle(); }));
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(grm.find_loaded(key_of(files[i])), mine[i]) << files[i];
}

TEST_F(GrmThreadsTest, LoadsFromOtherThreadsRunBesideTheWorkersAndTheStateSaves)
{
    const auto files = Files("t", 30);
    AddFiles(files);
    Start();
    AddMembers("group", files);
    grm.request("group", 2);
    std::atomic<bool> go{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        // t is captured by value because the loop changes it while the thread runs.
        callers.emplace_back([&, t] {
            while (!go) {
                std::this_thread::yield();
            }
            for (int round = 0; round < 3; ++round) {
                // The callers split the files by remainder: for t = 1 that is t1, t4, up to t28,
                // ten of the 30. The rounds after the first ask again for the same files.
                for (std::size_t i = t; i < files.size(); i += 3)
                    grm.load(kType, files[i], "");
            }
        });
    }
    go = true;
    for (int i = 0; i < 5; ++i) {
        grm.save_state();
        grm.memory_usage();
        grm.release_group("group");
        // The release must be followed by this request; as the last step of a round it leaves the
        // group requested, so that the wait below can end.
        grm.request("group", 2);
    }
    for (std::thread& caller : callers)
        caller.join();
    ASSERT_TRUE(eventually([&] { return grm.is_group_loaded("group"); }));
    grm.save_state();
    EXPECT_EQ(grm.stored_load_times().size(), files.size());
}

TEST_F(GrmThreadsTest, StopEndsTheThreadsWithWorkStillQueued)
{
    Gate gate;
    loader->gate = &gate;
    loader->gated.insert("held");
    auto files = Files("q", 50);
    files.push_back("held");
    AddFiles(files);
    Start();
    AddMembers("big", files);
    grm.wait("big");
    grm.load_now(nullptr);
    ASSERT_TRUE(gate.wait_for_arrival());
    // stop() is called while "held" is still blocked at the gate or just being freed. Another
    // thread has to open it, because this one may be waiting inside stop() for that loader to
    // finish.
    std::thread opener([&] { gate.open(); });
    grm.stop();
    opener.join();
    EXPECT_EQ(grm.cached_count(), 0u);
    EXPECT_TRUE(grm.is_idle());
}

} // namespace

} // namespace grm_threads_test
