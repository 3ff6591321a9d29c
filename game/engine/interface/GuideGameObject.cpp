/*
 * Puts a button on the game screen and, on each click, builds a guide control for the current
 * session and dispatches it to a layer above the button. The attach actions carry raw pointers, so
 * the shared pointers held here keep the button and the guide alive while they are on screen.
 * Attaching to the game registers the window action and builds the button; detaching drops guide,
 * button and registration; each update polls the guide's closed flag.
 */
#include "game/engine/interface/GuideGameObject.h"

#include "game/engine/interface/GuideControl.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

GuideGameObject::GuideGameObject() = default;

GuideGameObject::~GuideGameObject() = default;

std::string GuideGameObject::button_path()
{
    return std::string("root/gui/interface/guide/button") + (is_wide_screen() ? "_wide" : "");
}

void GuideGameObject::save(talvo::io::OStream& stream) const { stream.write_value(std::int32_t{0}); }

void GuideGameObject::load(talvo::io::IStream& stream)
{
    // The word is read only to move the stream past this record; its value changes nothing.
    std::int32_t version = 0;
    stream.read_value(version);
}

void GuideGameObject::on_game_attached()
{
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::game_object_dispatcher(*this));
    registrator_->add(actions::make_app_window, [this](const logic::BaseAction& action) { on_action(action); });
    create_button();
}

void GuideGameObject::on_game_detached()
{
    guide_.reset();
    button_.reset();
    registrator_.reset();
}

void GuideGameObject::create_button()
{
    const std::shared_ptr<GameResources> resources = game() ? game_resources(*game()) : nullptr;
    button_ = std::make_shared<talvo::kiln::Animation3dButtonProp>(
        button_path(), gui::make_game_resources_animation_loader(resources), talvo::kiln::common_property_manager_id);
    button_->use_hand_cursor();
    button_->set_animated(true);
    button_->set_click_handler([this] { open_guide(); });
    logic::game_object_dispatcher(*this).dispatch(logic::AttachControlAction(button_.get(), 1, 2));
}

void GuideGameObject::on_action(const logic::BaseAction& action)
{
    // After a detach there is no button, so the action must not bring one back.
    if (action.key() == actions::make_app_window && button_)
        create_button();
}

void GuideGameObject::open_guide()
{
    // Assigned even when no control could be made, so a guide left from an earlier click is
    // dropped too.
    guide_ = create_control();
    if (guide_)
        logic::game_object_dispatcher(*this).dispatch(logic::AttachControlAction(guide_.get(), 2, 3));
}

std::shared_ptr<BaseGuideControl> GuideGameObject::create_control()
{
    // Without a game or a session there is nothing to build the page from; open_guide() takes the
    // null and attaches nothing.
    if (!game() || !game()->session())
        return nullptr;
    return std::make_shared<KVGuideControl>(*game()->session());
}

void GuideGameObject::on_update(float)
{
    if (guide_ && guide_->closed())
        guide_.reset();
}

} // namespace talvo::kiln_game::kv_engine
