/*
 * Joins a scene object's stored state, its property set and the picture shown for it. Attaching
 * makes the property holder; once the resources are ready, a picture is chosen for the current
 * state, and each value is taken either from the saved member or from a property with a live
 * updater. Setters write the member first and then the renderable, if there is one. Updates drive
 * state changes, controllers, emitters and the end of one-shot animations. Detaching lets the
 * picture go before the holders it reads from, and members and emitter descriptions survive for
 * saving.
 */
#include "game/world/objects/RenderableSceneObject.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/SysFont.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/pak/PakFileAccess.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/FileLayout.h"
#include "game/logic/PropertyPaths.h"
#include "game/logic/ResourcesLoader.h"
#include "game/world/objects/RenderableSceneObjectTesting.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "platform/win/win_constants.h"
#include "studio/a3d/Animation.h"
#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/EditorSelecters.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/Text.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using properties::PropertyHolder;

// Holds the function tests may set in place of the real lookup. It is empty by default; while set,
// it answers for every scene passed to scene_pictures_of.
std::function<std::shared_ptr<ScenePictures>(const logic::BaseScene&)>& pictures_probe()
{
    static std::function<std::shared_ptr<ScenePictures>(const logic::BaseScene&)> probe;
    return probe;
}

// The scene's resource set as pictures, while the set exists.
class ResourcesPictures : public ScenePictures {
public:
    explicit ResourcesPictures(std::weak_ptr<SceneResourcesObject> resources) : resources_(std::move(resources)) {}
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        // Locked on each request, so a wrapper that outlives the resource set gives null instead
        // of touching a dead object.
        const auto resources = resources_.lock();
        return resources ? resources->image(id) : nullptr;
    }
    std::shared_ptr<kiln::a3d::Animation> animation(const std::string& id) const override
    {
        const auto resources = resources_.lock();
        return resources ? resources->animation(id) : nullptr;
    }

private:
    std::weak_ptr<SceneResourcesObject> resources_;
};

// Wraps an expired reference, so both lookups give null. Callers can then pass create_renderable a
// valid reference when there is no scene, and it ends at the missing picture.
const ScenePictures& no_pictures()
{
    static const ResourcesPictures none{std::weak_ptr<SceneResourcesObject>()};
    return none;
}

// Gives the property the text (creating it with that text when missing).
void write_property(PropertyHolder& holder, const std::string& name, const std::string& text)
{
    if (properties::Property* property = holder.find_or_add_property(name, text))
        property->set_value(text);
}

std::string pair_text(int a, int b) { return kiln::int_pair_text(math::Dimensions2<int>{a, b}); }

// A holder of another set of the same manager as the object's holder.
std::shared_ptr<PropertyHolder> sibling_holder(const PropertyHolder* holder, const std::string& path)
{
    if (!holder || !holder->manager())
        return nullptr;
    // A new holder on each call, which lives only as long as the caller keeps it.
    return std::make_shared<PropertyHolder>(holder->manager(), path);
}

// Ctrl+Up and Ctrl+Down in the visual holders editor change the selected
// holder's deep level by one.
class DeepLevelListener : public kiln::KilnVisualHoldersEventListener {
public:
    void on_key_down(kiln::RectanglePropertyHolderBase* holder, int key) override
    {
        // Other keys, and arrows without Ctrl, pass by unnoticed.
        if (!holder || !control_pressed() || (key != platform::VK_UP && key != platform::VK_DOWN))
            return;
        properties::Property* property = holder->find_or_add_property("deep_level", "0");
        if (!property)
            return;
        // The step is applied to the property text, so "3" becomes "4" with Ctrl+Up and "0"
        // becomes "-1" with Ctrl+Down; the level has no lower limit here.
        const int level = properties::text_to_int(property->value()) + (key == platform::VK_UP ? 1 : -1);
        property->set_value(std::to_string(level));
    }
};

} // namespace

// lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
Kiln::IntPoint round_position(const math::Point2<float>& position)
{
    return {static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y))};
}

// RenderableSceneObjectPropHolder

RenderableSceneObjectPropHolder::RenderableSceneObjectPropHolder(RenderableSceneObject& object)
    : RectanglePropertyHolderBase(object.property_path(), object.scene_name()), object_(object.weak_self())
{
    // The editor is given a raw pointer, which the destructor has to take back. There may be no
    // editor at all.
    if (kiln::KilnVisualHoldersManager* editor = kiln::KilnVisualHoldersManager::instance())
        editor->add_holder(this);
}

RenderableSceneObjectPropHolder::~RenderableSceneObjectPropHolder()
{
    if (kiln::KilnVisualHoldersManager* editor = kiln::KilnVisualHoldersManager::instance())
        editor->remove_holder(this);
}

RenderableSceneObject* RenderableSceneObjectPropHolder::object() const
{
    // The holder can outlive its object, so the methods below must be ready for null and then
    // answer with zeros or false.
    const auto alive = object_.lock();
    return alive ? *alive : nullptr;
}

math::Point2<int> RenderableSceneObjectPropHolder::position()
{
    const RenderableSceneObject* owner = object();
    if (!owner)
        return {0, 0};
    const Kiln::IntPoint p = owner->rounded_position();
    return {p.x, p.y};
}

math::Dimensions2<int> RenderableSceneObjectPropHolder::dimensions()
{
    const RenderableSceneObject* owner = object();
    return owner ? owner->dimensions() : math::Dimensions2<int>{0, 0};
}

void RenderableSceneObjectPropHolder::set_position(const math::Point2<int>& position)
{
    // The editor moves the property and not the object. The object follows through the updater
    // that on_resources_ready registers for "position", which it does only while the position is
    // not kept in saves.
    write_property(*this, "position", pair_text(position.x, position.y));
}

void RenderableSceneObjectPropHolder::set_dimensions(const math::Dimensions2<int>& dimensions)
{
    write_property(*this, "dimensions", pair_text(dimensions.width, dimensions.height));
}

math::Point2<int> RenderableSceneObjectPropHolder::editor_position()
{
    // Takes the wide-screen offset off the scene position: an object at (100, 50) with an offset
    // of (20, 0) is framed at (80, 50).
    const math::Point2<int> at = position();
    const math::Point2<int> offset = kiln::wide_screen_offset();
    return {at.x - offset.x, at.y - offset.y};
}

