/*
 * Supplies a picture on a later update instead of at construction, by polling weakly held scene
 * resources until their loaded count equals their total. The lookup result, or a text placeholder
 * when it is null, is set first, and then the on_image_loaded hook runs. The shadowed variant uses
 * that hook to fetch its shadow and bind the shadow's offset to a property, and paints the shadow
 * on each draw before the base picture. Update returns early while a picture is set, so the hook
 * runs once for each picture fetched.
 */
#include "game/world/renderables/DelayLoadImageRenderable.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/SysFont.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

std::shared_ptr<Kiln::MemoryImage> make_missing_image_placeholder(const std::string& text)
{
    const std::shared_ptr<Kiln::SysFont> font = kiln::SysFontCache::get("Courier New", 12);
    const std::wstring wide = to_wstring(text);
    auto image = std::make_shared<Kiln::MemoryImage>();
    const int width = font ? font->StringWidth(wide) : 0;
    const int height = font ? font->GetHeight() : 0;
    image->Create(std::max(width, 0), std::max(height, 0));
    // A missing font or text that measures zero gives an empty picture, not null, so the polling
    // in update still ends.
    if (width <= 0 || height <= 0)
        return image;
    Kiln::ImageGraphics graphics(image.get());
    graphics.SetColor(Kiln::Color(255, 255, 255, 255));
    graphics.FillRect(0, 0, width, height);
    font->DrawString(graphics, 0, font->GetAscent(), wide, Kiln::Color(0, 0, 0, 255), Kiln::IntRect(0, 0, width, height));
    return image;
}

std::string property_manager_of_path(const std::string& path)
{
    static const std::string scenes = "root/scenes/";
    if (path.compare(0, scenes.size(), scenes) == 0) {
        // The prefix is 12 characters long, so for "root/scenes/park/lamp" the next slash is at 16
        // and the scene is "park". With no further slash the whole rest is the scene; an empty
        // name falls through to the common manager.
        const std::size_t end = path.find('/', scenes.size());
        std::string scene = path.substr(scenes.size(), end == std::string::npos ? std::string::npos : end - scenes.size());
        if (!scene.empty())
            return scene;
    }
    return kiln::common_property_manager_id;
}

DelayLoadImageRenderable::DelayLoadImageRenderable(std::weak_ptr<SceneResourcesObjectFace> resources, int deep_level)
    : ImageRenderable(nullptr, deep_level), resources_(std::move(resources))
{
}

void DelayLoadImageRenderable::on_image_loaded() {}

void DelayLoadImageRenderable::update(float)
{
    if (image())
        return;
    const std::shared_ptr<SceneResourcesObjectFace> resources = resources_.lock();
    // A total of zero also passes as loaded.
    if (!resources || resources->loaded_count() != resources->resources_count())
        return;
    const std::string id = resource_name();
    std::shared_ptr<Kiln::Image> found = resources->image(id);
    if (!found) {
        std::string path;
        found = make_missing_image_placeholder(resources->resource_path(id, path) ? path : id);
    }
    set_image(std::move(found));
    on_image_loaded();
}

DelayLoadImageWithShadowRenderable::~DelayLoadImageWithShadowRenderable() = default;

void DelayLoadImageWithShadowRenderable::on_remove() { holder_.reset(); }

void DelayLoadImageWithShadowRenderable::on_image_loaded()
{
    const std::shared_ptr<SceneResourcesObjectFace> resources = this->resources().lock();
    if (!resources)
        return;
    shadow_image_ = resources->image(shadow_resource_name());
    if (!shadow_image_)
        return;
    const std::string path = property_path();
    holder_ = std::make_shared<kiln::KilnPropertyHolder>(path, property_manager_of_path(path));
    // The updater writes through a raw this, so it must not be called once this object is gone.
    properties::get_offset(*holder_, "shadow_offset", {0, 0},
                           std::make_shared<properties::PropertyValueUpdater<const math::Vector2<int>&>>(
                               [this](const math::Vector2<int>& offset) { shadow_offset_ = offset; }));
}

void DelayLoadImageWithShadowRenderable::draw(Kiln::Graphics& graphics)
{
    // These tests are repeated here because the shadow is painted outside the base draw. It
    // follows position, opacity and scale, but not angle or quad corners. The offset is not
    // scaled: (4, 6) from (100, 50) gives (104, 56) at any scale.
    if (shadow_image_ && is_visible() && scale() > 0.0f && color().mAlpha > 0) {
        const PointI at = position();
        const int x = at.x + shadow_offset_.x;
        const int y = at.y + shadow_offset_.y;
        if (scale() != 1.0f)
            kiln::draw_image_scaled_alpha(shadow_image_.get(), &graphics, x, y, alpha(), scale(), 0);
        else
            kiln::draw_image_alpha(shadow_image_.get(), &graphics, x, y, alpha(), 0);
    }
    ImageRenderable::draw(graphics);
}

} // namespace talvo::kiln_game::kv_engine
