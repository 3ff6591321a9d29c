/*
 * Lets a designer click a polygon around one scene object and turns it into that object's PNG
 * input mask. process_event collects the clicks in points, on_draw shows them, and Enter runs
 * make_mask, which crops the polygon to its bounding box, saves it, stores its offset from the
 * object and swaps the scene's resources object before a reload. The constructor takes over the
 * application's cursor, and process_event gives it back once done is true. make_mask moves the
 * corners in place, so it has to be the last step.
 */
#include "game/engine/developer/CreateInputMaskControl.h"

#include <climits>
#include <exception>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/FileLayout.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "platform/win/win_constants.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Log.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

talvo::LogChannel& log()
{
    static talvo::LogChannel channel("kv_engine.input_mask_tool", talvo::log_error_flag);
    return channel;
}

} // namespace

void points_bounding_box(const std::vector<math::Point2<int>>& points, math::Point2<int>& min, math::Point2<int>& max)
{
    // Starting from the opposite extremes lets the first point set both corners: (3, 10) and (8,
    // 4) give min (3, 4) and max (8, 10). With no points the two stay inverted and max - min would
    // overflow, so a caller must test for emptiness before subtracting.
    min = {INT_MAX, INT_MAX};
    max = {INT_MIN, INT_MIN};
    for (const math::Point2<int>& p : points) {
        min.x = std::min(min.x, p.x);
        min.y = std::min(min.y, p.y);
        max.x = std::max(max.x, p.x);
        max.y = std::max(max.y, p.y);
    }
}

void translate_points(std::vector<math::Point2<int>>& points, const math::Point2<int>& offset)
{
    for (math::Point2<int>& p : points) {
        p.x += offset.x;
        p.y += offset.y;
    }
}

std::string input_mask_file(const std::string& scene, const std::string& object)
{
    return scene_objects_folder(safe_path_component(scene)) + "/" + input_mask_resource(object) + ".png";
}

CreateInputMaskControl::CreateInputMaskControl(std::shared_ptr<logic::BaseSceneObject> target) : object(std::move(target))
{
    Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    if (!app)
        return;
    set_dimensions({app->GetWidth(), app->GetHeight()});
    // Read before the flag is cleared below; process_event puts this value back on closing.
    custom_cursors_were_enabled = app->mCustomCursorsEnabled;
    app->mCursorNum = 0;
    app->mCustomCursorsEnabled = false;
    app->ApplyCursor();
}

CreateInputMaskControl::~CreateInputMaskControl() = default;

talvo::kiln::EventFilterResult CreateInputMaskControl::filter_event(const talvo::kiln::events::Event&)
{
    talvo::kiln::EventFilterResult result;
    result.set();
    return result;
}

talvo::kiln::EventProcessResult CreateInputMaskControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    result.set();
    if (const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        // The shift puts a corner in the coordinates on_draw paints in: with an offset of (160, 0)
        // a click at (10, 20) is stored as (170, 20).
        const math::Point2<int> offset = talvo::kiln::wide_screen_offset();
        const math::Point2<int> at = press->position();
        points.push_back({at.x + offset.x, at.y + offset.y});
    } else if (const auto* key = dynamic_cast<const talvo::kiln::KeyPressEvent*>(&event)) {
        if (key->key() == platform::VK_RETURN) {
            make_mask();
            done = true;
        } else if (key->key() == platform::VK_ESCAPE) {
            done = true;
        }
        // Enter closes the tool even when make_mask returns false. The cursor flag is restored
        // here and not in the destructor, so a new way of closing has to restore it too.
        if (done)
            if (Kiln::KilnAppBase* app = Kiln::GetKilnApp()) {
                app->mCustomCursorsEnabled = custom_cursors_were_enabled;
                app->ApplyCursor();
            }
    }
    return result;
}

