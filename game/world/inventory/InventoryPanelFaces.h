#pragma once
// What the inventory panel and its pictures need of classes of other layers:
// the scene input handler's hand (the item held at the cursor, the item
// flying back after a drop), the circles objects that take inventory items, the item dialog's picture,
// and the lookups of pictures, fonts and animations in the game's and the
// current scene's resources and of the skin's texts. The scene classes implement the first two;
// the panel finds them with a dynamic cast.

#include <memory>
#include <string>

#include "talvo/math/Point2.h"

namespace Kiln {
class Font;
class Image;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln::a3d {
class Animation;
}

namespace talvo::kiln_game::logic {
class BaseGame;
class BaseSceneObject;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class InventorySlotGameObjectFace;
class KelvaneGameFace;

// The hand of the scene input handler.
class InventoryHandInterface {
public:
    virtual ~InventoryHandInterface() = default;
    // The entry whose picture flies back to its slot after a drop; empty
    // when none does.
    virtual std::shared_ptr<InventorySlotGameObjectFace> item_flying_back() const = 0;
    // Runs the item's actions for the target object.
    virtual void use_item_in_hand(const std::shared_ptr<InventorySlotGameObjectFace>& item,
                                  const std::shared_ptr<logic::BaseSceneObject>& target) = 0;
    // Empties the hand; with fly_back the picture flies back to its slot.
    virtual void reset_item_in_hand(bool fly_back) = 0;
};

// A circles object that takes items out of the inventory.
class CirclesHandOverInterface {
public:
    virtual ~CirclesHandOverInterface() = default;
    virtual bool enabled() const = 0;
    // Whether the scene object of the name is one of its wanted items.
    virtual bool wants_item(const std::string& name) const = 0;
    virtual bool is_opened() const = 0;
    virtual void open() = 0;
    // The picture flies from the start point (screen) into the ring.
    virtual void add_item_with_image(const std::shared_ptr<logic::BaseSceneObject>& object,
                                     const std::shared_ptr<Kiln::MemoryImage>& image, const math::Point2<int>& start) = 0;
    virtual void add_item(const std::shared_ptr<logic::BaseSceneObject>& object, bool immediate) = 0;
};

// The dialog that hands an inventory item over: the picture of its current
// page's spot named "image", with the picture's screen position after the
// spot's alignment. The dialog's control implements it.
class DialogPageImageSpotInterface {
public:
    virtual ~DialogPageImageSpotInterface() = default;
    // False, with the outputs untouched, when the page has no such spot or
    // the spot has no picture.
    virtual bool page_image_spot(std::shared_ptr<Kiln::Image>& image, math::Point2<int>& position) const = 0;
};

// Resource lookups of the panel, its slot pictures and the flights. Every
// lookup gives an empty pointer when the name, the resources or the scene
// is missing.
class InventoryResources {
public:
    virtual ~InventoryResources() = default;
    // The game's common resources.
    virtual std::shared_ptr<Kiln::Image> game_image(const logic::BaseGame& game, const std::string& name);
    virtual std::shared_ptr<Kiln::Font> game_font(const logic::BaseGame& game, const std::string& name);
    virtual std::shared_ptr<kiln::a3d::Animation> game_animation(const logic::BaseGame& game, const std::string& name);
    // The resources of the game's current scene.
    virtual std::shared_ptr<Kiln::Image> scene_image(const logic::BaseGame& game, const std::string& name);
    virtual std::shared_ptr<kiln::a3d::Animation> scene_animation(const logic::BaseGame& game, const std::string& name);
    // The skin's text of the path; false when the skin lacks the path.
    virtual bool skin_text(const std::string& path, std::wstring& text);
};

// The installed lookups (the game's own by default).
InventoryResources& inventory_resources();
// Installs the lookups (null: the game's own) and returns the ones before.
InventoryResources* set_inventory_resources(InventoryResources* resources);

} // namespace talvo::kiln_game::kv_engine
