#pragma once
// The record an owner keeps of the renderables it handed to the game
// screen with "add_renderable", grouped by keys of its own, so that it can
// find, purge or remove them later. Main thread only.

#include <list>
#include <map>
#include <memory>
#include <string>

namespace talvo::kiln_game {

class ActionDispatcher;
class BaseRenderable;

class AddedRenderables {
public:
    // The dispatcher is not owned and must outlive the record.
    explicit AddedRenderables(ActionDispatcher* dispatcher);
    // Removes what it still holds.
    ~AddedRenderables();
    AddedRenderables(const AddedRenderables&) = delete;
    AddedRenderables& operator=(const AddedRenderables&) = delete;

    // Dispatches "add_renderable" (control 0, 1 or 2, the layer index),
    // then records the renderable under the key.
    void add(const std::shared_ptr<BaseRenderable>& renderable, int control, int layer, const std::string& key);
    // Forgets the removed renderables and the keys left empty.
    void purge_removed();
    // Removes every held renderable and forgets them.
    void remove_all();
    // Every held renderable, key by key, in adding order.
    void collect(std::list<std::shared_ptr<BaseRenderable>>& out) const;
    bool empty() const { return renderables_.empty(); }

    const std::map<std::string, std::list<std::shared_ptr<BaseRenderable>>>& renderables() const { return renderables_; }

private:
    ActionDispatcher* dispatcher_;
    std::map<std::string, std::list<std::shared_ptr<BaseRenderable>>> renderables_;
};

} // namespace talvo::kiln_game
