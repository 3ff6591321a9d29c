// The effect renderables: particles following a picture (offset, drawn in
// front of it, left where they were when the picture goes, ending when
// spent) and the take stars without their picture.

#include <gtest/gtest.h>

#include "game/engine/renderables/EffectRenderables.h"
#include "game/engine/renderables/ImageRenderable.h"
#include "service_doubles.h"

namespace {

using namespace servicetest;

// Lower and upper bounds of the life are equal, and so are start and end size, so nothing about
// the burst varies between runs and it is spent after a few steps of 0.05.
talvo::kiln::ParticleSettings short_burst()
{
    talvo::kiln::ParticleSettings settings;
    settings.emission = 50;
    settings.lifetime = 0.2f;
    settings.life_min = 0.1f;
    settings.life_max = 0.1f;
    settings.size_start = 1.0f;
    settings.size_end = 1.0f;
    return settings;
}

TEST(ParticlesRenderable, FollowsItsPictureUntilThePictureGoesAndEndsWhenSpent)
{
    auto picture = std::make_shared<Picture>();
    picture->at = {100, 100};
    picture->set_deep_level(7);
    // The level 3 holds only until the first update with a picture attached; from then on it is
    // the picture's level plus one, here 7 + 1 = 8.
    kv::ParticlesRenderable particles(nullptr, short_burst(), 3);
    EXPECT_EQ(particles.deep_level(), 3);
    particles.attach_to(picture, {10, -5});
    const talvo::kiln::ParticleEmitter* emitter = particles.particles().emitter(0);
    ASSERT_NE(emitter, nullptr);
    // Attaching already places the emitter, before any update: 100 + 10 and 100 - 5.
    EXPECT_EQ(emitter->x(), 110.0f);
    EXPECT_EQ(emitter->y(), 95.0f);
    particles.update(0.05f);
    EXPECT_EQ(particles.deep_level(), 8) << "just in front of the picture";

    picture->at = {200, 50};
    particles.update(0.05f);
    EXPECT_EQ(particles.particles().emitter(0)->x(), 210.0f);

    picture->remove();
    // Moving the picture after its removal makes a follower that still reads it show: x would
    // become 0 + 10 instead of staying at 210.
    picture->at = {0, 0};
    particles.update(0.05f);
    EXPECT_EQ(particles.particles().emitter(0)->x(), 210.0f) << "the particles stay where they were";
    // The limit of 200 updates turns particles that never end into a failed check instead of an
    // endless loop.
    int updates = 0;
    while (!particles.is_removed() && updates < 200) {
        particles.update(0.05f);
        ++updates;
    }
    EXPECT_TRUE(particles.is_removed()) << "ends when the particles are over";
    EXPECT_FALSE(particles.particles().not_empty());

    // Its picture freed: the emitter's end is no concern of the follower.
    auto brief = std::make_shared<Picture>();
    kv::ParticlesRenderable orphan(nullptr, short_burst(), 0);
    orphan.attach_to(brief, {1, 1});
    // The test drops its own reference before the first update, so the level stays at the
    // constructor's 0.
    brief.reset();
    orphan.update(0.05f);
    EXPECT_EQ(orphan.deep_level(), 0);
}

TEST(TakeItemParticlesRenderable, WithoutItsStarPictureItRemovesItselfAtOnce)
{
    auto item = std::make_shared<talvo::kiln_game::ImageRenderable>(nullptr, 4);
    kv::TakeItemParticlesRenderable stars(nullptr, item, 1);
    EXPECT_TRUE(stars.is_removed());
    EXPECT_FALSE(stars.particles().not_empty());
}

} // namespace