bool RenderableSceneObjectPropHolder::visible_in_editor()
{
    const RenderableSceneObject* owner = object();
    return owner && owner->shown();
}

// RenderableSceneObject

RenderableSceneObject::RenderableSceneObject() : self_(std::make_shared<RenderableSceneObject* const>(this)) {}

// The picture is looked up under the object's own name until a load gives another resource id. The
// token in self_ lets others refer to the object weakly, although it is not itself held by that
// pointer.
RenderableSceneObject::RenderableSceneObject(const std::string& name, std::int32_t deep_level)
    : name_(name), resource_id_(name), deep_level_(deep_level), self_(std::make_shared<RenderableSceneObject* const>(this))
{
}

RenderableSceneObject::~RenderableSceneObject()
{
    // Updaters, controllers and renderables that refer to the object by its
    // token find it gone from here on; controllers kept elsewhere see no
    // object.
    self_.reset();
    // A controller may have been given another object since, so only those still pointing here are
    // cleared.
    for (const auto& weak : attached_controllers_)
        if (const auto controller = weak.lock(); controller && controller->object() == this)
            controller->set_object(nullptr);
    remove_live_particles();
    if (renderable_)
        renderable_->remove();
}

// Wraps a setter as a property updater. The updater holds the object's token weakly, so a property
// that changes after the object has died calls nothing.
template <class Arg>
std::shared_ptr<talvo::properties::PropertyValueUpdaterBase>
RenderableSceneObject::updater(void (RenderableSceneObject::*member)(Arg))
{
    std::weak_ptr<RenderableSceneObject* const> self = self_;
    return std::make_shared<properties::PropertyValueUpdater<Arg>>([self, member](Arg value) {
        if (const auto alive = self.lock())
            ((*alive)->*member)(value);
    });
}

std::string RenderableSceneObject::scene_name() const { return scene() ? scene()->name() : std::string(); }

std::string RenderableSceneObject::property_path() const { return scene_object_path(scene_name(), sub_scene_, name_); }

// Asks the renderable and not visible_, so an object without a picture yet counts as not shown
// even when it is meant to be visible.
bool RenderableSceneObject::shown() const { return renderable_ && renderable_->is_visible(); }

Kiln::IntPoint RenderableSceneObject::rounded_position() const { return round_position(position_); }

std::shared_ptr<ScenePictures> RenderableSceneObject::scene_pictures() const
{
    const logic::BaseScene* owner = scene();
    return owner ? scene_pictures_of(*owner) : nullptr;
}

std::shared_ptr<ScenePictures> scene_pictures_of(const logic::BaseScene& scene)
{
    // The probe comes before the cast, so it also works with scenes that are no engine scenes.
    if (pictures_probe())
        return pictures_probe()(scene);
    const auto* engine_scene = dynamic_cast<const KelvaneSceneFace*>(&scene);
    if (!engine_scene)
        return nullptr;
    // Only a weak reference to the resource set is passed on; keeping the wrapper does not keep
    // the resources.
    return std::make_shared<ResourcesPictures>(engine_scene->resources_object());
}

// Placement.

void RenderableSceneObject::set_position(const FloatPoint& position)
{
    // The member is set even without a renderable, so a value given before the picture exists is
    // not lost. The setters below follow the same pattern.
    position_ = {position.x, position.y};
    if (renderable_)
        renderable_->set_position(position);
}

void RenderableSceneObject::set_int_position(const math::Point2<int>& position)
{
    set_position({static_cast<float>(position.x), static_cast<float>(position.y)});
}

void RenderableSceneObject::set_angle(float radians, const math::Point2<float>& centre)
{
    // Angle and centre are kept together because the renderable takes them in one call; the two
    // narrower setters each fill in the other half from the member.
    angle_ = radians;
    rotation_center_ = centre;
    if (renderable_)
        renderable_->set_rotation(angle_, rotation_center_.x, rotation_center_.y);
}

void RenderableSceneObject::set_angle(float radians) { set_angle(radians, rotation_center_); }

void RenderableSceneObject::set_rotation_center(const math::Point2<int>& centre)
{
    set_angle(angle_, {static_cast<float>(centre.x), static_cast<float>(centre.y)});
}

void RenderableSceneObject::set_alpha(float alpha)
{
    // Out-of-range values are clamped: 1.4 is stored as 1 and -0.2 as 0.
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
    if (renderable_)
        renderable_->set_alpha(alpha_);
}

void RenderableSceneObject::set_scale(float scale)
{
    // A negative scale becomes 0; there is no upper limit.
    scale_ = scale < 0.0f ? 0.0f : scale;
    if (renderable_)
        renderable_->set_scale(scale_);
}

void RenderableSceneObject::set_deep_level(std::int32_t level)
{
    deep_level_ = level;
    if (renderable_)
        renderable_->set_deep_level(level);
    // The scene has to hear of the new level as well, after the member holds it.
    if (auto* engine_scene = dynamic_cast<KelvaneSceneFace*>(scene()))
        engine_scene->object_deep_level_changed(this);
}

void RenderableSceneObject::set_visible(bool visible)
{
    visible_ = visible;
    if (renderable_)
        renderable_->set_visible(visible);
    // Hiding an object that blocks input while its animation plays must also give the input back,
    // and showing it must take the input again.
    update_input_lock(visible);
}

// Any other text means layer 0. A renderable already handed over is not moved: the layer is passed
// on at the next add_renderable.
void RenderableSceneObject::set_render_layer(const std::string& text) { render_layer_ = text == "above_interface" ? 2 : 0; }

void RenderableSceneObject::set_draw_mode(const std::string& text)
{
    int mode = 0;
    if (text == "normal")
        mode = 0;
    else if (text == "additive")
        mode = 1;
    else if (text == "multiplicative")
        mode = 2;
    else
        return;
    // Reached for the three known names only; an unknown text has returned above and leaves the
    // current mode in force.
    draw_mode_ = mode;
    if (renderable_)
        renderable_->set_draw_mode(mode);
}

// Pictures.

bool RenderableSceneObject::picked_at(const Kiln::IntPoint& point) const
{
    return renderable_ && renderable_->inside(point);
}

