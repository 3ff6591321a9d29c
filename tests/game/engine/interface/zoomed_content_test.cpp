// Zoomed close-ups: the password holders and the note pad that brings the
// code into its scene (once per scene), the picture with a live text, the
// keypad (digit limit, erase, wrong and right codes compared byte for byte,
// its messages and its one success), the factory's content-type table, its
// record, and the success actions that run on the scene only while it
// lives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/engine/interface/EnterQuestPasswordControl.h"
#include "game/engine/interface/ImageWithTextControl.h"
#include "game/engine/interface/InterfaceClasses.h"
#include "game/engine/interface/ZoomedContentFactory.h"
#include "game/engine/mini_games/MiniGameClasses.h"
#include "game/engine/mini_games/PasswordHolders.h"
#include "game/logic/MiniGameCreation.h"
#include "game/logic/PersistentFactories.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "studio/kiln_gui/controls/Input.h"
#include "studio/kiln_gui/controls/StaticImage.h"
#include "support/game/world/interface_harness.h"
#include "support/stream_bytes.h"
#include "talvo/Factory.h"
#include "talvo/Text.h"
#include "talvo/Vitality.h"
#include "talvo/io/Stream.h"

namespace zoomed_content_test {

namespace {

using namespace guidetest;
using Bytes = testsupport::StreamBytes;
using testsupport::load;
using testsupport::saved;

// Builds one scene, hall, from short XML settings and solid pictures, then drives the zoomed
// controls by direct calls and reads the results back from their fields, child controls and sizes.
// PictureSet hands out the pictures and gives null for an id it lacks. The code travels from a
// note pad to a holder in the scene, and from that holder through the factory into a keypad; a
// right submit comes back out as an action recorded by the harness's screen. The tests share the
// fixture's game, scene and factory, which must be in place before the factory is asked for
// content.
class PictureSet : public kv::SceneResourcesObject {
public:
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        // A find leaves the map as the test filled it; operator[] would insert an empty entry for
        // an unknown id and does not compile in a const method.
        const auto found = pictures.find(id);
        return found == pictures.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<Kiln::Image>> pictures;
};

// The controls get their nodes by path, such as root/scenes/hall/objects/note. The note's text has
// its key and place here, while its font and color come from the language settings under the same
// path, so a renamed node must be renamed in both.
const char* const scene_settings = R"(<root><scenes><hall><objects>
  <note content_type="static_text" image="note_bg"><text text_key="root/texts/@note" position="2; 3" dimensions="40; 10"/></note>
  <photo content_type="static_image" image="photo"/>
  <zoom><computer><enter_password image="pad_bg">
    <incorrect_password image="error_bg"/>
    <print_done image="done_bg"/>
    <success actions="show_object"><show_object name="printer"/></success>
  </enter_password></computer></zoom>
</objects></hall></scenes></root>)";

// Must follow the nesting of enter_password in the settings above. The ids of the button nodes are
// checked as this path plus a suffix.
const char* const keypad_path = "root/scenes/hall/objects/zoom/computer/enter_password";

class Zoomed : public InterfaceHarness {
protected:
    void SetUp() override
    {
        // The harness comes up first, because the settings, fonts and game that follow are
        // installed through it.
        InterfaceHarness::SetUp();
        Properties(
            "<root/>",
            R"(<root><scenes><hall><objects><note><text font="small" color="10; 20; 30"/></note></objects></hall></scenes></root>)",
            {{"hall", scene_settings}});
        Fonts({{"small", 4}});
        game = std::make_shared<GameDouble>();
        scene = std::make_shared<SceneDouble>("hall");
        pictures = std::make_shared<PictureSet>();
        // The sizes all differ, so a test can tell by dimensions alone which picture a control
        // took: 50 by 20 is the error picture, 70 by 25 the done picture.
        pictures->pictures = {{"note_bg", solid_image(60, 30)},
                              {"photo", solid_image(7, 5)},
                              {"pad_bg", solid_image(120, 90)},
                              {"error_bg", solid_image(50, 20)},
                              {"done_bg", solid_image(70, 25)}};
        // The set is both an object of the scene and its resources pointer. It therefore counts in
        // object_count, which is why tests on this scene compare with an earlier count and not
        // with a fixed number.
        scene->add(pictures);
        scene->resources = pictures;
        game->enter(scene);
        factory = std::make_shared<kv::ZoomedContentFactory>();
        // The factory looks for the password holder in the scene the game is in, so the hall is
        // entered and the factory added before the session starts.
        game->add_game_object(factory);
        Start(game);
    }
    void TearDown() override
    {
        // The fixture drops its own references before the harness goes down, so that they do not
        // keep game objects alive past the services they were started on.
        factory.reset();
        game.reset();
        scene.reset();
        pictures.reset();
        InterfaceHarness::TearDown();
    }

