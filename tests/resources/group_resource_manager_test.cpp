// The group resource manager driven by hand: groups and their members,
// requests and the job queue, urgent loading, the cache and the freeing of
// memory by level. The ruler's and the loaders' cycles run on the test's
// thread, so every step is deterministic.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "support/resources/grm_fixture.h"

namespace group_resource_manager_test {

namespace {

using grmtest::FakeResource;
using grmtest::key_of;
using grmtest::kMiB;
using grmtest::kType;
using grmtest::ManualGrm;
using talvo::resources::Group;
using talvo::resources::GroupResourceManager;
using talvo::resources::LoadError;

class GroupResourceManagerTest : public grmtest::GrmFixture<ManualGrm> {
protected:
    // The flags stand for one loader thread. They have to be registered so that is_idle() counts
    // the cycles a test runs by hand with them.
    void SetUp() override
    {
        GrmFixture::SetUp();
        grm.register_flags(flags);
    }

    // Gives the queue in running order as file@level, for example "b@2" for file b at level 2.
    std::vector<std::string> JobFiles() const
    {
        std::vector<std::string> files;
        for (const auto& job : grm.jobs())
            files.push_back(job.desc.file + "@" + std::to_string(job.level));
        return files;
    }

    std::shared_ptr<ManualGrm::LoaderFlags> flags = std::make_shared<ManualGrm::LoaderFlags>();
};

TEST_F(GroupResourceManagerTest, KeysJoinTypeFileAndOptions)
{
    const talvo::resources::ResourceDesc desc("kiln::image", "data/a.png", "x=1");
    // The same keys are written to the state file, so a change of the separators would leave
    // stored load times and delays without a match.
    EXPECT_EQ(desc.key, "kiln::image_f?_data/a.png_o?_x=1");
}

TEST_F(GroupResourceManagerTest, StartMakesTheEmptyGroupCurrentAndReleasesNotLoad)
{
    Start();
    ASSERT_NE(grm.current_group(), nullptr);
    EXPECT_EQ(grm.current_group()->name(), "");
    const auto requests = grm.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The map goes from level to group. "#not_load#" is requested at level 0, the released level,
    // while the current group has no request at all.
    EXPECT_EQ(requests.begin()->first, 0);
    EXPECT_EQ(requests.begin()->second->name(), "#not_load#");
}

TEST_F(GroupResourceManagerTest, LoadsAreRecordedInTheCurrentGroupAndInNotLoad)
{
    AddFiles({"a", "b"});
    Start();
    grm.load(kType, "a", "");
    grm.push_group("scene");
    grm.load(kType, "b", "");
    grm.pop_group();

    EXPECT_EQ(grm.find_group("")->resource_count(), 1u);
    EXPECT_EQ(grm.find_group("scene")->resources().at(0).file, "b");
    // "#not_load#" gets the loads of both groups, so a resource has a level 0 group even when no
    // other group is requested.
    EXPECT_EQ(grm.find_group("#not_load#")->resource_count(), 2u);
    EXPECT_EQ(grm.current_group()->name(), "");
}

TEST_F(GroupResourceManagerTest, ALoadInsideALoadIsADependentOnly)
{
    AddFiles({"outer", "inner"});
    // Makes the loading of "outer" call load for "inner" on the same thread, which is what marks
    // "inner" as a dependent.
    loader->inner["outer"] = "inner";
    Start();
    grm.push_group("screen");
    grm.load(kType, "outer", "");

    EXPECT_TRUE(grm.is_dependent(key_of("inner")));
    EXPECT_FALSE(grm.is_dependent(key_of("outer")));
    const auto members = grm.find_group("screen")->resources();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].file, "outer");
    // The dependent is missing from "screen" but not from "#not_load#", which records nested loads
    // as well.
    EXPECT_EQ(grm.find_group("#not_load#")->resource_count(), 2u);
    EXPECT_TRUE(grm.is_loaded(key_of("inner")));
}

TEST_F(GroupResourceManagerTest, CachedResourcesAreSharedAndCountedAsChanges)
{
    AddFiles({"a"});
    Start();
    const auto before = grm.change_counter();
    const auto first = grm.load(kType, "a", "");
    const auto second = grm.load(kType, "a", "");
    EXPECT_EQ(first, second);
    EXPECT_EQ(loader->call_count("a"), 1);
    // Two calls, one change: the second is answered from the cache and doesn't raise the counter.
    EXPECT_EQ(grm.change_counter(), before + 1);
    EXPECT_EQ(grm.measured_load_times().count(key_of("a")), 1u);
}

