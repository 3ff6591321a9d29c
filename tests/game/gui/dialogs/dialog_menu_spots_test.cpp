// The balloon, question, frame-animation and 3-D animation spots of dialog
// pages: balloon layout and flips, answer keys, conditions, hover and
// choice, the frame grid of a sheet, and the pixel hit test of a 3-D spot.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/dialogs/BaloonSettings.h"
#include "game/gui/dialogs/DialogManager.h"
#include "game/gui/dialogs/DialogPageAnimationSpots.h"
#include "game/gui/dialogs/DialogPageBaloonSpot.h"
#include "game/gui/dialogs/DialogPageButtonSpot.h"
#include "game/gui/dialogs/DialogResources.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"
#include "support/game/gui/game_gui_fixture.h"
#include "support/studio/a3d/a3d_scene.h"
#include "support/studio/kiln_gui/control_doubles.h"
#include "support/studio/kiln_gui/gui_probes.h"
#include "talvo/properties/PropertySet.h"

namespace dialog_menu_spots_test {

using namespace gamegui;

namespace {

// Serves images, animations and fonts from maps that a test fills by name; an unknown name gives
// null, which is how a missing resource is played. The lookups ignore the common flag.
class SpotResources : public gui::DialogResources {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    std::shared_ptr<Kiln::Image> image(const std::string& n, bool) override
    {
        const auto found = images.find(n);
        return found == images.end() ? nullptr : found->second;
    }
    std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string& n, bool) override
    {
        const auto found = animations.find(n);
        return found == animations.end() ? nullptr : found->second;
    }
    std::shared_ptr<Kiln::Font> font(const std::string& n, bool) override
    {
        const auto found = fonts.find(n);
        return found == fonts.end() ? nullptr : found->second;
    }
    // Keeps the flag as a suffix, so "a" and "a common" tell apart from where a spot gave its
    // resource back.
    void release(const std::string& n, bool common) override { released.push_back(n + (common ? " common" : "")); }
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
    std::map<std::string, std::shared_ptr<talvo::kiln::a3d::Animation>> animations;
    std::map<std::string, std::shared_ptr<Kiln::Font>> fonts;
    std::vector<std::string> released;
};

// Stands in for the action side: conditions hold unless their path is listed in failing, and
// running actions leaves a trace without doing anything.
class SpotDispatcher : public gui::DialogPageActionDispatcher {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    // Stores the size of the list, so runs has one entry per call even when the list is empty.
    void execute(const talvo::kiln_game::kv_engine::ActionPackets& actions) override { runs.push_back(actions.size()); }
    bool check_conditions(const std::string& path) override
    {
        // Noted before the result is known, so failed checks are counted too.
        checked.push_back(path);
        return failing.count(path) == 0;
    }
    std::vector<std::size_t> runs;
    std::vector<std::string> checked;
    std::set<std::string> failing;
};

// The picture starts out cleared, so that a test sets just the pixels a hit test should find.
std::shared_ptr<Kiln::MemoryImage> Sheet(int width, int height)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    image->ClearBits();
    return image;
}

class MenuSpotsTest : public GameGuiFixture {
protected:
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        // The kinds go into a table shared beyond this fixture, and Make finds its spot classes
        // there.
        gui::register_dialog_page_menu_spot_kinds();
        resources.fonts["f"] = font;
    }
    void TearDown() override
    {
        // The resources are let go before the base fixture shuts down what they were made with;
        // the fixture's own font pointer has to be reset too, as the map is not its sole holder.
        resources.images.clear();
        resources.animations.clear();
        resources.fonts.clear();
        font.reset();
        // Replaces the entry of each kind by an empty one, so that later tests do not find the
        // spots registered here.
        for (const char* kind : {"baloon", "question", "animation", "animation_3d", "button"})
            gui::register_dialog_page_spot_kind(kind, {});
        GameGuiFixture::TearDown();
    }
    // Builds a spot the way a page does, by kind name, from a node under page_1. Kind and node
    // name are separate, so "baloon_2" can be a second node of kind "baloon". A test that needs
    // actions must assign reader before calling this.
    std::shared_ptr<gui::DialogPageSpot> Make(const std::string& kind, const std::string& name)
    {
        return gui::make_dialog_page_spot(kind, "root/d/page_1/" + name, talvo::kiln::common_property_manager_id, nullptr,
                                          &resources, nullptr, &dispatcher, reader, false);
    }
    SpotResources resources;
    SpotDispatcher dispatcher;
    gui::DialogActionListReader reader;
    std::shared_ptr<guitest::RecordingFont> font = std::make_shared<guitest::RecordingFont>(10, 13, 2, 10);
};

