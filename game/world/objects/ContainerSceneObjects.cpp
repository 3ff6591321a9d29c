/*
 * Lets a scene object open like a box: a click or an action packet shows its listed items over a
 * dimming fader, with an optional frame around them, and closing hides them again. The container
 * does not show or hide objects itself; it sends "show_object" and "hide_object" packets through
 * its scene and hears packets back through listeners registered while it is attached. The fader is
 * one object shared by the scene's containers, and it carries the name of the container that holds
 * it. With the zoom effect the contents appear when the zoom ends, and a scene event keeps other
 * containers shut meanwhile. Items, timing and action lists come from property holders bound on
 * attach, so attaching must come before opening.
 */
#include "game/world/objects/ContainerSceneObjects.h"

#include <algorithm>
#include <climits>

#include "framework/core/app/App.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/Conditions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/objects/PhantomOwnerSceneObject.h"
#include "game/world/renderables/ContainerZoomRenderable.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/scene/SceneUtilities.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/Tooltip.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using TextUpdater = properties::PropertyValueUpdater<const std::string&>;

// Added to the scene when an opening zoom starts and removed by show_contents() or by a close
// during the zoom. While the scene has it, open() returns at once in whichever container is asked.
const std::string opening_event = "container_opening_event";

// Gives "a; b" in the set's sorted order, without a leading or trailing separator; an empty set
// gives an empty text.
std::string join(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += "; ";
        text += name;
    }
    return text;
}

// Keeps the order of the calls, unlike join(), so contents_names() can put the fader first and the
// frame last.
void append_name(std::string& text, const std::string& name)
{
    if (!text.empty())
        text += "; ";
    text += name;
}

// A non-zero byte counts as true. On a failed read the value stays as it was, so the caller's
// default survives a short record.
bool read_flag(talvo::io::IStream& stream, bool& value)
{
    std::uint8_t byte = 0;
    if (!stream.read_value(byte))
        return false;
    value = byte != 0;
    return true;
}

// A set written as a count and the names; the count may be the long-count
// marker followed by the real count.
bool read_name_set(talvo::io::IStream& stream, std::set<std::string>& set)
{
    // Reads into a separate list first, so a failure leaves the old set whole. Duplicate names in
    // the stream collapse into one.
    std::vector<std::string> names;
    if (!talvo::io::read_strings(stream, names))
        return false;
    set.clear();
    set.insert(names.begin(), names.end());
    return true;
}

// Both the type and the name must match, so an object of another class with the same name is
// passed over. The first match in scene order wins; no match gives an empty pointer.
template <class Object>
std::shared_ptr<Object> find_object(const logic::BaseScene& scene, const std::string& name)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        auto typed = std::dynamic_pointer_cast<Object>(scene.object_at(i));
        if (typed && typed->name() == name)
            return typed;
    }
    return {};
}

// Sets the property to "a; b", creating it when missing.
const std::string common_container_node = "root/common/container";

std::shared_ptr<properties::PropertyValueSelecter> effect_selecter()
{
    return properties::make_strings_selecter(ZoomFromPointContainerRenderable::effect_choices(), false, false, false);
}

// A new property starts with the text; set_value is there for one that already existed with
// another value.
void write_pair(properties::PropertyHolder& holder, const std::string& name, int a, int b)
{
    const std::string text = kiln::int_pair_text(math::Dimensions2<int>{a, b});
    if (properties::Property* property = holder.find_or_add_property(name, text))
        property->set_value(text);
}

} // namespace

// Click-notify objects.

ClickNotifyMaterialSceneObject::ClickNotifyMaterialSceneObject() = default;

ClickNotifyMaterialSceneObject::ClickNotifyMaterialSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level)
{
}

ClickNotifyMaterialSceneObject::~ClickNotifyMaterialSceneObject() { on_click_ = nullptr; }

void ClickNotifyMaterialSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    MaterialSceneObject::save(stream);
}

// The version is read to step over it and is not compared, since save() writes 0 and has no
// optional fields.
void ClickNotifyMaterialSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (stream.read_value(version))
        MaterialSceneObject::load(stream);
}

// The base class handles the click first, then the callback runs. For a container's fader that
// callback is the container's close().
void ClickNotifyMaterialSceneObject::click()
{
    MaterialSceneObject::click();
    if (on_click_) {
        // The callback may replace itself.
        const std::function<void()> callback = on_click_;
        callback();
    } else if (design_mode()) {
        talvo::log_warning.write("ClickNotifyMaterialSceneObject: ") << name_ << " was clicked without a callback\n";
    }
}

// The fader.

