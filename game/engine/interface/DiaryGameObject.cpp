/*
 * Listens for game actions while attached to a game and turns them into records, a button and an
 * effect. A new record hides the button behind a one-shot animation, and on_update() brings the
 * button back when that ends. A click creates the journal, which reads the records and writes the
 * reading position back through this object; on_update() releases it once it reports closed. The
 * records and both sides are what is saved, while the controls are rebuilt on attaching.
 */
#include "game/engine/interface/DiaryGameObject.h"

#include <algorithm>
#include <set>
#include <utility>

#include "game/engine/interface/DiaryControl.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyLevels.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/StaticAnimation3D.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Must match the node DiaryControl builds a record's path from, its own path followed by
// "/records/".
const std::string records_path = "root/gui/diary/records";

} // namespace

DiaryGameObject::DiaryGameObject() = default;

DiaryGameObject::~DiaryGameObject() = default;

std::string DiaryGameObject::button_path()
{
    return std::string("root/gui/interface/diary/button") + (is_wide_screen() ? "_wide" : "");
}

void DiaryGameObject::save(talvo::io::OStream& stream) const
{
    // Written first because load() needs it to decide whether a current side follows; the order of
    // the fields here has to match the reads there.
    stream.write_value(body_version);
    talvo::io::write_strings(stream, records_);
    stream.write_value(furthest_side_);
    stream.write_value(current_side_);
}

void DiaryGameObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    stream.read_value(version);
    talvo::io::read_strings(stream, records_);
    stream.read_value(furthest_side_);
    // Set as the fallback first, then overwritten when the body holds a value: a version-0 body
    // with furthest side 4 yields 4 for both.
    current_side_ = furthest_side_;
    if (version >= 1)
        stream.read_value(current_side_);
}

void DiaryGameObject::on_game_attached()
{
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::game_object_dispatcher(*this));
    // One listener serves both keys, and on_action() tells them apart. It captures this, so the
    // registrator is released on detaching.
    const auto listener = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->add(actions::make_app_window, listener);
    registrator_->add(actions::custom_action, listener);
    create_button();
    if (!show_all_diary_records())
        return;
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    if (talvo::properties::PropertyManager* common =
            selecter ? selecter->find_property_manager(talvo::kiln::common_property_manager_id) : nullptr) {
        std::set<std::string> names;
        common->child_names(records_path, names);
        // With the switch on, the names found replace whatever was loaded. They come from a
        // std::set, so they are in alphabetical order and not in the order of unlocking.
        records_.assign(names.begin(), names.end());
    }
}

void DiaryGameObject::on_game_detached()
{
    // The journal goes first: it refers to this object, and its destructor may still dispatch a
    // cursor action through the game.
    journal_.reset();
    button_.reset();
    registrator_.reset();
}

void DiaryGameObject::create_button()
{
    const std::shared_ptr<GameResources> resources = game() ? game_resources(*game()) : nullptr;
    button_ = std::make_shared<talvo::kiln::Animation3dButtonProp>(
        button_path(), gui::make_game_resources_animation_loader(resources), talvo::kiln::common_property_manager_id);
    button_->use_hand_cursor();
    button_->set_animated(true);
    button_->set_click_handler([this] { open_journal(); });
    // A button whose animation could not be obtained is kept but not attached to the screen.
    if (button_->animation(0))
        attach_control(*button_, 2);
    const std::string effect = button_->holder().get_string("effect_anim", "");
    // Null when no effect is named or there are no resources; play_record_effect() then leaves the
    // button visible.
    effect_animation_ = effect.empty() || !resources ? nullptr : resources->animation(effect);
}

void DiaryGameObject::on_action(const logic::BaseAction& action)
{
    if (action.key() == actions::make_app_window) {
        // The button's path depends on the screen being wide, so a new window needs a new button.
        // Before the first one exists there is nothing to replace.
        if (button_)
            create_button();
        return;
    }
    if (action.key() != actions::custom_action)
        return;
    // The cast relies on the key check above: an action with this key is taken to be an
    // ActionPacket.
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    std::string name;
    if (packet.name() != "add_diary_record" || !packet.get_string("name", name) || name.empty())
        return;
    // A known name is dropped here, so a repeated action adds no second page and plays no effect.
    if (std::find(records_.begin(), records_.end(), name) != records_.end())
        return;
    records_.push_back(name);
    play_record_effect();
}

void DiaryGameObject::play_record_effect()
{
    // One effect runs at a time. A record added while one is playing is still stored, but does not
    // restart it.
    if (effect_control_ || !effect_animation_ || !button_)
        return;
    auto render = std::make_shared<talvo::kiln::a3d::AnimationRender>();
    render->set_animation(effect_animation_);
    effect_control_ = std::make_shared<talvo::kiln::StaticAnimation3D>(std::move(render));
    // The effect takes the button's size and place, so it stands in for the button hidden below.
    effect_control_->set_dimensions(button_->dimensions());
    effect_control_->set_position(button_->position());
    attach_control(*effect_control_, 2);
    button_->hide();
}

void DiaryGameObject::open_journal()
{
    journal_ = std::make_shared<DiaryControl>(*this);
    attach_control(*journal_, 3);
}

void DiaryGameObject::on_update(float)
{
    if (effect_control_) {
        const std::shared_ptr<talvo::kiln::a3d::AnimationRender>& render = effect_control_->animation();
        // The animation has run its length, or there is none to wait for; either way the button
        // must come back.
        if (!render || render->time() >= render->play_time()) {
            effect_control_.reset();
            if (button_)
                button_->set_visible(true);
        }
    }
    if (journal_ && journal_->closed())
        journal_.reset();
}

// Passes a raw pointer in the action, so the member holding the control has to keep it alive. The
// button and the effect use order 2, the journal 3.
void DiaryGameObject::attach_control(talvo::kiln::Control& control, int order)
{
    logic::game_object_dispatcher(*this).dispatch(logic::AttachControlAction(&control, 1, order));
}

} // namespace talvo::kiln_game::kv_engine
