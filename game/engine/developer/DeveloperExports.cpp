// The layer-positions re-read and the layered PSD export of a scene.

#include "game/engine/developer/DeveloperExports.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <list>
#include <map>
#include <set>
#include <utility>

#include "framework/core/app/App.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageLibImage.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/pak/PakArchive.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/PropertyPaths.h"
#include "game/logic/ResourcesWalker.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/objects/TextSceneObject.h"
#include "game/world/renderables/InputMasks.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneUtilities.h"
#include "game/world/services/ObjectControllers.h"
#include "studio/kiln/PSDWriter.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln_game/LayerPositions.h"
#include "talvo/Folder.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using talvo::kiln::BasePSDLayer;
using talvo::kiln::PSDLayer;
using talvo::kiln::PSDLayersGroup;
using Layers = std::vector<std::shared_ptr<BasePSDLayer>>;

// "%0.2f" in the "C" locale.
std::string float_text(float value)
{
    // Ample room: the largest float has 39 digits before the point, plus a sign, the point and two
    // decimals. 0.5 gives "0.50".
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.00");
}

// Sets the set's own property of the name; another set's value (a parent
// shared with other objects) is never written.
void set_own(talvo::properties::PropertyHolder& holder, const std::string& name, const std::string& value,
             bool add_when_missing)
{
    talvo::properties::Properties* set = holder.properties();
    // A holder without a set is left alone.
    if (!set)
        return;
    // With add_when_missing false, a set lacking the property stays without it, so a value it
    // takes from a parent keeps applying.
    if (talvo::properties::Property* property = set->own_property(name))
        property->set_value(value);
    else if (add_when_missing)
        set->add_property(std::make_shared<talvo::properties::Property>(name, value));
}

// alpha × 255 rounded, held to 0..255 so an alpha over 1 stays opaque.
std::uint8_t opacity_of(float alpha)
{
    // 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, which the last line holds at 255. Both
    // limits are tested before the cast, because converting a float outside the target's range is
    // undefined.
    const float scaled = alpha * 255.0f + 0.5f;
    // Written as a negation so that a NaN, which fails every comparison, also ends as 0.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

std::shared_ptr<PSDLayer> make_layer(const std::string& name, const std::shared_ptr<Kiln::Image>& picture,
                                     Kiln::IntPoint position, bool visible, std::uint8_t opacity)
{
    auto layer = std::make_shared<PSDLayer>();
    layer->set_name(name);
    layer->set_image(picture);
    layer->set_position({position.x, position.y});
    layer->set_visible(visible);
    layer->set_opacity(opacity);
    return layer;
}

// What scene_psd_layers needs to know about an item's container: the container itself tells
// whether the item is hidden, the folder receives the item's layers.
struct ContainerData {
    std::shared_ptr<ContainerSceneObjectFace> container;
    std::shared_ptr<PSDLayersGroup> folder;
};

// Lets a unique_ptr end a file search; unique_ptr does not call it for a null handle.
struct FindCloser {
    void operator()(PakFindHandle* handle) const { Kiln::CloseFindPakOrDisk(handle); }
};

// The picture file copied into a memory image the way an image resource
// is: its bits packed until needed when the application purges them.
std::shared_ptr<Kiln::Image> load_picture(const std::string& path)
{
    std::unique_ptr<ImageLib::Image> file = ImageLib::LoadImageFile(path, true);
    // A file that cannot be decoded and one without pixels both end as null.
    if (!file || !file->Bits())
        return nullptr;
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->SetFilePath(path);
    image->SetBits(file->Bits(), file->mWidth, file->mHeight, true);
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    // Running without an application is treated like one that purges its images.
    if (!app || app->mPurgeImages)
        image->PurgeBits();
    else
        image->SetPurgeAfterUpload(false);
    return image;
}

std::shared_ptr<Kiln::Image> black_pixel()
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    const std::uint32_t black = 0xFF000000u;
    image->SetBits(&black, 1, 1, true);
    return image;
}

} // namespace

void copy_point_param_to_property(const NamedProperties& packet, talvo::properties::PropertyHolder& holder,
                                  const std::string& parameter, const std::string& property)
{
    std::pair<int, int> pair;
    // A parameter that is missing from the packet, or is not a pair, leaves the property
    // untouched; there is no default. One that is present is added to the set when the set lacks
    // the property.
    if (get_int_pair(packet, parameter, pair))
        set_own(holder, property, kiln::int_pair_text(math::Point2<int>{pair.first, pair.second}), true);
}

void copy_string_param_to_property(const NamedProperties& packet, talvo::properties::PropertyHolder& holder,
                                   const std::string& parameter, const std::string& property)
{
    std::string value;
    // Same rule as for points: absent means untouched, present means written or added.
    if (packet.get_string(parameter, value))
        set_own(holder, property, value, true);
}