    // Makes a keypad directly, without the factory or a holder in the scene. No success callback
    // is set here; a test that counts successes sets its own.
    std::shared_ptr<kv::EnterQuestPasswordControl> Keypad(const std::string& code)
    {
        return std::make_shared<kv::EnterQuestPasswordControl>(keypad_path, code, pictures);
    }
    // Presses the digit buttons' handler once per character and does not submit. Digits must hold
    // '0' to '9' alone: '7' becomes 7, but a character below '0' would wrap to a huge unsigned
    // value.
    static void Type(kv::EnterQuestPasswordControl& keypad, const std::string& digits)
    {
        for (char c : digits)
            keypad.on_digit(static_cast<unsigned>(c - '0'));
    }

    std::shared_ptr<GameDouble> game;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<PictureSet> pictures;
    std::shared_ptr<kv::ZoomedContentFactory> factory;
};

// --- password holders -----------------------------------------------------------------

TEST_F(Zoomed, HolderAndNotePadRecords)
{
    kv::PasswordHolderSceneObject holder("40719");
    EXPECT_EQ(saved(holder), std::string(Bytes().u32(0).str("40719")));
    kv::PasswordHolderSceneObject loaded;
    load(loaded, Bytes().u32(7).str("0042"));
    EXPECT_EQ(loaded.code(), "0042") << "the version word is read and ignored";
    // The length promises nine characters and two follow. The object still holds 0042 from the
    // load before, so the empty code shows that a failed read clears the old value instead of
    // keeping it.
    load(loaded, Bytes().u32(0).u32(9).raw("12"));
    EXPECT_EQ(loaded.code(), "") << "a cut record leaves no code";

    kv::NotePadPrintPasswordHolderSceneObject pad("note_pad", 3);
    kv::InventoryItemSceneObject item("note_pad", 3);
    // The pad's record is a version word followed by the complete record of a plain inventory item
    // made with the same arguments. The holder's code is no part of it.
    EXPECT_EQ(saved(pad), Bytes().u32(0).raw(saved(item)).data());
    kv::NotePadPrintPasswordHolderSceneObject read_back;
    load(read_back, saved(pad));
    EXPECT_EQ(read_back.slot_name(), "note_pad");
}

TEST_F(Zoomed, TheSavedClassesAnswerToBothNames)
{
    talvo::kiln_game::PersistentFactories factories;
    talvo::kiln_game::kv_engine::MiniGameCreators creators;
    kv::bind_interface_classes(factories);
    kv::bind_mini_game_classes(factories, creators);
    // The two bind calls only fill the local table; find_factory can see the classes once
    // register_all has run, so it must follow both.
    factories.register_all();
    const struct {
        const char* name;
        const std::type_info& type;
    } cases[] = {
        {"class talvo::kiln_game::kv_engine::ZoomedContentFactory", typeid(kv::ZoomedContentFactory)},
        {"class talvo::kelvane::ZoomedContentFactory", typeid(kv::ZoomedContentFactory)},
        {"class talvo::kiln_game::kv_engine::PasswordHolderSceneObject", typeid(kv::PasswordHolderSceneObject)},
        {"class talvo::kelvane::PasswordHolderSceneObject", typeid(kv::PasswordHolderSceneObject)},
        {"class talvo::kiln_game::kv_engine::NotePadPrintPasswordHolderSceneObject",
         typeid(kv::NotePadPrintPasswordHolderSceneObject)},
        {"class talvo::kelvane::NotePadPrintPasswordHolderSceneObject", typeid(kv::NotePadPrintPasswordHolderSceneObject)},
    };
    for (const auto& c : cases) {
        talvo::AbstractFactory* made = talvo::find_factory(c.name);
        ASSERT_NE(made, nullptr) << c.name;
        void* object = made->create_obj();
        // create_obj returns an untyped pointer, which cannot be cast to a base class without
        // knowing the real type. The factory that made the object does the conversion, and typeid
        // on the result then gives the dynamic class.
        talvo::io::Object* as_object = made->as_object(object);
        ASSERT_NE(as_object, nullptr);
        EXPECT_TRUE(typeid(*as_object) == c.type) << c.name;
        // The object goes back to the factory that made it, through the original untyped pointer
        // and not through as_object's result.
        made->destroy(object);
    }
    factories.unregister_all();
}

TEST_F(Zoomed, ANotePadBringsOneHolderWithTheGamesCodeIntoItsScene)
{
    // Taken before the pad is added, so the holder found later can only have come from the pad's
    // arrival in the scene.
    EXPECT_EQ(kv::find_password_holder(*scene), nullptr) << "no note pad, no holder";
    auto pad = std::make_shared<kv::NotePadPrintPasswordHolderSceneObject>("note_pad", 0);
    scene->add(pad);
    const auto holder = kv::find_password_holder(*scene);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->code(), "40719") << "the content sets no code: ours";
    EXPECT_EQ(scene->object_at(scene->object_count() - 1), holder) << "appended last";