ContainerFaderSceneObject::ContainerFaderSceneObject() : ClickNotifyMaterialSceneObject(object_name(), 0) {}

ContainerFaderSceneObject::~ContainerFaderSceneObject() = default;

// The constructor, the picture lookup and the container's scene_fader() share this one name. It is
// how a second container finds the fader that the first one added.
const std::string& ContainerFaderSceneObject::object_name()
{
    static const std::string name = "container/fader";
    return name;
}

// About 0.588. The 150 is the 0x96 in the top byte of the words that create_renderable() fills its
// picture with, so the two must change together.
float ContainerFaderSceneObject::fader_alpha() { return 150.0f / 255.0f; }

void ContainerFaderSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{1});
    ClickNotifyMaterialSceneObject::save(stream);
    stream.write_string(container_name_);
}

// A version 0 record ends after the base part, so the container name is read from version 1 on.
// The stream is tested again because the base load returns nothing and shows a failure there.
void ContainerFaderSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    ClickNotifyMaterialSceneObject::load(stream);
    if (stream && version > 0)
        stream.read_string(container_name_);
}

std::shared_ptr<SceneObjectRenderableInterface> ContainerFaderSceneObject::create_renderable(const ScenePictures& pictures)
{
    // A picture or animation stored for the fader in this sub-scene takes precedence over the
    // plain black one made below.
    const std::string id = sub_scene_resource_id(sub_scene_, object_name());
    if (pictures.image(id) || pictures.animation(id))
        return ClickNotifyMaterialSceneObject::create_renderable(pictures);
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    auto picture = std::make_shared<Kiln::MemoryImage>();
    // The picture covers the whole application area; without an application it is 0 by 0.
    picture->Create(app ? app->GetWidth() : 0, app ? app->GetHeight() : 0);
    // Black at alpha 150, as ARGB words.
    if (std::uint32_t* bits = picture->GetBits())
        std::fill(bits, bits + static_cast<std::size_t>(picture->GetWidth()) * picture->GetHeight(), 0x96000000u);
    if (design_mode() && prop_holder_)
        write_pair(*prop_holder_, "dimensions", picture->GetWidth(), picture->GetHeight());
    return std::make_shared<SceneObjectRenderable>(picture, deep_level_);
}

// The frame.

ContainerFrameSceneObject::ContainerFrameSceneObject() = default;

// The box is the area around the items, in the same coordinates as their positions. The depth
// level starts at 0 and open() sets the real one before adding the frame to the scene.
ContainerFrameSceneObject::ContainerFrameSceneObject(const std::string& container, const std::string& style,
                                                     const math::Point2<int>& box_position,
                                                     const math::Dimensions2<int>& box_size)
    : MaterialSceneObject(frame_object_name(container), 0), container_name_(container), frame_style_(style),
      box_position_(box_position), box_size_(box_size)
{
}

ContainerFrameSceneObject::~ContainerFrameSceneObject() = default;

void ContainerFrameSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    MaterialSceneObject::save(stream);
    stream.write_string(container_name_);
    stream.write_string(frame_style_);
    stream.write_value(std::int32_t{box_position_.x});
    stream.write_value(std::int32_t{box_position_.y});
    stream.write_value(std::int32_t{box_size_.width});
    stream.write_value(std::int32_t{box_size_.height});
}

// The four numbers go into locals first, so a record that breaks off among them leaves the old box
// whole rather than half replaced.
void ContainerFrameSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    MaterialSceneObject::load(stream);
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    if (!stream || !stream.read_string(container_name_) || !stream.read_string(frame_style_) || !stream.read_value(x) ||
        !stream.read_value(y) || !stream.read_value(width) || !stream.read_value(height))
        return;
    box_position_ = {x, y};
    box_size_ = {width, height};
}

// Returns a renderable without an image and leaves the drawing to the next on_update().
// build_picture() puts its image into renderable_, which is not yet this new object while it is
// still being made here.
std::shared_ptr<SceneObjectRenderableInterface> ContainerFrameSceneObject::create_renderable(const ScenePictures&)
{
    picture_pending_ = true;
    return std::make_shared<SceneObjectRenderable>(nullptr, deep_level_);
}

void ContainerFrameSceneObject::on_update(float elapsed)
{
    MaterialSceneObject::on_update(elapsed);
    // The flag drops before the build, so the picture is made once for each renderable created and
    // not on each frame.
    if (picture_pending_ && renderable_) {
        picture_pending_ = false;
        build_picture();
    }
}

