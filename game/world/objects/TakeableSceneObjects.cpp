/*
 * Implements scene objects that can be taken: a common base, kinds that carry a group, a type name
 * or contour settings, and a group object standing for several named items. Each class wraps its
 * base's record: save and load handle the class's own version first, then the base's record, then
 * its own fields. Attachment also runs the base first, because the code after it uses the property
 * holder without a check; value updaters then carry later edits into the fields. A click
 * dispatches an action, while a group object listens for taken objects and drops its parts until
 * it asks for its own taking.
 */
#include "game/world/objects/TakeableSceneObjects.h"

#include <algorithm>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Text.h"
#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using TextUpdater = properties::PropertyValueUpdater<const std::string&>;
using FlagUpdater = properties::PropertyValueUpdater<bool>;

// The typed object behind the weak self link of a renderable object.
template <class T>
T* alive_as(const std::weak_ptr<RenderableSceneObject* const>& self)
{
    // The link shares a cell holding the object's address, not the object itself, so locking it
    // does not keep the object alive; the result is for use at once. Null comes back both for a
    // destroyed object and for one of another type.
    const auto alive = self.lock();
    return alive ? dynamic_cast<T*>(*alive) : nullptr;
}

// Any non-zero byte reads as true. On a failed read the value stays as it was and false is
// returned, which callers use to stop.
bool read_flag_byte(talvo::io::IStream& stream, bool& value)
{
    std::uint8_t raw = 0;
    if (!stream.read_value(raw))
        return false;
    value = raw != 0;
    return true;
}

void write_flag_byte(talvo::io::OStream& stream, bool value)
{
    stream.write_value(static_cast<std::uint8_t>(value ? 1 : 0));
}

} // namespace

// TakeableSceneObject

TakeableSceneObject::TakeableSceneObject() = default;

TakeableSceneObject::TakeableSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level)
{
}

TakeableSceneObject::~TakeableSceneObject() = default;

void TakeableSceneObject::save(talvo::io::OStream& stream) const
{
    // This class's own version comes before the base record, which begins with a version of its
    // own; load must take them in the same order.
    stream.write_value(std::int32_t{0});
    MaterialSceneObject::save(stream);
    write_flag_byte(stream, takeable_);
    // Stored beside the value, so that a loaded object knows whether its takeable flag was already
    // settled or must still come from the design.
    write_flag_byte(stream, takeable_read_);
}

void TakeableSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    // The version selects nothing here, but it has to be consumed for the base record to start at
    // the right place.
    if (!stream.read_value(version))
        return;
    MaterialSceneObject::load(stream);
    // A failure inside the base record leaves both flags untouched; one between the two bytes
    // leaves only takeable_ changed.
    if (stream && read_flag_byte(stream, takeable_))
        read_flag_byte(stream, takeable_read_);
}

void TakeableSceneObject::on_update(float elapsed) { MaterialSceneObject::on_update(elapsed); }

void TakeableSceneObject::on_game_attached()
{
    MaterialSceneObject::on_game_attached();
    const std::string manager = scene_name();
    // For an object "cup" in the scene "room" without a sub-scene this is
    // root/scenes/room/objects/cup/on_take_actions.
    const std::string node = property_path() + "/on_take_actions";
    on_take_holder_ = std::make_shared<kiln::KilnPropertyHolder>(node, manager);
    // An updater may be called after the object is gone, so each one captures the weak link
    // instead of this and does nothing once the link is empty.
    std::weak_ptr<RenderableSceneObject* const> self = weak_self();
    // The returned text goes unused: the updater is what turns the names into the action list.
    on_take_holder_->get_string("actions", "",
                                std::make_shared<TextUpdater>([self, node, manager](const std::string& names) {
                                    if (auto* object = alive_as<TakeableSceneObject>(self))
                                        enum_actions(names, node, manager, object->on_take_actions_);
                                }));
    task_context_ =
        prop_holder_->get_string("task_context", "", std::make_shared<TextUpdater>([self](const std::string& text) {
                                     if (auto* object = alive_as<TakeableSceneObject>(self))
                                         object->task_context_ = text;
                                 }));
    // The design value counts only until it has been read once. If the design says true and the
    // flag was later set to false and saved, the loaded object arrives with takeable_read_ true,
    // skips this block and stays false; no updater is registered for it then either.
    if (!takeable_read_) {
        takeable_read_ = true;
        takeable_ = prop_holder_->get_bool("takeable", takeable_, std::make_shared<FlagUpdater>([self](bool value) {
                                               if (auto* object = alive_as<TakeableSceneObject>(self))
                                                   object->set_takeable(value);
                                           }));
    }
}

