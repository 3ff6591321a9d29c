/*
 * Draws a row of silhouettes for the objects a scene asks for and turns a press on one into a hint
 * request. The update step first fills silhouettes that are still waiting, then rebuilds the
 * entries when the list has marked the panel dirty; entries made by that rebuild get their
 * pictures on a later update. Entries, the waiting queue and the cells share one order of work:
 * the queue and the entry vector point at the same data, while cells belong to positions and are
 * made the first time a silhouette is drawn there.
 */
#include "game/engine/interface/NecessaryObjectsByContourControl.h"

#include <map>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/logic/PictureTests.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/renderables/SceneResourcesObjectFace.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "tables/StringKeys.h"

namespace talvo::kiln_game::kv_engine {

NecessaryObjectsByContourControl::NecessaryObjectsByContourControl(NecessaryObjectsByContourSceneObject& list) : list_(list)
{
    control_holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(*this, properties_path,
                                                                           std::string(tables::common_property_manager_id));
    // The updater keeps a pointer to the member, so a later change of the property lands in
    // cell_dimensions_ directly. The holder must exist before this call and must go before the
    // member does.
    cell_dimensions_ = talvo::properties::get_dimensions(
        *control_holder_, "cell_dim", {50, 50}, talvo::properties::make_dimensions_value_updater(&cell_dimensions_));
}

NecessaryObjectsByContourControl::~NecessaryObjectsByContourControl()
{
    // The cells' holders and the size updater point at this panel.
    cells_.clear();
    control_holder_.reset();
}

std::shared_ptr<SceneResourcesObjectFace> NecessaryObjectsByContourControl::resources() const
{
    return scene_resources(dynamic_cast<const KelvaneSceneFace*>(list_.scene()));
}

// --- update ----------------------------------------------------------------------

void NecessaryObjectsByContourControl::update(float)
{
    if (!pending_.empty())
        make_silhouettes();
    if (dirty_)
        rebuild();
}

void NecessaryObjectsByContourControl::make_silhouettes()
{
    // This may be empty. The loop then skips the ready images and works from the objects' own
    // pictures.
    const std::shared_ptr<SceneResourcesObjectFace> ready = resources();
    for (auto it = pending_.begin(); it != pending_.end();) {
        ContourData& entry = **it;
        const std::shared_ptr<ItemByContourSceneObject> item = entry.item.lock();
        // The object is gone, so there is nothing left to draw for it and the entry leaves the
        // queue.
        if (!item) {
            it = pending_.erase(it);
            continue;
        }
        // A ready image from the scene's resources wins over anything made from the object's
        // picture.
        if (auto image = ready ? ready->image(item->contour_image_id()) : nullptr) {
            entry.silhouette = std::move(image);
            it = pending_.erase(it);
            continue;
        }
        std::shared_ptr<Kiln::Image> picture;
        const std::shared_ptr<SceneObjectRenderableInterface> renderable = item->renderable();
        if (const auto* own = dynamic_cast<const SceneObjectRenderable*>(renderable.get()))
            picture = own->image();
        else if (renderable)
            picture = object_renderable_image(renderable.get());
        // The original picture is taken over unchanged, without whitening or resizing; on_draw
        // fits it to the cell if the sizes differ.
        if (item->use_orig_image()) {
            entry.silhouette = std::move(picture);
            it = pending_.erase(it);
        } else if (picture) {
            entry.silhouette = make_silhouette_image(picture.get(), cell_dimensions_.width, cell_dimensions_.height);
            it = pending_.erase(it);
        } else {
            // There is no picture to work from yet, so the entry stays queued and is tried again
            // on the next update.
            ++it;
        }
    }
}

void NecessaryObjectsByContourControl::rebuild()
{
    const std::shared_ptr<SceneResourcesObjectFace> ready = resources();
    // Returning before dirty_ is cleared makes each update try again until the loaded count equals
    // the resource count.
    if (!ready || ready->resources_count() != ready->loaded_count())
        return;
    dirty_ = false;
    // Ordering by owner lets the weak pointers be compared without locking, and the order stays
    // valid even after an object has expired.
    std::map<std::weak_ptr<ItemByContourSceneObject>, std::shared_ptr<ContourData>,
             std::owner_less<std::weak_ptr<ItemByContourSceneObject>>>
        index;
    for (const auto& entry : contours_)
        index.emplace(entry->item, entry);
    // The index still holds the old entries, so an object that stays listed gets its entry back
    // with the silhouette already made.
    contours_.clear();
    for (const auto& item : list_.listed()) {
        const auto found = index.find(item);
        if (found != index.end()) {
            contours_.push_back(found->second);
            // Each old entry is handed out once, so an object listed twice gets a fresh entry for
            // its second place.
            index.erase(found);
        } else {
            auto entry = std::make_shared<ContourData>();
            entry->item = item;
            contours_.push_back(entry);
            pending_.push_back(std::move(entry));
        }
    }
}

// --- drawing ---------------------------------------------------------------------

std::shared_ptr<NecessaryObjectsByContourControl::CellRectData>
NecessaryObjectsByContourControl::make_cell(std::size_t index)
{
    auto cell = std::make_shared<CellRectData>();
    // Property nodes count from 1, so index 0 reads its place from cells/cell_1.
    cell->holder = std::make_shared<talvo::kiln::PropertySpotHolder>(
        &cell->spot, this, std::string(properties_path) + "/cells/cell_" + std::to_string(index + 1),
        control_holder_->property_manager_id());
    cell->holder->set_dimensions(cell_dimensions_);
    return cell;
}

void NecessaryObjectsByContourControl::on_draw(Kiln::Graphics* g)
{
    // The background is fetched on the first draw that finds a scene with a game, and is asked for
    // again on later draws while it is still empty.
    if (!background_ && list_.scene() && list_.scene()->game())
        if (const auto game_resources = scene_game_resources(*list_.scene()))
            background_ = game_resources->image("interface/contours_back");
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    // The cells only grow. After the list shrinks there can be more cells than contours, which is
    // why process_event checks the index against contours_ as well.
    if (cells_.size() < contours_.size())
        cells_.resize(contours_.size());
    for (std::size_t i = 0; i < contours_.size(); ++i) {
        Kiln::Image* silhouette = contours_[i]->silhouette.get();
        if (!silhouette)
            continue;
        if (!cells_[i])
            cells_[i] = make_cell(i);
        const math::Point2<int> at = cells_[i]->holder->position();
        math::Dimensions2<int> size{silhouette->GetWidth(), silhouette->GetHeight()};
        // A silhouette made at the cell size is drawn as it is. Any other size is fitted and
        // centred, with the offset added to the cell's corner.
        if (size == cell_dimensions_) {
            talvo::kiln::draw_image(silhouette, g, at.x, at.y);
        } else {
            math::Point2<int> offset;
            talvo::kiln::fit_size_centered(cell_dimensions_, size, offset);
            talvo::kiln::draw_image_stretched(silhouette, g, at.x + offset.x, at.y + offset.y, size.width, size.height);
        }
    }
}

// --- input -----------------------------------------------------------------------

talvo::kiln::EventFilterResult NecessaryObjectsByContourControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    if (dynamic_cast<const talvo::kiln::CursorEvent*>(&event))
        result.set();
    return result;
}

