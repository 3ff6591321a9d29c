#pragma once
// The designer's input-mask tool: over the whole screen, every click adds a
// corner of a polygon around one scene object; Enter writes the polygon as
// the object's mask picture (input_mask_resource + ".png" in its scene's
// objects folder), moves the mask by the object's "input_offset" and makes
// the scene load it at once; Escape leaves without writing. The scene under
// the tool gets no input while it is open.

#include <memory>
#include <string>
#include <vector>

#include "game/engine/screen/KelvaneGameScreen.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln_game::logic {
class BaseSceneObject;
}

namespace talvo::kiln_game::kv_engine {

// The smallest and largest corner of the points; min (INT_MAX, INT_MAX)
// and max (INT_MIN, INT_MIN) for no points.
void points_bounding_box(const std::vector<math::Point2<int>>& points, math::Point2<int>& min, math::Point2<int>& max);
// Moves every point by the offset, in place.
void translate_points(std::vector<math::Point2<int>>& points, const math::Point2<int>& offset);

// The mask file of an object: the objects folder of the scene + "/inputs/"
// + object name + "_input.png", each name reduced to one path component.
std::string input_mask_file(const std::string& scene, const std::string& object);

class CreateInputMaskControl : public talvo::kiln::Control, public InputMaskToolFace {
public:
    // Sized to the application's screen; selects the arrow and switches
    // custom cursors off until the tool closes.
    explicit CreateInputMaskControl(std::shared_ptr<logic::BaseSceneObject> object);
    ~CreateInputMaskControl() override;

    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    // Every event is handled: clicks add corners, Enter makes the mask and
    // closes, Escape closes.
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    // A white veil, the corners and the open outline between them.
    void on_draw(Kiln::Graphics* g) override;

    bool finished() const override { return done; }

    const std::shared_ptr<logic::BaseSceneObject>& target() const { return object; }
    const std::vector<math::Point2<int>>& corners() const { return points; }

    // Makes the mask of the corners; false when nothing was written.
    bool make_mask();

private:
    std::shared_ptr<logic::BaseSceneObject> object;
    bool custom_cursors_were_enabled = false;
    std::vector<math::Point2<int>> points;
    bool done = false;
};

} // namespace talvo::kiln_game::kv_engine
