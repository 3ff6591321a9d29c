/*
 * Links a mini game's control to its host: settings and events are fetched through the one stored
 * callback, and every accessor copes with its absence.
 */
#include "game/engine/mini_games/MiniGameControl.h"

#include <utility>

#include "studio/kiln/properties/KilnPropertyHolder.h"

namespace talvo::kiln::mini_games {

void BaseMiniGameControl::set_callback(std::shared_ptr<BaseMiniGameCallback> callback)
{
    // The callback is stored first because create_content reads settings and resources through it.
    // A second call builds the content again.
    callback_ = std::move(callback);
    create_content();
}

std::shared_ptr<properties::PropertyHolder> BaseMiniGameControl::settings() const
{
    return callback_ ? callback_->properties() : nullptr;
}

std::string BaseMiniGameControl::settings_manager_id() const
{
    const std::shared_ptr<properties::PropertyHolder> holder = settings();
    // Another kind of holder, or none, gives a null cast and so an empty id.
    const auto* bound = dynamic_cast<const KilnPropertyHolder*>(holder.get());
    return bound ? bound->property_manager_id() : std::string();
}

EventFilterResult BaseMiniGameControl::filter_event(const events::Event&)
{
    EventFilterResult result;
    result.set(true);
    return result;
}

EventProcessResult BaseMiniGameControl::process_event(const events::Event& event)
{
    if (callback_)
        return callback_->on_event(event);
    return {};
}

} // namespace talvo::kiln::mini_games
