#pragma once
// A picture of the scene's resources whose name is simply stored and can be
// replaced; the alpha and corner controllers can drive it. A missing picture
// shows the white placeholder, or, for a picture made `strict`, nothing at
// all (the picture stays unloaded).

#include <memory>
#include <string>

#include "game/engine/mini_games/StandAloneGames.h"
#include "game/world/renderables/DelayLoadImageRenderable.h"

namespace talvo::kiln_game::kv_engine {

class DelayLoadSimpleImageRenderable : public DelayLoadImageRenderable, public ImageRenderableTarget {
public:
    DelayLoadSimpleImageRenderable(std::string image_name, std::weak_ptr<SceneResourcesObjectFace> resources,
                                   int deep_level = 0, bool strict = false);

    void update(float dt) override;

    // The next update loads the picture of the new name.
    void set_image_name(const std::string& name);
    const std::string& image_name() const noexcept { return image_name_; }
    std::string resource_name() const override { return image_name_; }
    bool loaded() const { return image() != nullptr; }
    bool removed() const override { return is_removed(); }
    void set_corners(const Position (&corners)[4]) override;
    void set_alpha(float alpha) override { ImageRenderable::set_alpha(alpha); }

private:
    std::string image_name_;
    bool strict_;
};

} // namespace talvo::kiln_game::kv_engine