// Balloons. ---------------------------------------------------------------------

TEST_F(MenuSpotsTest, BalloonPointerTipLandsOnTheAnchorCentre)
{
    // Both balloons have the same anchor and pointer offset and differ in their flips and in
    // min_width, so the expected positions can be compared directly.
    RegisterManagers(R"(<root><tip a="1"/><d><page_1>
      <baloon text_key="hello" tooltip_base="root/tip" position="10; 40" dimensions="5; 10" pointer_offset="20; 30" min_width="300"/>
      <baloon_2 text_key="hello" tooltip_base="root/tip" position="10; 40" dimensions="5; 10" pointer_offset="20; 30" flip_horizontal="true" flip_vertical="true"/>
      </page_1></d></root>)",
                     R"(<root><d><page_1><baloon font="f"/><baloon_2 font="f"/></page_1></d></root>)");
    auto plain = std::dynamic_pointer_cast<gui::DialogPageBaloonSpot>(Make("baloon", "baloon"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->render(), nullptr);
    // Wrapped at 200, centred in the 300-wide text area.
    EXPECT_EQ(plain->picture_size().width, 300);
    // The anchor's centre is 10 + 5/2 = 12 and 40 + 10/2 = 45 in whole numbers. The tip lies 20;
    // 30 inside the picture, so the picture's corner goes to -8; 15.
    EXPECT_EQ(plain->position(), (Point2<int>{12 - 20, 45 - 30}));

    auto flipped = std::dynamic_pointer_cast<gui::DialogPageBaloonSpot>(Make("baloon", "baloon_2"));
    // Rendering has to come first, since the size and the flipped position follow from the
    // finished picture.
    ASSERT_NE(flipped->render(), nullptr);
    const Dimensions2<int> size = flipped->picture_size();
    EXPECT_EQ(size.width, 200);
    // When flipped, the tip is measured from the right and bottom edges. With a width of 200 it
    // sits at x 180 of the picture, so the left edge is 12 - 180 = -168.
    EXPECT_EQ(flipped->position(), (Point2<int>{12 - size.width + 20, 45 - size.height + 30}));
}

TEST_F(MenuSpotsTest, PointAtFlipsNearTheScreenEdges)
{
    // The edges that decide about a flip are those of the skin's screen, so its size is fixed here
    // for the points below.
    talvo::kiln::set_skin_screen_size(800, 600);
    RegisterManagers(R"(<root><tip a="1"/><d><page_1>
      <baloon text_key="hello" tooltip_base="root/tip" dimensions="2; 2" pointer_offset="0; 0" flip_horizontal="true" flip_vertical="true"/></page_1></d></root>)",
                     R"(<root><d><page_1><baloon font="f"/></page_1></d></root>)");
    auto spot = std::dynamic_pointer_cast<gui::DialogPageBaloonSpot>(Make("baloon", "baloon"));
    struct Case {
        Point2<int> point;
        bool horizontal;
        bool vertical;
    };
    // The balloon is 200 wide; whether it was flipped before decides in the middle.
    const Case cases[] = {
        {{100, 300}, false, true}, // left edge clears the flip
        {{700, 300}, true, true},  // right edge sets it
        {{400, 300}, true, true},  // the middle keeps it
        {{700, 5}, true, false},   // top edge
        {{700, 595}, true, true},  // bottom edge
    };
    // The cases run on one spot and depend on their order: the middle point expects true because
    // the right edge has just set it.
    for (const Case& c : cases) {
        spot->point_at(c.point);
        EXPECT_EQ(spot->flip_horizontal(), c.horizontal) << c.point.x << "," << c.point.y;
        EXPECT_EQ(spot->flip_vertical(), c.vertical) << c.point.x << "," << c.point.y;
        // No picture is left after a call, so one drawn with earlier flips cannot be shown.
        EXPECT_EQ(spot->picture(), nullptr);
    }
}

