#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "framework/core/util/Random.h"
#include "platform/posix/crand.h"

namespace random_test {

namespace {

TEST(MersenneTwister, MatchesReferenceWithTopBitCleared)
{
    Kiln::MersenneTwister twister;
    twister.Seed(5489);
    std::mt19937 reference(5489);
    EXPECT_EQ(twister.NextInt(), 1351727964); // 3499211612 without its top bit
    reference();
    // Past several regenerations of the 624-word state.
    for (int i = 1; i < 2000; ++i)
        ASSERT_EQ(static_cast<std::uint32_t>(twister.NextInt()), reference() & 0x7FFFFFFFu) << "output " << i;
}

TEST(MersenneTwister, SeedZeroActsAsDefaultSeed)
{
    Kiln::MersenneTwister zero, fixed, fresh;
    zero.Seed(0);
    fixed.Seed(4357);
    for (int i = 0; i < 10; ++i) {
        const std::int32_t expected = fixed.NextInt();
        EXPECT_EQ(zero.NextInt(), expected);
        EXPECT_EQ(fresh.NextInt(), expected); // construction seeds 4357
    }
}

TEST(ProgramRandoms, BothStartAsMt19937SeededWith4357)
{
    Kiln::InitProgramRandoms();
    std::mt19937 reference(4357);
    std::vector<std::uint32_t> first;
    {
        Kiln::RandomSideScope scope;
        for (int i = 0; i < 700; ++i) {
            first.push_back(static_cast<std::uint32_t>(Kiln::NextRandomInt()));
            ASSERT_EQ(first.back(), reference() & 0x7FFFFFFFu) << "draw " << i;
        }
    }
    // The saved copy starts in the same state: restoring it rewinds the
    // program's twister to the first draw.
    Kiln::RestoreRandomState();
    Kiln::RandomSideScope scope;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<std::uint32_t>(Kiln::NextRandomInt()), first[i]) << "draw " << i;
}

TEST(CRand, ClassicSequence)
{
    platform::csrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(platform::crand(), value);
}

TEST(NextRandomInt, SideScopesDrawFromTheTwister)
{
    Kiln::SeedRandom(5489);
    platform::csrand(1);
    EXPECT_EQ(Kiln::NextRandomInt(), 41); // the C library's sequence
    {
        Kiln::RandomSideScope scope;
        EXPECT_EQ(Kiln::NextRandomInt(), 1351727964);
    }
    EXPECT_EQ(Kiln::NextRandomInt(), 18467); // untouched by the side scope
}

// Another thread's draws (a scene prepared on a worker) follow its own
// sequences, from seed 1 and outside any side scope, and leave the calling
// thread's sequence and twister where they were, whatever the timing.
TEST(NextRandomInt, AnotherThreadDrawsItsOwnSequences)
{
    Kiln::SeedRandom(5489);
    platform::csrand(1);
    EXPECT_EQ(Kiln::NextRandomInt(), 41);
    std::vector<std::int32_t> theirs;
    {
        Kiln::RandomSideScope scope;
        std::thread([&theirs] {
            for (int i = 0; i < 3; ++i)
                theirs.push_back(Kiln::NextRandomInt());
            platform::csrand(99);
            Kiln::SeedRandom(99);
            Kiln::RandomSideScope inner;
            theirs.push_back(Kiln::NextRandomInt());
        }).join();
        EXPECT_EQ(Kiln::NextRandomInt(), 1351727964) << "the twister moved";
    }
    Kiln::MersenneTwister seeded;
    seeded.Seed(99);
    EXPECT_EQ(theirs, (std::vector<std::int32_t>{41, 18467, 6334, seeded.NextInt()}));
    EXPECT_EQ(Kiln::NextRandomInt(), 18467) << "the C library's sequence moved";
}

TEST(NextRandomInt, LeavingAnUnenteredScopeKeepsTheCounterAtZero)
{
    platform::csrand(1);
    Kiln::LeaveRandomSideScope();
    Kiln::EnterRandomSideScope();
    Kiln::LeaveRandomSideScope();
    EXPECT_EQ(Kiln::NextRandomInt(), 41);
}

TEST(NextRandomInt, RestoreRewindsTheTwister)
{
    Kiln::SeedRandom(77);
    Kiln::RandomSideScope scope;
    Kiln::NextRandomInt();
    Kiln::SaveRandomState();
    const std::int32_t next = Kiln::NextRandomInt();
    for (int i = 0; i < 700; ++i)
        Kiln::NextRandomInt();
    Kiln::RestoreRandomState();
    EXPECT_EQ(Kiln::NextRandomInt(), next);
}

TEST(NextRandomInt, SideScopeIsLeftWhenAnExceptionPasses)
{
    platform::csrand(1);
    try {
        Kiln::RandomSideScope scope;
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(Kiln::NextRandomInt(), 41);
}

} // namespace

} // namespace random_test
