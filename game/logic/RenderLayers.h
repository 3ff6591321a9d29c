#pragma once
// Everything drawn in render layers derives from BaseRenderable; a
// RenderLayerList keeps numbered layers of them, each ordered by deep level,
// updates and draws them and drops the removed ones. Screens, the game
// screen's layer controls, dialog pages and mini games each own one list.
//
// Removal only sets a flag: the list unlinks a removed renderable when its
// update walk reaches it, so remove may be called from any renderable's
// update or draw. Renderables added during an update wait for the next one.
// Main thread only.

#include <climits>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Kiln {
class Graphics;
}

namespace talvo::kiln_game {

class RenderLayerList;

class BaseRenderable {
public:
    BaseRenderable() = default;
    BaseRenderable(const BaseRenderable&) = delete;
    BaseRenderable& operator=(const BaseRenderable&) = delete;
    virtual ~BaseRenderable();

    virtual void update(float dt);
    // Runs once, from the first remove.
    virtual void on_remove();
    virtual void on_visibility_changed();
    virtual void draw(Kiln::Graphics& graphics) = 0;

    void remove();
    // Lets an owner add the renderable again after it was removed.
    void clear_removed() { removed_ = false; }
    bool is_removed() const { return removed_; }
    bool is_visible() const { return visible_; }
    int deep_level() const { return deep_level_; }
    // Tells the holding list to sort again when the level changes.
    void set_deep_level(int level);
    void set_visible(bool visible);
    void hide();
    void call_update(float dt) { update(dt); }
    void draw_if_visible(Kiln::Graphics& graphics)
    {
        if (visible_)
            draw(graphics);
    }

    // The list holding the renderable; null while pending or dropped.
    RenderLayerList* owner() const { return owner_; }

private:
    friend class RenderLayerList;

    RenderLayerList* owner_ = nullptr;
    int deep_level_ = 0;
    bool visible_ = true;
    bool removed_ = false;
};

struct RenderLayer {
    // Draw and update order.
    std::vector<std::shared_ptr<BaseRenderable>> renderables;
    bool draw_enabled = true;
    bool update_enabled = true;
    int min_deep_level = INT_MIN;
};

class RenderLayerList {
public:
    RenderLayerList() = default;
    RenderLayerList(const RenderLayerList&) = delete;
    RenderLayerList& operator=(const RenderLayerList&) = delete;
    ~RenderLayerList();

    // Queued until the next update. A negative layer throws
    // std::out_of_range.
    void add(std::shared_ptr<BaseRenderable> renderable, int layer);
    // Inserts the queued renderables, sorts when needed, drops the removed
    // ones and updates the rest.
    void update(float dt);
    void draw(Kiln::Graphics& graphics);
    // Renderables below the minimum are neither updated nor drawn. A
    // negative layer throws std::out_of_range.
    void set_min_deep_level(int layer, int value);
    // Releases the queued renderables as they are, detaches and removes
    // every held one and drops the layers. Safe during a walk: the walk
    // stops and the layers go when it ends.
    void clear();
    void mark_for_sort() { needs_sort_ = true; }

    const std::vector<RenderLayer>& layers() const { return layers_; }
    std::size_t pending_count() const { return pending_.size(); }

private:
    void flush_pending();
    void grow_to(int layer);

    std::vector<RenderLayer> layers_;
    std::vector<std::pair<std::shared_ptr<BaseRenderable>, int>> pending_;
    // Layers cleared during a walk, kept until it ends.
    std::vector<RenderLayer> retired_;
    bool needs_sort_ = false;
    bool walking_ = false;
    bool cleared_in_walk_ = false;
};

} // namespace talvo::kiln_game