// Draws the frame as a tooltip around an empty control of the box's size: the tooltip skin named
// by the style supplies border and padding, and the result is captured into one image.
void ContainerFrameSceneObject::build_picture()
{
    auto content = std::make_shared<kiln::Control>();
    content->set_dimensions(box_size_);
    const std::string skin = "root/common/tooltips/" + frame_style_;
    kiln::Tooltip tooltip(skin, kiln::common_property_manager_id);
    kiln::KilnPropertyHolder skin_holder(skin, kiln::common_property_manager_id);
    const std::string image_name = skin_holder.get_string("frame_image", "");
    std::shared_ptr<Kiln::Image> image;
    // With no game resources or no "frame_image" key the image stays null and the tooltip gets no
    // picture of its own.
    if (const std::shared_ptr<GameResources> resources = object_game_resources(this); resources && !image_name.empty())
        image = resources->image(image_name);
    tooltip.set_content_image(image);
    tooltip.set_content_control(content);
    std::shared_ptr<Kiln::MemoryImage> picture = kiln::create_control_image(tooltip);
    if (auto* shown = dynamic_cast<SceneObjectRenderable*>(renderable_.get()))
        shown->set_image(picture);
    if (design_mode() && prop_holder_ && picture) {
        // The picture is larger than the box by border and padding, so its corner lies up and left
        // of the box. With the box at (200, 150), a border of 10 and a padding of 5 on both sides,
        // the position written is (185, 135).
        const int left = static_cast<int>(tooltip.border_left()) + tooltip.padding_left();
        const int top = static_cast<int>(tooltip.border_top()) + tooltip.padding_top();
        write_pair(*prop_holder_, "position", box_position_.x - left, box_position_.y - top);
        write_pair(*prop_holder_, "dimensions", picture->GetWidth(), picture->GetHeight());
    }
}

// Hits the border but not the hole in it, so a point over the items is not taken by the frame. The
// box is half open: with x = 100 and width 50 it covers 100 to 149, and 150 already belongs to the
// frame.
bool ContainerFrameSceneObject::inside(const math::Point2<int>& point) const
{
    if (!MaterialSceneObject::inside(point))
        return false;
    return point.x < box_position_.x || point.x >= box_position_.x + box_size_.width || point.y < box_position_.y ||
           point.y >= box_position_.y + box_size_.height;
}

// The container.

ContainerSceneObject::ContainerSceneObject() = default;

ContainerSceneObject::ContainerSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level)
{
}

ContainerSceneObject::~ContainerSceneObject() { drop_zoom(); }

// load() reads the fields in exactly this order. A new field goes at the end, with a higher
// record_version and a matching version test in load().
void ContainerSceneObject::save(talvo::io::OStream& stream) const
{
    auto flag = [&stream](bool value) { stream.write_value(static_cast<std::uint8_t>(value ? 1 : 0)); };
    stream.write_value(record_version);
    MaterialSceneObject::save(stream);
    flag(opened_);
    flag(fader_used_);
    talvo::io::write_string_set(stream, hidden_items_);
    flag(initialised_);
    stream.write_value(open_countdown_);
    flag(enabled_);
    flag(closable_);
    flag(contents_pending_);
    talvo::io::write_string_set(stream, items_);
}

// Reads records of older versions too: each test on v says from which version a field is present,
// and fields that are absent keep their present values. It stops at the first failed read, which
// leaves the fields after it untouched.
void ContainerSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t v = 0;
    if (!stream.read_value(v))
        return;
    MaterialSceneObject::load(stream);
    if (!stream || !read_flag(stream, opened_))
        return;
    bool ignored = false;
    // Records before version 5 hold one more flag at this place. It is read and dropped, or the
    // fields after it would be read one byte off.
    if (v < 5 && !read_flag(stream, ignored))
        return;
    if (v >= 1 && !read_flag(stream, fader_used_))
        return;
    if (v >= 2 && !read_name_set(stream, hidden_items_))
        return;
    if (v >= 3 && !read_flag(stream, initialised_))
        return;
    if (v >= 4) {
        if (!stream.read_value(open_countdown_))
            return;
        // A running delay does not resume where it was. Any positive rest, say 0.8 seconds,
        // becomes -1, which the first on_update() finds below zero, so the container tries to open
        // at once. Zero still means that no delay is running.
        if (open_countdown_ > 0.0f)
            open_countdown_ = -1.0f;
    }
    if (v >= 6 && !read_flag(stream, enabled_))
        return;
    if (v >= 10 && !read_flag(stream, closable_))
        return;
    // In version 7 a set flag is followed by a whole packet, which must be read past although its
    // content is not used. From version 8 the flag stands alone.
    if (v == 7) {
        if (!read_flag(stream, contents_pending_))
            return;
        if (contents_pending_) {
            NamedProperties dropped;
            if (!NamedProperties::read(stream, dropped))
                return;
        }
    }
    if (v >= 8 && !read_flag(stream, contents_pending_))
        return;
    if (v >= 9)
        read_name_set(stream, items_);
}