// Loads the layer positions of the current sub-scene's objects folder and writes them into the
// property sets of the objects with matching names. Values go into an object's own properties
// only, so parents shared with other objects keep theirs.
void KelvaneScene::reread_layer_positions()
{
    std::vector<std::shared_ptr<logic::BaseSceneObject>> objects;
    collect_renderable_scene_objects(objects, *this);
    LayerPositions positions;
    positions.load(scene_objects_folder(name(), current_sub_scene()), true);
    for (const auto& object : objects) {
        const auto* renderable = dynamic_cast<const RenderableSceneObjectFace*>(object.get());
        NamedProperties entry;
        // An object the positions do not mention keeps all its values.
        if (!renderable || !positions.get(renderable->name(), entry))
            continue;
        talvo::properties::PropertyHolder* holder = renderable->prop_holder();
        if (!holder)
            continue;
        // Declared inside the loop so that nothing carries over from the object before. These
        // defaults are written as well: an entry holding only a position sets the dimensions to 50
        // by 50, the deep level to 0, alpha to 1.00 and visible to true, wherever the set has its
        // own property.
        std::pair<int, int> position{0, 0};
        std::pair<int, int> dimensions{50, 50};
        int deep_level = 0;
        float alpha = 1.0f;
        bool visible = true;
        std::string value;
        get_int_pair(entry, "position", position);
        get_int_pair(entry, "dimensions", dimensions);
        if (entry.get_string("deep_level", value))
            deep_level = talvo::properties::text_to_int(value);
        if (entry.get_string("alpha", value))
            alpha = talvo::properties::text_to_float(value);
        entry.get_bool("visible", visible);
        // The false in these five calls means replace but do not add: an object inheriting its
        // position goes on inheriting it.
        set_own(*holder, "position", kiln::int_pair_text(math::Point2<int>{position.first, position.second}), false);
        set_own(*holder, "dimensions", kiln::int_pair_text(math::Point2<int>{dimensions.first, dimensions.second}), false);
        set_own(*holder, "deep_level", std::to_string(deep_level), false);
        set_own(*holder, "alpha", float_text(alpha), false);
        set_own(*holder, "visible", visible ? "true" : "false", false);
        // Unlike the five above, the two offsets are added when missing and have no default, so an
        // entry without them changes nothing.
        copy_point_param_to_property(entry, *holder, "shadow_offset", "shadow_offset");
        copy_point_param_to_property(entry, *holder, "input_offset", "input_offset");
        if (const auto* container = dynamic_cast<const ContainerSceneObject*>(object.get())) {
            // A container keeps its item lists in a second holder, under shorter names than the
            // entry uses: container_items goes to items there.
            if (talvo::properties::PropertyHolder* items = container->items_prop_holder()) {
                copy_string_param_to_property(entry, *items, "container_items", "items");
                copy_string_param_to_property(entry, *items, "container_initially_hidden_items", "initially_hidden");
            }
        }
    }
}

std::string scene_psd_path(const KelvaneScene& scene)
{
    const std::string sub_scene = scene.current_sub_scene();
    // Scene "hall" with sub-scene "desk" gives psd_scenes/hall_desk.psd, and without a sub-scene
    // psd_scenes/hall.psd. scene_psd_layers cuts the four characters of the extension off again,
    // so the ending must keep that length.
    return "psd_scenes/" + scene.name() + (sub_scene.empty() ? "" : "_" + sub_scene) + ".psd";
}