void CreateInputMaskControl::on_draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    const Kiln::Color saved = g->GetColor();
    const math::Dimensions2<int> size = dimensions();
    g->SetColor(Kiln::Color(255, 255, 255, 100));
    g->FillRect(0, 0, size.width, size.height);
    g->SetColor(Kiln::Color(0, 0, 0, 255));
    Kiln::ImageGraphics* lines = Kiln::ImageGraphics::Of(g);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A 3 by 3 square centred on the corner: x = 10 covers columns 9 to 11.
        g->FillRect(points[i].x - 1, points[i].y - 1, 3, 3);
        // The outline stays open: no line from the last corner to the first.
        if (lines && i + 1 < points.size())
            lines->DrawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    }
    g->SetColor(saved);
}

bool CreateInputMaskControl::make_mask()
{
    math::Point2<int> min;
    math::Point2<int> max;
    points_bounding_box(points, min, max);
    if (points.empty())
        return false;
    // The far edge row and column fall outside the picture.
    const int width = max.x - min.x;
    const int height = max.y - min.y;
    // Corners at x 100 and 140 give a width of 40. A single click, or clicks all in one row or
    // column, leave a side of zero and stop here, before any file is touched.
    if (width <= 0 || height <= 0)
        return false;
    // From here on the corners are relative to the picture: with min (100, 50) the corner (140,
    // 90) becomes (40, 40). Only min still tells where the polygon lay on the screen.
    translate_points(points, {-min.x, -min.y});

    Kiln::MemoryImage picture;
    picture.Create(width, height);
    picture.ClearBits();
    {
        // The enclosing block ends this drawing object before the picture is saved.
        Kiln::ImageGraphics graphics(&picture);
        graphics.SetColor(Kiln::Color(0, 0, 0, 255));
        std::vector<Kiln::IntPoint> corners;
        corners.reserve(points.size());
        for (const math::Point2<int>& p : points)
            corners.push_back({p.x, p.y});
        graphics.FillPolygon(corners.data(), static_cast<int>(corners.size()));
    }

    // A null object comes out of both casts as null, so the one check below covers it as well.
    auto* scene = object ? dynamic_cast<KelvaneScene*>(object->scene()) : nullptr;
    auto* renderable = dynamic_cast<RenderableSceneObject*>(object.get());
    if (!scene || !renderable)
        return false;

    std::string file;
    try {
        file = input_mask_file(scene->name(), renderable->name());
    } catch (const std::exception& error) {
        log() << "error: no input mask path for " << renderable->name() << ": " << error.what() << std::endl;
        return false;
    }
    if (!save_image_as_png(file, &picture)) {
        log() << "error: the input mask cannot be written to " << file << std::endl;
        return false;
    }

    // The picture is on disk by now, so a missing property holder still counts as success; the
    // offset and the reload are skipped.
    auto* holder = dynamic_cast<talvo::kiln::KilnPropertyHolder*>(renderable->prop_holder());
    if (!holder)
        return true;
    const Kiln::IntPoint at = renderable->rounded_position();
    // Where the mask's corner lies relative to the object: min (100, 50) with the object at (90,
    // 45) gives (10, 5).
    const math::Point2<int> offset{min.x - at.x, min.y - at.y};
    talvo::kiln::KilnPropertyHolder own(holder->id(), holder->property_manager_id());
    talvo::properties::get_offset(own, "input_offset", {0, 0});
    if (talvo::properties::Properties* set = own.properties())
        if (talvo::properties::Property* property = set->property("input_offset"))
            property->set_value(talvo::kiln::int_pair_text(offset));

    // The local pointer keeps the old resources object alive through its own removal. The
    // replacement goes in at index 0 before the reload, and the edited object is taken out and
    // added again only after it.
    if (const std::shared_ptr<SceneResourcesObject> resources = scene->resources_object()) {
        scene->remove_object(resources.get());
        scene->add_object(std::make_shared<SceneResourcesObject>(), 0);
        if (talvo::resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager())
            manager->check_and_reload();
        const std::shared_ptr<logic::BaseSceneObject> edited = object;
        scene->remove_object(edited.get());
        scene->push_back_object(edited);
    }
    return true;
}

} // namespace talvo::kiln_game::kv_engine
