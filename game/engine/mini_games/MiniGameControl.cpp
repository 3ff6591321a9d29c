#include "game/engine/mini_games/MiniGameControl.h"

#include <utility>

namespace talvo::kiln::mini_games {

void BaseMiniGameControl::set_callback(std::shared_ptr<BaseMiniGameCallback> callback)
{
    callback_ = std::move(callback);
    create_content();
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