    // Attached again (taken out and put back) and a second pad: still one.
    const std::size_t count = scene->object_count();
    // Removing and adding the pad again leaves the count where it was, and the second pad adds
    // one. A second holder from either step would make it count + 2 or more.
    scene->remove_object(pad.get());
    scene->add(pad);
    scene->add(std::make_shared<kv::NotePadPrintPasswordHolderSceneObject>("second_pad", 0));
    EXPECT_EQ(scene->object_count(), count + 1) << "the pads alone";
    // The same object as before, not a new holder that happens to carry the same code.
    EXPECT_EQ(kv::find_password_holder(*scene), holder);
}

TEST_F(Zoomed, TheGamesCodeIsAContentSettingAndASavedHolderKeepsItsOwn)
{
    // This first read has to come before the find below, because it is what creates the node in
    // the common settings.
    EXPECT_EQ(kv::builtin_print_password(), "40719");
    talvo::properties::Properties* common = talvo::kiln::common_property_manager()->find("root/common/print_password");
    ASSERT_NE(common, nullptr) << "the reading made the key with its default";
    common->property("code")->set_value("55555");
    // The changed value shows at the next call, so the function reads the setting again instead of
    // keeping its first answer.
    EXPECT_EQ(kv::builtin_print_password(), "55555");
    auto other = std::make_shared<SceneDouble>("cellar");
    // The holder is in the scene before the pad arrives, as after a load. The pad finds it and
    // adds nothing, so there are two objects and the code stays 12345 although the setting now
    // says 55555.
    other->add(std::make_shared<kv::PasswordHolderSceneObject>("12345"));
    other->add(std::make_shared<kv::NotePadPrintPasswordHolderSceneObject>("note_pad", 0));
    ASSERT_NE(kv::find_password_holder(*other), nullptr);
    EXPECT_EQ(kv::find_password_holder(*other)->code(), "12345");
    EXPECT_EQ(other->object_count(), 2u);
}

// --- the picture with a text --------------------------------------------------------------

