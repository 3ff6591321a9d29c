/*
 * Answers lookups of pictures, fonts, animations and skin texts by name from three sources: the
 * game's common resources, the current scene's resources and the skin. Callers go through
 * inventory_resources(), which gives the installed replacement or, with none installed, one
 * built-in object. Each lookup fetches its source anew, so no pointer to a session's or scene's
 * resources is kept between calls.
 */
#include <memory>
#include <string>
#include <utility>

#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln/gui/Skin.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The game's resources; empty outside a session.
std::shared_ptr<GameResources> resources_of(const logic::BaseGame& game)
{
    // The session is tested first, so game_resources() is not called for a game without one.
    return game.session() ? game_resources(game) : nullptr;
}

InventoryResources*& installed()
{
    // A function-local static is ready on first use, even from another file's static
    // initialisation. The pointer is not owned: an installed object must stay alive until it is
    // replaced.
    static InventoryResources* resources = nullptr;
    return resources;
}

} // namespace

std::shared_ptr<Kiln::Image> InventoryResources::game_image(const logic::BaseGame& game, const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_of(game);
    return resources ? resources->image(name) : nullptr;
}

std::shared_ptr<Kiln::Font> InventoryResources::game_font(const logic::BaseGame& game, const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_of(game);
    // An empty name is answered with null here and does not reach the font lookup.
    return resources && !name.empty() ? resources->font(name) : nullptr;
}

std::shared_ptr<kiln::a3d::Animation> InventoryResources::game_animation(const logic::BaseGame& game,
                                                                         const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_of(game);
    return resources ? resources->animation(name) : nullptr;
}

std::shared_ptr<Kiln::Image> InventoryResources::scene_image(const logic::BaseGame& game, const std::string& name)
{
    const std::shared_ptr<SceneResourcesObject> resources =
        current_scene_resources(dynamic_cast<const KelvaneGameFace*>(&game));
    return resources ? resources->image(name) : nullptr;
}

std::shared_ptr<kiln::a3d::Animation> InventoryResources::scene_animation(const logic::BaseGame& game,
                                                                          const std::string& name)
{
    const std::shared_ptr<SceneResourcesObject> resources =
        current_scene_resources(dynamic_cast<const KelvaneGameFace*>(&game));
    return resources ? resources->animation(name) : nullptr;
}

bool InventoryResources::skin_text(const std::string& path, std::wstring& text)
{
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    if (!skin || !skin->has_path(path))
        return false;
    // Written only on success, so a caller can preset the text with a fallback.
    text = skin->text(path);
    return true;
}

InventoryResources& inventory_resources()
{
    static InventoryResources own;
    return installed() ? *installed() : own;
}

// Returns null when the built-in lookups were in force; passing the result in again restores the
// earlier state.
InventoryResources* set_inventory_resources(InventoryResources* resources) { return std::exchange(installed(), resources); }

} // namespace talvo::kiln_game::kv_engine