// Turns a property text into a set of names and replaces each phantom owner by its phantoms. An
// owner listed with three phantoms leaves the set, and phantom_name() for indices 0, 1 and 2 comes
// in. Without a scene the names stay as listed.
void ContainerSceneObject::read_names(const std::string& text, std::set<std::string>& into)
{
    into.clear();
    std::vector<std::string> names;
    kiln::split_list(names, text);
    into.insert(names.begin(), names.end());
    const logic::BaseScene* owner = scene();
    if (!owner)
        return;
    std::vector<std::string> phantoms;
    for (std::size_t i = 0; i < owner->object_count(); ++i) {
        auto* phantom_owner = dynamic_cast<PhantomOwnerSceneObject*>(owner->object_at(i).get());
        // The erase is both test and removal: it returns 0 for an owner that is not listed, which
        // is then skipped.
        if (!phantom_owner || into.erase(phantom_owner->name()) == 0)
            continue;
        for (std::size_t n = 1; n <= phantom_owner->phantom_count(); ++n)
            phantoms.push_back(phantom_name(phantom_owner->name(), n - 1));
    }
    into.insert(phantoms.begin(), phantoms.end());
}

// Binds the properties to the members and starts listening. Order matters: the items are read
// before the selecters that offer their names, and the listeners come last, when the settings they
// act on are in place.
void ContainerSceneObject::on_game_attached()
{
    MaterialSceneObject::on_game_attached();
    const std::string manager = scene_name();
    const std::string node = property_path() + "/container";
    container_holder_ = std::make_shared<kiln::KilnPropertyHolder>(node, manager);
    if (design_mode()) {
        // Read so that the property view lists the common keys.
        kiln::KilnPropertyHolder common(common_container_node, kiln::common_property_manager_id);
        common.get_string("frame", "container_frame");
        common.get_string("open_close_effect", "alpha_fade");
        common.get_bool("auto_disable", false);
        if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance())
            registry->set(common.id(), "open_close_effect", effect_selecter());
    }
    // The base is set before the first key of this holder is read, so the reads below already run
    // with the common container node behind them.
    kiln::set_prop_base(*container_holder_, common_container_node, kiln::common_property_manager_id);
    conditions_holder_ = std::make_shared<kiln::KilnPropertyHolder>(node + "/conditions", manager);
    // The holders are ours and go before we do.
    conditions_holder_->get_string("conditions", "", properties::make_string_value_updater(&conditions_));
    kiln::KilnPropertyHolder& h = *container_holder_;
    h.get_string("items", "", std::make_shared<TextUpdater>([this](const std::string& text) { read_names(text, items_); }));
    h.get_string("closers", "", properties::make_string_value_updater(&closers_));
    // The property counts for a container that has not been set up before. After a load with
    // initialised_ set, the saved hidden set stays; reading the property again would undo what was
    // shown or hidden during play.
    if (!initialised_)
        h.get_string("initially_hidden", "",
                     std::make_shared<TextUpdater>([this](const std::string& text) { read_names(text, hidden_items_); }));
    h.get_float("show_time", 0.5f, properties::make_float_value_updater(&show_time_));
    h.get_float("hide_time", 0.5f, properties::make_float_value_updater(&hide_time_));
    h.get_bool("auto_disable", false, properties::make_bool_value_updater(&auto_disable_));
    h.get_float("open_delay", 0.0f, properties::make_float_value_updater(&open_delay_));
    h.get_bool("need_fader", true, properties::make_bool_value_updater(&need_fader_));
    h.get_bool("opaque_full_screen", false, properties::make_bool_value_updater(&opaque_full_screen_));
    h.get_string("frame", "", properties::make_string_value_updater(&frame_));
    h.get_string("open_close_effect", "alpha_fade", properties::make_string_value_updater(&open_close_effect_));
    if (opaque_full_screen_) {
        const std::string exit_rect = h.get_string("container_exit_rect", "container_exit");
        if (design_mode())
            register_exit_rect(exit_rect);
    }
    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance()) {
        // A copy of the names as they stand now: the selecters for hidden items and closers offer
        // this container's own items, not the whole scene.
        const std::vector<std::string> names(items_.begin(), items_.end());
        registry->set(h.id(), "items", make_material_scene_objects_selecter(true, false, false));
        registry->set(h.id(), "initially_hidden", properties::make_strings_selecter_from_list(names, true, false, false));
        registry->set(h.id(), "closers", properties::make_strings_selecter_from_list(names, true, false, false));
        registry->set(h.id(), "open_close_effect", effect_selecter());
    }
    // The inner updater keeps path and manager by value because it outlives this call. It holds
    // the packet list by reference, so that list must be a member and not a local.
    auto bind_actions = [&](std::shared_ptr<kiln::KilnPropertyHolder>& holder, const std::string& path,
                            ActionPackets& into) {
        holder = std::make_shared<kiln::KilnPropertyHolder>(path, manager);
        holder->get_string("actions", "", std::make_shared<TextUpdater>([path, manager, &into](const std::string& names) {
                               enum_actions(names, path, manager, into);
                           }));
    };
    bind_actions(cant_open_holder_, node + "/cant_open_actions", cant_open_actions_);
    bind_actions(on_open_holder_, node + "/on_open_actions", on_open_actions_);
    bind_actions(on_close_holder_, node + "/on_close_actions", on_close_actions_);
    // The fader's callback is not part of its saved record. For a container loaded while open it
    // must be set again here, or a click on the fader would not close it.
    if (opened_ && fader_used_)
        if (const auto fader = scene_fader())
            fader->set_on_click([this] { close(); });
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    const ActionListener listener = [this](const logic::BaseAction& action) { handle_action(action); };
    registrator_->add(actions::click_material_object, listener);
    registrator_->add(actions::take_inventory_item, listener);
    registrator_->add(actions::custom_action, listener);
    initialised_ = true;
}