TEST_F(Zoomed, APictureWithALiveText)
{
    kv::ImageWithTextControl control("root/scenes/hall/objects/note", pictures);
    EXPECT_EQ(control.dimensions(), (talvo::math::Dimensions2<int>{60, 30})) << "sized by its picture";
    EXPECT_EQ(control.text().text(), L"root/texts/@note") << "no skin: the key itself";
    // Left and top are the position "2; 3" of the text node, counted from the picture's corner.
    EXPECT_EQ(control.text().rect().left, 2);
    EXPECT_EQ(control.text().rect().top, 3);
    EXPECT_NE(control.text().font(), nullptr);
    // The language settings give three numbers, so alpha falls back to 255. The edit further down
    // gives four and sets alpha too.
    EXPECT_EQ(control.text().color(), Kiln::Color(10, 20, 30, 255));
    EXPECT_EQ(control.text().rect_alignment_hor(), 1);
    EXPECT_EQ(control.text().rect_alignment_ver(), 1);

    // Edits of the language file reach the shown control.
    talvo::properties::Properties* style = talvo::kiln::lang_property_manager()->find("root/scenes/hall/objects/note/text");
    ASSERT_NE(style, nullptr);
    style->property("color")->set_value("1; 2; 3; 4");
    EXPECT_EQ(control.text().color(), Kiln::Color(1, 2, 3, 4));
    style->property("font")->set_value("missing");
    // An unknown font name leaves the text without a font, and the control must still draw in that
    // state below.
    EXPECT_EQ(control.text().font(), nullptr);

    // The picture first, the text over it.
    auto target = std::make_shared<Kiln::MemoryImage>();
    target->Create(60, 30);
    // The target is cleared first, so whatever is found in its pixels afterwards was put there by
    // on_draw.
    target->ClearBits();
    Kiln::ImageGraphics graphics(target.get());
    control.on_draw(&graphics);
    // The first pixel is the top left corner, ahead of the text's origin at 2; 3, so it shows the
    // picture alone. The mask keeps the lowest color channel.
    EXPECT_GT(target->GetBits()[0] & 0xFF, 0xF0u) << "the white picture";

    // A path without a node still gives a usable control, with a null picture.
    kv::ImageWithTextControl bare("root/scenes/hall/objects/nothing", pictures);
    EXPECT_EQ(bare.image(), nullptr);
}

// --- the keypad --------------------------------------------------------------------------------

TEST_F(Zoomed, TheKeypadsFieldTakesTenDigitsAndErases)
{
    const auto keypad = Keypad("4071");
    EXPECT_EQ(keypad->dimensions(), (talvo::math::Dimensions2<int>{120, 90}));
    ASSERT_EQ(keypad->digit_buttons().size(), 10u);
    // Twelve digits are typed into a field that holds ten. The extra ones are dropped and do not
    // push the first ones out.
    Type(*keypad, "012345678912");
    EXPECT_EQ(keypad->field_text(), L"0123456789") << "the 11th and 12th are ignored";
    keypad->on_erase();
    EXPECT_EQ(keypad->field_text(), L"012345678");
    // Nine digits are left, so twelve erases empty the field and then hit it three more times
    // while empty.
    for (int i = 0; i < 12; ++i)
        keypad->on_erase();
    EXPECT_EQ(keypad->field_text(), L"") << "erasing an empty field does nothing";
}

TEST_F(Zoomed, TheButtonsTakeTheGamesPicturesAndTheirNodes)
{
    // The button pictures are registered before the keypad is made, since it picks them up while
    // it is built. Their sizes differ from each other, so a swapped picture would show.
    Images({{"buttons/submit_normal", solid_image(20, 10)}, {"buttons/number_button_3_normal", solid_image(8, 9)}});
    const auto keypad = Keypad("1");
    EXPECT_EQ(keypad->submit_button().first->dimensions(), (talvo::math::Dimensions2<int>{20, 10}));
    EXPECT_EQ(keypad->submit_button().first->parent(), keypad.get());
    // Each button is a pair of the control and its settings node. The erase button's node is
    // called backspace, and digit buttons are indexed by their digit, so entry 3 belongs to
    // button_3.
    EXPECT_EQ(keypad->submit_button().second->id(), std::string(keypad_path) + "/buttons/submit");
    EXPECT_EQ(keypad->erase_button().second->id(), std::string(keypad_path) + "/buttons/backspace");
    EXPECT_EQ(keypad->digit_buttons()[3].first->dimensions(), (talvo::math::Dimensions2<int>{8, 9}));
    EXPECT_EQ(keypad->digit_buttons()[3].second->id(), std::string(keypad_path) + "/buttons/button_3");
}

