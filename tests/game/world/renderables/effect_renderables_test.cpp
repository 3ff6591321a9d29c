// The effect renderables: particles following a picture (offset, drawn in
// front of it, left where they were when the picture goes, ending when
// spent) and the take stars without their picture.

#include <gtest/gtest.h>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/world/renderables/EffectRenderables.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/services/ObjectControllers.h"
#include "studio/kiln_gui/controls/Control.h"
#include "support/game/world/service_doubles.h"

namespace effect_renderables_test {

namespace {

using namespace servicetest;

// With lives this short the particles run out after a few steps of 0.05. The loop that waits for
// their end allows 200 such steps, so reaching that limit means the renderable did not end.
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
    kv::ParticlesRenderable particles(nullptr, short_burst(), 3);
    EXPECT_EQ(particles.deep_level(), 3);
    // Attaching places the emitter at once, without an update: 100 + 10 = 110 across and 100 - 5 =
    // 95 down. The drawing level is read after the first update, when it is the picture's 7 plus
    // 1.
    particles.attach_to(picture, {10, -5});
    const talvo::kiln::ParticleEmitter* emitter = particles.particles().emitter(0);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->x(), 110.0f);
    EXPECT_EQ(emitter->y(), 95.0f);
    particles.update(0.05f);
    EXPECT_EQ(particles.deep_level(), 8) << "just in front of the picture";

    picture->at = {200, 50};
    particles.update(0.05f);
    EXPECT_EQ(particles.particles().emitter(0)->x(), 210.0f);

    // The picture is moved after its removal on purpose. If it were still followed, the emitter
    // would jump to 0 + 10 = 10 instead of staying at 210.
    picture->remove();
    picture->at = {0, 0};
    particles.update(0.05f);
    EXPECT_EQ(particles.particles().emitter(0)->x(), 210.0f) << "the particles stay where they were";
    // The count bounds the loop, so a renderable that never ends fails the check below instead of
    // hanging the test.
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
    // This drops the last owner before any update has run. The level therefore stays the 0 given
    // at construction and is never taken from the picture.
    brief.reset();
    orphan.update(0.05f);
    EXPECT_EQ(orphan.deep_level(), 0);
}

TEST(EngineSceneObjectEffects, MakesParticlesThatFollowThroughTheFaceAndWaves)
{
    kv::EngineSceneObjectEffects effects;
    // No settings file and no running game: an emitter without picture.
    const std::shared_ptr<kv::ParticlesRenderableFace> made = effects.make_particles("sparks", "missing.psi");
    auto particles = std::dynamic_pointer_cast<kv::ParticlesRenderable>(made);
    ASSERT_TRUE(particles);
    auto picture = std::make_shared<Picture>();
    picture->at = {40, 60};
    // The offset goes in through the interface, while the position can only be read from the
    // concrete type, hence the cast above. 40 + 3 gives 43 and 60 - 4 gives 56, again without an
    // update.
    made->attach(picture, 3, -4);
    EXPECT_EQ(particles->emitter_position().x, 43);
    EXPECT_EQ(particles->emitter_position().y, 56);
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::RenderableSceneObjectWaveController>(effects.make_wave_controller("sway")));
}

TEST(TakeItemParticlesRenderable, WithoutItsStarPictureItRemovesItselfAtOnce)
{
    // The item has no image and the stars get no picture. The removal happens during construction,
    // so no update is needed to see it.
    auto item = std::make_shared<talvo::kiln_game::ImageRenderable>(nullptr, 4);
    kv::TakeItemParticlesRenderable stars(nullptr, item, 1);
    EXPECT_TRUE(stars.is_removed());
    EXPECT_FALSE(stars.particles().not_empty());
}

} // namespace

