#include "game/world/services/ShowHideObjectManager.h"

#include <algorithm>

#include "game/logic/BaseGame.h"
#include "game/world/services/ObjectControllers.h"
#include "game/world/services/ServiceStreams.h"

namespace talvo::kiln_game::kv_engine {

namespace {

bool same_object(const std::weak_ptr<logic::BaseSceneObject>& a, const std::weak_ptr<logic::BaseSceneObject>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

RenderableSceneObjectTarget* target_of(const logic::BaseSceneObject* object)
{
    return dynamic_cast<RenderableSceneObjectTarget*>(const_cast<logic::BaseSceneObject*>(object));
}

void cancel(const std::weak_ptr<RenderableSceneObjectFadeController>& controller)
{
    if (const auto fade = controller.lock())
        fade->cancel();
}

template <class Entry>
bool holds(const std::vector<Entry>& entries, const logic::BaseSceneObject* object)
{
    return object && std::any_of(entries.begin(), entries.end(),
                                 [object](const Entry& entry) { return entry.object.lock().get() == object; });
}

// The smallest reference and removal flag.
constexpr std::uint32_t min_flag_entry_bytes = logic::detail::min_shared_ref_bytes + 5;

} // namespace

ShowHideObjectManager::ShowHideObjectManager() : life_(std::make_shared<int>(0)) {}

ShowHideObjectManager::~ShowHideObjectManager()
{
    for (const Fade& fade : showing_)
        cancel(fade.controller);
    for (const Fade& fade : hiding_)
        cancel(fade.controller);
}

std::vector<ShowHideObjectManager::Fade>::iterator ShowHideObjectManager::find(std::vector<Fade>& fades,
                                                                               const Object& object)
{
    return std::find_if(fades.begin(), fades.end(), [&object](const Fade& f) { return same_object(f.object, object); });
}

std::vector<ShowHideObjectManager::RemovalFlag>::iterator ShowHideObjectManager::find_flag(const Object& object)
{
    return std::find_if(removal_flags_.begin(), removal_flags_.end(),
                        [&object](const RemovalFlag& f) { return same_object(f.object, object); });
}

bool ShowHideObjectManager::is_showing(const logic::BaseSceneObject* object) const { return holds(showing_, object); }

bool ShowHideObjectManager::is_hiding(const logic::BaseSceneObject* object) const { return holds(hiding_, object); }

bool ShowHideObjectManager::removal_flag(const logic::BaseSceneObject* object) const
{
    for (const RemovalFlag& flag : removal_flags_)
        if (object && flag.object.lock().get() == object)
            return flag.remove;
    return false;
}

void ShowHideObjectManager::show(const std::shared_ptr<logic::BaseSceneObject>& object, float time)
{
    RenderableSceneObjectTarget* target = target_of(object.get());
    if (!target || removal_flag(object.get()))
        return;
    const Object key = object;
    const auto picture = target->renderable();
    const float start = target->shown() && picture ? picture->alpha() : 0.0f;
    if (const auto hiding = find(hiding_, key); hiding != hiding_.end()) {
        cancel(hiding->controller);
        hiding_.erase(hiding);
        if (const auto flag = find_flag(key); flag != removal_flags_.end())
            removal_flags_.erase(flag);
    }
    target->set_visible(true);
    const auto shown_picture = target->renderable();
    if (!shown_picture)
        return;
    if (time > 0 && find(showing_, key) == showing_.end()) {
        auto fade = std::make_shared<RenderableSceneObjectFadeController>(start, target->alpha(), time);
        fade->set_on_complete([this, life = std::weak_ptr<int>(life_), key] {
            if (life.expired())
                return;
            if (const auto entry = find(showing_, key); entry != showing_.end())
                showing_.erase(entry);
        });
        showing_.push_back({key, fade});
        target->add_controller(fade);
    } else {
        shown_picture->set_alpha(target->alpha());
    }
}

void ShowHideObjectManager::hide(const std::shared_ptr<logic::BaseSceneObject>& object, float time, bool remove)
{
    RenderableSceneObjectTarget* target = target_of(object.get());
    if (!target)
        return;
    const Object key = object;
    if (const auto showing = find(showing_, key); showing != showing_.end()) {
        cancel(showing->controller);
        showing_.erase(showing);
    }
    if (find(hiding_, key) != hiding_.end())
        return;
    const auto picture = target->renderable();
    if (time <= 0 || !picture) {
        target->hide();
        if (remove)
            pending_removals_.push_back(key);
        return;
    }
    // Recorded before the fade starts: a fade that ends at once still honours it.
    removal_flags_.push_back({key, remove});
    auto fade = std::make_shared<RenderableSceneObjectFadeController>(picture->alpha(), 0.0f, time);
    fade->set_on_complete([this, life = std::weak_ptr<int>(life_), key] {
        if (!life.expired())
            on_hide_finished(key);
    });
    hiding_.push_back({key, fade});
    target->add_controller(fade);
}

void ShowHideObjectManager::on_hide_finished(const Object& key)
{
    if (const auto entry = find(hiding_, key); entry != hiding_.end())
        hiding_.erase(entry);
    const auto flag = find_flag(key);
    if (const std::shared_ptr<logic::BaseSceneObject> object = key.lock()) {
        if (flag != removal_flags_.end() && flag->remove)
            pending_removals_.push_back(key);
        if (RenderableSceneObjectTarget* target = target_of(object.get())) {
            // The next show starts from a clean picture.
            if (const auto picture = target->renderable())
                picture->set_alpha(target->alpha());
            target->hide();
        }
    }
    if (const auto again = find_flag(key); again != removal_flags_.end())
        removal_flags_.erase(again);
}

void ShowHideObjectManager::update(float)
{
    std::list<Object> pending;
    pending.swap(pending_removals_);
    for (const Object& entry : pending) {
        const std::shared_ptr<logic::BaseSceneObject> object = entry.lock();
        if (object && object->scene())
            object->scene()->remove_object(object.get());
    }
    std::erase_if(showing_, [](const Fade& fade) { return fade.controller.expired(); });
    std::vector<Object> ended;
    for (const Fade& fade : hiding_)
        if (fade.controller.expired())
            ended.push_back(fade.object);
    for (const Object& object : ended)
        on_hide_finished(object);
}

void ShowHideObjectManager::forget_object(const logic::BaseSceneObject* object)
{
    RenderableSceneObjectTarget* target = target_of(object);
    if (!target)
        return;
    const auto same = [object](const auto& entry) { return entry.object.lock().get() == object; };
    if (const auto showing = std::find_if(showing_.begin(), showing_.end(), same); showing != showing_.end()) {
        cancel(showing->controller);
        showing_.erase(showing);
    }
    if (const auto hiding = std::find_if(hiding_.begin(), hiding_.end(), same); hiding != hiding_.end()) {
        target->hide();
        cancel(hiding->controller);
        hiding_.erase(hiding);
        if (const auto flag = std::find_if(removal_flags_.begin(), removal_flags_.end(), same); flag != removal_flags_.end())
            removal_flags_.erase(flag);
    }
}

void ShowHideObjectManager::finish_hides()
{
    const std::vector<Fade> hiding = std::move(hiding_);
    hiding_.clear();
    for (const Fade& fade : hiding) {
        const std::shared_ptr<logic::BaseSceneObject> object = fade.object.lock();
        if (!object)
            continue;
        if (removal_flag(object.get()))
            pending_removals_.push_back(fade.object);
        if (RenderableSceneObjectTarget* target = target_of(object.get()))
            target->hide();
        cancel(fade.controller);
    }
    removal_flags_.clear();
}

void ShowHideObjectManager::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    stream.write_uint32(static_cast<std::uint32_t>(removal_flags_.size()));
    for (const RemovalFlag& flag : removal_flags_) {
        service_io::write_object(stream, flag.object);
        stream.write_value(std::int32_t{0});
        service_io::write_byte(stream, flag.remove);
    }
    stream.write_uint32(static_cast<std::uint32_t>(pending_removals_.size()));
    for (const Object& object : pending_removals_)
        service_io::write_object(stream, object);
}

void ShowHideObjectManager::load(talvo::io::IStream& stream)
{
    using service_io::read;
    for (const Fade& fade : showing_)
        cancel(fade.controller);
    for (const Fade& fade : hiding_)
        cancel(fade.controller);
    showing_.clear();
    hiding_.clear();
    removal_flags_.clear();
    pending_removals_.clear();

    std::vector<RemovalFlag> flags;
    std::list<Object> pending;
    const auto version = read<std::int32_t>(stream);
    if (version == 0) {
        for (std::uint32_t n = service_io::read_count(stream, logic::detail::min_shared_ref_bytes); n > 0; --n)
            flags.push_back({service_io::read_object<RenderableSceneObjectTarget>(stream), false});
    } else {
        for (std::uint32_t n = service_io::read_count(stream, min_flag_entry_bytes); n > 0; --n) {
            Object object = service_io::read_object<RenderableSceneObjectTarget>(stream);
            read<std::int32_t>(stream);
            flags.push_back({std::move(object), service_io::read_byte(stream)});
        }
        for (std::uint32_t n = service_io::read_count(stream, logic::detail::min_shared_ref_bytes); n > 0; --n)
            pending.push_back(service_io::read_object<RenderableSceneObjectTarget>(stream));
    }
    pending_removals_ = std::move(pending);
    // A fade-out saved half-way ends at once.
    for (const RemovalFlag& flag : flags) {
        const std::shared_ptr<logic::BaseSceneObject> object = flag.object.lock();
        if (!object)
            continue;
        target_of(object.get())->hide();
        if (flag.remove)
            pending_removals_.push_back(flag.object);
    }
}

} // namespace talvo::kiln_game::kv_engine
