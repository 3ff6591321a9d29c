// Script text renderables: the members that act on the live text renderable
// only, the alignment names, fonts from the game's resources, texts from the
// main skin, and a text renderable that starts empty after each attach.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "framework/graphics/Font.h"
#include "scripting/bindings/EngineClasses.h"
#include "scripting/bindings/LuaTextRenderableWrapper.h"
#include "studio/kiln/gui/Skin.h"
#include "support/ErrorLogCapture.h"
#include "support/core_fixture.h"
#include "support/scripting/core_bindings_fixture.h"
#include "support/scripting/lua_engine_doubles.h"

namespace lua_text_renderables_test {

namespace {

using namespace scripting_test;
using talvo::kiln::TextMarkup;

// The least a font needs to exist. The tests compare fonts by pointer, so it carries no glyphs or
// size.
struct PlainFont : Kiln::Font {
    std::unique_ptr<Kiln::Font> Duplicate() override { return std::make_unique<PlainFont>(); }
};

class TextRenderables : public CoreBindingsFixture {
protected:
    void SetUp() override
    {
        CoreBindingsFixture::SetUp();
        // The comma chains both classes into one registration, with the base ahead of the class
        // derived from it.
        luabind::module(L)[(kv::lua_renderable_class(), kv::lua_text_renderable_class())];
        // Handed out as its base, as the scripts' add_text_renderable does.
        set_global("t", std::static_pointer_cast<kv::LuaRenderableWrapperBase>(wrapper));
        // From here on the list's detach_all, attach_all and purge act on this wrapper, and text()
        // finds its live renderable in the fake game.
        list.add(wrapper);
    }
    void TearDown() override
    {
        // The main skin is global to the process. Left in place, it would break a later test that
        // expects the "no skin" error.
        talvo::kiln::skin_testing::reset_skins();
        CoreBindingsFixture::TearDown();
    }

    // Returns the newest renderable made, so after another attach it is a different object than
    // before. At least one must have been made, since back() of an empty vector is undefined.
    PlainTextRenderable& text() { return static_cast<PlainTextRenderable&>(*game->held.back()); }

    // Declared before the wrapper because the wrapper's initializer takes it, and members are
    // initialized in the order of their declaration.
    std::shared_ptr<FakeLayers> game = std::make_shared<FakeLayers>("game");
    std::shared_ptr<kv::LuaTextRenderableWrapper> wrapper = std::make_shared<kv::LuaTextRenderableWrapper>(game);
    kv::LuaRenderableList list;
};

TEST_F(TextRenderables, EachSetterReachesTheMarkupOrTheBoxAndAsksForANewLayout)
{
    const auto big = std::make_shared<PlainFont>();
    game->font_source->fonts["big"] = big;
    // The order of the cases matters, as each starts from the state the previous one left. An
    // unknown alignment name falls back to 0, and it follows a non-zero value so that the change
    // is visible: lines go 1, 2, then 0 for 'Center' with a capital. 'bottom' is unknown
    // horizontally and 'right' vertically. A colour part of 256 reads back as 0, not as 255, and a
    // left-out alpha is 255.
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"t:set_max_width(120)", "width 120"},
        {"t:set_max_width(-1)", "width -1"},
        {"t:set_lines_h_align('center')", "lines 1"},
        {"t:set_lines_h_align('right')", "lines 2"},
        {"t:set_lines_h_align('Center')", "lines 0"},
        {"t:set_h_align('right')", "h 2"},
        {"t:set_h_align('center')", "h 1"},
        {"t:set_h_align('bottom')", "h 0"},
        {"t:set_v_align('bottom')", "v 2"},
        {"t:set_v_align('center')", "v 1"},
        {"t:set_v_align('right')", "v 0"},
        {"t:set_color(10, 20, 30)", "colour 10 20 30 255"},
        {"t:set_color(1, 2, 3, 4)", "colour 1 2 3 4"},
        {"t:set_color(256, 2, 3, 4)", "colour 0 2 3 4"},
        {"t:set_line_offset(6)", "offset 6"},
        {"t:set_dimensions(Dimensions(200, 40))", "box 200 40"},
        {"t:set_font('big')", "font big"},
    };
    for (const auto& c : cases) {
        // Taken before each call so that the check below demands exactly one request for a new
        // layout per setter.
        const int dirty = text().dirty;
        ASSERT_EQ(run(c.call), "") << c.call;
        const TextMarkup& markup = text().markup();
        const Kiln::Color& colour = markup.color();
        const std::string state[] = {
            "width " + std::to_string(markup.max_width()),
            "lines " + std::to_string(markup.lines_h_align()),
            "h " + std::to_string(text().h_align),
            "v " + std::to_string(text().v_align),
            "colour " + std::to_string(colour.mRed) + " " + std::to_string(colour.mGreen) + " " +
                std::to_string(colour.mBlue) + " " + std::to_string(colour.mAlpha),
            "offset " + std::to_string(markup.line_offset()),
            "box " + std::to_string(text().box.width) + " " + std::to_string(text().box.height),
            std::string("font ") + (markup.font() == big ? "big" : "other"),
        };
        EXPECT_NE(std::find(std::begin(state), std::end(state), c.expected), std::end(state)) << c.call;
        EXPECT_EQ(text().dirty, dirty + 1) << c.call;
    }
}