void TakeableSceneObject::on_game_detached()
{
    MaterialSceneObject::on_game_detached();
    // Attachment makes a new holder, so none is kept while the object is out of the game.
    on_take_holder_.reset();
}

void TakeableSceneObject::click()
{
    MaterialSceneObject::click();
    // The dispatcher is found through the object, so it is asked for only while there is a scene.
    if (!scene())
        return;
    logic::scene_object_dispatcher(*this).dispatch(logic::ObjectAction(actions::click_takeable_object, shared_self()));
}

// ItemByNameSceneObject

ItemByNameSceneObject::ItemByNameSceneObject() = default;

ItemByNameSceneObject::ItemByNameSceneObject(const std::string& name, std::int32_t deep_level)
    : TakeableSceneObject(name, deep_level)
{
}

ItemByNameSceneObject::~ItemByNameSceneObject() = default;

void ItemByNameSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    TakeableSceneObject::save(stream);
    // The group is written only when set_group chose it. One that came from the design is left out
    // and read again at the next attachment.
    write_flag_byte(stream, group_set_);
    if (group_set_)
        stream.write_string(group_);
}

void ItemByNameSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    TakeableSceneObject::load(stream);
    // Records of version 0 end with the base part: the group fields stay as they are, and
    // attachment takes the group from the design unless one was set.
    if (!stream || version <= 0)
        return;
    // Both values are read into locals and stored only when the whole tail has been read, so a cut
    // record cannot leave the flag set with no text for it.
    bool set = false;
    if (!read_flag_byte(stream, set))
        return;
    std::string group;
    if (set && !stream.read_string(group))
        return;
    group_set_ = set;
    if (set)
        group_ = std::move(group);
}

void ItemByNameSceneObject::set_group(const std::string& group)
{
    group_ = group;
    // From here on the design's group is ignored, both at attachment and when the property is
    // edited.
    group_set_ = true;
}

void ItemByNameSceneObject::read_task(const std::string& dependencies, const std::string& have, const std::string& not_have)
{
    std::vector<std::string> items;
    kiln::split_list(items, dependencies);
    // Dependencies stay a list in the order split_list gives them; the two kinds of marks become
    // sets, so order and repeats are lost there.
    dependencies_ = std::move(items);
    // A moved-from vector has unspecified contents, so it is cleared before being filled again.
    items.clear();
    kiln::split_list(items, have);
    have_marks_ = std::set<std::string>(items.begin(), items.end());
    items.clear();
    kiln::split_list(items, not_have);
    not_have_marks_ = std::set<std::string>(items.begin(), items.end());
}

void ItemByNameSceneObject::on_game_attached()
{
    TakeableSceneObject::on_game_attached();
    std::weak_ptr<RenderableSceneObject* const> self = weak_self();
    if (!group_set_)
        group_ = prop_holder_->get_string("group", "default", std::make_shared<TextUpdater>([self](const std::string& text) {
                                              auto* item = alive_as<ItemByNameSceneObject>(self);
                                              // Checked again at the time of the edit, because
                                              // set_group may have been called after this updater
                                              // was registered.
                                              if (item && !item->group_set_)
                                                  item->group_ = text;
                                          }));
    // Assigned before the updaters below are made, since they read through this member.
    task_holder_ = std::make_shared<kiln::KilnPropertyHolder>(property_path() + "/task", scene_name());
    // Any of the three texts changing reads all of them again.
    const auto reread = [self](const std::string&) {
        auto* item = alive_as<ItemByNameSceneObject>(self);
        // After detachment the holder is gone while the object may live on; an edit arriving then
        // is ignored.
        if (!item || !item->task_holder_)
            return;
        // These reads pass no updater, so rereading does not register further ones. All three
        // texts are needed because read_task replaces all three collections together.
        kiln::KilnPropertyHolder& holder = *item->task_holder_;
        item->read_task(holder.get_string("dependencies", ""), holder.get_string("have_marks", ""),
                        holder.get_string("not_have_marks", ""));
    };
    const std::string dependencies = task_holder_->get_string("dependencies", "", std::make_shared<TextUpdater>(reread));
    const std::string have = task_holder_->get_string("have_marks", "", std::make_shared<TextUpdater>(reread));
    const std::string not_have = task_holder_->get_string("not_have_marks", "", std::make_shared<TextUpdater>(reread));
    // The registry can be absent; the property is then read as usual, only without a selecter.
    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance())
        registry->set(task_holder_->id(), "dependencies", make_material_scene_objects_selecter(true, false, false));
    read_task(dependencies, have, not_have);
}

