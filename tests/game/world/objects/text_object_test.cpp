// Text scene objects: the text by key laid out with the level's wrap width
// and placed in its box by the alignments, the language's settings, the
// design-mode box and warning, and the body around the material one.

#include <gtest/gtest.h>

#include "game/world/objects/TextSceneObject.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln_gui/controls/TextMarkup.h"
#include "support/game/world/objects_fixture.h"

namespace text_object_test {

namespace {

using namespace objectstest;
using kv::TextSceneObject;

class TextObjects : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // Images stand for words of known size; without a skin the key is
        // the text itself.
        pictures->images["w100"] = solid(100, 20);
        // Half the height of w100 and narrower, so a change of text shows in the measured size.
        pictures->images["w60"] = solid(60, 10);
        pictures->images["sign"] = solid(1, 1);
    }
    // Writes the settings under the object's text path before making it, because the layout is
    // ready as soon as the object is added.
    std::shared_ptr<TextSceneObject> text(const std::string& name, const std::string& key,
                                          const std::map<std::string, std::string>& settings = {})
    {
        set_value(path_of(name) + "/text", "text_key", key);
        for (const auto& [k, v] : settings)
            set_value(path_of(name) + "/text", k, v);
        return add(std::make_shared<TextSceneObject>(name, 0));
    }
};

// Without a box the text is aligned about the position itself: centring a 100 x 20 text on 50; 40
// gives 50 - 50 = 0 and 40 - 10 = 30. With a 200 x 60 box it is aligned inside: right and bottom
// give 50 + 200 - 100 = 150 and 40 + 60 - 20 = 80. Words that don't fit, such as "Center" with a
// capital or "right" as a vertical alignment, act as left and top.
TEST_F(TextObjects, PlacementByAlignmentAndBox)
{
    struct Case {
        const char* h;
        const char* v;
        const char* box; // design mode only
        int x, y;
    };
    const Case cases[] = {
        {"left", "top", nullptr, 50, 40},      {"center", "center", nullptr, 0, 30},
        {"right", "bottom", nullptr, -50, 20}, {"Center", "right", nullptr, 50, 40},
        {"center", "top", "200; 60", 100, 40}, {"right", "bottom", "200; 60", 150, 80},
        {"left", "center", "200; 60", 50, 60},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A fresh name for each case keeps the settings of one from reaching the next.
        const std::string name = "t" + std::to_string(i++);
        // Set before the object is made, since the box takes part in the placement only in this
        // mode.
        set_design_mode(c.box != nullptr);
        if (c.box)
            set_value(path_of(name), "dimensions", c.box);
        set_value(path_of(name), "position", "50; 40");
        auto object = text(name, "#image (w100)", {{"h_align", c.h}, {"v_align", c.v}});
        auto renderable = object->text_renderable();
        ASSERT_TRUE(renderable);
        EXPECT_EQ(renderable->picture().position().x, c.x) << c.h << " " << c.v;
        EXPECT_EQ(renderable->picture().position().y, c.y) << c.h << " " << c.v;
        // No update has been called yet, so the image must come from adding the object.
        ASSERT_TRUE(renderable->image()) << "rendered at once";
        EXPECT_EQ(renderable->image()->GetWidth(), 100);
    }
}

TEST_F(TextObjects, WrapWidthAndLanguageSettings)
{
    auto wide = text("wide", "#image (w100)#image (w100)");
    // The test never set this key, so the value shows that the object writes its default back into
    // the settings.
    EXPECT_EQ(value(path_of("wide") + "/text", "max_width"), "1024");
    EXPECT_EQ(wide->markup()->max_width(), 1024);
    EXPECT_EQ(wide->markup()->dimensions().width, 200);

    auto narrow = text("narrow", "#image (w100)#image (w100)", {{"max_width", "150"}, {"lines_h_align", "center"}});
    // Two words of 100 don't fit in 150, so they go on two lines: the width is that of one word
    // and the height is 2 x 20 = 40.
    EXPECT_EQ(narrow->markup()->dimensions().width, 100);
    EXPECT_EQ(narrow->markup()->dimensions().height, 40);
    EXPECT_EQ(narrow->markup()->lines_h_align(), 1);

    // A live edit lays the text out again at the next update.
    set_value(path_of("narrow") + "/text", "max_width", "500");
    auto renderable = narrow->text_renderable();
    // The new width of 500 holds both words on one line again, which makes the image 200 wide.
    renderable->update(0.0f);
    EXPECT_EQ(renderable->image()->GetWidth(), 200);
    set_value(path_of("narrow") + "/text", "text_key", "#image (w60)");
    renderable->update(0.0f);
    EXPECT_EQ(renderable->image()->GetWidth(), 60);

    // The language manager's settings.
    talvo::properties::PropertyManager* lang = manager(talvo::kiln::lang_property_manager_id);
    // The language settings live in a separate manager but under the same path as the object's own
    // text settings.
    auto* set = lang->find(path_of("narrow") + "/text");
    ASSERT_TRUE(set) << "the language holder made its keys";
    EXPECT_TRUE(set->own_property("line_offset"));
    set->own_property("color")->set_value("10; 20; 30");
    // Green is the second of the three numbers. The markup has it without an update of the
    // renderable.
    EXPECT_EQ(narrow->markup()->color().mGreen, 20);
}

TEST_F(TextObjects, DesignModeSizesAOnePixelBoxAndWarnsAboutAWrongPicture)
{
    set_design_mode(true);
    std::vector<std::u16string> warnings;
    // Stands in for the real message box, so the test does not wait for a user, and keeps each
    // text for checking.
    platform::set_message_box_hook([&](const platform::message_box_request& request) {
        warnings.push_back(request.text);
        return 1;
    });
    set_value(path_of("sign"), "dimensions", "1; 1");
    auto sign = text("sign", "#image (w60)");
    EXPECT_TRUE(warnings.empty()) << "a 1 x 1 picture is right";
    EXPECT_EQ(value(path_of("sign"), "dimensions"), "60; 10") << "a 1 x 1 box takes the text's size";

    set_value(path_of("note"), "dimensions", "30; 30");
    // No 1 x 1 picture is set up under this name, so adding the object warns once. Its box is not
    // 1 x 1 either, so the text's 60 x 10 does not replace it.
    auto note = text("note", "#image (w60)");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(u"( note )"), std::u16string::npos);
    EXPECT_EQ(value(path_of("note"), "dimensions"), "30; 30") << "another size is left alone";
    platform::set_message_box_hook({});
}

// Needs no fixture, as saving and loading work on objects that were never added to a hall.
TEST(TextSceneObject, BodyIsAWordThenTheMaterialBody)
{
    TextSceneObject text("label", 0);
    kv::MaterialSceneObject material("label", 0);
    const std::string bytes = saved(text);
    EXPECT_EQ(bytes, std::string(Bytes().i32(0)) + saved(material));
    TextSceneObject back;
    // The leading word is 1234 here and not the 0 that saving writes: loading steps over it
    // whatever its value. The name read afterwards shows that the material body began at the right
    // byte.
    EXPECT_TRUE(load(back, std::string(Bytes().i32(1234)) + saved(material)));
    EXPECT_EQ(back.name(), "label");
}

} // namespace

} // namespace text_object_test