TEST_F(MenuSpotsTest, BalloonFallsBackOnTheCommonNodeButNotForItsAnchor)
{
    RegisterManagers(R"(<root><gui><dialog><baloons><common min_width="120" dimensions="70; 70"/></baloons></dialog></gui>
      <d><page_1><baloon/><baloon_2 min_width="90"/></page_1></d></root>)");
    // Has to run before the spots are made, because it provides the node they fall back on.
    gui::load_common_baloon_settings(gui::common_baloon_settings_path);
    auto inherits = std::dynamic_pointer_cast<gui::DialogPageBaloonSpot>(Make("baloon", "baloon"));
    auto own = std::dynamic_pointer_cast<gui::DialogPageBaloonSpot>(Make("baloon", "baloon_2"));
    // The first balloon has no min_width of its own and takes 120 from the common node; the second
    // keeps its 90.
    EXPECT_EQ(inherits->min_width(), 120);
    EXPECT_EQ(own->min_width(), 90);
    // Neither the balloon nor the common node sets this one, so it is the built-in default.
    EXPECT_EQ(inherits->max_width(), 200);
    // The anchor is read before the common node becomes the base: without
    // its own size it is a point, never the common node's size.
    EXPECT_EQ(inherits->anchor().dimensions(), (Dimensions2<int>{0, 0}));
    // Missing keys of the common node were written with their defaults.
    EXPECT_EQ(Stored(gui::common_baloon_settings_path, "pointer_offset", true), "0; 0");
    EXPECT_EQ(Stored(gui::common_baloon_settings_path, "color"), "0; 0; 0; 255");
    // Without a tooltip base there is no picture and no hit.
    EXPECT_EQ(inherits->render(), nullptr);
    EXPECT_FALSE(inherits->inside({0, 0}));
    gui::load_common_baloon_settings("");
}

TEST_F(MenuSpotsTest, DesignModeBalloonShowsItsEditorsTextAndPlacesTheEditorOnIt)
{
    RegisterManagers(R"(<root><tip a="1"/><d><page_1>
      <baloon text_key="root/hello" tooltip_base="root/tip" position="10; 40" dimensions="4; 4"/></page_1></d></root>)",
                     R"(<root><d><page_1><baloon font="f"/></page_1></d></root>)");
    // With these texts the key "root/hello" resolves to "Hi"; without texts a spot shows the key
    // itself.
    MakeTexts("<root><hello>Hi</hello></root>");
    // Made directly instead of through Make, to pass true as the last argument for design mode,
    // which brings the text editor.
    auto spot = std::make_shared<gui::DialogPageBaloonSpot>(&resources, nullptr, "root/d/page_1/baloon",
                                                            talvo::kiln::common_property_manager_id, true);
    ASSERT_NE(spot->text_editor(), nullptr);
    EXPECT_EQ(spot->text_editor()->spot()->text(), L"Hi");
    // The editor's rectangle is compared with the spot's layout below, so the balloon has to be
    // laid out by a render first.
    ASSERT_NE(spot->render(), nullptr);
    const talvo::kiln::SpotRect& editor = spot->text_editor()->spot()->rect();
    // The editor lies in the same coordinates as the spot, so the text area's offset inside the
    // balloon is added to the balloon's position.
    EXPECT_EQ(editor.left, spot->position().x + spot->text_position().x);
    EXPECT_EQ(editor.right - editor.left, 200);
    // The editor's own node is never written to the language file.
    EXPECT_TRUE(talvo::kiln::lang_property_manager()->find("for_remove/root/d/page_1/baloon/text_fake")->is_changed());
    // A font the editor asks for drops the picture.
    auto target = guitest::BlankImage(400, 200);
    Kiln::ImageGraphics graphics(target.get());
    spot->draw(graphics);
    // Makes sure that there is a picture to lose before the loader is tried.
    EXPECT_NE(spot->picture(), nullptr);
    gui::DialogPageBaloonSpotFontLoader loader(&resources, spot.get());
    EXPECT_EQ(loader.load("f"), font);
    // The old picture was drawn before this font was loaded, so it has to go for the next draw to
    // lay the text out again.
    EXPECT_EQ(spot->picture(), nullptr);
}

