// The main menu's pieces: the fade screen under explicit steps, the menu
// music timer's states on explicit time, the "sys(face, size)" font
// descriptions, the loading bar and the menu pictures.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/gui/menus/FadeScreen.h"
#include "game/gui/menus/MenuMusicTimer.h"
#include "game/gui/menus/MenuRenderables.h"
#include "game/logic/GameResources.h"
#include "support/game/gui/game_gui_fixture.h"

namespace menu_pieces_test {

namespace {

using namespace gamegui;
namespace kv = talvo::kiln_game::kv_engine;

// Fade screens. -----------------------------------------------------------------

class FadeScreenTest : public GameGuiFixture {
protected:
    // The owner gets the same 800 x 600 as the picture in Draw(), so the sampled pixel lies inside
    // the faded area.
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        owner = std::make_shared<talvo::kiln::BasicScreen>();
        owner->control().set_dimensions({800, 600});
        games->push(owner);
        games->calculate();
    }
    // Null when the top screen is something other than a fade, which is how the tests notice that
    // a fade has gone.
    kv::FadeScreen* Top() { return dynamic_cast<kv::FadeScreen*>(games->top().get()); }
    // Needs a fade on top, since Top() is dereferenced unchecked. The picture starts blank, so the
    // top byte of the sampled pixel is the opacity the fade drew, from 0 to 255.
    void Draw()
    {
        auto picture = guitest::BlankImage(800, 600);
        Kiln::ImageGraphics g(picture.get());
        Top()->draw(&g);
        last_alpha = guitest::PixelAt(*picture, 5, 5) >> 24;
    }