// Adds the rectangle's name to the scene's "rects" list and gives it a node whose action is
// "close_container". Going through a set keeps a second attach from listing the name twice. An
// existing node is left alone, so its edited actions survive.
void ContainerSceneObject::register_exit_rect(const std::string& name) const
{
    const std::string manager_id = scene_name();
    properties::PropertyManager* manager = kiln::property_manager_by_id(manager_id);
    if (!manager || name.empty())
        return;
    const std::string exits = "root/scenes/" + manager_id + "/params/exit_rects";
    kiln::KilnPropertyHolder holder(exits, manager_id);
    std::vector<std::string> listed;
    kiln::split_list(listed, holder.get_string("rects", ""));
    std::set<std::string> names(listed.begin(), listed.end());
    names.insert(name);
    const std::string joined = join_list(std::vector<std::string>(names.begin(), names.end()));
    if (properties::Property* rects = holder.find_or_add_property("rects", joined))
        rects->set_value(joined);
    if (!manager->find(exits + "/" + name))
        if (properties::Properties* rect = manager->create(exits + "/" + name))
            rect->add_property(std::make_shared<properties::Property>("actions", "close_container"));
}

// Undoes on_game_attached(). The updaters and listeners hold pointers into this object, so their
// owners are released here rather than left until destruction.
void ContainerSceneObject::on_game_detached()
{
    MaterialSceneObject::on_game_detached();
    drop_zoom();
    registrator_.reset();
    container_holder_.reset();
    conditions_holder_.reset();
    cant_open_holder_.reset();
    on_open_holder_.reset();
    on_close_holder_.reset();
}

// The renderable was made with a reference to this container, and its completion callback calls
// back into it. It is therefore removed from display, not merely released, before the container
// detaches or dies. Calling it with no zoom present does nothing.
void ContainerSceneObject::drop_zoom()
{
    if (zoom_renderable_) {
        zoom_renderable_->remove();
        zoom_renderable_.reset();
    }
}

std::shared_ptr<ContainerFaderSceneObject> ContainerSceneObject::scene_fader() const
{
    const logic::BaseScene* owner = scene();
    return owner ? find_object<ContainerFaderSceneObject>(*owner, ContainerFaderSceneObject::object_name()) : nullptr;
}

// Wraps a copy of the packet in a list of one and sends it down the same path as scripted actions.
// With no scene, or one of another kind, nothing is sent.
void ContainerSceneObject::run_packet(const NamedProperties& packet)
{
    if (auto* owner = dynamic_cast<KelvaneSceneFace*>(scene()))
        dispatch_custom_actions(ActionPackets{std::make_shared<NamedProperties>(packet)}, owner);
}

// With the name, listeners can tell which container opened or closed; the fader events go without
// it, as the fader is shared.
void ContainerSceneObject::dispatch_event(const logic::ActionKey& action_key, bool with_name)
{
    if (with_name)
        logic::scene_object_dispatcher(*this).dispatch(logic::TextAction(action_key, name_));
    else
        logic::scene_object_dispatcher(*this).dispatch(logic::BaseAction(action_key));
}

