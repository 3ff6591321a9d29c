#pragma once
// The scene input handler of the game layer: the base's behaviour with the
// item in hand's cursors taken from the item's own settings, a coloured
// contour faded in around a target that asks for it, and the miss sound
// only in scenes with a task list.
//
// Main thread only.

#include <memory>

#include "game/world/scene/KelvaneSceneInputHandler.h"

namespace talvo::kiln_game::kv_engine {

class AlphaFaderImageRenderable;

class Ambrith3InputHandler : public KelvaneSceneInputHandler {
public:
    Ambrith3InputHandler();
    ~Ambrith3InputHandler() override;

    // Version 0, then the base record.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;
    void show_target_hint(bool remove) override;
    void on_miss_click() override;

    std::shared_ptr<MaterialSceneObject> contoured_target() const { return contoured_target_.lock(); }
    const std::shared_ptr<AlphaFaderImageRenderable>& target_contour() const { return target_contour_; }

private:
    void drop_contour();
    void make_contour(MaterialSceneObject& target);

    std::weak_ptr<MaterialSceneObject> contoured_target_;
    std::shared_ptr<AlphaFaderImageRenderable> target_contour_;
};

} // namespace talvo::kiln_game::kv_engine