// Gives the id under which the scene's resources know the picture, or nothing when the name could
// not be resolved. create_renderable then shows the missing picture without a further report,
// since resolving has already logged the name.
std::optional<std::string> RenderableSceneObject::picture_resource_id(const std::string& name) const
{
    const logic::BaseScene* owner = scene();
    if (!owner)
        return name;
    const std::string folder = scene_objects_folder(owner->name());
    // Only decides what the log entry blames: the level's file when the property holder has a
    // manager, else the scene.
    const properties::PropertyManager* level = prop_holder_ ? prop_holder_->manager() : nullptr;
    const std::optional<std::string> path =
        level ? talvo::resolve_content_name(talvo::log_error, "level", level->file_name(), name, folder)
              : talvo::resolve_content_name(talvo::log_error, "scene", owner->name(), name, folder);
    if (!path)
        return std::nullopt;
    // The scene's resources are named from its folder.
    std::string below = path_below(*path, folder);
    // A file outside the scene's folder has no path below it. The name is then kept unchanged,
    // because a resource list may still provide it.
    return below.empty() ? name : below;
}

// Reports a resolved name that no picture or animation was found for. It tells apart a file
// outside the scene's folder, a file the loader has already reported, and no file at all, so each
// problem is logged under its own cause.
void RenderableSceneObject::report_missing_picture(const std::string& id) const
{
    const logic::BaseScene* owner = scene();
    if (!owner)
        return;
    const std::string folder = scene_objects_folder(owner->name());
    // A name that names nothing was named where it was resolved.
    const talvo::ContentName resolved = talvo::resolve_content_name(id, folder);
    if (!resolved)
        return;
    const std::string& path = resolved.path;
    const std::string object = "the scene object \"" + name_ + "\" of the scene \"" + owner->name() + "\"";
    // Empty when no image file of that name exists; both tests below depend on it.
    const std::string picture = ImageLib::FindImageFiles(path, false).mImagePath;
    if (path_below(path, folder).empty()) {
        // The scene's resources are its folder's files and what its resource
        // lists name: a file elsewhere is none of them.
        const char* kind = nullptr;
        std::string file = picture;
        talvo::FileSense sense = talvo::FileSense::seen;
        if (!file.empty()) {
            kind = "picture";
        } else if (Kiln::ExistsPakOrDisk(path + ".a3d")) {
            kind = "3-D animation";
            file = path + ".a3d";
            sense = talvo::FileSense::read;
        }
        if (kind) {
            // The claim decides whether an entry is written, and the method ends here either way,
            // so the reports further down do not describe the same file differently.
            if (talvo::claim_left_out_file(file, sense))
                if (talvo::LogEntry e = talvo::log_error.open_entry(); e.stream)
                    *e.stream << "The " << kind << " \"" << file << "\" of " << object
                              << " is left out: it lies outside the scene's folder, and no resource list of the scene "
                                 "names it"
                              << std::endl;
            return;
        }
    }
    // A file that is there but cannot be read (a picture, an animation or
    // its video) was named by the scene's loader.
    if (!picture.empty())
        return;
    if (const auto* engine_scene = dynamic_cast<const KelvaneSceneFace*>(owner))
        if (const auto resources = engine_scene->resources_object())
            if (resources->resource_type(id) != ResourceDescription::none)
                return;
    // Nothing was found on disk and the resource set does not know the id either.
    report_left_out_picture(path, object);
}

std::shared_ptr<SceneObjectRenderableInterface> RenderableSceneObject::missing_picture() const
{
    // In the game a missing picture is simply invisible. In design mode the object gets a red tile
    // with its name in white, so it can still be seen and selected.
    if (!design_mode())
        return std::make_shared<EmptySceneObjectRenderable>();
    const std::shared_ptr<Kiln::SysFont> font = kiln::SysFontCache::get("Courier New", 12);
    auto image = std::make_shared<Kiln::MemoryImage>();
    const std::wstring text = to_wstring(name_);
    const int width = font ? font->StringWidth(text) : 0;
    const int height = font ? font->GetHeight() : 0;
    // An empty name or a missing font measures 0, so the tile is at least one pixel each way.
    image->Create(std::max(width, 1), std::max(height, 1));
    Kiln::ImageGraphics graphics(image.get());
    graphics.SetColor(Kiln::Color(255, 0, 0, 255));
    graphics.FillRect(0, 0, image->GetWidth(), image->GetHeight());
    if (font && width > 0 && height > 0)
        font->DrawString(graphics, 0, font->GetAscent(), text, Kiln::Color(255, 255, 255, 255),
                         Kiln::IntRect(0, 0, width, height));
    return std::make_shared<SceneObjectRenderable>(image, deep_level_);
}

// Fills the "dimensions" property from the picture, in design mode and for the normal state only.
// A still image overwrites it each time; an animation is measured only while the property is still
// 0 by 0, because that takes many samples.
void RenderableSceneObject::read_design_dimensions(const std::shared_ptr<SceneObjectRenderableInterface>& picture)
{
    if (!design_mode() || state_ != "normal" || !prop_holder_)
        return;
    if (const auto image = std::dynamic_pointer_cast<SceneObjectRenderable>(picture)) {
        if (image->image())
            write_property(*prop_holder_, "dimensions", pair_text(image->image()->GetWidth(), image->image()->GetHeight()));
        return;
    }
    const auto animation = std::dynamic_pointer_cast<Animation3dSceneObjectRenderable>(picture);
    if (!animation)
        return;
    const math::Dimensions2<int> now = properties::get_dimensions(*prop_holder_, "dimensions", dimensions_);
    const float play_time = animation->play_time();
    if (now.width != 0 || now.height != 0 || play_time < 0.0f)
        return;
    // Ten steps over the play time, but none shorter than 0.1. A play time of 5 is sampled every
    // 0.5, one of 0.4 every 0.1, and one of 0 just once at the start; the lower bound keeps the
    // step from being 0, which would never end the loop.
    const float step = std::max(play_time / 10.0f, 0.1f);
    float width = 0.0f;
    float height = 0.0f;
    for (int i = 0;; ++i) {
        // Multiplied out from the index, so rounding errors do not pile up over the steps.
        const float t = step * static_cast<float>(i);
        if (t > play_time)
            break;
        animation->set_time(t);
        const FloatRect box = animation->bounding_box();
        // The two maxima are independent: the result may join the width of one moment with the
        // height of another, so that every sampled box fits.
        width = std::max(width, box.right - box.left);
        height = std::max(height, box.bottom - box.top);
    }
    // Sampling has moved the animation, so it goes back to its start before it is shown.
    animation->set_time(0.0f);
    // Adding 0.5 before the cut rounds to the nearest integer: 41.6 becomes 42.
    write_property(*prop_holder_, "dimensions", pair_text(static_cast<int>(width + 0.5f), static_cast<int>(height + 0.5f)));
}