// Questions. --------------------------------------------------------------------

TEST_F(MenuSpotsTest, AnswerKeysComeFromTheQuestionsTextKey)
{
    RegisterManagers(R"(<root><d><page_1>
      <question text_key="root/dialogs/d/@q" answers="yes; no"/>
      <question_2 text_key="plain_key" answers="ok"/></page_1></d></root>)");
    auto at = std::dynamic_pointer_cast<gui::DialogPageQuestionSpot>(Make("question", "question"));
    ASSERT_NE(at, nullptr);
    // The last segment of the text key, "@q", is replaced by "answers". Each answer's key is this
    // base, then "/@" and the answer's name, so "yes" gives "root/dialogs/d/answers/@yes".
    EXPECT_EQ(at->answers_text_key_base(), "root/dialogs/d/answers");
    ASSERT_EQ(at->answers().size(), 2u);
    // Without a skin the text is the key itself.
    EXPECT_EQ(at->answers()[0]->text, L"root/dialogs/d/answers/@yes");
    EXPECT_EQ(at->answers()[1]->text, L"root/dialogs/d/answers/@no");
    auto plain = std::dynamic_pointer_cast<gui::DialogPageQuestionSpot>(Make("question", "question_2"));
    // A key without a path has no dialog part to build on, so the general base is used instead.
    EXPECT_EQ(plain->answers_text_key_base(), "root/dialogs/answers");
}

TEST_F(MenuSpotsTest, AnswersHiddenByConditionsTakeNoLine)
{
    RegisterManagers(
        R"(<root><d><page_1><question answers="a; b; c" lines_offset="5"/></page_1></d></root>)",
        R"(<root><d><page_1><question><answer_states><normal font="f"/><active font="f"/></answer_states></question></page_1></d></root>)");
    // Each answer is checked under the spot's path, then "actions", the answer's name and
    // "active". This makes b fail while a and c pass.
    dispatcher.failing.insert("root/d/page_1/question/actions/b/active");
    auto spot = std::dynamic_pointer_cast<gui::DialogPageQuestionSpot>(Make("question", "question"));
    ASSERT_EQ(spot->answers().size(), 2u);
    // The answer c moves up to index 1, so an index into answers() is not a position in the
    // property's list.
    EXPECT_EQ(spot->answers()[1]->name, "c");
    // All three were checked, the hidden one included.
    EXPECT_EQ(dispatcher.checked.size(), 3u);
    // One line of 13, the height given to the recording font, plus lines_offset: c stands directly
    // below a and no room is kept for b.
    EXPECT_EQ(spot->answer_rect(1).top - spot->answer_rect(0).top, 13 + 5);
}

