#pragma once
// The reduced input handler of the find-the-camera task: a press reports
// the front-most shown object under the cursor with
// "find_camera_mode_click_material_object"; nothing else reacts.
//
// Main thread only.

#include "game/logic/BaseObjects.h"

namespace talvo::kiln_game::kv_engine {

class CameraInputHandler : public logic::BaseInputHandler {
public:
    CameraInputHandler();
    ~CameraInputHandler() override;

    // An int32 0 only.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    void on_mouse_move(bool) override {}
    void on_lb_down(bool handled) override;
    void on_lb_up(bool) override {}
};

} // namespace talvo::kiln_game::kv_engine