// Gives the picture id of the current state and, for any state but normal, hands out the holder of
// that state's properties. For the normal state the caller's holder pointer is left as it was,
// which create_renderable takes to mean the object's own holder.
std::string RenderableSceneObject::state_resource_id(std::shared_ptr<PropertyHolder>* state_holder) const
{
    std::string id = sub_scene_resource_id(sub_scene_, resource_id_);
    if (state_ == "normal")
        return id;
    std::shared_ptr<PropertyHolder> holder = sibling_holder(prop_holder_.get(), property_path() + "/states/" + state_);
    // A state that names no picture of its own keeps the one of the normal state.
    if (holder)
        id = holder->get_string("resource_id", id);
    if (state_holder)
        *state_holder = std::move(holder);
    return id;
}

// Chooses in the order image, animation, missing picture, so an image hides an animation with the
// same id. It also changes the object: it can move state_ on to the next state, and it replaces
// state_holder_.
std::shared_ptr<SceneObjectRenderableInterface> RenderableSceneObject::create_renderable(const ScenePictures& pictures)
{
    std::shared_ptr<PropertyHolder> state_holder;
    const std::string name = state_resource_id(&state_holder);
    const std::optional<std::string> resource = picture_resource_id(name);
    const std::string id = resource.value_or(name);

    std::shared_ptr<SceneObjectRenderableInterface> picture;
    if (!resource) {
        picture = missing_picture();
    } else if (std::shared_ptr<Kiln::Image> image = pictures.image(id)) {
        // The shadow is found by the object's name and not by its picture id, unless the state
        // names another one.
        std::string shadow_id = shadow_image_id(sub_scene_, name_);
        if (state_holder)
            shadow_id = state_holder->get_string("shadow_id", shadow_id);
        if (design_mode() && prop_holder_) {
            // The object's own shadow offset serves as the default for the state's.
            const math::Vector2<int> own = properties::get_offset(*prop_holder_, "shadow_offset", {0, 0});
            if (state_holder)
                properties::get_offset(*state_holder, "shadow_offset", own);
        }
        // The lambda below keeps this raw pointer, so the holder must last as long as the picture.
        // That is why state_holder_ is filled in at the end and on_game_detached drops the picture
        // before the holders.
        PropertyHolder* holder = state_holder ? state_holder.get() : prop_holder_.get();
        picture = std::make_shared<SceneObjectRenderable>(
            image, pictures.image(shadow_id), [holder]() { return holder; }, deep_level_);
    } else if (std::shared_ptr<kiln::a3d::Animation> animation = pictures.animation(id)) {
        auto made = std::make_shared<Animation3dSceneObjectRenderable>(animation, deep_level_);
        // Only an animation that ends can lead on to another state; a looped one ignores
        // next_state.
        if (!animation->is_looped()) {
            PropertyHolder* holder = state_holder ? state_holder.get() : prop_holder_.get();
            const std::string next = holder ? holder->get_string("next_state", "") : std::string();
            if (!next.empty()) {
                // The state moves on at once, while its animation is still to play. With "opening"
                // leading to "open", state_ already says "open" during the opening, so a save made
                // then loads with the door's final state; on_update switches the picture when the
                // animation is over.
                state_ = next;
                state_animation_ = made;
            }
        }
        picture = made;
    } else {
        // Reported only for a name that did resolve; the branch for an unresolved one stays
        // silent.
        report_missing_picture(id);
        picture = missing_picture();
    }
    // The shadow offset's updater lives with the holder it was read from.
    state_holder_ = state_holder;
    read_design_dimensions(picture);
    return picture;
}

std::shared_ptr<RenderableSceneObjectPropHolder> RenderableSceneObject::create_prop_holder()
{
    return std::make_shared<RenderableSceneObjectPropHolder>(*this);
}

// Life cycle.

void RenderableSceneObject::on_game_attached()
{
    KVSceneObject::on_game_attached();
    // The property path is worked out from the scene, sub-scene and object names at this moment.
    prop_holder_ = create_prop_holder();
}

std::shared_ptr<kiln::PositionOnWindowPropertyValueSelecter> RenderableSceneObject::position_picker(const std::string& path,
                                                                                                    bool centred) const
{
    // The selecter is held by the registry and may be asked after the object is gone; it then
    // starts from the origin.
    std::weak_ptr<RenderableSceneObject* const> self = self_;
    return kiln::PositionOnWindowPropertyValueSelecter::create(
        [self, centred]() -> math::Point2<int> {
            const auto alive = self.lock();
            if (!alive)
                return {0, 0};
            const RenderableSceneObject& o = **alive;
            const Kiln::IntPoint p = o.rounded_position();
            // Moves the starting point to the middle of the object: at (100, 50) with a size of 40
            // by 20 it is (120, 60).
            if (centred)
                return {p.x + o.dimensions().width / 2, p.y + o.dimensions().height / 2};
            return {p.x, p.y};
        },
        path, false);
}

void RenderableSceneObject::register_design_aids()
{
    kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance();
    if (!registry || !prop_holder_)
        return;
    const std::string set = prop_holder_->id();
    registry->set(set, "render_layer",
                  properties::make_strings_selecter("below_interface; above_interface", false, false, false));
    registry->set(set, "draw_mode",
                  properties::make_strings_selecter("normal; additive; multiplicative", false, false, false));
    // The hint offset counts from the middle of the object and the rotation centre from its
    // position, hence the differing last arguments.
    registry->set(set, "hint_offset", position_picker(set, true));
    registry->set(set, "rotation_center", position_picker(set, false));
}