void ItemByNameSceneObject::on_game_detached()
{
    TakeableSceneObject::on_game_detached();
    task_holder_.reset();
}

std::wstring ItemByNameSceneObject::task_title() const
{
    const std::string key = object_name_text_key(scene_name(), sub_scene(), name());
    kiln::Skin* skin = kiln::skin();
    // Without a skin the text key itself serves as the title.
    return skin ? skin->text(key) : to_wstring(key);
}

// MultiItemByNameSceneObject

MultiItemByNameSceneObject::MultiItemByNameSceneObject() = default;

MultiItemByNameSceneObject::MultiItemByNameSceneObject(const std::string& name, std::int32_t deep_level)
    : ItemByNameSceneObject(name, deep_level)
{
}

MultiItemByNameSceneObject::~MultiItemByNameSceneObject() = default;

void MultiItemByNameSceneObject::save(talvo::io::OStream& stream) const
{
    // The versions nest: a record starts with this 0, then the named item's version, then the
    // takeable object's 0, then the material object's record. The fields follow from the inside
    // out: the takeable flags, the group, and last the parts.
    stream.write_value(std::int32_t{0});
    ItemByNameSceneObject::save(stream);
    stream.write_value(static_cast<std::int32_t>(parts_.size()));
    for (const auto& part : parts_)
        talvo::io::write_weak_ref(stream, part);
}

void MultiItemByNameSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    ItemByNameSceneObject::load(stream);
    if (!stream)
        return;
    std::uint32_t count = 0;
    if (!stream.read_uint32(count))
        return;
    // The escape value is not a count: it announces that the real one follows in the next word.
    if (count == talvo::io::long_count_escape && !stream.read_uint32(count))
        return;
    // Cleared only once a count has been read, so an earlier failure keeps the old parts. A
    // failure in the loop keeps the parts read up to then.
    parts_.clear();
    // Each reference takes at least two words: a count past the stream's
    // end stops at the first failed read.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::weak_ptr<ItemByNameSceneObject> part;
        talvo::io::read_weak_ref(stream, part);
        if (!stream)
            return;
        parts_.push_back(std::move(part));
    }
}

void MultiItemByNameSceneObject::on_update(float elapsed) { ItemByNameSceneObject::on_update(elapsed); }

void MultiItemByNameSceneObject::on_game_attached()
{
    ItemByNameSceneObject::on_game_attached();
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    // The handler captures this directly, with no weak link, so the registration must not outlast
    // the object; detachment drops the registrator.
    registrator_->add(actions::take_object, [this](const logic::BaseAction& action) { on_take(action); });
}

void MultiItemByNameSceneObject::on_game_detached()
{
    ItemByNameSceneObject::on_game_detached();
    registrator_.reset();
}

std::shared_ptr<SceneObjectRenderableInterface> MultiItemByNameSceneObject::create_renderable(const ScenePictures&)
{
    // The scene's pictures are ignored: the object itself gets an empty renderable in every state.
    return std::make_shared<EmptySceneObjectRenderable>();
}

void MultiItemByNameSceneObject::add_part(const std::shared_ptr<ItemByNameSceneObject>& part) { parts_.push_back(part); }

std::vector<std::weak_ptr<logic::BaseSceneObject>> MultiItemByNameSceneObject::parts() const
{
    std::vector<std::weak_ptr<logic::BaseSceneObject>> out;
    // A part that no longer exists gives an empty entry, so the result has as many entries as
    // parts_ and in the same order; callers must check each one.
    for (const auto& part : parts_)
        out.push_back(std::static_pointer_cast<logic::BaseSceneObject>(part.lock()));
    return out;
}

std::wstring MultiItemByNameSceneObject::task_title() const
{
    const std::wstring base = ItemByNameSceneObject::task_title();
    // Counts entries, not living parts: a part destroyed without being taken still counts. With
    // three parts the title shows 3, after one is taken 2, and with a single part left the plain
    // name is used.
    if (parts_.size() < 2)
        return base;
    kiln::Skin* skin = kiln::skin();
    if (!skin)
        return base;
    WTextMap replaced;
    replaced[L"%name%"] = base;
    replaced[L"%count%"] = std::to_wstring(parts_.size());
    return skin->text_replaced("root/tasks/multi_item_by_name/@title", replaced);
}

