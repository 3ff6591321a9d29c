/*
 * Shows a laid-out text as the picture of a material object and restyles it as properties change.
 * on_resources_ready builds the markup, then registers updaters with two property holders on one
 * path, one for the level and one for the language. Most setters change the markup and mark the
 * renderable dirty; the box and the alignments go to the renderable itself. create_renderable
 * wraps the same markup, so it needs the markup to exist first. Detaching drops the holders and
 * the markup, after which the markup setters do nothing.
 */
#include "game/world/objects/TextSceneObject.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/EditorSelecters.h"
#include "studio/kiln_gui/controls/TextMarkup.h"
#include "talvo/Text.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The markup as the text renderable draws it.
class MarkupLayout : public TextLayout {
public:
    // Shares the markup with the scene object, so a later change of text, font or colour shows
    // without a new layout, and the layout can outlive the object's own reference.
    explicit MarkupLayout(std::shared_ptr<kiln::TextMarkup> markup) : markup_(std::move(markup)) {}
    math::Dimensions2<int> dimensions() override { return markup_->dimensions(); }
    void draw(Kiln::Graphics& graphics, int x, int y) override
    {
        // The position is kept in the shared markup, so it is set anew before each draw.
        markup_->set_position({x, y});
        markup_->draw(&graphics);
    }

private:
    std::shared_ptr<kiln::TextMarkup> markup_;
};

// Fonts of the game resources while they exist.
class GameResourcesFontLoader : public kiln::TextMarkup::FontLoader {
public:
    // Holds the resources weakly, so a markup does not keep them alive; once they are gone, load
    // gives a null font.
    explicit GameResourcesFontLoader(std::weak_ptr<GameResources> resources) : resources_(std::move(resources)) {}
    std::shared_ptr<Kiln::Font> load(const std::string& name) override
    {
        const auto resources = resources_.lock();
        return resources ? resources->font(name) : nullptr;
    }

private:
    std::weak_ptr<GameResources> resources_;
};

// Images named in the text: the scene's pictures.
class TMImageLoader : public kiln::TextMarkup::ImageLoader {
public:
    explicit TMImageLoader(std::shared_ptr<ScenePictures> pictures) : pictures_(std::move(pictures)) {}
    std::shared_ptr<Kiln::Image> load(const std::string& name) override
    {
        // A scene without pictures gives a null image for whatever name the text mentions.
        return pictures_ ? pictures_->image(name) : nullptr;
    }

private:
    std::shared_ptr<ScenePictures> pictures_;
};

// Walks from object to scene, game and session. A break at any step gives an empty pointer, so
// callers must check the result of lock().
std::weak_ptr<GameResources> game_resources_of(const logic::BaseSceneObject& object)
{
    const logic::BaseScene* scene = object.scene();
    const logic::BaseGame* game = scene ? scene->game() : nullptr;
    const logic::BaseGameSession* session = game ? game->session() : nullptr;
    return session ? session->game_resources() : nullptr;
}

} // namespace

int text_alignment(const std::string& text, const char* far_side)
{
    // The far side depends on the axis: "right" gives 2 for a horizontal setting, but 0 when the
    // far side passed in is "bottom".
    if (text == "center")
        return 1;
    return text == far_side ? 2 : 0;
}

TextSceneObject::TextSceneObject() = default;

TextSceneObject::TextSceneObject(const std::string& name, std::int32_t deep_level) : MaterialSceneObject(name, deep_level) {}

TextSceneObject::~TextSceneObject()
{
    // The holders go before the markup, since the updaters given to them write to it.
    lang_text_holder_.reset();
    text_holder_.reset();
    markup_.reset();
}

void TextSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    MaterialSceneObject::save(stream);
}

void TextSceneObject::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    // When the word cannot be read, the material body is not read either and the object stays as
    // it was.
    if (!stream.read_uint32(version))
        return;
    MaterialSceneObject::load(stream);
}

template <class Arg>
std::shared_ptr<talvo::properties::PropertyValueUpdaterBase>
TextSceneObject::text_updater(void (TextSceneObject::*member)(Arg))
{
    // The updater keeps a weak reference to the object and locks it on each call, so a value that
    // arrives after the object is gone is dropped. The cast holds because the reference comes from
    // this object's own weak_self.
    std::weak_ptr<RenderableSceneObject* const> self = weak_self();
    return std::make_shared<properties::PropertyValueUpdater<Arg>>([self, member](Arg value) {
        if (const auto alive = self.lock())
            (static_cast<TextSceneObject*>(*alive)->*member)(value);
    });
}

