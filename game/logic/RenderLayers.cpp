#include "game/logic/RenderLayers.h"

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
    removed_ = true;
    on_remove();
}

void BaseRenderable::set_deep_level(int level)
{
    if (level == deep_level_)
        return;
    deep_level_ = level;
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
    return a->deep_level() < b->deep_level();
}

// Marks a walk for its length, even when a renderable throws.
class WalkScope {
public:
    WalkScope(bool& walking, bool& cleared) : walking_(walking), cleared_(cleared)
    {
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
    check_layer(layer);
    if (renderable)
        pending_.emplace_back(std::move(renderable), layer);
}

void RenderLayerList::grow_to(int layer)
{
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
        needs_sort_ = false;
        // By index and with the end read anew: a renderable's update may add
        // layers (moving the lists) or clear the whole list.
        for (std::size_t i = 0; i < layers_.size() && !cleared_in_walk_; ++i) {
            if (sort)
                layers_[i].renderables.sort(less_deep);
            if (!layers_[i].update_enabled)
                continue;
            auto it = layers_[i].renderables.begin();
            while (!cleared_in_walk_ && it != layers_[i].renderables.end()) {
                BaseRenderable& renderable = **it;
                if (renderable.is_removed()) {
                    renderable.owner_ = nullptr;
                    it = layers_[i].renderables.erase(it);
                    continue;
                }
                if (renderable.deep_level() >= layers_[i].min_deep_level)
                    renderable.call_update(dt);
                ++it;
            }
        }
    }
    retired_.clear();
}

void RenderLayerList::draw(Kiln::Graphics& graphics)
{
    {
        WalkScope walk(walking_, cleared_in_walk_);
        for (std::size_t i = 0; i < layers_.size() && !cleared_in_walk_; ++i) {
            if (!layers_[i].draw_enabled)
                continue;
            for (auto it = layers_[i].renderables.begin(); !cleared_in_walk_ && it != layers_[i].renderables.end(); ++it) {
                BaseRenderable& renderable = **it;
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

void RenderLayerList::clear()
{
    pending_.clear();
    // Taken out first, so that an on_remove that adds or clears again finds
    // an empty list.
    std::vector<RenderLayer> layers = std::move(layers_);
    layers_.clear();
    for (RenderLayer& layer : layers) {
        for (const std::shared_ptr<BaseRenderable>& renderable : layer.renderables) {
            renderable->owner_ = nullptr;
            renderable->remove();
        }
    }
    if (walking_) {
        cleared_in_walk_ = true;
        for (RenderLayer& layer : layers)
            retired_.push_back(std::move(layer));
    }
}

} // namespace talvo::kiln_game