void MultiItemByNameSceneObject::on_take(const logic::BaseAction& action)
{
    // The cast is unchecked: whatever dispatches take_object must send an ObjectAction.
    const auto& taken = static_cast<const logic::ObjectAction&>(action);
    if (!taken.object)
        return;
    const auto match =
        std::find_if(parts_.begin(), parts_.end(), [&taken](const std::weak_ptr<ItemByNameSceneObject>& part) {
            const auto alive = part.lock();
            // Both sides are compared as the same base type, because with several bases the
            // address of an item can differ from that of its Object part.
            return alive && static_cast<const talvo::io::Object*>(alive.get()) == taken.object.get();
        });
    if (match == parts_.end())
        return;
    // Removes one entry only, so a part added twice needs two takes. It comes before the dispatch,
    // so that a title asked for in response already has the new count.
    parts_.erase(match);
    ActionDispatcher& dispatcher = logic::scene_object_dispatcher(*this);
    // With two parts, the first take leaves one and announces a changed title; the second leaves
    // none and sends a packet to take this object by its own name. Should that bring another
    // take_object here, the empty list matches nothing and the handler returns.
    if (parts_.empty()) {
        NamedProperties packet("take_object");
        packet.set_string("name", name());
        packet.set_bool("instantly", true);
        dispatcher.dispatch(ActionPacket(packet));
    } else {
        dispatcher.dispatch(logic::TextAction(actions::item_by_name_change_title, name()));
    }
}

// ItemByTypeSceneObject

ItemByTypeSceneObject::ItemByTypeSceneObject() = default;

ItemByTypeSceneObject::ItemByTypeSceneObject(const std::string& name, std::int32_t deep_level)
    : TakeableSceneObject(name, deep_level)
{
}

ItemByTypeSceneObject::~ItemByTypeSceneObject() = default;

void ItemByTypeSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    TakeableSceneObject::save(stream);
}

void ItemByTypeSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    // The base record is read only after a good version read, so a failed stream leaves the object
    // unchanged.
    if (stream.read_value(version))
        TakeableSceneObject::load(stream);
}

void ItemByTypeSceneObject::on_game_attached()
{
    TakeableSceneObject::on_game_attached();
    // Read without an updater, so an edit of the type name takes effect at the next attachment.
    type_name_ = prop_holder_->get_string("type_name", "");
}

// ItemByContourSceneObject

ItemByContourSceneObject::ItemByContourSceneObject() = default;

ItemByContourSceneObject::ItemByContourSceneObject(const std::string& name, std::int32_t deep_level)
    : TakeableSceneObject(name, deep_level)
{
}

ItemByContourSceneObject::~ItemByContourSceneObject() = default;

void ItemByContourSceneObject::save(talvo::io::OStream& stream) const
{
    // The contour settings are not part of the record; a loaded object takes them from the design
    // when it is attached.
    stream.write_value(std::int32_t{0});
    TakeableSceneObject::save(stream);
}

void ItemByContourSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (stream.read_value(version))
        TakeableSceneObject::load(stream);
}

void ItemByContourSceneObject::on_game_attached()
{
    TakeableSceneObject::on_game_attached();
    std::weak_ptr<RenderableSceneObject* const> self = weak_self();
    // The returned text gives the starting value, or the default when the property is missing, and
    // the updater replaces it on later edits. The two settings below work the same way.
    contour_group_ = prop_holder_->get_string("contour_group", "default_contour",
                                              std::make_shared<TextUpdater>([self](const std::string& text) {
                                                  if (auto* item = alive_as<ItemByContourSceneObject>(self))
                                                      item->contour_group_ = text;
                                              }));
    contour_image_id_ =
        prop_holder_->get_string("contour_image_id", "", std::make_shared<TextUpdater>([self](const std::string& text) {
                                     if (auto* item = alive_as<ItemByContourSceneObject>(self))
                                         item->contour_image_id_ = text;
                                 }));
    use_orig_image_ = prop_holder_->get_bool("use_orig_image", false, std::make_shared<FlagUpdater>([self](bool value) {
                                                 if (auto* item = alive_as<ItemByContourSceneObject>(self))
                                                     item->use_orig_image_ = value;
                                             }));
}

// Lookups.

std::shared_ptr<ItemByNameSceneObject> find_item_by_name(const logic::BaseScene& scene, const std::string& name)
{
    return find_named_scene_object<ItemByNameSceneObject>(scene, name);
}

void collect_items_by_name(std::vector<std::shared_ptr<ItemByNameSceneObject>>& out, const logic::BaseScene& scene)
{
    // Appends in scene order without clearing the list first. The cast also accepts subclasses, so
    // a group object is collected too, alongside any of its parts that are in the scene.
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (auto item = std::dynamic_pointer_cast<ItemByNameSceneObject>(scene.object_at(i)))
            out.push_back(std::move(item));
}

} // namespace talvo::kiln_game::kv_engine