TEST_F(MenuSpotsTest, HoverLightsOneAnswerAndAPressRunsIt)
{
    RegisterManagers(
        R"(<root><d><page_1><question answers="a; b" lines_offset="5"/></page_1></d></root>)",
        R"(<root><d><page_1><question><answer_states><normal font="f"/><active font="f"/></answer_states></question></page_1></d></root>)");
    auto spot = std::dynamic_pointer_cast<gui::DialogPageQuestionSpot>(Make("question", "question"));
    const gui::DialogPageQuestionSpot::Rect first = spot->answer_rect(0);
    const gui::DialogPageQuestionSpot::Rect second = spot->answer_rect(1);
    // The result is false even though an answer is hit, so the hover has to be read from hovered()
    // and not from the return value.
    EXPECT_FALSE(spot->on_mouse_move({second.left + 1, second.top + 1}));
    ASSERT_NE(spot->hovered(), nullptr);
    EXPECT_EQ(spot->hovered()->name, "b");
    // The state is an index into the answer states: 0 is normal and 1 is active.
    EXPECT_EQ(spot->answers()[1]->state, 1);
    // The press is given a different point from the last move and still reports that it was
    // handled.
    EXPECT_TRUE(spot->on_lb_down({0, 0}));
    // This question has no actions, yet the dispatcher is called; the entry counts the call and
    // not the packets.
    EXPECT_EQ(dispatcher.runs.size(), 1u);

    spot->on_mouse_move({first.left + 1, first.top});
    EXPECT_EQ(spot->hovered()->name, "a");
    // Moving on to another answer must put the previous one back to normal, or two would be lit at
    // once.
    EXPECT_EQ(spot->answers()[1]->state, 0);
    // The gap of lines_offset between two lines hovers nothing.
    spot->on_mouse_move({first.left + 1, first.bottom + 2});
    // The gap is 5 high, so two below the first line's bottom belongs to neither answer.
    EXPECT_EQ(spot->hovered(), nullptr);
    EXPECT_FALSE(spot->on_lb_down({first.left + 1, first.bottom + 2}));
    // With nothing hovered the press is not handled and the count stays where it was.
    EXPECT_EQ(dispatcher.runs.size(), 1u);
}

TEST_F(MenuSpotsTest, AnswerFontsAreHeldByTheSpot)
{
    RegisterManagers(
        R"(<root><d><page_1><question answers="a"/></page_1></d></root>)",
        R"(<root><d><page_1><question><answer_states><normal font="f"/></answer_states></question></page_1></d></root>)");
    auto spot = std::dynamic_pointer_cast<gui::DialogPageQuestionSpot>(Make("question", "question"));
    // A weak pointer sees whether the font is alive without keeping it so.
    std::weak_ptr<guitest::RecordingFont> watched = font;
    // The resources' cache lets the font go; the answer keeps drawing with it.
    resources.fonts.clear();
    // Together with clearing the map this removes the test's own references, so the font can
    // survive only through the spot.
    font.reset();
    ASSERT_FALSE(watched.expired());
    // The rectangle is measured with the font, so a filled one shows that the answer can still use
    // it.
    EXPECT_NE(spot->answer_rect(0), (gui::DialogPageQuestionSpot::Rect{}));
    // A state without a font: the answer has no rectangle.
    EXPECT_EQ(spot->answer_states()[1].font, nullptr);
}

// Frame animations. -------------------------------------------------------------

TEST_F(MenuSpotsTest, AnimationSpotCutsItsOwnGridFromASharedSheet)
{
    // Two spots share one sheet but cut it differently, one by 4 and 2, the other with an unusable
    // column count. The third names an image that does not exist.
    RegisterManagers(R"(<root><d><page_1><animation image="sheet" cols="4" rows="2" play_time="0.8"/>
      <animation_2 image="sheet" cols="0" rows="2"/><animation_3 image="missing"/></page_1></d></root>)");
    auto sheet = Sheet(256, 128);
    // A single opaque pixel at x 3, y 70, which lies in the sheet's second row of frames.
    sheet->GetBits()[70 * 256 + 3] = 0xFF000000;
    resources.images["sheet"] = sheet;
    auto grid = std::dynamic_pointer_cast<gui::DialogPageAnimationSpot>(Make("animation", "animation"));
    auto column = std::dynamic_pointer_cast<gui::DialogPageAnimationSpot>(Make("animation", "animation_2"));
    ASSERT_NE(grid, nullptr);
    // Zero columns are raised to 1, as the frame width is the sheet's width divided by this
    // number.
    EXPECT_EQ(column->cols(), 1);
    grid->build_animation();
    column->build_animation();
    ASSERT_NE(grid->animation(), nullptr);
    // 256 / 4 gives 64. The other spot's single column keeps the full 256, and its two rows halve
    // 128 to 64.
    EXPECT_EQ(grid->animation()->frame_size().width, 64);
    EXPECT_EQ(column->animation()->frame_size().width, 256);
    EXPECT_EQ(column->animation()->frame_size().height, 64);
    EXPECT_EQ(sheet->GetColumns(), 1) << "the shared image is not changed";
    // Building writes the frame's size back into the node, so the stored dimensions follow the
    // grid.
    EXPECT_EQ(Stored("root/d/page_1/animation", "dimensions", true), "64; 64");
    grid->update(0.1f);
    // Eight frames share 0.8 seconds, so 0.1 seconds leads to the second one. It is the frame
    // below the first, not the one beside it: the grid is walked down each column.
    EXPECT_EQ(grid->animation()->frame_rect(), (talvo::kiln::AnimationSpot::FrameRect{0, 64, 64, 64}));
    // The hit test looks at the sheet's own pixels.
    EXPECT_TRUE(grid->inside({3, 70}));
    EXPECT_FALSE(grid->inside({4, 70}));

    auto missing = std::dynamic_pointer_cast<gui::DialogPageAnimationSpot>(Make("animation", "animation_3"));
    // A missing image has to be survived here: the spot exists, never gets an animation and cannot
    // be hit.
    EXPECT_FALSE(missing->inside({0, 0}));
    EXPECT_EQ(missing->animation(), nullptr);
}