    std::shared_ptr<talvo::kiln::BasicScreen> owner;
    std::uint32_t last_alpha = 0;
    int calls = 0;
};

TEST_F(FadeScreenTest, AFadeOutDarkensRunsTheCallbackOnceDarkAndFadesBackIn)
{
    games->push_popup(std::make_shared<kv::FadeScreen>(
        *owner, 0.05f, [this] { ++calls; }, true));
    std::vector<std::uint32_t> alphas;
    int updates = 0;
    // The cap of 20 ends the loop if the callback doesn't come, and the check after it then fails
    // instead of hanging.
    while (calls == 0 && ++updates < 20) {
        games->calculate();
        // The callback may run inside calculate(), so both conditions are tested again before
        // drawing; the update that runs it adds no sample.
        if (Top() && calls == 0) {
            Draw();
            alphas.push_back(last_alpha);
        }
    }
    EXPECT_EQ(calls, 1);
    // 0.01 of 0.05 s is a fifth, and a fifth of 255 is 51. Full darkness is sampled while calls is
    // still 0, so the callback comes in a later update than the first fully dark frame.
    EXPECT_EQ(alphas, (std::vector<std::uint32_t>{51, 102, 153, 204, 255})) << "one step of 0.01 s per update";
    games->calculate(); // the fade in is pushed and runs
    ASSERT_NE(Top(), nullptr);
    EXPECT_FALSE(Top()->ended());
    Draw();
    EXPECT_LT(last_alpha, 255u) << "clearing";
    // Ten updates are twice the five steps of the fade in, which leaves room for the push and the
    // pop.
    for (int i = 0; i < 10; ++i)
        games->calculate();
    EXPECT_EQ(games->top(), owner) << "both fades gone";
    EXPECT_EQ(calls, 1);
}

TEST_F(FadeScreenTest, AFadeEndsWhenItsTimeRunsOutEvenIfNeverDrawn)
{
    for (float duration : {0.03f, 0.0f, -1.0f}) {
        calls = 0;
        games->push_popup(std::make_shared<kv::FadeScreen>(
            *owner, duration, [this] { ++calls; }, false));
        int updates = 0;
        // The body runs first because the popup may not be on the stack until calculate(); a plain
        // while could see the owner on top and stop at once. Passes that end with the owner on top
        // are not counted in updates.
        do
            games->calculate();
        while (games->top() != owner && ++updates < 50);
        EXPECT_EQ(calls, 1) << duration;
        EXPECT_LE(updates, duration > 0 ? 5 : 2) << duration;
    }
}

// The menu music timer. --------------------------------------------------------

class MusicLog {
public:
    // The functions are given by position: play, stop, is playing, fade in, fade out. They capture
    // this, so the log must outlive the timer that gets them.
    kv::MenuMusicFunctions functions()
    {
        return {[this](std::int32_t id, int offset, bool no_loop) {
                    calls.push_back("play " + std::to_string(id) + " " + std::to_string(offset) + " " +
                                    (no_loop ? "once" : "loop"));
                    playing = true;
                },
                [this](std::int32_t id) {
                    calls.push_back("stop " + std::to_string(id));
                    playing = false;
                },
                [this](std::int32_t) { return playing; },
                [this](std::int32_t id, int offset, double, bool) {
                    calls.push_back("fade_in " + std::to_string(id) + " " + std::to_string(offset));
                    playing = true;
                },
                [this](std::int32_t id, bool stop, double) {
                    calls.push_back("fade_out " + std::to_string(id) + (stop ? " stop" : ""));
                    playing = false;
                }};
    }
    std::vector<std::string> calls;
    // Set by the recorded calls, and cleared by the tests to act out a piece that has come to its
    // end.
    bool playing = false;
};

TEST(MenuMusicTimer, TheMusicRestartsAMinuteAfterItEndedAndNotWhilePlaying)
{
    MusicLog music;
    {
        kv::MenuMusicTimer timer(music.functions());
        timer.set_music(7);
        EXPECT_EQ(timer.state(), kv::MenuMusicTimer::playing);
        // 61 s would use up the whole minute if the countdown ran during play, so an unchanged 60
        // shows that it stands still.
        timer.update(61); // still playing: no countdown
        EXPECT_EQ(timer.countdown(), 60.0f);
        music.playing = false;
        timer.update(30);
        EXPECT_EQ(timer.state(), kv::MenuMusicTimer::waiting);
        EXPECT_EQ(timer.countdown(), 30.0f);
        // The second half brings the countdown from 30 to 0, and the music starts again in this
        // same update.
        timer.update(30);
        EXPECT_EQ(timer.state(), kv::MenuMusicTimer::playing);
        timer.set_music(7); // the same: nothing
    }
    // The timer's scope has closed, so the stop made by its destructor is in the list as well.
    EXPECT_EQ(music.calls, (std::vector<std::string>{"play 7 0 once", "play 7 0 once", "stop 7"}));
}

TEST(MenuMusicTimer, FadingInGivesHalfAMinuteOfGrace)
{
    MusicLog music;
    kv::MenuMusicTimer timer(music.functions());
    timer.set_music(3);
    music.playing = false;
    timer.update(1); // ended: waiting
    timer.fade_out();
    EXPECT_EQ(timer.state(), kv::MenuMusicTimer::faded_out) << "a waiting music is not faded but counts as faded";
    timer.fade_in();
    EXPECT_EQ(timer.grace(), 30.0f);
    // The recorded fade_in set playing to true, so the end of the music has to be acted out a
    // second time.
    music.playing = false;
    timer.update(1);
    EXPECT_EQ(timer.state(), kv::MenuMusicTimer::playing) << "played again at once during the grace";
    // 40 s exceeds what is left of the 30 s of grace, which stops at 0 and doesn't go negative.
    timer.update(40);
    EXPECT_EQ(timer.grace(), 0.0f);
    // The timer is still alive here, so there is no stop entry. The fade out left none either, as
    // nothing was playing then.
    EXPECT_EQ(music.calls, (std::vector<std::string>{"play 3 0 once", "fade_in 3 -1", "play 3 0 once"}));
}

TEST(MenuMusicTimer, NoMusicDoesNothing)
{
    MusicLog music;
    {
        kv::MenuMusicTimer timer(music.functions());
        timer.set_music(-1);
        timer.update(100);
        timer.fade_out();
        timer.fade_in();
        EXPECT_EQ(timer.state(), kv::MenuMusicTimer::idle);
    }
    EXPECT_TRUE(music.calls.empty());
}

// System font descriptions. ------------------------------------------------------

TEST(SysFont, DescriptionsGiveAFaceAndASize)
{
    struct Case {
        const char* text;
        std::optional<kv::SysFontDescription> expected;
    };
    // A missing size becomes 12, 80 is capped at 50, and a size that isn't a number gives 0, which
    // still counts as a description. Arguments after the second are ignored, as is text around the
    // call, but the closing bracket and a face are required.
    const Case cases[] = {{"sys(Arial, 14)", kv::SysFontDescription{"Arial", 14}},
                          {"sys( Times New Roman )", kv::SysFontDescription{"Times New Roman", 12}},
                          {"sys(Arial,80)", kv::SysFontDescription{"Arial", 50}},
                          {"sys(Arial, big)", kv::SysFontDescription{"Arial", 0}},
                          {"sys(Arial, 9, 3)", kv::SysFontDescription{"Arial", 9}},
                          {"xsys(Verdana,10)y", kv::SysFontDescription{"Verdana", 10}},
                          {"sys Arial, 14", std::nullopt},
                          {"sys(Arial, 14", std::nullopt},
                          {"(Arial, 14)", std::nullopt},
                          {"sys()", std::nullopt},
                          {"sys(,,)", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(kv::parse_sys_font(c.text), c.expected) << c.text;
}

// Loading progress and menu pictures. --------------------------------------------

TEST_F(GameGuiFixture, WithoutItsAnimationTheLoadingProgressIsABar)
{
    // Declared before the renderable that uses it and counts as its user, so it is destroyed after
    // it.
    kv::SharedLoadingAnimation shared([](const std::string&) { return nullptr; });
    kv::LoadingProgressRenderable progress(shared);
    EXPECT_EQ(shared.users(), 1);
    progress.set_progress(0.5f);
    auto picture = guitest::BlankImage(800, 600);
    Kiln::ImageGraphics g(picture.get());
    // The blue serves twice: it shows up in the fill and the rest of the bar, and it must still be
    // set after draw() has used white and red.
    g.SetColor(Kiln::Color(0, 0, 255));
    progress.draw(g);
    EXPECT_EQ(guitest::PixelAt(*picture, 10, 10), 0xFF0000FFu) << "the fill in the current colour";
    // The bar is centred on x = 400, so at 0.5 the change of colour lies between the samples at
    // 350 and 450.
    EXPECT_EQ(guitest::PixelAt(*picture, 350, 300), 0xFFFFFFFFu) << "the white half of the bar";
    EXPECT_EQ(guitest::PixelAt(*picture, 450, 300), 0xFF0000FFu) << "the rest";
    EXPECT_EQ(guitest::PixelAt(*picture, 300, 290), 0xFFFF0000u) << "the red frame";
    EXPECT_EQ(g.GetColor().mBlue, 255) << "the colour kept";
}

TEST_F(GameGuiFixture, AMenuPictureWithNeitherImageNorAnimationStaysEmpty)
{
    auto resources = std::make_shared<talvo::kiln_game::GameResources>("data", "data", "fonts", "gui", "sounds");
    kv::MenuRenderable picture("menu/back", resources);
    EXPECT_FALSE(picture.load());
    // A failed load still ends the unloaded state; unload() is what brings it back.
    EXPECT_FALSE(picture.unloaded());
    picture.unload();
    EXPECT_TRUE(picture.unloaded());
    // Drops the test's own pointer to the resources; a load after that must still return false.
    resources.reset();
    EXPECT_FALSE(picture.load());
}

} // namespace

} // namespace menu_pieces_test