// Brings the object to life once its resources are there. The picture has to come first, because
// all settings below are applied to it. It is handed to the scene near the end, so it does not
// appear with unfinished settings.
void RenderableSceneObject::on_resources_ready()
{
    if (kiln::use_visual_property_holders() && prop_holder_) {
        if (kiln::KilnVisualHoldersManager* editor = kiln::KilnVisualHoldersManager::instance()) {
            // The editor gets a plain pointer, so the member has to keep the listener until
            // on_game_detached has taken the holder out.
            deep_level_listener_ = std::make_unique<DeepLevelListener>();
            editor->add_listener(prop_holder_.get(), deep_level_listener_.get());
        }
    }
    const std::shared_ptr<ScenePictures> pictures = scene_pictures();
    // From here on renderable_ is used without a null test, so an override of create_renderable
    // must return a picture.
    renderable_ = create_renderable(pictures ? *pictures : no_pictures());

    PropertyHolder* holder = prop_holder_.get();
    // Runs the reader only when there is a property holder; without one the members keep their
    // values.
    const auto read = [holder](auto reader) {
        if (holder)
            reader(*holder);
    };

    // The pattern for the settings below: a value marked as saveable is owned by the object and
    // applied directly, while any other is read from its property with an updater, so later edits
    // reach the object.
    if (position_saveable_)
        renderable_->set_position(FloatPoint{position_.x, position_.y});
    else
        read([&](PropertyHolder& h) {
            // The property holds whole numbers, so the default offered is the rounded position:
            // 10.6 is offered as 11.
            const Kiln::IntPoint p = rounded_position();
            properties::get_position(h, "position", {p.x, p.y},
                                     updater<const math::Point2<int>&>(&RenderableSceneObject::set_int_position));
        });

    if (angle_saveable_) {
        renderable_->set_rotation(angle_, rotation_center_.x, rotation_center_.y);
    } else {
        read([&](PropertyHolder& h) {
            // The typed pointer picks the overload with one argument; the bare name would be
            // ambiguous for updater.
            void (RenderableSceneObject::*angle_setter)(float) = &RenderableSceneObject::set_angle;
            h.get_float("angle", 0.0f, updater(angle_setter));
            properties::get_position(h, "rotation_center", {0, 0}, updater(&RenderableSceneObject::set_rotation_center));
        });
    }

    read([&](PropertyHolder& h) {
        properties::get_dimensions(h, "dimensions", dimensions_, updater(&RenderableSceneObject::set_dimensions));
        properties::get_offset(h, "hint_offset", hint_offset_, updater(&RenderableSceneObject::set_hint_offset));
    });

    if (deep_level_saveable_) {
        renderable_->set_deep_level(deep_level_);
        // The direct path goes around set_deep_level, so the scene has to be told here.
        if (auto* engine_scene = dynamic_cast<KelvaneSceneFace*>(scene()))
            engine_scene->object_deep_level_changed(this);
    } else {
        read([&](PropertyHolder& h) {
            h.get_int("deep_level", deep_level_, updater(&RenderableSceneObject::set_deep_level));
        });
    }

    // Must come before add_renderable, which passes the layer on and does not correct it
    // afterwards.
    read([&](PropertyHolder& h) {
        h.get_string("render_layer", "below_interface", updater(&RenderableSceneObject::set_render_layer));
    });

    if (alpha_saveable_)
        set_alpha(alpha_);
    else
        read([&](PropertyHolder& h) { h.get_float("alpha", alpha_, updater(&RenderableSceneObject::set_alpha)); });

    if (scale_saveable_) {
        // A loaded scale has not been through set_scale, so its lower limit is applied here.
        scale_ = std::max(scale_, 0.0f);
        renderable_->set_scale(scale_);
    } else {
        read([&](PropertyHolder& h) { h.get_float("scale", scale_, updater(&RenderableSceneObject::set_scale)); });
    }

    read([&](PropertyHolder& h) { h.get_string("draw_mode", "normal", updater(&RenderableSceneObject::set_draw_mode)); });

    // Emitters are not kept across a detach or a save, only their descriptions. New ones are made
    // here and attached to the new picture.
    for (const auto& [key, description] : particles_descriptions_) {
        std::shared_ptr<ParticlesRenderableFace> particles = make_particles(description);
        particles->attach(renderable_, description.offset_x, description.offset_y);
        particles_[key] = particles;
        add_renderable(particles);
    }

    // Only the first start takes the visibility from the property. Later, also after loading a
    // save in which the flag was set, visible_ holds what happened in play and must not be reset.
    if (initialised_) {
        renderable_->set_visible(visible_);
        update_input_lock(visible_);
    } else {
        read([&](PropertyHolder& h) { h.get_bool("visible", visible_, updater(&RenderableSceneObject::set_visible)); });
    }

    if (design_mode())
        register_design_aids();
    initialised_ = true;
    // Comes after all settings, and for an animation also reads its play settings and may lock the
    // input.
    add_renderable(renderable_);

    // Last, because the wave controllers are attached to the object and need its picture and
    // values in place.
    read([&](PropertyHolder& h) { h.get_string("waves", "", updater(&RenderableSceneObject::on_waves_changed)); });
}

// Undoes on_resources_ready and on_game_attached. The order matters: effects first, then the
// picture, then the holders it points to, and the editor's listener at the very end.
void RenderableSceneObject::on_game_detached()
{
    KVSceneObject::on_game_detached();
    wave_controllers_.clear();
    controllers_.stop_all();
    // Leaves the descriptions alone, so the same emitters come back at the next attach.
    remove_live_particles();
    if (renderable_) {
        // Has to be taken while the renderable still exists; afterwards animation_time can only
        // return this stored value. It is 0 when the time is not to be kept.
        animation_time_ = animation_time();
        renderable_->remove();
        renderable_.reset();
    }
    state_animation_.reset();
    if (deep_level_listener_ && prop_holder_) {
        if (kiln::KilnVisualHoldersManager* editor = kiln::KilnVisualHoldersManager::instance())
            editor->remove_holder(prop_holder_.get());
    }
    state_holder_.reset();
    prop_holder_.reset();
    deep_level_listener_.reset();
}