TEST_F(Zoomed, WrongCodesShowOneMessageThatAClickInsideDismisses)
{
    const auto keypad = Keypad("0042");
    Type(*keypad, "42");
    keypad->on_submit();
    ASSERT_NE(keypad->error_message(), nullptr) << "no numeric compare: 42 is not 0042";
    // The observers follow the life of the message and the catcher without owning them, so they
    // can tell that the second submit really destroyed the first pair and did not merely detach
    // it.
    talvo::VitalityObserver first_message(*keypad->error_message());
    talvo::VitalityObserver first_catcher(*keypad->error_catcher());
    keypad->on_submit();
    EXPECT_FALSE(first_message.alive()) << "a second wrong submit replaces the message";
    EXPECT_FALSE(first_catcher.alive());
    EXPECT_EQ(keypad->error_message()->parent(), keypad.get());
    EXPECT_EQ(keypad->error_catcher()->parent(), keypad.get());
    EXPECT_EQ(keypad->error_catcher()->dimensions(), (talvo::math::Dimensions2<int>{50, 20}));
    EXPECT_EQ(keypad->field_text(), L"42") << "the digits stay while the message shows";
    EXPECT_EQ(keypad->done_message(), nullptr);

    // The catcher takes every event; a press outside the message passes.
    talvo::kiln::Input input;
    // The message is 50 by 20, so 100, 80 lies outside it and 5, 5 inside. The outside press is
    // claimed by the filter but reported as not processed, and changes nothing.
    input.set_cursor_position({100, 80});
    talvo::kiln::SelectPressEvent outside(&input);
    EXPECT_TRUE(keypad->error_catcher()->filter_event(outside));
    EXPECT_FALSE(keypad->error_catcher()->process_event(outside));
    EXPECT_NE(keypad->error_message(), nullptr);
    input.set_cursor_position({5, 5});
    talvo::kiln::SelectPressEvent inside(&input);
    // The catcher is taken out of the keypad from within its own process_event, so the object has
    // to outlive that call. The message, which is not running any code, is released at once.
    EXPECT_TRUE(keypad->error_catcher()->process_event(inside));
    EXPECT_EQ(keypad->field_text(), L"");
    EXPECT_EQ(keypad->error_message(), nullptr);
    ASSERT_NE(keypad->error_catcher(), nullptr);
    EXPECT_EQ(keypad->error_catcher()->parent(), nullptr) << "detached, kept until replaced";
}

TEST_F(Zoomed, TheRightCodeSucceedsOnce)
{
    // The cases cover leading zeros, an empty code that matches an empty field, and a code that
    // fills the field to its limit of ten.
    const struct {
        std::string code;
        std::string typed;
    } cases[] = {{"0042", "0042"}, {"", ""}, {"9999999999", "9999999999"}};
    for (const auto& c : cases) {
        const auto keypad = Keypad(c.code);
        int successes = 0;
        keypad->set_on_success([&successes] { ++successes; });
        Type(*keypad, c.typed);
        keypad->on_submit();
        EXPECT_EQ(successes, 1) << c.code;
        EXPECT_TRUE(keypad->digit_buttons().empty());
        // The submit button loses its parent but the keypad still holds it, so the pointer is
        // valid after the success. The digit buttons are dropped altogether.
        EXPECT_EQ(keypad->submit_button().first->parent(), nullptr) << "detached, not shown";
        EXPECT_EQ(keypad->erase_button().first->parent(), keypad.get());
        ASSERT_NE(keypad->done_message(), nullptr);
        EXPECT_EQ(keypad->done_message()->dimensions(), (talvo::math::Dimensions2<int>{70, 25}));
        EXPECT_EQ(keypad->error_message(), nullptr);
        // The erase button still works on the field.
        keypad->on_digit(1);
        keypad->on_erase();
        // With 0042 the extra 1 goes in and the erase takes it out again, leaving 0042. With ten
        // nines the 1 is refused, so the erase removes a real digit and nine nines remain.
        const std::string kept = c.typed.size() < 10 ? c.typed : c.typed.substr(0, 9);
        EXPECT_EQ(keypad->field_text(), talvo::to_wstring(kept));
    }
}