namespace {

using namespace servicetest;

// A font with round numbers, so that centring can be worked out by hand: ten pixels for each
// character, height 10, ascent 8. It paints nothing but records each call, which also shows how
// often the band was built.
class Font : public Kiln::Font {
public:
    int GetAscent() override { return 8; }
    int GetHeight() override { return 10; }
    int StringWidth(const std::wstring& text) override { return int(text.size()) * 10; }
    void DrawString(Kiln::Graphics&, int x, int y, const std::wstring& text, const Kiln::Color&,
                    const Kiln::IntRect&) override
    {
        drawn.push_back({x, y, text});
    }
    std::unique_ptr<Kiln::Font> Duplicate() override { return std::make_unique<Font>(); }
    struct Call {
        int x, y;
        std::wstring text;
    };
    std::vector<Call> drawn;
};

class CameraBand : public worldtest::WorldFixture {
protected:
    InstalledServices services;
};

TEST_F(CameraBand, FadesInWhenNoDialogIsOpenAndOutAfterHiding)
{
    auto scene = std::make_shared<kv::KelvaneScene>("hall");
    // The scene hands out its dialog manager by its base type. The test needs the double behind it
    // to open and close a dialog.
    auto* dialogs = dynamic_cast<enginetest::DialogDouble*>(&scene->dialog_manager());
    ASSERT_NE(dialogs, nullptr);
    kv::FindCameraTaskRenderable band(scene);
    talvo::kiln::Control dialog;
    dialogs->control = &dialog;
    band.update(1.0f);
    EXPECT_EQ(band.alpha(), 0.0f) << "not while a dialog is open";
    dialogs->control = nullptr;
    // The fade-in gains 0.5 a second and stops at 1. Had the second spent under the open dialog
    // counted, the first value here would already be 1.
    for (float expected : {0.5f, 1.0f, 1.0f}) {
        band.update(1.0f);
        EXPECT_EQ(band.alpha(), expected);
    }
    // Hiding runs at 2 a second, four times the speed of the fade-in: 1 - 0.25 * 2 = 0.5, and the
    // next quarter second reaches 0 and removes the band.
    band.start_hiding();
    band.update(0.25f);
    EXPECT_EQ(band.alpha(), 0.5f);
    EXPECT_FALSE(band.is_removed());
    band.update(0.25f);
    EXPECT_TRUE(band.is_removed()) << "gone within half a second";

    kv::FindCameraTaskRenderable orphan(scene);
    // Both bands were made from this scene, so the reset only ends it because neither of them owns
    // it.
    scene.reset();
    orphan.update(0.1f);
    EXPECT_TRUE(orphan.is_removed()) << "ends with its scene";
}

TEST_F(CameraBand, TheBandIsBuiltOnceWithTheTextCentred)
{
    auto scene = std::make_shared<kv::KelvaneScene>("hall");
    kv::FindCameraTaskRenderable band(scene);
    Kiln::MemoryImage target;
    target.Create(16, 16);
    Kiln::ImageGraphics graphics(&target);
    band.draw(graphics);
    EXPECT_EQ(band.band(), nullptr) << "no font: nothing to build";
    auto font = std::make_shared<Font>();
    band.set_height(40);
    band.set_text(L"Find it");
    band.set_font(font);
    band.draw(graphics);
    ASSERT_NE(band.band(), nullptr);
    // The width is the band's own 800 and does not follow the target, which is only 16 pixels
    // wide.
    EXPECT_EQ(band.band()->GetWidth(), 800);
    EXPECT_EQ(band.band()->GetHeight(), 40);
    EXPECT_EQ(band.band()->ReadPixel(3, 3).mAlpha, 125);
    ASSERT_EQ(font->drawn.size(), 1u);
    // "Find it" has 7 characters, so it is 70 wide and starts at 365. The y handed to the font is
    // the baseline: a top margin of 15 plus the ascent of 8 gives 23.
    EXPECT_EQ(font->drawn[0].x, (800 - 70) / 2);
    EXPECT_EQ(font->drawn[0].y, (40 - 10) / 2 + 8);
    band.draw(graphics);
    EXPECT_EQ(font->drawn.size(), 1u) << "kept until a setting changes";
    // A new colour makes the next draw build the band again, seen as a second recorded text call.
    band.set_color(Kiln::Color(255, 255, 255, 255));
    band.draw(graphics);
    EXPECT_EQ(font->drawn.size(), 2u);
}

} // namespace

} // namespace effect_renderables_test