std::string ContainerSceneObject::items_text() const { return join(items_); }

// Clicks during a running delay are dropped, so repeated clicking does not start the delay again.
// Without a delay the container opens within the click itself.
void ContainerSceneObject::click()
{
    MaterialSceneObject::click();
    if (!enabled_ || opened_ || open_countdown_ != 0.0f)
        return;
    if (open_delay_ != 0.0f)
        open_countdown_ = open_delay_;
    else
        open();
}

void ContainerSceneObject::on_update(float elapsed)
{
    MaterialSceneObject::on_update(elapsed);
    if (open_countdown_ != 0.0f) {
        open_countdown_ -= elapsed;
        if (open_countdown_ <= 0.0f) {
            // Cleared before open(), which may refuse. Otherwise the countdown would stay below
            // zero and open() would be tried again on each frame.
            open_countdown_ = 0.0f;
            open();
        }
    }
    if (zoom_renderable_ && zoom_renderable_->is_removed())
        zoom_renderable_.reset();
    // Usually show_contents() has already run through the zoom's callback. This covers a container
    // saved during its opening zoom: the flag is loaded but the zoom is not, so the contents
    // appear on the first update.
    if (contents_pending_ && !zoom_renderable_)
        show_contents();
}

// Lists what opening should reveal: fader, items, frame, less the hidden ones. With the fader on,
// items a, b and c, b hidden and no frame, the text is "container/fader; a; c".
std::string ContainerSceneObject::contents_names() const
{
    std::string text = need_fader_ ? ContainerFaderSceneObject::object_name() : std::string();
    for (const std::string& item : items_)
        append_name(text, item);
    if (!frame_.empty())
        append_name(text, ContainerFrameSceneObject::frame_object_name(name_));
    if (hidden_items_.empty())
        return text;
    std::vector<std::string> names;
    kiln::split_list(names, text);
    std::string shown;
    for (const std::string& name : names)
        if (!hidden_items_.count(name))
            append_name(shown, name);
    return shown;
}