// --- the factory -----------------------------------------------------------------------------

TEST_F(Zoomed, TheContentTypeChoosesTheControl)
{
    const std::string objects = "root/scenes/hall/objects/";
    EXPECT_EQ(factory->create_content("", objects + "note"), nullptr);
    EXPECT_EQ(factory->create_content("unknown", objects + "note"), nullptr);
    // The same type gives a keypad further down, once a holder is in the scene; without one there
    // is no code to compare with.
    EXPECT_EQ(factory->create_content("print_password", objects + "note"), nullptr) << "no holder in the scene";

    // The cast checks the class of the control, and the dimensions check that the path was used to
    // find its picture.
    const auto picture =
        std::dynamic_pointer_cast<talvo::kiln::StaticImage>(factory->create_content("static_image", objects + "photo"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->dimensions(), (talvo::math::Dimensions2<int>{7, 5}));
    const auto text =
        std::dynamic_pointer_cast<kv::ImageWithTextControl>(factory->create_content("static_text", objects + "note"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->dimensions(), (talvo::math::Dimensions2<int>{60, 30}));

    // Two holders are added to show which one counts: the search stops at the first, so 111 opens
    // the keypad and 222 is not looked at.
    scene->add(std::make_shared<kv::PasswordHolderSceneObject>("111"));
    scene->add(std::make_shared<kv::PasswordHolderSceneObject>("222"));
    const auto keypad = std::dynamic_pointer_cast<kv::EnterQuestPasswordControl>(
        factory->create_content("print_password", objects + "photo"));
    ASSERT_NE(keypad, nullptr);
    Type(*keypad, "111");
    keypad->on_submit();
    EXPECT_NE(keypad->done_message(), nullptr) << "the first holder's code";

    // Registering a type that is already in the table replaces its creator. A creator may return
    // null, and create_content passes that on.
    factory->register_creator("static_image", [](talvo::kiln::KilnPropertyHolder&) { return nullptr; });
    EXPECT_EQ(factory->create_content("static_image", objects + "photo"), nullptr) << "replaced";
    // Saved after the table was changed, yet the record is the version word alone: creators are
    // not stored and must be registered again by code.
    EXPECT_EQ(saved(*factory), std::string(Bytes().u32(0)));
}

TEST_F(Zoomed, TheSuccessActionsRunOnTheLiveSceneOnly)
{
    scene->add(std::make_shared<kv::PasswordHolderSceneObject>("7"));
    // The path is empty here and the keypad still finds its success actions, so it uses its own
    // node in the scene's settings and not the path of the object that was clicked.
    auto keypad = std::dynamic_pointer_cast<kv::EnterQuestPasswordControl>(factory->create_content("print_password", ""));
    ASSERT_NE(keypad, nullptr);
    Type(*keypad, "7");
    keypad->on_submit();
    ASSERT_EQ(screen->kinds(), (std::vector<std::string>{"show_object"})) << "the list of the keypad's node";

    // The scene goes while a second keypad is open: nothing runs.
    keypad = std::dynamic_pointer_cast<kv::EnterQuestPasswordControl>(factory->create_content("print_password", ""));
    ASSERT_NE(keypad, nullptr);
    // The session and the fixture both hold the game and scene, so both must let go before the
    // scene can die. The keypad was made earlier and outlives them.
    session->detach_game();
    game.reset();
    scene.reset();
    pictures.reset();
    Type(*keypad, "7");
    keypad->on_submit();
    // The one entry is from the first keypad. The second still accepts the code and shows its done
    // message, but its actions find no scene to run on.
    EXPECT_EQ(screen->kinds().size(), 1u);
    EXPECT_NE(keypad->done_message(), nullptr);
}

} // namespace

} // namespace zoomed_content_test