TEST_F(GroupResourceManagerTest, AnEmptyResourceIsCachedAndReportedOnce)
{
    Start();
    // A file the loader doesn't know gives an empty resource, not an exception. It is cached like
    // others, so the second call neither asks the loader nor reports again.
    const auto first = grm.load(kType, "missing", "");
    const auto second = grm.load(kType, "missing", "");
    EXPECT_TRUE(first->is_empty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(loader->reported(), std::vector<std::string>{"missing"});
}

TEST_F(GroupResourceManagerTest, ALoaderFailureReachesTheCallerAndLeavesNothingBehind)
{
    loader->failing.insert("bad");
    Start();
    // Unlike a missing file, a failing loader throws through load(). The loading mark has to be
    // cleared on that path too, or the key would look as if it were still loading.
    EXPECT_THROW(grm.load(kType, "bad", ""), LoadError);
    EXPECT_FALSE(grm.is_loading(key_of("bad")));
    EXPECT_FALSE(grm.is_loaded(key_of("bad")));
    // The thread is no longer inside a load: the next load is a group member.
    AddFiles({"good"});
    grm.load(kType, "good", "");
    EXPECT_FALSE(grm.is_dependent(key_of("good")));
}

TEST_F(GroupResourceManagerTest, DelaysAreTheGroupStopwatchAtTheLatestRequest)
{
    test::FakeClock clock;
    Group group("g");
    EXPECT_EQ(group.delay("never"), Group::no_delay);
    clock.advance_ms(500);
    group.add_resource(kType, "early", ""); // the stopwatch has not started
    group.start_timer();
    clock.advance_ms(250);
    group.add_resource(kType, "a", "");
    clock.advance_ms(100);
    group.add_resource(kType, "a", "");
    EXPECT_EQ(group.delay(key_of("early")), 0);
    // 250 + 100 ms after start_timer(): the second request replaces the 250 noted by the first.
    // The 500 ms before the start don't count.
    EXPECT_EQ(group.delay(key_of("a")), 350);
    EXPECT_EQ(group.resource_count(), 2u);
    group.clear_resources();
    EXPECT_EQ(group.resource_count(), 0u);
    // Clearing the members keeps the delays, so a group can have delays for keys that are no
    // longer its members.
    EXPECT_EQ(group.delay(key_of("a")), 350);
}

TEST_F(GroupResourceManagerTest, ARequestAtTheSameLevelDoesNotRebuildTheQueue)
{
    AddFiles({"a", "b"});
    Start();
    AddMembers("g", {"a", "b"});
    grm.request("g", 2);
    grm.ruler();
    EXPECT_EQ(JobFiles(), (std::vector<std::string>{"a@2", "b@2"}));

    ASSERT_TRUE(grm.loader(*flags)); // takes "a"
    grm.request("g", 2);
    grm.ruler();
    EXPECT_EQ(JobFiles(), std::vector<std::string>{"b@2"});

    // Another level does rebuild the queue: "a" is cached by now and left out, "b" moves from 2 to
    // 1, and the old level 2 request is replaced instead of kept beside the new one.
    grm.request("g", 1);
    grm.ruler();
    EXPECT_EQ(JobFiles(), std::vector<std::string>{"b@1"});
    EXPECT_EQ(grm.requests().count(1), 1u);
    EXPECT_EQ(grm.requests().count(2), 0u);
}

TEST_F(GroupResourceManagerTest, TheQueueRunsByLevelThenRequestAgeThenKeyAndNamesEachKeyOnce)
{
    Start();
    AddMembers("old2", {"x", "shared"});
    AddMembers("new2", {"c", "a"});
    AddMembers("urgent", {"shared", "u"});
    AddMembers("released", {"r"});
    AddMembers("ignoring", {"i"});
    grm.get_group("ignoring")->add_ignore(key_of("i"));
    grm.request("old2", 2);
    grm.request("new2", 2);
    grm.request("urgent", 3);
    grm.request("released", 0);
    grm.request("ignoring", 3);
    grm.ruler();
    // Level 3 comes first with "shared" and "u". At level 2 the newer request "new2" goes before
    // "old2", its keys sorted to a, c; then "x" is left, because "shared" already stands at level
    // 3. Level 0 and ignored keys give no job.
    EXPECT_EQ(JobFiles(), (std::vector<std::string>{"shared@3", "u@3", "a@2", "c@2", "x@2"}));
}

TEST_F(GroupResourceManagerTest, ReleasingLeavesALevelZeroEntryAndCountsEachTime)
{
    Start();
    grm.request("g", 2);
    const auto before = grm.change_counter();
    grm.release_group("g");
    grm.release_group("g");
    EXPECT_EQ(grm.change_counter(), before + 2);
    int entries = 0;
    for (const auto& [level, group] : grm.requests()) {
        if (group->name() == "g") {
            ++entries;
            EXPECT_EQ(level, 0);
        }
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(GroupResourceManagerTest, LoadNowWithNothingWaitingQueuesAndRequestsNothing)
{
    Start();
    // The estimate starts with non-zero values, so the zeros below show that load_now writes it
    // even with nothing to load.
    GroupResourceManager::LoadEstimate estimate{true, 5, 5};
    const auto before = grm.requests().size();
    grm.load_now(&estimate);
    EXPECT_FALSE(estimate.any);
    EXPECT_EQ(estimate.per_thread_ms, 0u);
    EXPECT_EQ(estimate.job_count, 0);
    EXPECT_EQ(grm.requests().size(), before);
    EXPECT_FLOAT_EQ(grm.progress(), 1.0f);
    EXPECT_TRUE(grm.is_idle());
}

TEST_F(GroupResourceManagerTest, LoadNowOfACachedGroupQueuesNothingButRequestsItUrgently)
{
    AddFiles({"a"});
    Start();
    grm.push_group("g");
    grm.load(kType, "a", "");
    grm.pop_group();
    grm.wait("g");
    EXPECT_FALSE(grm.is_idle()); // a group is waiting
    GroupResourceManager::LoadEstimate estimate;
    grm.load_now(&estimate);
    EXPECT_FALSE(estimate.any);
    EXPECT_TRUE(grm.urgent_jobs().empty());
    bool urgent = false;
    for (const auto& [level, group] : grm.requests())
        urgent |= group->name() == "g" && level == 3;
    EXPECT_TRUE(urgent);
    EXPECT_TRUE(grm.is_idle());
}

TEST_F(GroupResourceManagerTest, UrgentLoadingEstimatesAndProgresses)
{
    AddFiles({"a", "b", "c", "d"});
    Start();
    AddMembers("one", {"a", "b", "ignored"});
    AddMembers("two", {"b", "c", "d"});
    // "ignored" has no file and is never loaded; because of the ignore, group "one" can still
    // count as loaded at the end.
    grm.get_group("one")->add_ignore(key_of("ignored"));
    grm.wait("one");
    grm.wait("two");
    GroupResourceManager::LoadEstimate estimate;
    grm.load_now(&estimate);
    EXPECT_TRUE(estimate.any);
    EXPECT_EQ(estimate.job_count, 4);              // a, b, c, d: b once, ignored never
    EXPECT_EQ(estimate.per_thread_ms, 4u / 4u);    // unknown keys count 1 ms each
    EXPECT_EQ(grm.stored_load_times().size(), 4u); // looked up keys are added with 0
    EXPECT_FLOAT_EQ(grm.progress(), 0.0f);
    EXPECT_FALSE(grm.is_idle());

    ASSERT_TRUE(grm.loader(*flags));
    EXPECT_FLOAT_EQ(grm.progress(), 0.25f);
    EXPECT_TRUE(flags->urgent);
    EXPECT_FALSE(grm.is_idle()); // this loader still counts as urgent
    // Runs the remaining jobs. The urgent flag of this loader must be gone afterwards, or
    // is_idle() would stay false.
    grm.drain(*flags);
    EXPECT_FLOAT_EQ(grm.progress(), 1.0f);
    EXPECT_TRUE(grm.is_idle());
    EXPECT_TRUE(grm.is_group_loaded("one"));
    EXPECT_TRUE(grm.is_group_loaded("two"));
}

TEST_F(GroupResourceManagerTest, UrgentJobsGoBeforeQueuedOnesAndCachedJobsAreDropped)
{
    AddFiles({"a", "b", "u"});
    Start();
    AddMembers("normal", {"a", "b"});
    grm.request("normal", 2);
    grm.ruler();
    grm.load(kType, "a", ""); // cached before a loader gets to it
    AddMembers("now", {"u"});
    grm.wait("now");
    grm.load_now(nullptr);

    ASSERT_TRUE(grm.loader(*flags));
    EXPECT_EQ(loader->calls().back(), "u");
    ASSERT_TRUE(grm.loader(*flags)); // "a" is cached: dropped
    EXPECT_EQ(loader->call_count("a"), 1);
    ASSERT_TRUE(grm.loader(*flags));
    EXPECT_EQ(loader->calls().back(), "b");
    // False means the queue is empty. The cycle that dropped "a" returned true although it loaded
    // nothing, so true doesn't mean that a file was read.
    EXPECT_FALSE(grm.loader(*flags));
}

TEST_F(GroupResourceManagerTest, AFailingJobIsDroppedAndLogged)
{
    // Such jobs come from a damaged state file, for example a type that no
    // loader serves.
    loader->failing.insert("bad");
    AddFiles({"good"});
    Start();
    grm.get_group("g")->add_resource("unknown::type", "x", "");
    AddMembers("g", {"bad", "good"});
    grm.wait("g");
    grm.load_now(nullptr);
    // A direct load() passes a loader's failure to its caller; the loader cycle has to catch it
    // instead, or the exception would leave drain() here and "good" might never be reached.
    grm.drain(*flags);
    EXPECT_TRUE(grm.is_idle());
    EXPECT_TRUE(grm.is_loaded(key_of("good")));
    EXPECT_FALSE(grm.is_loading(key_of("bad")));
    const std::string log = log_text();
    EXPECT_NE(log.find("cannot make bad"), std::string::npos);
    EXPECT_NE(log.find("no loader for typeunknown::type"), std::string::npos);
}

TEST_F(GroupResourceManagerTest, GroupsWhoseMembersAreAllIgnoredAreLoaded)
{
    Start();
    AddMembers("g", {"a"});
    EXPECT_FALSE(grm.is_group_loaded("g"));
    // ignore() acts on the current group, so "g" is pushed first.
    grm.push_group("g");
    grm.ignore(kType, "a", "");
    grm.pop_group();
    EXPECT_TRUE(grm.get_group("g")->is_ignored(key_of("a")));
    EXPECT_TRUE(grm.is_group_loaded("g"));
    // A name with no group or members has nothing left to load and counts as loaded.
    EXPECT_TRUE(grm.is_group_loaded("never named"));
}

TEST_F(GroupResourceManagerTest, CheckAndReloadDropsEmptyResourcesAndAsksTheOthers)
{
    AddFiles({"a", "b"});
    Start();
    const auto missing = grm.load(kType, "missing", "");
    EXPECT_TRUE(missing->is_empty());
    EXPECT_TRUE(grm.is_loaded(key_of("missing")));
    auto a = std::static_pointer_cast<FakeResource>(grm.load(kType, "a", ""));
    // Runs when check_and_reload asks "a"; its nested load must be treated like one made inside a
    // loader.
    a->on_reload = [this] { grm.load(kType, "b", ""); };

    grm.check_and_reload();
    // The empty resource leaves the cache although `missing` still holds it, so a later load asks
    // the loader again.
    EXPECT_FALSE(grm.is_loaded(key_of("missing")));
    EXPECT_EQ(a->reload_checks, 1);
    EXPECT_TRUE(grm.is_dependent(key_of("b"))); // loaded by a reload
}

TEST_F(GroupResourceManagerTest, MemoryUsageCountsHeldAndUsedResourcesAsInUse)
{
    AddFiles({"free", "held", "used"}, 10);
    Start();
    grm.load(kType, "free", "");
    const auto held = grm.load(kType, "held", "");
    // The pointer isn't kept, so nothing outside the cache holds "used"; its flag alone puts it
    // among the resources in use. That makes 10 + 10 of 30 in use, and "free" is the rest.
    std::static_pointer_cast<FakeResource>(grm.load(kType, "used", ""))->used = true;
    const auto usage = grm.memory_usage();
    EXPECT_EQ(usage.total, 30);
    EXPECT_EQ(usage.in_use, 20);
}

// Freeing by level: the cache holds resources of chosen sizes named by
// groups of chosen levels; one ruler cycle frees what the limits ask for.
struct FreeCase {
    const char* what;
    std::vector<std::pair<std::string, std::int32_t>> groups; // file (group of its own), level
    std::uint32_t size;
    std::vector<std::string> held; // held outside the cache
    std::vector<std::string> expected_kept;
};

// GoogleTest calls this to print a parameter in messages; without it a failing case would show as
// raw bytes.
void PrintTo(const FreeCase& c, std::ostream* out) { *out << c.what; }

class MemoryLimitTest : public GroupResourceManagerTest, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(MemoryLimitTest, FreesTheLowestLevelsFirstAndOnlyWhatNothingHolds)
{
    const FreeCase& c = GetParam();
    Start();
    std::vector<std::shared_ptr<talvo::resources::Resource>> holders;
    for (const auto& [file, level] : c.groups) {
        loader->files[file] = c.size;
        grm.push_group("g_" + file);
        // The local pointer ends with this turn of the loop, so afterwards the cache alone holds
        // the resource unless the case lists the file in `held`.
        auto resource = grm.load(kType, file, "");
        grm.pop_group();
        if (level >= 0)
            grm.request("g_" + file, level);
        for (const std::string& held : c.held) {
            if (held == file)
                holders.push_back(resource);
        }
    }
    // One cycle does all the freeing. With three released resources of 100 MiB, 300 goes to 200,
    // which isn't yet below the limit, then to 100, so "c" stays. With seven urgent ones, "g" and
    // "f" go and 500 MiB remain.
    grm.ruler();
    std::vector<std::string> kept;
    // `kept` follows the order of c.groups, not the order of freeing, so expected_kept must list
    // its files in that order.
    for (const auto& [file, level] : c.groups) {
        if (grm.is_loaded(key_of(file)))
            kept.push_back(file);
    }
    EXPECT_EQ(kept, c.expected_kept);
}

// Sizes: 100 MiB each unless said; level -1 means only "#not_load#" (level
// 0) names the file.
INSTANTIATE_TEST_SUITE_P(
    Levels, MemoryLimitTest,
    ::testing::Values(
        FreeCase{"exactly at the first limit: nothing freed", {{"a", -1}, {"b", -1}}, 100 * kMiB, {}, {"a", "b"}},
        FreeCase{"above the first limit: released resources go until below it",
                 {{"a", -1}, {"b", -1}, {"c", -1}},
                 100 * kMiB,
                 {},
                 {"c"}},
        FreeCase{"held resources are never freed", {{"a", -1}, {"b", -1}, {"c", -1}}, 100 * kMiB, {"a", "b"}, {"a", "b"}},
        FreeCase{
            "everything in use: no pass", {{"a", -1}, {"b", -1}, {"c", -1}}, 100 * kMiB, {"a", "b", "c"}, {"a", "b", "c"}},
        FreeCase{"an urgent group protects its members up to the last limit",
                 {{"a", 3}, {"b", 3}, {"c", 3}, {"d", 3}, {"e", 3}},
                 100 * kMiB,
                 {},
                 {"a", "b", "c", "d", "e"}},
        FreeCase{"above the last limit urgent members go too, latest request first",
                 {{"a", 3}, {"b", 3}, {"c", 3}, {"d", 3}, {"e", 3}, {"f", 3}, {"g", 3}},
                 100 * kMiB,
                 {},
                 {"a", "b", "c", "d", "e"}},
        FreeCase{"normal groups keep theirs below the third limit",
                 {{"a", 2}, {"b", 2}, {"c", 2}, {"d", 0}, {"e", 2}},
                 100 * kMiB,
                 {},
                 {"a", "b", "c", "e"}}),
    [](const ::testing::TestParamInfo<FreeCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(GroupResourceManagerTest, StopLogsWhatIsStillHeldAndASecondStopDoesNothing)
{
    AddFiles({"a"}, 42);
    Start();
    const auto held = grm.load(kType, "a", "");
    grm.stop();
    EXPECT_EQ(grm.cached_count(), 0u);
    EXPECT_EQ(grm.current_group(), nullptr);
    EXPECT_TRUE(grm.groups().empty());
    const std::string log = log_text();
    // One reference is `held`, the other the cache's own. The pointer keeps the resource alive
    // past stop(), which is the case this message reports.
    EXPECT_NE(log.find(key_of("a") + " ref counter: 2, size: 42"), std::string::npos) << log;
    EXPECT_NE(log.find("FakeResource:42"), std::string::npos) << log;
    grm.stop();
    EXPECT_EQ(log_text(), log);
}

TEST_F(GroupResourceManagerTest, ReportListsGroupsWithTheirMembers)
{
    AddFiles({"a"}, 7);
    Start();
    grm.push_group("menu");
    grm.load(kType, "a", "");
    // "missing" becomes a member of "menu" just as "a" does, so its absence from the report is due
    // to the empty resource and not to a missing member.
    grm.load(kType, "missing", "");
    grm.pop_group();
    grm.report();
    const std::string log = log_text();
    EXPECT_NE(log.find("  test::res: a, delay:0, load_time: 1"), std::string::npos) << log;
    EXPECT_NE(log.find(", mem: 7"), std::string::npos) << log;
    EXPECT_EQ(log.find("test::res: missing"), std::string::npos) << log; // cached and empty
}

} // namespace

} // namespace group_resource_manager_test
