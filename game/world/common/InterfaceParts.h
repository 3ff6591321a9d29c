#pragma once
// What the in-game interface needs of classes that other layers build: the
// game GUI's buttons made of image and text spots, the task panels of the
// tasks and inventory-item task objects, the intermediate game's count of
// interface show and hide requests, the input handler's hovered exit and
// the scene's exit rectangles by name. Each class implements its face when
// it lands; the composition installs the maker of buttons and panels.
//
// Without installed parts, making a button or a panel throws NotInstalled.

#include <functional>
#include <memory>
#include <string>

#include "game/logic/EngineFaces.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln {
class Control;
class RectanglePropertyHolderBase;
} // namespace talvo::kiln

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln_game::kv_engine {

class TasksGameObject;
class InventoryItemTaskGameObject;

// A button drawn as ordered spots, its images and fonts by name from the
// game resources it was made over.
class SpotsButtonFace {
public:
    virtual ~SpotsButtonFace() = default;
    // The button's control; it lives as long as the face.
    virtual talvo::kiln::Control& control() = 0;
    virtual void set_click_handler(std::function<void()> handler) = 0;
    virtual void use_hand_cursor() = 0;
    // "%state%" in the pattern becomes the button event's name.
    virtual void set_sound(const std::string& pattern) = 0;
    // The holder that keeps the button's rectangle in the property files.
    virtual void set_property_holder(std::shared_ptr<talvo::kiln::RectanglePropertyHolderBase> holder) = 0;
    // The image spot read from the node (its "/back" child, say).
    virtual void add_image_spot(const std::string& node, const std::string& manager_id) = 0;
    // The text spot read from the node; an empty text makes the spot read
    // its own "text_key".
    virtual void add_text_spot(const std::wstring& text, const std::string& node, const std::string& manager_id) = 0;
    // The bounding box of the spots.
    virtual talvo::math::Point2<int> spots_top_left() const = 0;
    virtual talvo::math::Point2<int> spots_bottom_right() const = 0;
};

// The panel of a task object, a control that reads its object.
class TaskPanelFace {
public:
    virtual ~TaskPanelFace() = default;
    virtual talvo::kiln::Control& control() = 0;
    // The lines are laid out again at the next draw.
    virtual void mark_changed() = 0;
};

// The inventory item task's panel also hears of every item taken.
class ItemTaskPanelFace : public TaskPanelFace {
public:
    virtual void on_item_taken(const std::string& item_name) = 0;
};

class InterfaceParts {
public:
    virtual ~InterfaceParts() = default;
    virtual std::shared_ptr<SpotsButtonFace> make_spots_button(const std::shared_ptr<GameResources>& resources) = 0;
    // A panel reading the object, which outlives it.
    virtual std::shared_ptr<TaskPanelFace> make_tasks_panel(TasksGameObject& owner) = 0;
    virtual std::shared_ptr<ItemTaskPanelFace> make_inventory_item_task_panel(InventoryItemTaskGameObject& owner) = 0;
};

// Installs the parts (null: none) and returns the ones before. Main thread.
InterfaceParts* set_interface_parts(InterfaceParts* parts);
InterfaceParts* interface_parts();
// The installed parts; throws NotInstalled naming what when none are installed.
InterfaceParts& require_interface_parts(const char* what);

// The intermediate game's balance of interface show (+1) and hide (-1)
// requests, which a recreated interface panel replays.
class InterfaceCounterFace {
public:
    virtual ~InterfaceCounterFace() = default;
    virtual int interface_counter() const = 0;
    virtual void set_interface_counter(int counter) = 0;
};

// The scene's input handler: the exit rectangle under the cursor.
class HoveredExitFace {
public:
    virtual ~HoveredExitFace() = default;
    // Empty when the cursor is over no exit.
    virtual const std::string& hovered_exit() const = 0;
};

// The scene's exit rectangles by name.
class ExitRectsFace {
public:
    virtual ~ExitRectsFace() = default;
    // (0, 0, 0, 0) for a name the scene does not know.
    virtual Rect exit_rect(const std::string& name) const = 0;
};

} // namespace talvo::kiln_game::kv_engine