// Returns quietly when already open, disabled, outside a suitable scene or while another container
// is zooming open. If the conditions fail, the "cant_open" actions run and nothing else changes.
// Otherwise it runs the "on_open" actions, prepares fader and frame, shows the contents or starts
// the zoom, and then announces the opening.
void ContainerSceneObject::open()
{
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    if (opened_ || !enabled_ || !owner || owner->has_event(opening_event))
        return;
    // Used twice: first to test the conditions, then, without the zoom effect, completed with
    // names and time and sent as the real show packet.
    NamedProperties packet("show_object");
    packet.set_string("conditions", conditions_);
    packet.set_string("conditions_prop_base", conditions_holder_ ? property_path() + "/container/conditions" : "");
    packet.set_string("property_manager_id", scene_name());
    if (!is_action_active(packet, owner)) {
        // Runs a copy, because an action may change the property behind the member list while that
        // list is being walked.
        const ActionPackets run = cant_open_actions_;
        run_actions(run);
        return;
    }
    {
        const ActionPackets run = on_open_actions_;
        run_actions(run);
    }
    // Finds the lowest and highest depth level of the items and the rectangle around them. Items
    // at (10, 20) sized 30 by 40 and at (50, 10) sized 20 by 20 give left 10, top 10, right 70,
    // bottom 60, so a box of 60 by 50.
    std::int32_t low = INT_MAX;
    std::int32_t high = INT_MIN;
    bool any = false;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (std::size_t i = 0; i < owner->object_count(); ++i) {
        auto* item = dynamic_cast<RenderableSceneObject*>(owner->object_at(i).get());
        if (!item || !items_.count(item->name()))
            continue;
        low = std::min(low, item->deep_level());
        high = std::max(high, item->deep_level());
        const Kiln::IntPoint at = item->rounded_position();
        left = std::min(left, at.x);
        top = std::min(top, at.y);
        right = std::max(right, at.x + item->dimensions().width);
        bottom = std::max(bottom, at.y + item->dimensions().height);
        any = true;
    }
    if (need_fader_) {
        std::shared_ptr<ContainerFaderSceneObject> fader = scene_fader();
        // A name on the fader means that another container holds it. That one is asked to close
        // first, because its close() clears the name on the fader; setting our own name before
        // that would lose it.
        if (fader && !fader->container_name().empty()) {
            NamedProperties close_other("close_container");
            close_other.set_string("name", fader->container_name());
            run_packet(close_other);
        }
        if (!fader) {
            fader = std::make_shared<ContainerFaderSceneObject>();
            owner->push_back_object(fader);
            // Starts hidden so that the show packet can bring it in together with the items.
            fader->hide();
        }
        fader->set_container_name(name_);
        // The fader goes two levels below the lowest item and the frame one above the highest:
        // items on levels 5 to 8 put the fader on 3 and the frame on 9.
        low = low == INT_MIN ? low : low - 2;
        fader->set_deep_level(low);
        fader->set_deep_level_saveable(true);
        fader->set_on_click([this] { close(); });
    }
    // A frame from an earlier opening is used again, with the box it was made with.
    if (!frame_.empty() &&
        !find_object<ContainerFrameSceneObject>(*owner, ContainerFrameSceneObject::frame_object_name(name_))) {
        const math::Point2<int> corner = any ? math::Point2<int>{left, top} : math::Point2<int>{0, 0};
        const math::Dimensions2<int> size =
            any ? math::Dimensions2<int>{right - left, bottom - top} : math::Dimensions2<int>{0, 0};
        auto made = std::make_shared<ContainerFrameSceneObject>(name_, frame_, corner, size);
        made->set_deep_level(high == INT_MAX ? high : high + 1);
        made->set_deep_level_saveable(true);
        owner->push_back_object(made);
        made->hide();
    }
    float effect_time = 0.0f;
    if (open_close_effect_ == "zoom_from_point") {
        // The zoom must exist before its duration is read. The contents wait for its end, and the
        // event holds other containers back until then.
        start_zoom(false);
        effect_time = zoom_renderable_->duration();
        contents_pending_ = true;
        owner->add_event(opening_event);
    } else {
        packet.set_string("name", contents_names());
        packet.set_float("show_time", show_time_);
        packet.set_string("container_name", name_);
        run_packet(packet);
        effect_time = show_time_;
    }
    // Remembers what this opening did, so that close() gives back the fader even if the
    // "need_fader" property changes in between.
    fader_used_ = need_fader_;
    opened_ = true;
    min_deep_level_set_ = false;
    // By now low is the fader's level if there is one, otherwise that of the lowest item. The
    // limit is delayed by the length of the effect, so it comes in when the opening has finished.
    if (opaque_full_screen_ && effect_time >= 0.0f) {
        NamedProperties limit("set_objects_min_deep_level");
        limit.set_int("deep_level", low);
        limit.set_float("action_delay", effect_time);
        run_packet(limit);
        min_deep_level_set_ = true;
    }
    if (fader_used_)
        dispatch_event(actions::container_fader_attached, false);
    dispatch_event(actions::container_opened, true);
}

// Replaces a zoom still on display, so an opening zoom cut short by a close gives way to the
// closing one. The closing zoom gets no completion callback, since close() sends its hide packet
// itself.
void ContainerSceneObject::start_zoom(bool closing)
{
    drop_zoom();
    zoom_renderable_ = std::make_shared<ZoomFromPointContainerRenderable>(*this);
    if (closing)
        zoom_renderable_->set_closing();
    else
        zoom_renderable_->set_on_complete([this] { show_contents(); });
    logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(zoom_renderable_, 0, 3));
}

// Ends the opening zoom. The names are worked out now and not when the zoom began, so an item
// hidden in the meantime stays hidden. Removing the event lets other containers open again.
void ContainerSceneObject::show_contents()
{
    NamedProperties packet("show_object");
    packet.set_string("name", contents_names());
    packet.set_float("show_time", 0.0f);
    packet.set_string("container_name", name_);
    run_packet(packet);
    contents_pending_ = false;
    if (auto* owner = dynamic_cast<KelvaneSceneFace*>(scene()))
        owner->remove_event(opening_event);
}