void RenderableSceneObject::set_state(const std::string& name)
{
    state_ = name;
    // A new state plays from its beginning and does not inherit the time of the old animation.
    animation_time_ = 0.0f;
    // Not live yet: the picture of the state is made when the resources
    // are ready.
    if (!prop_holder_ || resources_pending() || !initialised_)
        return;

    // The visibility is taken from the old picture before it goes, and handed to the new one
    // below.
    const bool was_visible = renderable_ ? renderable_->is_visible() : visible_;
    if (renderable_)
        renderable_->remove();
    const std::shared_ptr<ScenePictures> pictures = scene_pictures();
    // May already move state_ on to a following state, so the member can differ from the name
    // passed in.
    renderable_ = create_renderable(pictures ? *pictures : no_pictures());

    const Kiln::IntPoint rounded = rounded_position();
    // A change of state snaps the object to whole pixels: 10.6 becomes 11, and the fraction is
    // lost for later movement as well.
    position_ = {static_cast<float>(rounded.x), static_cast<float>(rounded.y)};
    renderable_->set_position(FloatPoint{position_.x, position_.y});
    renderable_->set_deep_level(deep_level_);
    if (auto* engine_scene = dynamic_cast<KelvaneSceneFace*>(scene()))
        engine_scene->object_deep_level_changed(this);
    visible_ = was_visible;
    renderable_->set_visible(visible_);
    update_input_lock(visible_);
    // Applied once more, since members filled by load have not passed through the setters.
    alpha_ = std::clamp(alpha_, 0.0f, 1.0f);
    renderable_->set_alpha(alpha_);
    scale_ = std::max(scale_, 0.0f);
    renderable_->set_scale(scale_);
    // The picture of the new state is drawn as the old one was.
    renderable_->set_rotation(angle_, rotation_center_.x, rotation_center_.y);
    renderable_->set_draw_mode(draw_mode_);
    // Hands the new picture over and, for an animation, reads its settings and sets its start time
    // again.
    add_renderable(renderable_);
}

void RenderableSceneObject::add_renderable(const std::shared_ptr<BaseRenderable>& renderable)
{
    // Emitters come through here too; the cast lets only 3-D animations take the settings.
    if (auto* animation = dynamic_cast<Animation3dSceneObjectRenderable*>(renderable.get()))
        apply_animation_settings(*animation);
    logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(renderable, render_layer_, 0));
}

// Animation.

void RenderableSceneObject::apply_animation_settings(Animation3dSceneObjectRenderable& animation)
{
    // Keeps a paused object paused when its picture is replaced or the game is loaded.
    animation.set_paused(animation_paused_);
    bool save_default = false;
    if (design_mode() && prop_holder_ && prop_holder_->properties()) {
        // The setting may still sit on the object's own set. Its value then becomes the default
        // for the same setting under /animation.
        if (properties::Property* old = prop_holder_->properties()->own_property("save_animation_time")) {
            save_default = old->value() == "true";
            old->set_changed(true);
        }
    }
    const std::string animation_path = property_path() + "/animation";
    const std::string actions_path = animation_path + "/actions_after_play_over";
    const std::shared_ptr<PropertyHolder> settings = sibling_holder(prop_holder_.get(), animation_path);
    bool actions_enabled = false;
    if (settings) {
        play_k_ = settings->get_float("play_k", 1.0f);
        save_animation_time_ = settings->get_bool("save_animation_time", save_default);
        remove_after_play_over_ = settings->get_bool("remove_after_play_over", false);
        disable_input_while_playing_ = settings->get_bool("disable_input_while_playing", false);
        hide_after_play_over_ = settings->get_bool("hide_after_play_over", false);
        if (design_mode() && settings->properties()) {
            properties::Property* old = settings->properties()->own_property("show_objects_after_play_over");
            // Turns the single setting into a list of actions. A value of "key" switches the
            // actions on, puts show_object into the list and sets the name below show_object to
            // "key". The changed mark set afterwards keeps a later pass from doing it again.
            if (old && !old->is_changed()) {
                const std::string shown = old->value();
                if (!shown.empty()) {
                    write_property(*settings, "actions_after_play_over_enabled", "true");
                    const auto actions = sibling_holder(prop_holder_.get(), actions_path);
                    // A list the designer has filled in is not overwritten.
                    if (actions && actions->get_string("actions", "").empty()) {
                        write_property(*actions, "actions", "show_object");
                        if (const auto show = sibling_holder(prop_holder_.get(), actions_path + "/show_object"))
                            write_property(*show, "name", shown);
                    }
                }
                old->set_changed(true);
            }
        }
        // Read after the conversion above, so a switch it has just turned on takes effect in the
        // same pass.
        actions_enabled = settings->get_bool("actions_after_play_over_enabled", false);
    } else {
        play_k_ = 1.0f;
        save_animation_time_ = save_default;
        remove_after_play_over_ = disable_input_while_playing_ = hide_after_play_over_ = false;
    }
    // Emptied in any case, so switching the actions off also removes those read earlier.
    actions_after_play_over_.clear();
    if (actions_enabled) {
        const auto actions = sibling_holder(prop_holder_.get(), actions_path);
        const std::string list = actions ? actions->get_string("actions", "") : std::string();
        enum_actions(list, actions_path, prop_holder_->property_manager_id(), actions_after_play_over_);
    }
    // An object that vanishes when its animation is over must keep its time. Otherwise each return
    // to the scene would start the animation, and the wait for its end, from the beginning.
    if (remove_after_play_over_)
        save_animation_time_ = true;
    if (save_animation_time_)
        animation.set_time(animation_time_);
    animation.set_speed(play_k_);
    // The flags the lock depends on have just been read, so the lock is brought into line with
    // them.
    update_input_lock(visible_);
}

// Gives 0 when the time is not kept, the stored value while there is no picture, and the live time
// of an animation. A still picture also gives 0.
float RenderableSceneObject::animation_time() const
{
    if (!save_animation_time_)
        return 0.0f;
    if (!renderable_)
        return animation_time_;
    if (const auto* animation = dynamic_cast<const Animation3dSceneObjectRenderable*>(renderable_.get()))
        return animation->time();
    return 0.0f;
}

void RenderableSceneObject::set_animation_time(float time)
{
    // Has to be switched on first: otherwise animation_time would report 0 and the new time would
    // be lost at the next detach or save.
    make_animation_time_saveable();
    animation_time_ = time;
    if (auto* animation = dynamic_cast<Animation3dSceneObjectRenderable*>(renderable_.get()))
        animation->set_time(time);
}

