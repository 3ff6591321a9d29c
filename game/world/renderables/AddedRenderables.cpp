/*
 * Hands renderables to the game through the dispatcher and keeps shared references to them under
 * the owner's keys. Those references keep a removed renderable in memory until purge_removed or
 * remove_all drops it.
 */
#include "game/world/renderables/AddedRenderables.h"

#include <stdexcept>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/RenderLayers.h"

namespace talvo::kiln_game {

AddedRenderables::AddedRenderables(ActionDispatcher* dispatcher) : dispatcher_(dispatcher) {}

AddedRenderables::~AddedRenderables() { remove_all(); }

void AddedRenderables::add(const std::shared_ptr<BaseRenderable>& renderable, int control, int layer, const std::string& key)
{
    // A null dispatcher is accepted by the constructor and reported here, before anything is
    // recorded.
    if (!dispatcher_)
        throw std::logic_error("AddedRenderables has no dispatcher");
    dispatcher_->dispatch(AddRenderableAction(renderable, control, layer));
    renderables_[key].push_back(renderable);
}

void AddedRenderables::purge_removed()
{
    for (auto it = renderables_.begin(); it != renderables_.end();) {
        it->second.remove_if([](const std::shared_ptr<BaseRenderable>& r) { return !r || r->is_removed(); });
        // erase returns the next entry, so the iterator advances in just one of the two branches.
        if (it->second.empty())
            it = renderables_.erase(it);
        else
            ++it;
    }
}

void AddedRenderables::remove_all()
{
    // Taken out first: an on_remove hook may add again.
    auto held = std::move(renderables_);
    // A moved-from map has no guaranteed content, so it is emptied explicitly before the hooks
    // run.
    renderables_.clear();
    for (auto& [key, list] : held)
        for (const std::shared_ptr<BaseRenderable>& renderable : list)
            if (renderable)
                renderable->remove();
}

void AddedRenderables::collect(std::list<std::shared_ptr<BaseRenderable>>& out) const
{
    out.clear();
    for (const auto& [key, list] : renderables_)
        out.insert(out.end(), list.begin(), list.end());
}

} // namespace talvo::kiln_game
