/*
 * Keeps renderables in numbered layers and walks them to update and draw. A new renderable waits
 * in a queue until an update places it and sets its owner; from then on a changed deep level asks
 * that owner for a sort. Update also unlinks the removed ones, while draw only skips them. Both
 * walks share a flag that forbids nesting and another that tells them the list was cleared under
 * them, in which case the old layers stay alive until the walk is over.
 */
#include "game/logic/RenderLayers.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace talvo::kiln_game {

BaseRenderable::~BaseRenderable() = default;

void BaseRenderable::update(float) {}

void BaseRenderable::on_remove() {}

void BaseRenderable::on_visibility_changed() {}

void BaseRenderable::remove()
{
    if (removed_)
        return;
    // Set before the hook runs, so an on_remove that calls remove again returns at once.
    removed_ = true;
    on_remove();
}

void BaseRenderable::set_deep_level(int level)
{
    if (level == deep_level_)
        return;
    deep_level_ = level;
    // A queued renderable has no owner to tell; flush_pending asks for a sort when it is placed.
    if (owner_)
        owner_->mark_for_sort();
}

void BaseRenderable::set_visible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    on_visibility_changed();
}

void BaseRenderable::hide()
{
    if (!visible_)
        return;
    visible_ = false;
    on_visibility_changed();
}

namespace {

void check_layer(int layer)
{
    if (layer < 0)
        throw std::out_of_range("render layer " + std::to_string(layer));
}

bool less_deep(const std::shared_ptr<BaseRenderable>& a, const std::shared_ptr<BaseRenderable>& b)
{
    // Strictly less, as the sort algorithms require; equal levels compare as unordered and so keep
    // their order of insertion.
    return a->deep_level() < b->deep_level();
}

// Marks a walk for its length, even when a renderable throws.
class WalkScope {
public:
    WalkScope(bool& walking, bool& cleared) : walking_(walking), cleared_(cleared)
    {
        // A constructor that throws runs no destructor, so the refused inner walk leaves the outer
        // walk's flag set.
        if (walking_)
            throw std::logic_error("a render layer list walk was entered again");
        walking_ = true;
        cleared_ = false;
    }
    ~WalkScope() { walking_ = false; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    bool& walking_;
    bool& cleared_;
};

} // namespace

RenderLayerList::~RenderLayerList() { clear(); }

void RenderLayerList::add(std::shared_ptr<BaseRenderable> renderable, int layer)
{
    // Checked before the null test, so a negative layer throws even without a renderable.
    check_layer(layer);
    if (renderable)
        pending_.emplace_back(std::move(renderable), layer);
}

void RenderLayerList::grow_to(int layer)
{
    // Layer 3 in a list of two layers makes four, the new ones with default settings. Growing may
    // move the layers, so references to a RenderLayer do not outlast it.
    if (static_cast<std::size_t>(layer) >= layers_.size())
        layers_.resize(static_cast<std::size_t>(layer) + 1);
}

void RenderLayerList::flush_pending()
{
    if (pending_.empty())
        return;
    for (auto& [renderable, layer] : pending_) {
        renderable->owner_ = this;
        grow_to(layer);
        layers_[static_cast<std::size_t>(layer)].renderables.push_back(std::move(renderable));
    }
    pending_.clear();
    needs_sort_ = true;
}

void RenderLayerList::update(float dt)
{
    {
        WalkScope walk(walking_, cleared_in_walk_);
        flush_pending();
        const bool sort = needs_sort_;
        // Lowered before the walk, so a deep level changed by a renderable's update raises it
        // again and the next update sorts.
        needs_sort_ = false;
        // Layers and renderables by index, read anew at each step: a
        // renderable's update may add layers (moving the vectors) or clear
        // the whole list. Only this walk takes renderables out of a layer,
        // packing the kept ones to the front as it goes.
        for (std::size_t i = 0; i < layers_.size() && !cleared_in_walk_; ++i) {
            auto& renderables = layers_[i].renderables;
            // A stable sort leaves an ordered layer as it is.
            if (sort && !std::is_sorted(renderables.begin(), renderables.end(), less_deep))
                std::stable_sort(renderables.begin(), renderables.end(), less_deep);
            if (!layers_[i].update_enabled)
                continue;
            // With A, a removed B and C, A stays in slot 0, B is released, C moves from slot 2 to
            // slot 1, and the layer is cut to 2.
            std::size_t kept = 0;
            std::size_t j = 0;
            for (; !cleared_in_walk_ && j < layers_[i].renderables.size(); ++j) {
                std::shared_ptr<BaseRenderable>& slot = layers_[i].renderables[j];
                if (slot->is_removed()) {
                    slot->owner_ = nullptr;
                    // Released last: its destructor may reach the list.
                    std::shared_ptr<BaseRenderable> dropped = std::move(slot);
                    continue;
                }
                // A renderable below the minimum misses its update but is kept in the layer.
                if (slot->deep_level() >= layers_[i].min_deep_level)
                    slot->call_update(dt);
                // After a clear the layer at this index may be gone, so nothing may be packed; the
                // renderable just updated lives on in retired_.
                if (cleared_in_walk_)
                    break;
                std::vector<std::shared_ptr<BaseRenderable>>& layer = layers_[i].renderables;
                if (kept != j)
                    layer[kept] = std::move(layer[j]);
                ++kept;
            }
            if (!cleared_in_walk_)
                layers_[i].renderables.resize(kept);
        }
    }
    // Runs after the walk flag is down, so a destructor that clears the list is handled as outside
    // a walk.
    retired_.clear();
}

// Does not place queued renderables, so one added since the last update is first drawn after the
// next one.
void RenderLayerList::draw(Kiln::Graphics& graphics)
{
    {
        WalkScope walk(walking_, cleared_in_walk_);
        for (std::size_t i = 0; i < layers_.size() && !cleared_in_walk_; ++i) {
            if (!layers_[i].draw_enabled)
                continue;
            for (std::size_t j = 0; !cleared_in_walk_ && j < layers_[i].renderables.size(); ++j) {
                BaseRenderable& renderable = *layers_[i].renderables[j];
                if (renderable.is_removed() || renderable.deep_level() < layers_[i].min_deep_level)
                    continue;
                renderable.draw_if_visible(graphics);
            }
        }
    }
    retired_.clear();
}

void RenderLayerList::set_min_deep_level(int layer, int value)
{
    check_layer(layer);
    grow_to(layer);
    layers_[static_cast<std::size_t>(layer)].min_deep_level = value;
}

// Queued renderables are let go without on_remove, since no layer ever held them. The layers' own
// settings go too: a layer made again starts enabled and without a minimum.
void RenderLayerList::clear()
{
    pending_.clear();
    // Taken out first, so that an on_remove that adds or clears again finds
    // an empty list.
    std::vector<RenderLayer> layers = std::move(layers_);
    layers_.clear();
    for (RenderLayer& layer : layers) {
        for (const std::shared_ptr<BaseRenderable>& renderable : layer.renderables) {
            // A walk that is clearing leaves empty slots behind it.
            if (!renderable)
                continue;
            // Detached first, so on_remove sees no owner and a deep level set there does not reach
            // this list.
            renderable->owner_ = nullptr;
            renderable->remove();
        }
    }
    // The walk may be inside a method of one of these renderables, so they must outlive this call.
    if (walking_) {
        cleared_in_walk_ = true;
        for (RenderLayer& layer : layers)
            retired_.push_back(std::move(layer));
    }
}

} // namespace talvo::kiln_game
