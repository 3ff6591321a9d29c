/*
 * Draws an image with a text on top, both set up from a property node. The constructor reads the
 * image from the node at the given path and the text's key from its "text" child, while font and
 * colour come from the language properties under that child's id. Updaters bound to the control
 * pass these text values to the setters. The scene's resources are held weakly, so the control
 * does not keep them alive and has to lock them at each use.
 */
#include "game/engine/interface/ImageWithTextControl.h"

#include "framework/graphics/Image.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

// The owning scene's name selects the property manager; resources without a scene give an empty
// id.
std::string resources_manager_id(const SceneResourcesObject& resources)
{
    const logic::BaseScene* owner = resources.scene();
    return owner ? owner->name() : std::string();
}

ImageWithTextControl::ImageWithTextControl(const std::string& path, std::weak_ptr<SceneResourcesObject> resources)
    : resources_(std::move(resources))
{
    const std::shared_ptr<SceneResourcesObject> held = resources_.lock();
    const std::string manager = held ? resources_manager_id(*held) : std::string();
    text_holder_ = std::make_unique<talvo::kiln::PropertySpotHolder>(&text_, this, path + "/text", manager);
    // Built from the text holder's id, so the text holder has to exist first.
    style_holder_ =
        std::make_unique<talvo::kiln::KilnPropertyHolder>(text_holder_->id(), talvo::kiln::lang_property_manager_id);

    talvo::kiln::KilnPropertyHolder node(path, manager);
    if (held)
        image_ = held->image(node.get_string("image", ""));
    // Without an image the dimensions are left untouched.
    if (image_)
        set_dimensions({image_->GetWidth(), image_->GetHeight()});

    text_holder_->get_string("text_key", "", properties::make_string_property_value_updater([this](const std::string& key) {
                                 set_text_key(key);
                             }));
    style_holder_->get_string(
        "font", "", properties::make_string_property_value_updater([this](const std::string& name) { set_font(name); }));
    properties::get_color(
        *style_holder_, "color", Kiln::Color(0, 0, 0, 255),
        properties::make_color_property_value_updater([this](const Kiln::Color& color) { text_.set_color(color); }));
    text_.set_rect_alignment_hor(1);
    text_.set_rect_alignment_ver(1);
}

ImageWithTextControl::~ImageWithTextControl()
{
    // The holders hold updaters bound to this control: they go first.
    style_holder_.reset();
    text_holder_.reset();
}

void ImageWithTextControl::set_text_key(const std::string& key)
{
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    // Without a skin the key itself is shown as the text.
    text_.set_text(skin ? skin->text(key) : talvo::to_wstring(key));
}

void ImageWithTextControl::set_font(const std::string& name)
{
    const std::shared_ptr<SceneResourcesObject> held = resources_.lock();
    const logic::BaseScene* owner = held ? held->scene() : nullptr;
    // Fonts are found through the scene. If the resources or their scene are gone, the current
    // font stays.
    if (!owner)
        return;
    text_.set_font(scene_game_resources(*owner)->font(name));
}

void ImageWithTextControl::on_draw(Kiln::Graphics* g)
{
    // The image goes first, or it would cover the text.
    talvo::kiln::draw_image(image_.get(), g, 0, 0);
    text_.draw(g);
}

} // namespace talvo::kiln_game::kv_engine
