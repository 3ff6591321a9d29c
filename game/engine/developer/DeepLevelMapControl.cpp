/*
 * Takes a one-time snapshot of a scene's shown objects as red rectangles and tells which lie under
 * the cursor and which leave the screen. Both constructors set the dimensions and then call build,
 * which measures against them and fills entries_ and outside_names_; neither list changes
 * afterwards, so later movement in the scene is not followed. process_event renews the hovered
 * names on a position event, and on_draw uses them for the outlines and, through text_lines, for
 * the left column.
 */
#include "game/engine/developer/DeepLevelMapControl.h"

#include <cmath>

#include "framework/core/app/App.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/SysFont.h"
#include "game/logic/EngineFaces.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Exception.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

const wchar_t* const outside_title = L"Выступают за края:";

math::Dimensions2<int> required_screen_size()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    // Throws instead of returning a zero size, against which build would list practically every
    // object as sticking out.
    if (!app)
        TALVO_THROW(talvo::Exception("The deep-level map needs the application's screen size"));
    return {app->GetWidth(), app->GetHeight()};
}

// The picture's size matters beyond drawing: process_event and on_draw read the width and height
// back from it for the hit test and the outline. Alpha 50 of 255 keeps the scene visible through
// the red.
std::shared_ptr<ImageRenderable> red_rectangle(int x, int y, int width, int height)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    image->ClearRectangle(Kiln::IntRect(0, 0, width, height));
    image->FillRectangle(Kiln::IntRect(0, 0, width, height), Kiln::Color(255, 0, 0, 50), 0);
    auto rectangle = std::make_shared<ImageRenderable>(image, 0);
    rectangle->set_position(PointI{x, y});
    return rectangle;
}

} // namespace

DeepLevelMapControl::DeepLevelMapControl(const logic::BaseScene& scene)
{
    const math::Dimensions2<int> size = required_screen_size();
    set_dimensions(size);
    build(scene);
}

DeepLevelMapControl::DeepLevelMapControl(const logic::BaseScene& scene, int width, int height)
{
    // Has to come before build, which reads dimensions() for the edge test.
    set_dimensions({width, height});
    build(scene);
}

DeepLevelMapControl::~DeepLevelMapControl() = default;

void DeepLevelMapControl::build(const logic::BaseScene& scene)
{
    const math::Dimensions2<int> size = dimensions();
    std::vector<std::shared_ptr<logic::BaseSceneObject>> objects;
    collect_renderable_scene_objects(objects, scene);
    for (const auto& entry : objects) {
        const auto* object = dynamic_cast<const RenderableSceneObjectFace*>(entry.get());
        // An entry of another type leaves both object and renderable null, so object->shown()
        // below is reached only with a valid object.
        const std::shared_ptr<SceneObjectRenderableInterface> renderable = object ? object->renderable() : nullptr;
        if (!renderable || !object->shown())
            continue;
        Kiln::IntPoint at = renderable->position();
        int width = renderable->dimensions().width;
        int height = renderable->dimensions().height;
        if (width <= 0 || height <= 0)
            continue;
        // An animation is measured by its bounding box instead. The size is rounded from the
        // difference, not from the rounded edges: left 0.5 and right 10.4 give x 1 and width 10.
        if (const auto* animation = dynamic_cast<const AnimationRenderableFace*>(renderable.get())) {
            const FloatRect box = animation->bounding_box();
            at = {round_half_away(box.left), round_half_away(box.top)};
            width = round_half_away(box.right - box.left);
            height = round_half_away(box.bottom - box.top);
            if (width <= 0 || height <= 0)
                continue;
        }
        // Touching the edge is not sticking out: on a screen 800 wide, an object 100 wide fits at
        // x 700 (800 > 800 is false) and is listed at x 701.
        if (at.x < 0 || at.y < 0 || at.x + width > size.width || at.y + height > size.height)
            outside_names_.push_back(object->name());
        entries_.push_back({object->name(), red_rectangle(at.x, at.y, width, height)});
    }
}