// Does nothing unless open and closable, which holds for the fader, the closers and packets alike.
// It hides fader, items and frame, runs the "on_close" actions, lifts the depth limit if open()
// set one, and then announces the closing.
void ContainerSceneObject::close()
{
    if (!opened_ || !closable_)
        return;
    std::string names;
    if (fader_used_) {
        names = ContainerFaderSceneObject::object_name();
        // Releases the fader, so the next container to open does not ask this one to close again.
        if (const auto fader = scene_fader())
            fader->set_container_name("");
    }
    for (const std::string& item : items_)
        append_name(names, item);
    if (!frame_.empty())
        append_name(names, ContainerFrameSceneObject::frame_object_name(name_));
    NamedProperties packet("hide_object");
    packet.set_string("name", names);
    packet.set_float("hide_time", hide_time_);
    // The mark makes handle_custom_action() skip this packet. Without it each item hidden here
    // would enter hidden_items_ and be missing at the next opening.
    packet.set_string("container_name", name_);
    if (open_close_effect_ == "zoom_from_point") {
        start_zoom(true);
        packet.set_float("hide_time", -1.0f);
    }
    // A close during the opening zoom: the contents stay hidden and other
    // containers may open again.
    if (contents_pending_) {
        contents_pending_ = false;
        if (auto* owner = dynamic_cast<KelvaneSceneFace*>(scene()))
            owner->remove_event(opening_event);
    }
    run_packet(packet);
    {
        const ActionPackets run = on_close_actions_;
        run_actions(run);
    }
    // Sent only if open() set a limit, so a container without the full-screen setting does not
    // lift one that it did not set.
    if (min_deep_level_set_) {
        min_deep_level_set_ = false;
        run_packet(NamedProperties("reset_objects_min_deep_level"));
    }
    if (fader_used_)
        dispatch_event(actions::container_fader_detached, false);
    dispatch_event(actions::container_closed, true);
    // Cleared after the actions and events, so an open() of this container made while they run
    // returns at once.
    opened_ = false;
    fader_used_ = false;
}

// The key decides which action type the object has, and the static casts depend on that, so a
// listener for a new key needs its own branch.
void ContainerSceneObject::handle_action(const logic::BaseAction& action)
{
    if (action.key() == actions::click_material_object) {
        if (!opened_)
            return;
        const auto* clicked =
            dynamic_cast<const RenderableSceneObject*>(static_cast<const logic::ObjectAction&>(action).object.get());
        if (!clicked)
            return;
        std::vector<std::string> names;
        kiln::split_list(names, closers_);
        for (const std::string& closer : names)
            if (closer == clicked->name()) {
                close();
                return;
            }
    } else if (action.key() == actions::take_inventory_item) {
        if (!opened_ || !auto_disable_)
            return;
        ProfileBlock block("ContainerSceneObject::handle_action::take_inventory_item_action_id");
        const logic::BaseScene* owner = scene();
        if (!owner)
            return;
        // One item still to be found in the scene keeps the container open. When none is left it
        // closes and then hides its own object as well; an empty item list gets there with the
        // first item taken.
        for (const std::string& item : items_)
            if (find_inventory_item_object(*owner, item))
                return;
        close();
        // Carries no "container_name", so another container that lists this object as an item
        // notes it as hidden.
        NamedProperties hide("hide_object");
        hide.set_string("name", name_);
        run_packet(hide);
    } else if (action.key() == actions::custom_action) {
        handle_custom_action(static_cast<const ActionPacket&>(action).packet);
    }
}

// Acts on scripted packets, which reach each listening container, so the branches decide for
// themselves whether this one is meant. A packet without a value it needs is ignored.
void ContainerSceneObject::handle_custom_action(const NamedProperties& packet)
{
    const std::string& kind = packet.name();
    std::string name;
    bool flag = false;
    if (kind == "enable_container") {
        if (!packet.get_string("name", name) || !packet.get_bool("enable", flag))
            return;
        std::vector<std::string> names;
        kiln::split_list(names, name);
        if (std::find(names.begin(), names.end(), name_) != names.end())
            enabled_ = flag;
    } else if (kind == "enable_close_container") {
        // Takes no name: it applies to a container that is open at that moment, and a closed one
        // keeps its setting.
        if (opened_ && packet.get_bool("enable", flag))
            closable_ = flag;
    } else if (kind == "open_container") {
        // Needs the exact name, and is ignored during an opening delay, which will open the
        // container by itself.
        if (!opened_ && open_countdown_ == 0.0f && packet.get_string("name", name) && name == name_)
            open();
    } else if (kind == "close_container") {
        // An empty name fits whichever container is open. The exit rectangle's plain
        // "close_container" has to give at least an empty name to get here.
        if (opened_ && packet.get_string("name", name) && (name.empty() || name == name_))
            close();
    } else if (kind == "show_object" || kind == "hide_object") {
        std::string container;
        // Packets with a "container_name" come from a container opening or closing and say nothing
        // lasting about an item. The others are remembered, so an item hidden by a script while
        // the container is shut does not appear when it opens.
        if (packet.get_string("container_name", container) || !packet.get_string("name", name))
            return;
        std::vector<std::string> names;
        kiln::split_list(names, name);
        for (const std::string& listed : names) {
            if (!items_.count(listed))
                continue;
            if (kind == "show_object")
                hidden_items_.erase(listed);
            else
                hidden_items_.insert(listed);
        }
    }
}

} // namespace talvo::kiln_game::kv_engine