// Builds the layer tree in three steps: sort the objects by deep level, index container items by
// name, then make up to three layers for each object that has a picture. Items go into their
// container's group, everything else straight into the top list, and the comments folder comes
// last.
std::vector<std::shared_ptr<BasePSDLayer>> scene_psd_layers(const KelvaneScene& scene)
{
    const std::string sub_scene = scene.current_sub_scene();
    const std::shared_ptr<ScenePictures> pictures = scene_pictures_of(scene);

    std::vector<std::shared_ptr<logic::BaseSceneObject>> objects;
    collect_renderable_scene_objects(objects, scene);
    // Ascending by deep level; the stable sort keeps objects on the same level in the order they
    // were collected.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const auto& a, const auto& b) { return deep_level_of(*a) < deep_level_of(*b); });

    std::list<std::shared_ptr<ContainerSceneObjectFace>> containers;
    collect_containers(scene, containers);
    std::map<std::string, ContainerData> item_index;
    // Each container gets a folder here, but the folder joins the result only when one of its
    // items is placed, so a container without exported items leaves no empty group. An item named
    // by two containers belongs to the later one.
    for (const auto& container : containers) {
        auto folder = std::make_shared<PSDLayersGroup>(container->name());
        if (const auto* items = dynamic_cast<const ContainerSceneObject*>(container.get()))
            for (const std::string& item : items->item_names())
                item_index[item] = {container, folder};
    }

    Layers top;
    std::set<std::string> placed;
    for (const auto& entry : objects) {
        const auto* object = dynamic_cast<const RenderableSceneObjectFace*>(entry.get());
        const auto* placed_object = dynamic_cast<const RenderableSceneObjectTarget*>(entry.get());
        // Faders, frames and texts are left out, as are objects that cannot report an alpha.
        if (!object || !placed_object || dynamic_cast<const ContainerFaderSceneObjectFace*>(object) ||
            dynamic_cast<const ContainerFrameSceneObject*>(object) || dynamic_cast<const TextSceneObject*>(object))
            continue;
        const std::shared_ptr<SceneObjectRenderableInterface> renderable = object->renderable();
        if (!renderable)
            continue;
        const auto* resource = dynamic_cast<const SceneObjectResourceFace*>(object);
        // An object without a resource face counts as belonging to the unnamed sub-scene, so it is
        // exported with the main scene and skipped for a sub-scene such as "desk".
        if ((resource ? resource->sub_scene() : std::string()) != sub_scene)
            continue;

        const std::string& name = object->name();
        const Kiln::IntPoint position = object->rounded_position();
        std::uint8_t opacity = opacity_of(placed_object->alpha());
        std::shared_ptr<Kiln::Image> picture;
        std::shared_ptr<Kiln::Image> shadow;
        Kiln::IntPoint shadow_offset{0, 0};
        // Pictures are fetched for this kind of renderable only; any other, or a scene without
        // pictures, leaves picture null and is dropped just below.
        if (const auto* image = dynamic_cast<const SceneObjectRenderable*>(renderable.get()); image && pictures) {
            picture = pictures->image(sub_scene_resource_id(sub_scene, name));
            shadow = pictures->image(shadow_image_id(sub_scene, name));
            shadow_offset = {image->shadow_offset().x, image->shadow_offset().y};
        }
        if (!picture)
            continue;
        // A picture one pixel wide or high has nothing worth showing. The object still gets a
        // layer with its name and position, made of one pixel at opacity 0.
        if (picture->GetWidth() <= 1 || picture->GetHeight() <= 1) {
            picture = black_pixel();
            opacity = 0;
        }

        const ContainerData* container = nullptr;
        if (const auto found = item_index.find(name); found != item_index.end()) {
            // Points into item_index, which is no longer changed, so the pointer stays valid for
            // the whole pass.
            container = &found->second;
            // insert reports true the first time only, so the folder is added once, at the depth
            // of its first item; later items join it there whatever their own deep level.
            if (placed.insert(container->folder->name()).second) {
                container->folder->set_visible(false);
                top.push_back(container->folder);
            }
        }
        const auto place = [&](const std::shared_ptr<PSDLayer>& layer) {
            if (container)
                container->folder->add_child(layer);
            else
                top.push_back(layer);
        };
        // The folder is invisible as a whole, yet each layer records whether its item is hidden in
        // the container at this moment. Switching the folder on therefore shows the container's
        // present state.
        const bool shown_in_container = container && !container->container->is_hidden_item(name);
        const bool visible = container ? shown_in_container : object->visible();
        // Added before the picture, so the shadow precedes its object in the list. Its opacity is
        // fixed at 255 and does not follow the object's alpha.
        if (shadow)
            place(make_layer(name + "_shadow", shadow, {position.x + shadow_offset.x, position.y + shadow_offset.y}, visible,
                             255));
        place(make_layer(name, picture, position, visible, opacity));
        if (const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(object)) {
            std::shared_ptr<Kiln::Image> mask = material->input_mask();
            // A mask kept as an InputMaskImage is converted to an ordinary picture first; a mask
            // of another image type is used as it is.
            if (const auto* bits = dynamic_cast<const InputMaskImage*>(mask.get()))
                mask = bits->to_memory_image();
            if (mask) {
                const Kiln::IntPoint offset = material->mask_offset();
                // Placed relative to the object, as the shadow is: position (90, 45) and mask
                // offset (10, 5) give (100, 50). The layer is always invisible.
                place(make_layer(name + "_input", mask, {position.x + offset.x, position.y + offset.y}, false, 255));
            }
        }
    }

    std::string comments = scene_psd_path(scene);
    // Swaps the extension for a suffix: psd_scenes/hall.psd becomes the folder
    // psd_scenes/hall_comments.
    comments.replace(comments.size() - 4, 4, "_comments");
    auto folder = std::make_shared<PSDLayersGroup>("//comments");
    folder->set_visible(false);
    add_folder_layers(comments, folder);
    // A missing or empty comments folder leaves no group behind.
    if (folder->child_count() > 0)
        top.push_back(folder);
    return top;
}