talvo::kiln::EventFilterResult DeepLevelMapControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    // Cursor events alone are claimed; for other events the result is set to false.
    result.set(dynamic_cast<const talvo::kiln::events::CursorEvent*>(&event) != nullptr);
    return result;
}

talvo::kiln::EventProcessResult DeepLevelMapControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    // An event somebody else has handled leaves the hover lists as they were.
    if (event.handled_by())
        return result;
    if (const auto* moved = dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        hovered_names_.clear();
        hovered_set_.clear();
        const math::Point2<int> origin = absolute_position();
        const math::Point2<int> cursor = moved->position();
        // From screen to control coordinates, in which the rectangles are placed: origin (100, 0)
        // and cursor (130, 20) give (30, 20).
        const int px = cursor.x - origin.x;
        const int py = cursor.y - origin.y;
        for (const Entry& entry : entries_) {
            const PointI at = entry.rectangle->position();
            const auto& image = entry.rectangle->image();
            // The right and bottom edges are exclusive: x 10 with width 5 is hit from 10 to 14.
            // Overlapping rectangles can all be hit at once.
            if (px >= at.x && py >= at.y && px < at.x + image->GetWidth() && py < at.y + image->GetHeight()) {
                hovered_names_.push_back(entry.name);
                // The vector keeps the order of entries_ for the text, the set serves the lookup
                // in on_draw. Both go by name, so objects sharing a name are outlined together.
                hovered_set_.insert(entry.name);
            }
        }
    }
    result.set();
    return result;
}

std::vector<DeepLevelMapControl::TextLine> DeepLevelMapControl::text_lines(Kiln::Font& font,
                                                                           const math::Point2<int>& play_offset) const
{
    std::vector<TextLine> lines;
    // Text is placed by its baseline, so the ascent is added once: offset 0, ascent 10 and height
    // 14 give baselines 10, 24 and 38.
    const int first = play_offset.y + font.GetAscent();
    const int step = font.GetHeight();
    int baseline = first;
    for (const std::string& name : hovered_names_) {
        lines.push_back({to_wstring(name), play_offset.x, baseline});
        baseline += step;
    }
    if (outside_names_.empty())
        return lines;
    const int right = dimensions().width - play_offset.x;
    // The lambda below advances this variable by reference; without the reset the right column
    // would start under the last hovered name.
    baseline = first;
    const auto right_aligned = [&](const std::wstring& text) {
        // With a width of 1000 and an offset of 100 the right edge is 900, so a text 150 wide
        // starts at 750.
        lines.push_back({text, right - font.StringWidth(text), baseline});
        baseline += step;
    };
    right_aligned(outside_title);
    for (const std::string& name : outside_names_)
        right_aligned(to_wstring(name));
    return lines;
}

void DeepLevelMapControl::on_draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    for (const Entry& entry : entries_) {
        entry.rectangle->draw(*g);
        if (!hovered_set_.count(entry.name))
            continue;
        const Kiln::Color saved = g->GetColor();
        g->SetColor(Kiln::Color(255, 255, 255));
        const PointI at = entry.rectangle->position();
        // One less than the picture each way, so the outline's far lines fall on its last column
        // and row: x 10 with width 5 ends at 14.
        g->DrawRect(at.x, at.y, entry.rectangle->image()->GetWidth() - 1, entry.rectangle->image()->GetHeight() - 1);
        g->SetColor(saved);
    }
    const std::shared_ptr<Kiln::SysFont> font = talvo::kiln::SysFontCache::get("Courier New", 12);
    // Without the font the rectangles and outlines are already drawn; only the names are lost.
    if (!font)
        return;
    const math::Dimensions2<int> size = dimensions();
    const Kiln::IntRect clip(0, 0, size.width, size.height);
    for (const TextLine& line : text_lines(*font, talvo::kiln::wide_screen_offset()))
        font->DrawString(*g, line.x, line.baseline, line.text, Kiln::Color(255, 255, 255), clip);
}

} // namespace talvo::kiln_game::kv_engine
