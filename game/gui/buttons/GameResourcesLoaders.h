#pragma once
// Loaders of images, fonts and 3-D animations by name over the game
// resources, which they hold only weakly: a control or spot that outlives
// the game resources keeps working and simply gets nothing. And the font
// loader that marked-up texts use for their font tags, over any font loader.

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/FontLoader.h"
#include "studio/kiln_gui/controls/TextMarkup.h"

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln_game::gui {

class GameResourcesImageLoader : public talvo::kiln::ImageLoader {
public:
    explicit GameResourcesImageLoader(std::weak_ptr<GameResources> resources) : resources_(std::move(resources)) {}
    // Empty when the name is not held or the game resources are gone.
    std::shared_ptr<Kiln::Image> load(const std::string& name) override;

private:
    std::weak_ptr<GameResources> resources_;
};

class GameResourcesFontLoader : public talvo::kiln::FontLoader {
public:
    explicit GameResourcesFontLoader(std::weak_ptr<GameResources> resources) : resources_(std::move(resources)) {}
    std::shared_ptr<Kiln::Font> load(const std::string& name) override;

private:
    std::weak_ptr<GameResources> resources_;
};

class GameResourcesAnimationLoader : public talvo::kiln::Animation3dLoader {
public:
    explicit GameResourcesAnimationLoader(std::weak_ptr<GameResources> resources) : resources_(std::move(resources)) {}
    // The gui folder's animation; one the folder lacks is named in the log.
    std::shared_ptr<talvo::kiln::a3d::Animation> load(const std::string& name) override;

private:
    std::weak_ptr<GameResources> resources_;
};

// The game screen's names of the same loaders.
using GameResourcesKilnImageLoader = GameResourcesImageLoader;
using GameResourcesKilnA3DLoader = GameResourcesAnimationLoader;

std::shared_ptr<GameResourcesImageLoader> make_game_resources_image_loader(std::weak_ptr<GameResources> resources);
std::shared_ptr<GameResourcesFontLoader> make_game_resources_font_loader(std::weak_ptr<GameResources> resources);
std::shared_ptr<GameResourcesAnimationLoader> make_game_resources_animation_loader(std::weak_ptr<GameResources> resources);
inline std::shared_ptr<GameResourcesImageLoader>
make_game_resources_kiln_image_loader(std::weak_ptr<GameResources> resources)
{
    return make_game_resources_image_loader(std::move(resources));
}
inline std::shared_ptr<GameResourcesAnimationLoader> make_game_resources_a3d_loader(std::weak_ptr<GameResources> resources)
{
    return make_game_resources_animation_loader(std::move(resources));
}

// Answers the font tags of a marked-up text through a font loader; an empty
// font without one.
class TextMarkup_FontLoader : public talvo::kiln::TextMarkup::FontLoader {
public:
    explicit TextMarkup_FontLoader(std::shared_ptr<talvo::kiln::FontLoader> loader) : loader_(std::move(loader)) {}
    std::shared_ptr<Kiln::Font> load(const std::string& name) override;

private:
    std::shared_ptr<talvo::kiln::FontLoader> loader_;
};

} // namespace talvo::kiln_game::gui