std::string export_scene_to_psd(const KelvaneScene& scene, int width, int height)
{
    const Layers layers = scene_psd_layers(scene);
    // An empty string is the failure result, both for a scene with no layers, when no file is
    // written, and for a failed write.
    if (layers.empty())
        return {};
    const std::string path = scene_psd_path(scene);
    talvo::create_folders(path.c_str());
    return talvo::kiln::write_psd(width, height, layers, path) ? path : std::string();
}

std::string export_scene_to_psd(const KelvaneScene& scene)
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    // The file's size comes from the screen, so there is nothing to fall back on here; the
    // overload above takes an explicit size and needs no application.
    if (!app) {
        log_error.write("The scene export needs the application's screen size\n");
        return {};
    }
    return export_scene_to_psd(scene, app->GetWidth(), app->GetHeight());
}

// Mirrors a folder of pictures as nested layer groups, calling itself for subfolders. Every folder
// loads its own layer positions, so an entry applies to files in the same folder only.
void add_folder_layers(const std::string& folder, const std::shared_ptr<PSDLayersGroup>& group)
{
    LayerPositions positions;
    positions.load(folder, false);
    PakFindData data;
    // Owned by a unique_ptr so the search is closed on every way out. During the recursion the
    // outer search stays open, which works because each call has its own handle and data.
    const std::unique_ptr<PakFindHandle, FindCloser> handle(Kiln::FindFirstPakOrDisk(folder + "/*", data));
    if (!handle)
        return;
    do {
        const std::string& name = data.cFileName;
        // Following either of these would recurse without end.
        if (name == "." || name == "..")
            continue;
        if ((data.dwFileAttributes & kPakFileAttributeDirectory) != 0) {
            auto child = std::make_shared<PSDLayersGroup>(name);
            child->set_visible(false);
            add_folder_layers(folder + "/" + name, child);
            if (child->child_count() > 0)
                group->add_child(child);
            // In a do-while loop, continue goes on to the condition, so the search still advances
            // to the next file.
            continue;
        }
        const std::size_t png = name.rfind(".png");
        if (png == std::string::npos)
            continue;
        const std::string layer_name = name.substr(0, png);
        // A picture without an entry is placed at (0, 0) and fully opaque.
        std::pair<int, int> position{0, 0};
        float alpha = 1.0f;
        NamedProperties entry;
        // Looked up in lower case, while the layer keeps the file's spelling: Note.png is searched
        // as "note" and named "Note".
        if (positions.get(ResourcesWalker::to_lower(layer_name), entry)) {
            get_int_pair(entry, "position", position);
            std::string value;
            if (entry.get_string("alpha", value))
                alpha = talvo::properties::text_to_float(value);
        }
        group->add_child(make_layer(layer_name, load_picture(folder + "/" + name), {position.first, position.second}, true,
                                    opacity_of(alpha)));
    } while (Kiln::FindNextPakOrDisk(handle.get(), data));
}

// Picks the inventory items out of the resource list by name, builds a property holder for each
// under the common scene, and returns their names in list order. A name that occurs twice in the
// list is returned twice.
std::vector<std::string> bind_global_inventory_item_properties(const std::vector<ResourceDescription>& resources)
{
    static const std::string prefix = "inventory/";
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    talvo::properties::PropertyManager* manager = selecter ? selecter->find_property_manager(common_scene_name()) : nullptr;
    std::vector<std::string> bound;
    for (const ResourceDescription& resource : resources) {
        // compare looks at the start of the name only, so "inventory/lamp" passes and
        // "old/inventory/lamp" does not.
        if (resource.name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string item = resource.name.substr(prefix.size());
        // Keeps plain items and drops their companion pictures: "lamp" stays, while
        // "lamp_in_hand", "lamp_dialog" and "lamp_shadow" go. Names in a deeper folder, such as
        // "old/lamp", and the bare prefix are dropped as well.
        if (item.empty() || item.find('/') != std::string::npos || item.find("_in_hand") != std::string::npos ||
            item.find("_dialog") != std::string::npos || item.find("_shadow") != std::string::npos)
            continue;
        // The item's path sits beside the common scene's other objects, ending in objects/lamp for
        // "lamp". The holder lasts for this pass only; the result carries just the name.
        talvo::properties::PropertyHolder holder(manager, "root/scenes/" + common_scene_name() + "/objects/" + item);
        bound.push_back(item);
    }
    return bound;
}

void add_global_inventory_items_properties_from_folder(const GameResources& resources)
{
    // Measures until the end of the function, so listing the resources and binding them are timed
    // together.
    talvo::ProfileBlock block("add_global_inventory_items_properties_from_folder");
    std::vector<ResourceDescription> described;
    resources.list_resources(described);
    bind_global_inventory_item_properties(described);
}

} // namespace talvo::kiln_game::kv_engine