void RenderableSceneObject::pause_animation(bool paused)
{
    // The moment at which the animation was halted must survive a save, so pausing also switches
    // on keeping the time.
    make_animation_time_saveable();
    animation_paused_ = paused;
    if (auto* animation = dynamic_cast<Animation3dSceneObjectRenderable*>(renderable_.get()))
        animation->set_paused(paused);
}

void RenderableSceneObject::make_animation_time_saveable()
{
    if (save_animation_time_)
        return;
    // In design mode the property is written too, because apply_animation_settings reads the flag
    // anew with each picture and would switch it off again.
    if (design_mode() && prop_holder_)
        if (const auto settings = sibling_holder(prop_holder_.get(), property_path() + "/animation"))
            write_property(*settings, "save_animation_time", "true");
    save_animation_time_ = true;
}

void RenderableSceneObject::update_input_lock(bool shown)
{
    // Only objects that are removed after play may block input. The comparison with input_locked_
    // makes lock and release alternate, so showing an object twice locks once.
    if (!remove_after_play_over_ || !disable_input_while_playing_ || shown == input_locked_)
        return;
    const auto* engine_scene = dynamic_cast<const KelvaneSceneFace*>(scene());
    auto* lock = engine_scene ? dynamic_cast<SceneInputLockFace*>(engine_scene->input_handler().get()) : nullptr;
    // Without an input handler that can lock, input_locked_ stays unchanged and the next call
    // tries again.
    if (!lock)
        return;
    input_locked_ = shown;
    lock->enable_input(!shown, 0);
}

void RenderableSceneObject::on_update(float elapsed)
{
    KVSceneObject::on_update(elapsed);

    if (const auto animation = state_animation_.lock(); animation && !animation->is_removed()) {
        // The one-shot animation of the previous state has ended.
        if (animation->play_time() <= animation->time()) {
            // Reset before set_state, because the next picture may be another one-shot animation
            // that fills the member again.
            state_animation_.reset();
            // state_ has held the following state since create_renderable; this call makes the
            // picture for it.
            set_state(state_);
        }
    }

    controllers_.update(elapsed);

    for (auto it = particles_.begin(); it != particles_.end();) {
        // An emitter that ended by itself also loses its description, so it is neither saved nor
        // made again at the next attach.
        if (it->second && it->second->is_removed()) {
            // Must come before the erase of the emitter, since the key is read from that very
            // entry.
            particles_descriptions_.erase(it->first);
            it = particles_.erase(it);
        } else {
            ++it;
        }
    }

    // A hidden object waits: its animation is not treated as over until it is shown again.
    if (!visible_ || (!remove_after_play_over_ && !hide_after_play_over_) || !renderable_)
        return;
    const auto* animation = dynamic_cast<const Animation3dSceneObjectRenderable*>(renderable_.get());
    if (!animation) {
        // A picture that is no animation has no end to wait for, so the flags are dropped and
        // later updates return early.
        remove_after_play_over_ = false;
        hide_after_play_over_ = false;
        return;
    }
    if (animation->play_time() > animation->time())
        return;
    if (remove_after_play_over_) {
        auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
        // The actions run while the object is still in the scene; they need the scene as their
        // target.
        if (!actions_after_play_over_.empty() && owner)
            dispatch_custom_actions(actions_after_play_over_, owner);
        // The input is given back before the object leaves, since scene() is needed to reach the
        // input handler.
        update_input_lock(false);
        // The removal may drop the scene's last reference: the object stays
        // alive until this update returns.
        std::shared_ptr<logic::BaseSceneObject> keep;
        if (scene())
            keep = scene()->remove_object(this);
        // Nothing may touch the scene for this object after its removal.
        return;
    }
    // Reached only when the object is to be hidden and not removed; removal takes precedence when
    // both are set.
    hide();
}

// Effects.

void RenderableSceneObject::add_controller(const std::shared_ptr<RenderableSceneObjectController>& controller)
{
    // Sweeps out controllers that are gone, so the list does not grow with every effect. It is
    // needed only by the destructor, which clears their object.
    std::erase_if(attached_controllers_, [](const auto& weak) { return weak.expired(); });
    attached_controllers_.push_back(controller);
    attach_object_controller(controllers_, *this, controller);
}

std::shared_ptr<ParticlesRenderableFace> RenderableSceneObject::make_particles(const ParticlesDescription& description)
{
    // The settings name comes without folder or extension: "smoke" is looked up as smoke.psi in
    // the particles folder.
    return scene_object_effects_factory().make_particles(description.image_id,
                                                         particles_folder() + "/" + description.psi + ".psi");
}

void RenderableSceneObject::add_particles(const std::string& name, const std::string& image_id, const std::string& psi,
                                          const Kiln::IntPoint& offset)
{
    add_particles(name, ParticlesDescription(image_id, psi, offset.x, offset.y));
}

void RenderableSceneObject::add_particles(const std::string& name, const ParticlesDescription& description)
{
    // Recorded first and under the same name as the emitter, so it is saved even when no picture
    // exists yet. A second call with that name replaces both.
    particles_descriptions_[name] = description;
    if (const auto found = particles_.find(name); found != particles_.end()) {
        if (found->second)
            found->second->remove();
        particles_.erase(found);
    }
    // Not shown yet: the emitter is made with the picture.
    if (!renderable_)
        return;
    std::shared_ptr<ParticlesRenderableFace> particles = make_particles(description);
    particles->attach(renderable_, description.offset_x, description.offset_y);
    particles_[name] = particles;
    add_renderable(particles);
}

void RenderableSceneObject::remove_particles(const std::string& name)
{
    // Both maps are cleared of the name; a description left behind would bring the emitter back at
    // the next attach.
    particles_descriptions_.erase(name);
    if (const auto found = particles_.find(name); found != particles_.end()) {
        if (found->second)
            found->second->remove();
        particles_.erase(found);
    }
}

void RenderableSceneObject::remove_live_particles()
{
    // The map is emptied before the emitters are removed, so code that reaches particles_ during a
    // removal finds it consistent. The explicit clear is needed because a moved-from map has no
    // promised content.
    auto live = std::move(particles_);
    particles_.clear();
    for (auto& [key, particles] : live)
        if (particles)
            particles->remove();
}

