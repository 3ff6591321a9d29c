#pragma once
// The board of a find-by-silhouette scene: one cell per listed object, at
// the position its property node gives, showing the object's silhouette: a
// ready image of the scene's resources, the object's own picture, or that
// picture made white and fitted into the cell. Silhouettes are made once
// per object and kept while it stays listed; a click on a cell asks for a
// hint on its object. Main thread only.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "studio/kiln_gui/controls/BasicSpot.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Dimensions2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class PropertyControlHolder;
class PropertySpotHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class SceneResourcesObjectFace;

class NecessaryObjectsByContourControl : public talvo::kiln::Control, public NecessaryObjectsByContourControlFace {
public:
    struct ContourData {
        std::weak_ptr<ItemByContourSceneObject> item;
        std::shared_ptr<Kiln::Image> silhouette;
    };
    struct CellRectData {
        talvo::kiln::BasicSpot spot;
        std::shared_ptr<talvo::kiln::PropertySpotHolder> holder;
    };

    static constexpr const char* properties_path = "root/gui/necessary_objects_by_contour";

    // The list is not owned and outlives the panel.
    explicit NecessaryObjectsByContourControl(NecessaryObjectsByContourSceneObject& list);
    ~NecessaryObjectsByContourControl() override;

    // Every cursor event, wherever it is.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_draw(Kiln::Graphics* g) override;

    // Makes the pending silhouettes, then rebuilds the cells from the list
    // once the scene's resources are all loaded.
    void update(float seconds);
    void mark_dirty() { dirty_ = true; }

    // What the list drives.
    void mark_rebuild() override { mark_dirty(); }
    void update_panel(float elapsed) override { update(elapsed); }
    talvo::kiln::Control* control() override { return this; }

    const std::vector<std::shared_ptr<ContourData>>& contours() const { return contours_; }
    const std::list<std::shared_ptr<ContourData>>& pending() const { return pending_; }
    const std::vector<std::shared_ptr<CellRectData>>& cells() const { return cells_; }
    bool dirty() const { return dirty_; }
    const math::Dimensions2<int>& cell_dimensions() const { return cell_dimensions_; }

protected:
    // The scene's resources; empty outside a scene that has them.
    virtual std::shared_ptr<SceneResourcesObjectFace> resources() const;

private:
    void make_silhouettes();
    void rebuild();
    std::shared_ptr<CellRectData> make_cell(std::size_t index);
    // The cell's rectangle in panel coordinates.
    static bool cell_contains(CellRectData& cell, const math::Point2<int>& point);

    NecessaryObjectsByContourSceneObject& list_;
    std::shared_ptr<Kiln::Image> background_;
    std::vector<std::shared_ptr<ContourData>> contours_;
    std::list<std::shared_ptr<ContourData>> pending_;
    bool dirty_ = true;
    math::Dimensions2<int> cell_dimensions_{50, 50};
    std::unique_ptr<talvo::kiln::PropertyControlHolder> control_holder_;
    std::vector<std::shared_ptr<CellRectData>> cells_;
};

} // namespace talvo::kiln_game::kv_engine