void TextSceneObject::text_changed()
{
    // No renderable yet is normal: one made later wraps the same markup and so starts with the
    // current text.
    if (const auto renderable = text_renderable_.lock())
        renderable->mark_dirty();
}

void TextSceneObject::set_text_key(const std::string& key)
{
    if (!markup_)
        return;
    kiln::Skin* skin = kiln::skin();
    // Without a skin there is no language text to look up, and the key itself is shown.
    markup_->set_text(skin ? skin->text(key) : to_wstring(key));
    text_changed();
}

void TextSceneObject::set_max_width(int width)
{
    if (!markup_)
        return;
    markup_->set_max_width(width);
    text_changed();
}

void TextSceneObject::set_lines_h_align(const std::string& text)
{
    if (!markup_)
        return;
    markup_->set_lines_h_align(text_alignment(text, "right"));
    text_changed();
}

void TextSceneObject::set_h_align(const std::string& text)
{
    // Stored even when no renderable exists, because create_renderable copies the value into the
    // one it makes. The vertical alignment works the same way.
    h_align_ = text_alignment(text, "right");
    if (const auto renderable = text_renderable_.lock())
        renderable->set_h_align(h_align_);
}

void TextSceneObject::set_v_align(const std::string& text)
{
    v_align_ = text_alignment(text, "bottom");
    if (const auto renderable = text_renderable_.lock())
        renderable->set_v_align(v_align_);
}

void TextSceneObject::set_font(const std::string& name)
{
    if (!markup_)
        return;
    const auto resources = game_resources_of(*this).lock();
    // A missing session or missing resources set a null font rather than keep the previous one.
    markup_->set_font(resources ? resources->font(name) : nullptr);
    text_changed();
}

void TextSceneObject::set_color(const Kiln::Color& color)
{
    if (!markup_)
        return;
    markup_->set_color(color);
    text_changed();
}

void TextSceneObject::set_line_offset(int offset)
{
    if (!markup_)
        return;
    markup_->set_line_offset(offset);
    text_changed();
}

void TextSceneObject::set_box(const math::Dimensions2<int>& box)
{
    // The box lives in the renderable alone; a value that comes before there is one is not kept
    // here.
    if (const auto renderable = text_renderable_.lock()) {
        renderable->set_box_size(box.width, box.height);
        renderable->mark_dirty();
    }
}

