/*
 * Loads a named scene picture on update, in one of two ways. A normal picture leaves the work to
 * the base class; a strict one waits for the whole resource set and then looks its name up itself.
 */
#include "game/engine/mini_games/DelayLoadSimpleImageRenderable.h"

namespace talvo::kiln_game::kv_engine {

DelayLoadSimpleImageRenderable::DelayLoadSimpleImageRenderable(std::string image_name,
                                                               std::weak_ptr<SceneResourcesObjectFace> resources,
                                                               int deep_level, bool strict)
    : DelayLoadImageRenderable(std::move(resources), deep_level), image_name_(std::move(image_name)), strict_(strict)
{
}

void DelayLoadSimpleImageRenderable::update(float dt)
{
    if (!strict_) {
        DelayLoadImageRenderable::update(dt);
        return;
    }
    if (image() || image_name_.empty())
        return;
    const std::shared_ptr<SceneResourcesObjectFace> set = resources().lock();
    // A lookup in a half-loaded set could miss a picture that is still to come.
    if (!set || set->loaded_count() != set->resources_count())
        return;
    // A name that is not found leaves the image null, so the lookup is repeated at the next
    // update.
    if (std::shared_ptr<Kiln::Image> found = set->image(image_name_)) {
        set_image(std::move(found));
        on_image_loaded();
    }
}

void DelayLoadSimpleImageRenderable::set_image_name(const std::string& name)
{
    image_name_ = name;
    // Update skips a strict picture that has an image, so the old one must go before the new name
    // can load.
    set_image(nullptr);
}

void DelayLoadSimpleImageRenderable::set_corners(const Position (&corners)[4]) { set_quad_corners(*this, corners); }

} // namespace talvo::kiln_game::kv_engine