TEST_F(TextRenderables, FontsComeFromTheGameWhileItHasThem)
{
    const auto big = std::make_shared<PlainFont>();
    game->font_source->fonts["big"] = big;
    // The markup's own font tags ask the same resources.
    const auto& loader = text().markup().font_loader();
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->load("big"), big);
    EXPECT_EQ(loader->load("small"), nullptr);

    testsupport::ErrorLogCapture errors;
    // The known font goes first, so the null font afterwards shows that the failed lookup cleared
    // it instead of keeping "big". The script sees no error; the name of the font goes to the log.
    ASSERT_EQ(run("t:set_font('big') t:set_font('small')"), "");
    EXPECT_EQ(text().markup().font(), nullptr) << "an unknown font leaves the text without one";
    EXPECT_NE(errors.Text().find("small"), std::string::npos);

    // The loader taken earlier must not hold on to the resources: once the game has dropped them,
    // even "big", which it found before, gives null, and set_font clears the font without raising.
    game->font_source.reset();
    EXPECT_EQ(loader->load("big"), nullptr);
    ASSERT_EQ(run("t:set_font('big')"), "");
    EXPECT_EQ(text().markup().font(), nullptr);
}

TEST_F(TextRenderables, TextsComeFromTheMainSkinWithTheMatchingsReplaced)
{
    // Without a main skin the call raises a Lua error, and it asks for no layout, as the count at
    // the end shows.
    EXPECT_NE(run("t:set_text_key('root/hello')").find("no skin"), std::string::npos);

    // The files and the two paths have to be in place before the skin is created. The key
    // 'root/hello' follows the elements of the texts file.
    core_test::write_file("texts.xml", "<root><hello>Hello, %name%!</hello></root>");
    core_test::write_file("properties.xml", "<root/>");
    talvo::kiln::set_language_properties_path("properties.xml");
    talvo::kiln::set_language_texts_path("texts.xml");
    talvo::kiln::create_main_skin(nullptr);
    ASSERT_NE(talvo::kiln::skin(), nullptr);

    // Without a Matching the placeholder stays in the text as it is written in the file.
    ASSERT_EQ(run("t:set_text_key('root/hello')"), "");
    EXPECT_EQ(text().markup().text(), L"Hello, %name%!");
    ASSERT_EQ(run("m = Matching() m:match('%name%', 'Ada') t:set_text_key('root/hello', m)"), "");
    EXPECT_EQ(text().markup().text(), L"Hello, Ada!");
    // Two successful calls make two layout requests; the one that failed for want of a skin is not
    // among them.
    EXPECT_EQ(text().dirty, 2);
}

TEST_F(TextRenderables, TheTextLivesInTheRenderableAndTheBaseValuesInTheWrapper)
{
    // One call of each kind: position and deep level are kept by the wrapper, the maximum width
    // goes into the renderable's markup.
    ASSERT_EQ(run("t:set_position(Position(5, 6)) t:set_deep_level(7) t:set_max_width(50)"), "");
    EXPECT_EQ(game->made, std::vector<std::string>{"game text"});
    EXPECT_EQ(text().markup().max_width(), 50);
    list.detach_all();
    EXPECT_TRUE(text().removed);
    // The calls succeed but have no effect. The fake still holds the removed renderable, which is
    // how its unchanged width of 50 can be read, and the line offset of 3 does not turn up after
    // the next attach either.
    ASSERT_EQ(run("t:set_max_width(80) t:set_line_offset(3)"), "") << "nothing to set while detached";
    EXPECT_EQ(text().markup().max_width(), 50);
    list.attach_all();
    ASSERT_EQ(game->held.size(), 2u);
    // text() now means the second renderable, which received the deep level and position again
    // from the wrapper.
    EXPECT_EQ(text().deep_level, 7) << "made at the stored deep level";
    EXPECT_EQ(text().at, talvo::math::PositionF(5, 6));
    // Compared with a fresh markup instead of a number, so the check holds whatever the default
    // width is.
    EXPECT_EQ(text().markup().max_width(), TextMarkup().max_width()) << "a new, empty text";
    EXPECT_EQ(text().markup().line_offset(), 0);
}

TEST_F(TextRenderables, WithoutTheGameNothingIsMadeAndADroppedWrapperRaises)
{
    // An empty weak pointer stands for a game that is gone. No renderable is made, and
    // set_text_key returns quietly although there is no skin, where the attached "t" would raise.
    auto orphan = std::make_shared<kv::LuaTextRenderableWrapper>(std::weak_ptr<kv::LuaRenderableOwner>());
    list.add(orphan);
    set_global("orphan", std::static_pointer_cast<kv::LuaRenderableWrapperBase>(orphan));
    EXPECT_EQ(run("orphan:set_max_width(3) orphan:set_font('x') orphan:set_text_key('a')\n"
                  "assert(not orphan:exist())"),
              "");

    ASSERT_EQ(run("t:remove()"), "");
    // Being dropped differs from being detached: after the purge the same setters raise instead of
    // doing nothing, and set_text_key reports "dropped" even though no skin exists.
    list.purge();
    for (const char* use : {"t:set_max_width(1)", "t:set_text_key('a')", "t:set_color(1, 2, 3)"})
        EXPECT_NE(run(use).find("dropped"), std::string::npos) << use;
}

} // namespace

} // namespace lua_text_renderables_test