void TextSceneObject::on_resources_ready()
{
    // Built before the base step, because create_renderable answers with an empty renderable while
    // there is no markup. The loaders are set before any text or font arrives.
    markup_ = std::make_shared<kiln::TextMarkup>();
    markup_->set_font_loader(std::make_shared<GameResourcesFontLoader>(game_resources_of(*this)));
    markup_->set_image_loader(std::make_shared<TMImageLoader>(scene_pictures()));
    MaterialSceneObject::on_resources_ready();
    // The box follows "dimensions" in design mode only; elsewhere this updater is not registered.
    if (design_mode() && prop_holder_)
        properties::get_dimensions(*prop_holder_, "dimensions", {1, 1}, text_updater(&TextSceneObject::set_box));

    const std::string path = property_path() + "/text";
    // Without a property holder of its own, the object looks for its level properties under the
    // scene's name.
    text_holder_ =
        std::make_shared<kiln::KilnPropertyHolder>(path, prop_holder_ ? prop_holder_->property_manager_id() : scene_name());
    // Same path, other property manager: font, colour and line offset can differ by language while
    // key, width and alignment stay with the level.
    lang_text_holder_ = std::make_shared<kiln::KilnPropertyHolder>(path, std::string(kiln::lang_property_manager_id));
    // The returned values are not used here; a property reaches the markup or the renderable
    // through its updater. The defaults are an empty key, a wrap width of 1024, left and top
    // alignment, opaque white and no extra line offset.
    text_holder_->get_string("text_key", "", text_updater(&TextSceneObject::set_text_key));
    text_holder_->get_int("max_width", 1024, text_updater(&TextSceneObject::set_max_width));
    text_holder_->get_string("lines_h_align", "left", text_updater(&TextSceneObject::set_lines_h_align));
    text_holder_->get_string("h_align", "left", text_updater(&TextSceneObject::set_h_align));
    text_holder_->get_string("v_align", "top", text_updater(&TextSceneObject::set_v_align));
    lang_text_holder_->get_string("font", "", text_updater(&TextSceneObject::set_font));
    properties::get_color(*lang_text_holder_, "color", Kiln::Color(255, 255, 255, 255),
                          text_updater(&TextSceneObject::set_color));
    lang_text_holder_->get_int("line_offset", 0, text_updater(&TextSceneObject::set_line_offset));

    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance()) {
        std::weak_ptr<RenderableSceneObject* const> self = weak_self();
        // The selecter hands over a text, not a key, so it goes straight into the markup without
        // the skin lookup of set_text_key. It checks the markup too, since the object may be alive
        // but already detached.
        registry->set(text_holder_->id(), "text_key",
                      kiln::SkinTextPropertyValueSelecter::create([self](const std::wstring& text) {
                          const auto alive = self.lock();
                          auto* object = alive ? static_cast<TextSceneObject*>(*alive) : nullptr;
                          if (!object || !object->markup_)
                              return;
                          object->markup_->set_text(text);
                          object->text_changed();
                      }));
        // These choices are the words text_alignment is called with; a word outside them would
        // fall back to 0, left or top.
        registry->set(text_holder_->id(), "lines_h_align",
                      properties::make_strings_selecter("left; center; right", false, false, false));
        registry->set(text_holder_->id(), "h_align",
                      properties::make_strings_selecter("left; center; right", false, false, false));
        registry->set(text_holder_->id(), "v_align",
                      properties::make_strings_selecter("top; center; bottom", false, false, false));
    }
    if (const auto renderable = text_renderable_.lock()) {
        // A 1 x 1 designer box takes the size of the text, once the text is
        // known.
        if (design_mode() && prop_holder_) {
            const math::Dimensions2<int> box = properties::get_dimensions(*prop_holder_, "dimensions", dimensions_);
            const math::Dimensions2<int> size = markup_->dimensions();
            // With a box of 1 x 1 and a text of 240 x 36, the property becomes 240 x 36. A box of
            // 300 x 80 is left alone, and a text with zero width or height leaves the box at 1 x
            // 1.
            if (box.width == 1 && box.height == 1 && size.width > 0 && size.height > 0)
                prop_holder_->set_dimensions(size);
        }
        renderable->mark_dirty();
        renderable->update(0.0f);
    }
}

std::shared_ptr<SceneObjectRenderableInterface> TextSceneObject::create_renderable(const ScenePictures& pictures)
{
    // Reached before the resources are ready or after detaching; the caller still gets a valid
    // object to hold.
    if (!markup_)
        return std::make_shared<EmptySceneObjectRenderable>();
    auto made = std::make_shared<TextSceneObjectRenderable>(std::make_shared<MarkupLayout>(markup_), deep_level_);
    made->set_h_align(h_align_);
    made->set_v_align(v_align_);
    // Kept weakly: the caller owns the renderable, and the setters reach it for as long as it
    // lives.
    text_renderable_ = made;
    if (design_mode()) {
        const std::string id = sub_scene_resource_id(sub_scene_, resource_id_);
        const std::shared_ptr<Kiln::Image> picture = pictures.image(id);
        // The designer is warned when the object's picture is missing or is not exactly 1 x 1, for
        // example 1 x 2. The text renderable is returned all the same.
        if (!picture || picture->GetWidth() != 1 || picture->GetHeight() != 1) {
            const std::string text = "Текстовый объект ( " + id + " ) должен быть связан с пустым объектом";
            platform::message_box(nullptr, platform::utf16_from_utf8(text), u"Warning",
                                  platform::MB_OK | platform::MB_ICONWARNING);
        }
    }
    return made;
}

void TextSceneObject::on_game_detached()
{
    MaterialSceneObject::on_game_detached();
    // The selecter is cleared while the holder still exists, because the holder's id is needed to
    // find the entry.
    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance())
        if (text_holder_)
            registry->set(text_holder_->id(), "text_key", nullptr);
    lang_text_holder_.reset();
    text_holder_.reset();
    markup_.reset();
}

} // namespace talvo::kiln_game::kv_engine