bool NecessaryObjectsByContourControl::cell_contains(CellRectData& cell, const math::Point2<int>& point)
{
    const math::Point2<int> at = cell.holder->position();
    const math::Dimensions2<int> size = cell.holder->dimensions();
    // The right and bottom edges are excluded: a cell at x 100 with width 50 takes 100 to 149, and
    // 150 can belong to its neighbour.
    return at.x <= point.x && point.x < at.x + size.width && at.y <= point.y && point.y < at.y + size.height;
}

talvo::kiln::EventProcessResult NecessaryObjectsByContourControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    if (event.handled_by())
        return result;
    const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event);
    if (!press || !inside(press->position()))
        return result;
    // The cells' positions are relative to the panel, so the press is moved into the same
    // coordinates first.
    const math::Point2<int> local = press->position() - absolute_position();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // A cell is empty until its silhouette has been drawn once, so a press there finds
        // nothing.
        if (!cells_[i] || !cell_contains(*cells_[i], local))
            continue;
        if (i < contours_.size())
            if (const auto item = contours_[i]->item.lock(); item && list_.scene())
                logic::game_object_dispatcher(*list_.scene())
                    .dispatch(
                        logic::ObjectAction(actions::want_hint, std::static_pointer_cast<logic::BaseSceneObject>(item)));
        // The press is used up by the cell even when its object has expired or is no longer
        // listed; only the hint is left out.
        result.set();
        break;
    }
    return result;
}

} // namespace talvo::kiln_game::kv_engine
