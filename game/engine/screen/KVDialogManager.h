#pragma once
// The scene's dialog manager and the control of its dialogs: the manager
// turns the scene's dialog requests into queued dialogs with the engine's
// resources and dispatchers and is saved in the scene's body; the control
// shows the skip-page cursor once the player may skip the page.

#include <memory>
#include <string>

#include "game/engine/screen/DialogSkipCursor.h"
#include "game/engine/session/TutorialProfileObject.h"
#include "game/gui/dialogs/DialogManager.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneServices.h"

namespace talvo::kiln_game::kv_engine {

class KelvaneScene;

class KVDialogControl : public gui::DialogControl, public DialogPageImageSpotInterface, public TutorialDialogFace {
public:
    using gui::DialogControl::DialogControl;
    // Hides the skip cursor, so a dialog never leaves it behind.
    ~KVDialogControl() override;

    void update(float dt) override;
    void set_skip_cursor(bool show);
    bool skip_cursor_shown() const { return skip_cursor_.shown(); }
    // The "image" spot of the current page: its picture and where it is
    // drawn on the screen.
    bool page_image_spot(std::shared_ptr<Kiln::Image>& image, math::Point2<int>& position) const override;
    // The tutorial's marks on every page left to show.
    std::string base_path() const override { return path(); }
    void highlight(const std::shared_ptr<Kiln::Image>& image, int x, int y) override;

private:
    std::shared_ptr<DialogCursorResources> cursor_resources() const;

    DialogSkipCursor skip_cursor_;
};

class KVDialogManager : public gui::DialogManager, public KVDialogManagerFace, public SceneDialogsFace {
public:
    // The scene's attach of a started control, its action-list reader and
    // its dialog sounds; the design mode of the configuration.
    explicit KVDialogManager(KelvaneScene& scene);
    KVDialogManager(std::function<void()> on_started, gui::DialogActionListReader read_actions,
                    gui::DialogSoundPlayer play_sound, bool design_mode);
    ~KVDialogManager() override;

    std::shared_ptr<gui::DialogControl>
    create_control(std::shared_ptr<gui::CustomSpotFactory> spot_factory, std::shared_ptr<gui::DialogResources> resources,
                   std::shared_ptr<gui::DialogPageActionDispatcher> dispatcher, const std::string& base,
                   const std::string& property_manager_id, gui::DialogActionListReader read_actions,
                   gui::DialogSoundPlayer play_sound, bool design_mode, int start_page) override;

    // The scene's service.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_game_detached() override { clear(); }
    talvo::kiln::Control* current_dialog_control() const override { return current_control().get(); }
    void update(float elapsed) override { gui::DialogManager::update(elapsed); }

    // The scene's dialog actions.
    bool has_current_dialog() const override { return current_control() != nullptr; }
    std::string current_dialog_base_path() const override;
    void current_dialog_next_page() override;
    bool current_dialog_skip_to_end() override;
    void push_dialog(const DialogRequest& request) override;
    void push_dialog_with_texts(const DialogRequest& request, const std::string& text_key) override;
};

} // namespace talvo::kiln_game::kv_engine
