#pragma once
// Picking the objects a property names in the game window: the property
// window starts picking, a full-screen control highlights the object under
// the mouse, a click chooses it (or toggles it when several may be chosen,
// Enter then completes the choice), Escape cancels, and the property window
// reads the chosen names back.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/EngineFaces.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln_game::kv_engine {

class SelectMaterialObjectPropertyValueSelecter : public talvo::properties::CustomPropertyValueSelecter {
public:
    class ObjectSelecterControl : public talvo::kiln::Control {
    public:
        using Chosen = std::set<std::shared_ptr<RenderableSceneObjectFace>>;

        ObjectSelecterControl(const KelvaneSceneFace& scene, const std::string& value, bool multiple);
        ~ObjectSelecterControl() override;

        // Wants every event and reports each as handled.
        talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
        talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
        void on_draw(Kiln::Graphics* g) override;

        void mouse_at(const Kiln::IntPoint& point);
        void select();
        void key(int code);

        bool cancelled = false;
        bool done = false;
        bool multiple = false;
        // Front-most first.
        std::vector<std::weak_ptr<RenderableSceneObjectFace>> candidates;
        Chosen chosen;
        std::weak_ptr<RenderableSceneObjectFace> highlighted;

    private:
        void restore(const std::shared_ptr<RenderableSceneObjectFace>& object);
        void enlarge(const std::shared_ptr<RenderableSceneObjectFace>& object);
    };

    explicit SelectMaterialObjectPropertyValueSelecter(bool multiple) : multiple_(multiple) {}
    ~SelectMaterialObjectPropertyValueSelecter() override;

    void start_selection(const std::string& current_value) override;
    void end_selection() override;
    bool selected() override;
    // The chosen names in the set's order, joined with "; ".
    std::string selected_value() override;
    bool cancelled() override;

    bool multiple() const { return multiple_; }
    // Null when not picking.
    ObjectSelecterControl* control() const { return control_.get(); }

private:
    bool multiple_;
    std::shared_ptr<ObjectSelecterControl> control_;
    bool saved_custom_cursors_ = false;
};

std::shared_ptr<SelectMaterialObjectPropertyValueSelecter> make_select_material_object_selecter(bool multiple);

} // namespace talvo::kiln_game::kv_engine