TEST_F(MenuSpotsTest, ChangingLoopRestartsTheAnimation)
{
    RegisterManagers(R"(<root><d><page_1><animation image="sheet" cols="4" rows="2"/></page_1></d></root>)");
    resources.images["sheet"] = Sheet(256, 128);
    auto spot = std::dynamic_pointer_cast<gui::DialogPageAnimationSpot>(Make("animation", "animation"));
    spot->build_animation();
    spot->update(0.3f);
    // Time is added up in whole milliseconds, so the 0.3 seconds passed to update read as 300.
    EXPECT_EQ(spot->animation()->time_ms(), 300);
    // Changed through the manager and not through the spot, as an editor would do it; the spot has
    // to notice by itself.
    talvo::kiln::common_property_manager()->find("root/d/page_1/animation")->property("loop")->set_value("true");
    // The change drops the animation at once but does not build a new one, so a caller has to
    // expect null until build_animation runs.
    EXPECT_EQ(spot->animation(), nullptr);
    spot->build_animation();
    // The 300 milliseconds are not carried over; the new loop setting starts from the beginning.
    EXPECT_EQ(spot->animation()->time_ms(), 0);
    EXPECT_TRUE(spot->animation()->loop());
}

// 3-D animations. ---------------------------------------------------------------

TEST_F(MenuSpotsTest, Animation3dSpotHitsOnlyItsOpaquePixels)
{
    using namespace a3d_scene;
    // The hit test looks at drawn pixels, so a rasterizer must be in place before the spot is
    // asked.
    Kiln::InstallSoftwareRasterizer();
    RegisterManagers(R"(<root><d><page_1><animation_3d animation="a" position="100; 50" unload_resource_on_die="true"/>
      <animation_3d_2 animation="none"/></page_1></d></root>)");
    Animation made;
    made.objects.push_back(pixel_quad("q", 0, 0, 8, 0, nullptr));
    // The spot works on the object that comes out of the round trip, so the texture is put on that
    // one afterwards and not on the original.
    std::shared_ptr<Animation> animation = round_trip(made);
    // Opaque on the left half, transparent on the right.
    animation->objects.at(0)->material.map.texture =
        texture(16, 16, [](int x, int) { return x < 8 ? 0xFFFF0000u : 0x00000000u; });
    resources.animations["a"] = animation;
    auto spot = std::dynamic_pointer_cast<gui::DialogPageAnimation3dSpot>(Make("animation_3d", "animation_3d"));
    ASSERT_NE(spot, nullptr);
    // Less the spot's position of 100; 50 this is the point 2; 3, on the opaque left half. The
    // next one is 6; 3, on the clear right half.
    EXPECT_TRUE(spot->inside({102, 53}));
    EXPECT_FALSE(spot->inside({106, 53})) << "a transparent pixel inside the bounding rectangle";
    // The same 2; 3 without the position is far away from the spot, so points are given in page
    // coordinates.
    EXPECT_FALSE(spot->inside({2, 3}));
    // With alpha 0 nothing is drawn but the time goes on.
    spot->set_alpha(0);
    spot->update(0.25f);
    // A spot that is faded out keeps pace with the page and does not jump back when it becomes
    // visible again.
    EXPECT_FLOAT_EQ(spot->render()->time(), 0.25f);
    spot->on_die();
    // Released because of unload_resource_on_die, and under the plain name, so not as a common
    // resource.
    EXPECT_EQ(resources.released, (std::vector<std::string>{"a"}));

    auto none = std::dynamic_pointer_cast<gui::DialogPageAnimation3dSpot>(Make("animation_3d", "animation_3d_2"));
    EXPECT_FALSE(none->inside({0, 0}));
    none->on_die();
    // Nothing was loaded for the second spot and it does not ask for unloading, so its death adds
    // no release.
    EXPECT_EQ(resources.released.size(), 1u);
}

