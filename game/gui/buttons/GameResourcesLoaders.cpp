/*
 * Looks resources up by name through a weak pointer that is locked anew on each load. The three
 * loaders differ only in which lookup of the game resources they call, and the make functions just
 * wrap their construction. TextMarkup_FontLoader instead shares ownership of another font loader
 * and forwards to it.
 */
#include "game/gui/buttons/GameResourcesLoaders.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Image.h"
#include "game/logic/GameResources.h"
#include "studio/a3d/Animation.h"

namespace talvo::kiln_game::gui {

std::shared_ptr<Kiln::Image> GameResourcesImageLoader::load(const std::string& name)
{
    // The locked pointer keeps the resources alive until the lookup returns, and no longer, so
    // holding a loader does not prolong their life.
    const std::shared_ptr<GameResources> resources = resources_.lock();
    return resources ? resources->image(name) : nullptr;
}

std::shared_ptr<Kiln::Font> GameResourcesFontLoader::load(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_.lock();
    return resources ? resources->font(name) : nullptr;
}

std::shared_ptr<talvo::kiln::a3d::Animation> GameResourcesAnimationLoader::load(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_.lock();
    return resources ? resources->named_animation(name, {}) : nullptr;
}

std::shared_ptr<GameResourcesImageLoader> make_game_resources_image_loader(std::weak_ptr<GameResources> resources)
{
    return std::make_shared<GameResourcesImageLoader>(std::move(resources));
}

std::shared_ptr<GameResourcesFontLoader> make_game_resources_font_loader(std::weak_ptr<GameResources> resources)
{
    return std::make_shared<GameResourcesFontLoader>(std::move(resources));
}

std::shared_ptr<GameResourcesAnimationLoader> make_game_resources_animation_loader(std::weak_ptr<GameResources> resources)
{
    return std::make_shared<GameResourcesAnimationLoader>(std::move(resources));
}

std::shared_ptr<Kiln::Font> TextMarkup_FontLoader::load(const std::string& name)
{
    return loader_ ? loader_->load(name) : nullptr;
}

} // namespace talvo::kiln_game::gui
