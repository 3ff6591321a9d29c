/*
 * Runs a push button in the scene: cursor and mouse events change its picture, and a completed
 * click sets off its actions. A press sets pressed_, which outlasts the cursor leaving; the
 * release reads it, acts if the point is on the button, and clears it. The actions come from the
 * property tree through a holder that is made on attach and dropped on detach. Each override calls
 * the material object's own version first.
 */
#include "game/world/objects/ButtonSceneObject.h"

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

ButtonSceneObject::ButtonSceneObject() = default;

ButtonSceneObject::ButtonSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level)
{
}

ButtonSceneObject::~ButtonSceneObject() = default;

void ButtonSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    MaterialSceneObject::save(stream);
}

void ButtonSceneObject::load(talvo::io::IStream& stream)
{
    // The version has to be read to reach the material record, but its value is not compared with
    // anything. If it cannot be read, the material record is left alone.
    std::int32_t version = 0;
    if (stream.read_value(version))
        MaterialSceneObject::load(stream);
}

void ButtonSceneObject::on_game_attached()
{
    MaterialSceneObject::on_game_attached();
    const std::string manager = scene_name();
    button_holder_ = std::make_shared<kiln::KilnPropertyHolder>(property_path() + "/button", manager);
    const std::string actions_path = property_path() + "/button/actions";
    // The string returned by get_string is dropped: the names reach actions_ through the updater,
    // at the start as on a later change.
    actions_holder_ = std::make_shared<kiln::KilnPropertyHolder>(actions_path, manager);
    // The holder is ours and goes before we do.
    actions_holder_->get_string("actions", "",
                                std::make_shared<properties::PropertyValueUpdater<const std::string&>>(
                                    [this, actions_path, manager](const std::string& names) {
                                        enum_actions(names, actions_path, manager, actions_);
                                    }));
}

void ButtonSceneObject::on_game_detached()
{
    MaterialSceneObject::on_game_detached();
    button_holder_.reset();
    actions_holder_.reset();
}

void ButtonSceneObject::show_picture(const std::string& suffix)
{
    // Another kind of renderable has no picture to swap, so the call does nothing.
    auto* picture = dynamic_cast<SceneObjectRenderable*>(renderable_.get());
    if (!picture)
        return;
    const std::string base = state_resource_id();
    const std::shared_ptr<ScenePictures> pictures = scene_pictures();
    std::shared_ptr<Kiln::Image> image;
    if (pictures) {
        if (!suffix.empty())
            image = pictures->image("buttons/" + base + "_" + suffix);
        if (!image)
            image = pictures->image(base);
    }
    // With no picture set, or with neither name found, this passes a null image.
    picture->set_image(std::move(image));
}

void ButtonSceneObject::on_over()
{
    MaterialSceneObject::on_over();
    // The cursor can come back with the press still on, so "selected" returns and not "active".
    show_picture(pressed_ ? "selected" : "active");
}

void ButtonSceneObject::on_leave()
{
    MaterialSceneObject::on_leave();
    show_picture("");
}

void ButtonSceneObject::click()
{
    MaterialSceneObject::click();
    pressed_ = true;
    show_picture("selected");
}

void ButtonSceneObject::on_lb_up(const math::Point2<int>& point)
{
    MaterialSceneObject::on_lb_up(point);
    const bool on_button = inside(point);
    if (on_button && pressed_) {
        if (logic::BaseScene* owner = scene())
            logic::game_object_dispatcher(*owner).dispatch(logic::TextAction(actions::game_button_open, name()));
        // Run from a copy, since an action may cause the list to be read again while it is being
        // walked.
        const ActionPackets run = actions_;
        run_actions(run);
    }
    // Cleared wherever the release falls: a press let go outside the button is forgotten, and a
    // later release over it does nothing.
    pressed_ = false;
    show_picture(on_button ? "active" : "");
}

} // namespace talvo::kiln_game::kv_engine