// Buttons. ----------------------------------------------------------------------

TEST_F(MenuSpotsTest, ButtonSpotsAreRebuiltFromTheirListAndClicksRunTheActions)
{
    RegisterManagers(
        R"(<root><d><page_1><button button_spots="image; text_1; text_2; frame" position="10; 20" dimensions="64; 32">
      <actions actions="leave; take"/>
      <spots><image normal_image="pic"/><text_1/><text_2/></spots></button></page_1></d></root>)");
    // Turns each name in the list into one packet and checks that the spot hands over the path of
    // its own "actions" node. It is assigned before Make, since the spot reads its actions while
    // it is made.
    reader = [](const std::string& list, const std::string& path, const std::string&,
                talvo::kiln_game::kv_engine::ActionPackets& out) {
        EXPECT_EQ(path, "root/d/page_1/button/actions");
        out.clear();
        std::vector<std::string> names;
        talvo::kiln::split_list(names, list);
        for (const std::string& name : names)
            out.push_back(std::make_shared<talvo::kiln_game::NamedProperties>(name));
    };
    auto spot = std::dynamic_pointer_cast<gui::DialogPageButtonSpot>(Make("button", "button"));
    ASSERT_NE(spot, nullptr);
    // The property names four spots, but frame has no node below "spots" and yields none.
    ASSERT_EQ(spot->button().spots().size(), 3u);
    EXPECT_NE(std::dynamic_pointer_cast<gui::ImageButtonSpot>(spot->button().spots()[0].spot), nullptr);
    // "text_2" becomes a text spot although its name carries a number, so the kind is taken from
    // the part before it.
    EXPECT_NE(std::dynamic_pointer_cast<gui::TextButtonSpot>(spot->button().spots()[2].spot), nullptr);
    EXPECT_EQ(spot->position(), (Point2<int>{10, 20}));
    // The inner button has a position of its own, which has to follow the spot's.
    EXPECT_EQ(spot->button().position(), (Point2<int>{10, 20}));
    // An image child without "common_resource" takes its image as a common resource.
    EXPECT_EQ(Stored("root/d/page_1/button/spots/image", "common_resource", true), "true");
    ASSERT_EQ(spot->actions().size(), 2u);
    spot->on_click();
    // "leave; take" became two packets, and one click passes them on in a single call.
    EXPECT_EQ(dispatcher.runs, (std::vector<std::size_t>{2}));

    // Outside design mode there is no registry of editor choices.
    EXPECT_EQ(talvo::kiln::PropertyValueSelecterRegistry::instance(), nullptr);
    // From here on the test plays design mode: with the registry in place, new spots enter their
    // choices for the property editor.
    talvo::kiln::PropertyValueSelecterRegistry::create();
    // The first spot was made before there was a registry, so a second one is needed to see the
    // entry appear.
    auto edited = Make("button", "button");
    EXPECT_NE(talvo::kiln::PropertyValueSelecterRegistry::instance()->find("root/d/page_1/button", "button_spots"), nullptr);

    talvo::kiln::common_property_manager()->find("root/d/page_1/button")->property("button_spots")->set_value("text_1");
    // The spot made at the start reacts to the change and replaces its three spots instead of
    // adding to them.
    EXPECT_EQ(spot->button().spots().size(), 1u);
    EXPECT_EQ(spot->button_picture(), nullptr);
}

