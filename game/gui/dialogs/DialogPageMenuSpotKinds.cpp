#include "game/gui/dialogs/DialogPageAnimationSpots.h"
#include "game/gui/dialogs/DialogPageBaloonSpot.h"
#include "game/gui/dialogs/DialogPageButtonSpot.h"

namespace talvo::kiln_game::gui {

void register_dialog_page_menu_spot_kinds()
{
    register_dialog_page_spot_kind("baloon", [](const DialogPageSpotArgs& a) -> std::shared_ptr<DialogPageSpot> {
        return std::make_shared<DialogPageBaloonSpot>(a.resources, a.control, a.path, a.property_manager_id, a.design_mode);
    });
    register_dialog_page_spot_kind("question", [](const DialogPageSpotArgs& a) -> std::shared_ptr<DialogPageSpot> {
        static const DialogActionListReader none;
        return std::make_shared<DialogPageQuestionSpot>(a.resources, a.dispatcher,
                                                        a.read_action_list ? *a.read_action_list : none, a.control, a.path,
                                                        a.property_manager_id, a.design_mode);
    });
    register_dialog_page_spot_kind("animation", [](const DialogPageSpotArgs& a) -> std::shared_ptr<DialogPageSpot> {
        return std::make_shared<DialogPageAnimationSpot>(a.resources, a.control, a.path, a.property_manager_id);
    });
    register_dialog_page_spot_kind("animation_3d", [](const DialogPageSpotArgs& a) -> std::shared_ptr<DialogPageSpot> {
        return std::make_shared<DialogPageAnimation3dSpot>(a.resources, a.control, a.path, a.property_manager_id,
                                                           a.design_mode);
    });
    register_dialog_page_spot_kind("button", [](const DialogPageSpotArgs& a) -> std::shared_ptr<DialogPageSpot> {
        static const DialogActionListReader none;
        return std::make_shared<DialogPageButtonSpot>(a.resources, a.dispatcher,
                                                      a.read_action_list ? *a.read_action_list : none, a.control, a.path,
                                                      a.property_manager_id);
    });
}

} // namespace talvo::kiln_game::gui