// Runs for each change of the list: the old controllers are told to finish, then one is made for
// each name. A wave present in both lists therefore starts anew.
void RenderableSceneObject::on_waves_changed(const std::string& waves)
{
    for (const auto& weak : wave_controllers_)
        if (const auto controller = weak.lock())
            controller->finish();
    wave_controllers_.clear();
    std::vector<std::string> names;
    kiln::split_list(names, waves);
    for (const std::string& wave : names) {
        // Stray separators in the list give empty names, which are skipped.
        if (wave.empty())
            continue;
        std::shared_ptr<RenderableSceneObjectController> controller =
            scene_object_effects_factory().make_wave_controller(wave);
        add_controller(controller);
        wave_controllers_.push_back(controller);
    }
}

std::size_t RenderableSceneObject::live_wave_count() const
{
    // A controller can be finished and still alive, so both conditions are tested.
    return static_cast<std::size_t>(std::count_if(wave_controllers_.begin(), wave_controllers_.end(), [](const auto& weak) {
        const auto controller = weak.lock();
        return controller && !controller->finished();
    }));
}

// Saving.

void RenderableSceneObject::save(talvo::io::OStream& stream) const
{
    const auto byte = [&stream](bool value) { stream.write_value(static_cast<std::uint8_t>(value ? 1 : 0)); };
    // load_body uses this number to decide which fields to expect, so a change of the layout needs
    // a new version and a matching branch there.
    stream.write_value(body_version);
    KVSceneObject::save(stream);
    stream.write_string(name_);
    byte(visible_);
    stream.write_uint32(static_cast<std::uint32_t>(particles_descriptions_.size()));
    for (const auto& [key, description] : particles_descriptions_) {
        stream.write_string(key);
        write(stream, description);
    }
    // The flag is written even when no value follows, because it tells load whether to read one.
    // The angle, alpha, scale and animation time work the same way.
    byte(position_saveable_);
    if (position_saveable_) {
        stream.write_value(position_.x);
        stream.write_value(position_.y);
    }
    byte(initialised_);
    stream.write_string(sub_scene_);
    stream.write_string(state_);
    byte(angle_saveable_);
    if (angle_saveable_) {
        stream.write_value(angle_);
        stream.write_value(rotation_center_.x);
        stream.write_value(rotation_center_.y);
    }
    byte(deep_level_saveable_);
    // Unlike its neighbours, the level is written whatever its flag says.
    stream.write_value(deep_level_);
    byte(alpha_saveable_);
    if (alpha_saveable_)
        stream.write_value(alpha_);
    byte(scale_saveable_);
    if (scale_saveable_)
        stream.write_value(scale_);
    byte(save_animation_time_);
    // Asks the running animation, since animation_time_ is brought up to date only on detaching.
    if (save_animation_time_)
        stream.write_value(animation_time());
    byte(animation_paused_);
    stream.write_string(resource_id_);
}

void RenderableSceneObject::load(talvo::io::IStream& stream) { load_body(stream); }

// Reads the body of each version so far: a field newer than the record is skipped and keeps its
// current value. The fields are read in place, so a failure leaves those before it changed and the
// rest as they were.
void RenderableSceneObject::load_body(talvo::io::IStream& stream)
{
    const auto byte = [&stream](bool& value) {
        std::uint8_t raw = 0;
        if (!stream.read_value(raw))
            return false;
        value = raw != 0;
        return true;
    };
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    if (version >= 2) {
        KVSceneObject::load(stream);
        if (!stream)
            return;
    }
    if (!stream.read_string(name_) || !byte(visible_))
        return;
    // Records before version 9 carry no resource id, so the name serves as one; newer ones replace
    // it at the end.
    resource_id_ = name_;
    std::uint32_t count = 0;
    if (!stream.read_uint32(count))
        return;
    if (count == talvo::io::long_count_escape && !stream.read_uint32(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key;
        ParticlesDescription description;
        if (!stream.read_string(key) || !read(stream, description))
            return;
        particles_descriptions_[key] = std::move(description);
    }
    if (!byte(position_saveable_))
        return;
    if (position_saveable_ && (!stream.read_value(position_.x) || !stream.read_value(position_.y)))
        return;
    if (!byte(initialised_))
        return;
    if (version >= 1 && !stream.read_string(sub_scene_))
        return;
    // Older records know no states and leave state_ as it is.
    if (version >= 3 && !stream.read_string(state_))
        return;
    if (version >= 4) {
        if (!byte(angle_saveable_))
            return;
        if (angle_saveable_ &&
            (!stream.read_value(angle_) || !stream.read_value(rotation_center_.x) || !stream.read_value(rotation_center_.y)))
            return;
    }
    if (version >= 5 && !byte(deep_level_saveable_))
        return;
    // From version 11 on the level is always there. In versions 5 to 10 it follows only when the
    // flag is set, so a version 7 record with a cleared flag goes straight on to alpha.
    if ((version >= 11 || (version >= 5 && deep_level_saveable_)) && !stream.read_value(deep_level_))
        return;
    if (version >= 6) {
        if (!byte(alpha_saveable_) || (alpha_saveable_ && !stream.read_value(alpha_)))
            return;
    }
    // The version 10 field stands before those of versions 7 to 9. The branches follow the order
    // in the stream and not the version numbers, and must not be sorted.
    if (version >= 10) {
        if (!byte(scale_saveable_) || (scale_saveable_ && !stream.read_value(scale_)))
            return;
    }
    if (version >= 7) {
        if (!byte(save_animation_time_) || (save_animation_time_ && !stream.read_value(animation_time_)))
            return;
    }
    if (version >= 8 && !byte(animation_paused_))
        return;
    if (version >= 9)
        stream.read_string(resource_id_);
}

namespace testing {

std::function<std::shared_ptr<ScenePictures>(const logic::BaseScene&)>
set_scene_pictures_probe(std::function<std::shared_ptr<ScenePictures>(const logic::BaseScene&)> probe)
{
    // The previous probe is returned, so a test can put it back when it is done.
    auto before = std::move(pictures_probe());
    pictures_probe() = std::move(probe);
    return before;
}

} // namespace testing

} // namespace talvo::kiln_game::kv_engine