TEST_F(MenuSpotsTest, AFadingButtonLeavesTheControlTreeAndReturnsAtFullAlpha)
{
    RegisterManagers(R"(<root><d><page_1><button dimensions="64; 32"/></page_1></d></root>)");
    auto spot = std::make_shared<gui::DialogPageButtonSpot>(&resources, &dispatcher, reader, nullptr, "root/d/page_1/button",
                                                            talvo::kiln::common_property_manager_id);
    // Without a dialog control the button stays out of any tree.
    EXPECT_EQ(spot->button().parent(), nullptr);
    spot->render_button_image();
    ASSERT_NE(spot->button_picture(), nullptr);
    // The picture's size comes from the node's dimensions, not from any content, since this button
    // has no spots.
    EXPECT_EQ(spot->button_picture()->GetWidth(), 64);
    spot->set_alpha(0.5f);
    spot->update(0);
    // The update must cope with a missing control: there is no tree to put the button back into,
    // so it stays without a parent.
    EXPECT_EQ(spot->button().parent(), nullptr);
}

// The dialog manager's page editing in design mode. ----------------------------

TEST_F(MenuSpotsTest, DesignModeManagerMakesMissingDialogsAndEditsPagesAtItsUpdate)
{
    // The default has two pages, so the copy can be told from an empty dialog, and the insertion
    // has a page to move.
    RegisterManagers(R"(<root><common><default_dialog pages_count="2" deny_skip="0">
      <page_1 duration="1"/><page_2 duration="1"/></default_dialog></common></root>)");
    const std::string id = talvo::kiln::common_property_manager_id;
    const std::string base = "root/scenes/hall/dialogs/talk";
    // The last argument turns design mode on; without it there is no page editor, and callers have
    // to check for null.
    gui::DialogManager plain({}, reader, {}, false);
    EXPECT_EQ(plain.page_editor(), nullptr);

    gui::DialogManager manager({}, reader, {}, true);
    // The manager has no node for this path yet. By the end of the first update the dialog has
    // been made from the default and is running.
    manager.push_dialog(nullptr, nullptr, base, id, nullptr);
    manager.update(0);
    ASSERT_NE(manager.current_control(), nullptr);
    EXPECT_EQ(Stored(base, "pages_count", true), "2");
    EXPECT_EQ(Stored(base + "/page_2", "duration", true), "1");

    // The hook is needed just while the command asks its question. It is put back right after,
    // since the later update carries out the stored request without asking again.
    const auto previous =
        platform::set_message_box_hook([](const platform::message_box_request&) { return platform::IDYES; });
    ASSERT_NE(manager.page_editor(), nullptr);
    // Stores a request for index 0 and changes nothing yet. The pages must not be renumbered while
    // the running control still uses them.
    manager.page_editor()->on_page_menu_command("Insert Page", base + "/page_1");
    platform::set_message_box_hook(previous);
    // Watched, not compared by address: a new control may take the old one's.
    const std::weak_ptr<gui::DialogControl> before = manager.current_control();
    // Carries out the whole edit: the control is dropped, the page inserted and the dialog started
    // again, all within this one update.
    manager.update(0);
    EXPECT_EQ(Stored(base, "pages_count", true), "3");
    // The old pages 1 and 2 are now 2 and 3, so the second page's duration is found one number
    // higher.
    EXPECT_EQ(Stored(base + "/page_3", "duration", true), "1");
    ASSERT_NE(manager.current_control(), nullptr);
    EXPECT_TRUE(before.expired()) << "the dialog restarted";
    // The request is used up, so the next update will not insert another page.
    EXPECT_FALSE(manager.page_editor()->insert_request());
}

} // namespace
} // namespace dialog_menu_spots_test
