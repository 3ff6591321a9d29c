/*
 * Runs a find-the-differences game over two boards. When the game object joins a scene, it turns
 * the picture resources in its folder into spots and draws at random which differences are in
 * play. Once the resources are ready, on_update builds a control that shows the spots' pictures,
 * mirrors the cursor onto the other board and turns clicks into spot_found calls. Each find
 * removes the spot, raises the count and refreshes the task title, which reads its numbers from
 * the game object. When the count reaches the total, the control fades out, the configured actions
 * run and the object leaves the scene.
 */
#include "game/engine/mini_games/FindDifferenciesMiniGame.h"

#include <algorithm>
#include <utility>

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_game/LayerPositions.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "talvo/Text.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// Both create_spots and the spot itself read properties under this path, so the two see the same
// node.
std::string spot_node(const std::string& scene, const std::string& game, const std::string& spot)
{
    return "root/scenes/" + scene + "/mini_games/" + game + "/objects/" + spot;
}

// Left and top belong to the board, right and bottom do not: a board from 0 to 400 holds x 399 but
// not 400, so boards that touch share no pixel.
bool in_board(const talvo::kiln::BasicSpot& spot, const math::Point2<int>& p)
{
    const talvo::kiln::SpotRect& r = spot.rect();
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

math::Point2<int> origin(const talvo::kiln::BasicSpot& spot) { return {spot.rect().left, spot.rect().top}; }

} // namespace

// --- a spot's picture -----------------------------------------------------------------------

FindDifferenciesImageRenderable::FindDifferenciesImageRenderable(
    std::string image_id, std::string shadow_image_id, std::shared_ptr<talvo::kiln::RectanglePropertyHolder> holder,
    std::weak_ptr<SceneResourcesObjectFace> resources, int deep_level)
    : DelayLoadImageWithShadowRenderable(std::move(resources), deep_level), image_id_(std::move(image_id)),
      shadow_image_id_(std::move(shadow_image_id)), holder_(std::move(holder))
{
}

std::string FindDifferenciesImageRenderable::property_path() const { return holder_ ? holder_->id() : std::string(); }

void FindDifferenciesImageRenderable::update(float dt)
{
    DelayLoadImageWithShadowRenderable::update(dt);
    // Only design mode copies the picture's size to the property rectangle, and only once the
    // image has loaded. The size is compared first so that an unchanged one is not set again at
    // every update.
    if (!design_mode() || !holder_ || !image())
        return;
    const math::Dimensions2<int> size{image()->GetWidth(), image()->GetHeight()};
    if (holder_->dimensions() != size)
        holder_->set_dimensions(size);
}

// --- a spot -------------------------------------------------------------------------------------

FindDifferenciesSpotSceneObject::FindDifferenciesSpotSceneObject(std::string name, std::string game_name)
    : name_(std::move(name)), game_name_(std::move(game_name))
{
}

void FindDifferenciesSpotSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_string(name_);
    stream.write_string(game_name_);
    service_io::write_byte(stream, difference_);
}

// Reads the fields in the order save writes them. The picture and the deep level are not in the
// record; on_game_attached makes them again from the properties.
void FindDifferenciesSpotSceneObject::load(talvo::io::IStream& stream)
{
    service_io::read<std::int32_t>(stream);
    name_ = service_io::read_string(stream);
    game_name_ = service_io::read_string(stream);
    difference_ = service_io::read_byte(stream);
}

// Builds the picture from the names alone: spot "cup" of game "attic" uses "mini_games/attic/cup"
// and the shadow "mini_games/attic/shadows/cup_shadow". The control collects these pictures when
// it is built, so a spot attached after that would not be shown by it.
void FindDifferenciesSpotSceneObject::on_game_attached()
{
    BaseSceneObject::on_game_attached();
    const std::string scene_name = scene() ? scene()->name() : std::string();
    auto holder =
        std::make_shared<talvo::kiln::RectanglePropertyHolder>(spot_node(scene_name, game_name_, name_), scene_name);
    deep_level_ = holder->get_int("deep_level", 0);
    const std::shared_ptr<SceneResourcesObject> resources = stand_alone_resources(*this);
    renderable_ = std::make_shared<FindDifferenciesImageRenderable>(
        "mini_games/" + game_name_ + "/" + name_, "mini_games/" + game_name_ + "/shadows/" + name_ + "_shadow", holder,
        resources, deep_level_);
    // The updater holds the picture weakly. The picture owns the holder, so a strong reference
    // kept by the holder would make a cycle, and a late change of the property must find either a
    // live picture or nothing.
    const std::weak_ptr<FindDifferenciesImageRenderable> picture = renderable_;
    talvo::properties::get_position(*holder, "position", {0, 0},
                                    talvo::kiln::make_point_value_updater([picture](const math::Point2<int>& p) {
                                        if (const auto live = picture.lock())
                                            live->set_position(PointI{p.x, p.y});
                                    }));
}

void FindDifferenciesSpotSceneObject::on_game_detached()
{
    if (renderable_) {
        // The picture is marked as removed before the pointer is dropped, because a control's
        // layer list may still share it.
        renderable_->remove();
        renderable_.reset();
    }
    BaseSceneObject::on_game_detached();
}

// --- the control --------------------------------------------------------------------------------

FindDifferenciesMiniGameControl::FindDifferenciesMiniGameControl(FindDifferenciesMiniGameSceneObject& game) : game_(&game)
{
    const std::string node = game.node_path();
    const std::string manager = game.manager_id();
    holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(*this, node, manager);
    first_board_holder_ =
        std::make_unique<talvo::kiln::PropertySpotHolder>(&first_board_, this, node + "/first_board", manager);
    second_board_holder_ =
        std::make_unique<talvo::kiln::PropertySpotHolder>(&second_board_, this, node + "/second_board", manager);
    // The offset is stored from the returned value now and through the updater when the property
    // changes later.
    second_cursor_offset_ = talvo::properties::get_offset(*holder_, "second_cursor_offset", {0, 0},
                                                          talvo::kiln::make_vector_value_updater(&second_cursor_offset_));
    // Spots come in ascending deep level, the order create_spots sorted them into, and all go to
    // layer 0. The second cursor has layer 1 to itself.
    for (std::size_t i = 0; i < game.spot_count(); ++i)
        if (const auto& picture = game.spot_at(i)->renderable())
            layers_.add(picture, 0);
    const std::shared_ptr<GameResources> resources = object_game_resources(&game);
    if (std::shared_ptr<Kiln::Image> image = resources->image("cursors/find_differencies_second_cursor")) {
        second_cursor_ = std::make_shared<ImageRenderable>(std::move(image), 0);
        layers_.add(second_cursor_, 1);
    }
}

FindDifferenciesMiniGameControl::~FindDifferenciesMiniGameControl()
{
    // The spots' pictures belong to the spots and serve the next control:
    // they leave this list without staying removed.
    std::vector<std::shared_ptr<BaseRenderable>> pictures;
    for (const RenderLayer& layer : layers_.layers())
        for (const auto& renderable : layer.renderables)
            if (renderable && renderable != second_cursor_ && !renderable->is_removed())
                pictures.push_back(renderable);
    layers_.clear();
    for (const auto& picture : pictures)
        picture->clear_removed();
}

void FindDifferenciesMiniGameControl::update(float dt) { layers_.update(dt); }

// Asks for every event, so process_event also sees those another control has handled and can hide
// the second cursor for them.
talvo::kiln::EventFilterResult FindDifferenciesMiniGameControl::filter_event(const talvo::kiln::events::Event&)
{
    talvo::kiln::EventFilterResult result;
    result.set(true);
    return result;
}

talvo::kiln::EventProcessResult FindDifferenciesMiniGameControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    result.set(true);
    const math::Point2<int> at = absolute_position();
    if (const auto* move = dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        const math::Point2<int> p = move->position();
        // Events carry absolute positions; boards, pictures and the stored cursor are relative to
        // the control, so its own position is taken off.
        cursor_ = {p.x - at.x, p.y - at.y};
        cursor_hidden_ = event.handled_by() != nullptr;
    } else if (const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        // A press that another control has already handled must not count as a find as well.
        if (!event.handled_by()) {
            const math::Point2<int> p = press->position();
            click({p.x - at.x, p.y - at.y});
        }
    }
    return result;
}

// Finds the topmost picture under the point and reports it if it is a difference. Both boards
// answer to the same spots, so a point on the second board is first moved by that board's origin:
// with its left edge at 400, x 450 is tested as 50.
void FindDifferenciesMiniGameControl::click(math::Point2<int> p)
{
    if (in_board(second_board_, p)) {
        p.x -= second_board_.rect().left;
        p.y -= second_board_.rect().top;
    }
    // Runs from the last spot to the first, so the highest deep level is tested first. The
    // decrement sits in the condition because the index is unsigned: three spots give 2, 1, 0, and
    // an empty list gives no round at all.
    for (std::size_t i = game_->spot_count(); i-- > 0;) {
        const std::shared_ptr<FindDifferenciesSpotSceneObject> spot = game_->spot_at(i);
        const auto& picture = spot->renderable();
        if (!picture || !picture->image())
            continue;
        const PointI from = picture->position();
        // The test takes a point relative to the picture's corner and looks at the image's pixels,
        // so a hit depends on the picture's shape and not just its rectangle.
        if (!talvo::kiln::image_pixel_hit(picture->image().get(), {p.x - from.x, p.y - from.y}))
            continue;
        if (spot->is_difference()) {
            if (const auto* scene = dynamic_cast<const KelvaneSceneFace*>(game_->scene()))
                play_scene_sound("find_differencies", *scene, false);
            // The local shared pointer keeps the spot, and with it the name passed here, alive
            // while the game removes the spot from its list and from the scene.
            game_->spot_found(spot->name());
        }
        // Any hit ends the search, so an ordinary object covers a difference that lies beneath it.
        return;
    }
}

// Shows the cursor's twin at the same place on the other board. With boards at x 0 and 400 and an
// offset of 5, a cursor at 50 puts the twin at 400 + 50 - 0 + 5 = 455. Off both boards, or when
// another control handled the move, the twin is hidden.
void FindDifferenciesMiniGameControl::place_second_cursor()
{
    if (!second_cursor_)
        return;
    const talvo::kiln::BasicSpot* source = nullptr;
    const talvo::kiln::BasicSpot* target = nullptr;
    if (in_board(first_board_, cursor_)) {
        source = &first_board_;
        target = &second_board_;
    } else if (in_board(second_board_, cursor_)) {
        source = &second_board_;
        target = &first_board_;
    }
    if (!source || cursor_hidden_) {
        second_cursor_->hide();
        return;
    }
    const math::Point2<int> from = origin(*source);
    const math::Point2<int> to = origin(*target);
    second_cursor_->set_position(
        PointI{to.x + cursor_.x - from.x + second_cursor_offset_.x, to.y + cursor_.y - from.y + second_cursor_offset_.y});
    second_cursor_->set_visible(true);
}

void FindDifferenciesMiniGameControl::on_draw(Kiln::Graphics* g)
{
    // Placed at each draw rather than at each move, so changed board rectangles or a changed
    // offset count even while the mouse rests.
    place_second_cursor();
    if (g)
        layers_.draw(*g);
}

// --- the game -----------------------------------------------------------------------------------

FindDifferenciesMiniGameSceneObject::FindDifferenciesMiniGameSceneObject() = default;

FindDifferenciesMiniGameSceneObject::FindDifferenciesMiniGameSceneObject(const std::string& name) : name_(name) {}

FindDifferenciesMiniGameSceneObject::~FindDifferenciesMiniGameSceneObject() = default;

std::string FindDifferenciesMiniGameSceneObject::manager_id() const { return scene() ? scene()->name() : std::string(); }

std::string FindDifferenciesMiniGameSceneObject::node_path() const
{
    return "root/scenes/" + manager_id() + "/mini_games/" + name_;
}

const std::shared_ptr<FindDifferenciesSpotSceneObject>& FindDifferenciesMiniGameSceneObject::spot_at(std::size_t index) const
{
    if (index >= spots_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return spots_[index];
}

// Writes version, name, spot count, spots, the complete flag, total and found; load depends on
// this order. Spots go through their scene object base type, so load has to check what it gets
// back.
void FindDifferenciesMiniGameSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_string(name_);
    stream.write_value(static_cast<std::uint32_t>(spots_.size()));
    for (const auto& spot : spots_)
        talvo::io::write_shared_ref(stream, std::static_pointer_cast<logic::BaseSceneObject>(spot));
    service_io::write_byte(stream, complete_);
    stream.write_value(total_);
    stream.write_value(found_);
}

void FindDifferenciesMiniGameSceneObject::load(talvo::io::IStream& stream)
{
    // Read whole before anything is kept: a refused record changes nothing.
    service_io::read<std::int32_t>(stream);
    std::string name = service_io::read_string(stream);
    // Each entry takes at least 4 bytes, so a count the remaining bytes cannot hold is refused
    // before the loop starts.
    const std::uint32_t count = service_io::read_count(stream, 4);
    std::vector<std::shared_ptr<FindDifferenciesSpotSceneObject>> spots;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto object = service_io::read_object<FindDifferenciesSpotSceneObject>(stream);
        // A null entry, or one that is not a spot, refuses the whole record; the rest of the class
        // counts on spots_ holding real spots.
        if (!object) {
            stream.fail_();
            service_io::check(stream);
        }
        spots.push_back(std::static_pointer_cast<FindDifferenciesSpotSceneObject>(object));
    }
    const bool complete = service_io::read_byte(stream);
    const auto total = service_io::read<std::uint32_t>(stream);
    const auto found = service_io::read<std::uint32_t>(stream);
    // More found than total can only come from a malformed record. Equal counts are valid: they
    // belong to a game that is already won.
    if (found > total) {
        stream.fail_();
        throw talvo::io::Failure("A find-the-differences record counts more differences found than in play");
    }
    name_ = std::move(name);
    spots_ = std::move(spots);
    complete_ = complete;
    total_ = total;
    found_ = found;
    // Tells create_control that this game is being resumed, so the control appears without the
    // fade-in.
    loaded_ = true;
}

void FindDifferenciesMiniGameSceneObject::on_attached()
{
    BaseSceneObject::on_attached();
    create_spots();
}

// Starts from empty lists and zero counts, so a second call replaces the spots instead of adding
// to them. Without a scene the game is left with no spots.
void FindDifferenciesMiniGameSceneObject::create_spots()
{
    found_ = 0;
    total_ = 0;
    spots_.clear();
    logic::BaseScene* owner = scene();
    if (!owner)
        return;
    const std::string scene_name = owner->name();
    LayerPositions layers;
    layers.load(scene_mini_games_folder(scene_name) + "/" + name_, true);
    std::vector<ResourceDescription> descriptions;
    if (const std::shared_ptr<SceneResourcesObject> resources = stand_alone_resources(*this))
        resources->list_resources(descriptions);

    // The whole folder name: a game never takes the spots of another whose
    // name begins with its own.
    const std::string prefix = "mini_games/" + name_ + "/";
    struct Placed {
        int deep_level;
        std::shared_ptr<FindDifferenciesSpotSceneObject> spot;
    };
    std::vector<Placed> working;
    std::vector<Placed> candidates;
    for (const ResourceDescription& description : descriptions) {
        const std::string& id = description.name;
        // Shadow pictures lie in the same folder tree, but they belong to their spot's picture and
        // must not become spots themselves.
        if (id.compare(0, prefix.size(), prefix) != 0 || id.find("_shadow") != std::string::npos)
            continue;
        const std::string spot_name = id.substr(prefix.size());
        NamedProperties entry;
        // A spot without an entry in the layer file leaves this one empty, and the defaults set
        // below then stay in force.
        layers.get(spot_name, entry);
        talvo::kiln::KilnPropertyHolder holder(spot_node(scene_name, name_, spot_name), scene_name);
        math::Point2<int> position{0, 0};
        std::string text;
        if (entry.get_string("position", text))
            talvo::kiln::parse_int_pair(text, position);
        talvo::properties::get_position(holder, "position", position);
        int level = 0;
        // The layer file gives the fallback and the spot's own property has the last word. Only
        // the first number of the text counts: "3, 7" gives 3.
        if (entry.get_string("deep_level", text)) {
            const std::vector<int> values = talvo::kiln::parse_ints(text);
            if (!values.empty())
                level = values.front();
        }
        level = holder.get_int("deep_level", level);
        const bool difference = holder.get_bool("diff", false);
        math::Point2<int> shadow{0, 0};
        if (entry.get_string("shadow_offset", text) && talvo::kiln::parse_int_pair(text, shadow))
            talvo::properties::get_offset(holder, "shadow_offset", {shadow.x, shadow.y});
        auto spot = std::make_shared<FindDifferenciesSpotSceneObject>(spot_name, name_);
        spot->set_difference(difference);
        // Ordinary objects join the scene at once. Differences wait as candidates, since the draw
        // below may leave some of them out.
        if (difference) {
            candidates.push_back({level, spot});
        } else {
            owner->push_back_object(spot);
            working.push_back({level, spot});
        }
    }
    const int wanted =
        talvo::kiln::KilnPropertyHolder(node_path(), scene_name).get_int("diff_count", static_cast<int>(candidates.size()));
    // 0 takes all; so does a negative count, which never runs down to 0.
    std::int64_t remaining = wanted == 0 ? static_cast<std::int64_t>(candidates.size()) : wanted;
    // Draws without repeats, as each pick is erased from the candidates. With 7 candidates and a
    // diff_count of 5, five join the scene and total_ ends at 5; the other two are in neither the
    // scene nor spots_. A diff_count above 7 simply takes all seven.
    while (!candidates.empty() && remaining != 0) {
        const std::size_t index = random_index(candidates.size());
        owner->push_back_object(candidates[index].spot);
        working.push_back(candidates[index]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
        ++total_;
        --remaining;
    }
    // The click search and the control's layers rely on this order. The sort is stable, so on
    // equal levels ordinary objects stay before the differences, which were added after them.
    std::stable_sort(working.begin(), working.end(),
                     [](const Placed& a, const Placed& b) { return a.deep_level < b.deep_level; });
    for (Placed& placed : working)
        spots_.push_back(std::move(placed.spot));
}

void FindDifferenciesMiniGameSceneObject::on_game_attached()
{
    BaseSceneObject::on_game_attached();
    control_.reset();
    control_created_ = false;
    // A game saved as complete, but before it had left the scene, has nothing more to play: its
    // first update finishes it.
    finish_pending_ = complete_;
    const std::string path = node_path() + "/actions";
    actions_holder_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(path, manager_id());
    // The updater parses the text again whenever the property changes, so finish dispatches the
    // latest actions.
    actions_holder_->get_string(
        "actions", "",
        talvo::properties::make_string_property_value_updater([this](const std::string& text) { read_actions(text); }));
    added_renderables_ = std::make_shared<AddedRenderables>(&logic::scene_object_dispatcher(*this));
    if (HintHandlerFace* hint = find_hint_handler_holder(scene() ? scene()->game() : nullptr)) {
        // The handler captures this, so on_game_detached has to replace it before the object can
        // go away.
        hint->set_hint_handler([this](const std::weak_ptr<logic::BaseSceneObject>&) { return show_hint(); });
        hint_price_ = hint->direct_hint_price();
    }
    // The scene's own input stays off while the game is attached; on_game_detached turns it on
    // again.
    enable_scene_input(scene(), false);
}

// Undoes on_game_attached. The base call comes last because the hint handler and the scene input
// are still reached through scene(). The spots and counts are kept.
void FindDifferenciesMiniGameSceneObject::on_game_detached()
{
    control_.reset();
    added_renderables_.reset();
    actions_holder_.reset();
    hints_.clear();
    control_created_ = false;
    if (HintHandlerFace* hint = find_hint_handler_holder(scene() ? scene()->game() : nullptr))
        hint->set_hint_handler({});
    enable_scene_input(scene(), true);
    BaseSceneObject::on_game_detached();
}

void FindDifferenciesMiniGameSceneObject::read_actions(const std::string& text)
{
    const std::string path = node_path() + "/actions";
    enum_actions(text, path, manager_id(), actions_);
}

void FindDifferenciesMiniGameSceneObject::create_control()
{
    // This flag, not the pointer, records that a control was built: complete_game drops control_
    // early, and a test on the pointer alone could not tell that from a control not yet made.
    control_created_ = true;
    control_ = std::make_shared<FindDifferenciesMiniGameControl>(*this);
    logic::scene_object_dispatcher(*this).dispatch(logic::AttachControlAction(control_.get(), 1, -1));
    if (loaded_)
        return;
    // An update with no elapsed time gives the pictures their chance to load before the fader is
    // made from the control.
    control_->update(0.0f);
    const std::weak_ptr<FindDifferenciesMiniGameControl> weak = control_;
    // The control itself stays hidden while the fader stands in for it, and the end of the fade
    // shows it. The callback holds it weakly, since the game may end or be detached before then.
    auto fade = make_control_fader(*control_, 0.0f, 1.0f, 2.0f, [weak] {
        if (const auto control = weak.lock())
            control->set_visible(true);
    });
    control_->hide();
    added_renderables_->add(fade, 0, 2, "");
}

void FindDifferenciesMiniGameSceneObject::complete_game()
{
    // Set before anything else, so on_update does not start the ending a second time while the
    // fade runs.
    complete_ = true;
    if (!control_) {
        // Nothing on screen to fade: the game ends at once.
        finish_pending_ = true;
        return;
    }
    // The fade's end only raises the flag. The next pass through on_update calls finish, so the
    // object is not removed from inside the fader's callback.
    auto fade = make_control_fader(*control_, 1.0f, 0.0f, 2.0f, [this] { finish_pending_ = true; });
    if (added_renderables_)
        added_renderables_->add(fade, 0, 2, "");
    // The fader has been made from the control by now; dropping the pointer stops further updates
    // from here.
    control_.reset();
}

// The actions go out first, while the object still belongs to the scene they are dispatched to.
void FindDifferenciesMiniGameSceneObject::finish()
{
    if (auto* owner = dynamic_cast<KelvaneSceneFace*>(scene()); owner && !actions_.empty())
        dispatch_custom_actions(actions_, owner);
    if (logic::BaseScene* owner = scene()) {
        // Keeps this object alive to the end of the call.
        const std::shared_ptr<logic::BaseSceneObject> self = owner->remove_object(this);
    }
}

// The order matters: the control is built before it is updated, and finish comes last because it
// takes this object out of the scene.
void FindDifferenciesMiniGameSceneObject::on_update(float elapsed)
{
    if (!control_created_ && !complete_ && resources_ready(*this))
        create_control();
    if (control_)
        control_->update(elapsed);
    if (added_renderables_)
        added_renderables_->purge_removed();
    for (auto hint = hints_.begin(); hint != hints_.end();)
        hint = hint->second && hint->second->is_removed() ? hints_.erase(hint) : std::next(hint);
    // A game without differences has 0 of 0 found and so completes at its first update.
    if (!complete_ && found_ >= total_)
        complete_game();
    if (finish_pending_)
        finish();
}

// Takes a found spot out of the game. An unknown name, such as one already found, changes nothing,
// so no spot is counted twice.
void FindDifferenciesMiniGameSceneObject::spot_found(const std::string& name)
{
    const auto found =
        std::find_if(spots_.begin(), spots_.end(), [&name](const auto& spot) { return spot && spot->name() == name; });
    if (found == spots_.end())
        return;
    // The marker is asked to finish rather than dropped; on_update erases it once it reports
    // itself removed.
    if (const auto hint = hints_.find(name); hint != hints_.end() && hint->second)
        hint->second->finish();
    // The erase invalidates the iterator and releases the list's reference, so a copy has to hold
    // the spot for the removal from the scene.
    const std::shared_ptr<FindDifferenciesSpotSceneObject> spot = *found;
    spots_.erase(found);
    if (logic::BaseScene* owner = scene())
        owner->remove_object(spot.get());
    // Counted before the dispatch at the end, because the refreshed title reads found_count().
    ++found_;
    // The task list refreshes the entry of the name it is given: the spot's
    // when the list has one of that name, else the game's own entry.
    std::string entry = name;
    if (logic::BaseScene* owner = scene()) {
        bool listed = false;
        if (const auto list = find_necessary_objects_by_name(*owner))
            for (std::size_t i = 0; i < list->task_objects_count() && !listed; ++i)
                listed = list->task_object_name(i) == name;
        if (!listed)
            entry = name_;
    }
    logic::scene_object_dispatcher(*this).dispatch(logic::TextAction(actions::item_by_name_change_title, entry));
}

// Marks one random difference that is still to be found and returns the price of the hint. With
// none left it shows nothing and the price is 0.
float FindDifferenciesMiniGameSceneObject::show_hint()
{
    std::vector<std::shared_ptr<FindDifferenciesSpotSceneObject>> differences;
    for (const auto& spot : spots_)
        if (spot && spot->is_difference())
            differences.push_back(spot);
    if (differences.empty())
        return 0.0f;
    const std::shared_ptr<FindDifferenciesSpotSceneObject>& spot = differences[random_index(differences.size())];
    // A reference into the map, so the new marker replaces the old one under the same name and a
    // spot has at most one marker.
    std::shared_ptr<HintMarkerFace>& marker = hints_[spot->name()];
    if (marker)
        marker->remove();
    marker = make_hint_marker();
    math::Point2<int> centre{0, 0};
    if (const auto& picture = spot->renderable()) {
        const PointI at = picture->position();
        // Stays at the picture's corner until the image has loaded. A loaded 31 x 20 image at
        // (100, 40) gives (115, 50), as the halves are cut to whole numbers.
        centre = {at.x, at.y};
        if (const auto& image = picture->image()) {
            centre.x += image->GetWidth() / 2;
            centre.y += image->GetHeight() / 2;
        }
    }
    marker->set_position(centre);
    marker->set_image(object_game_resources(this)->image("game/hint"));
    if (added_renderables_)
        added_renderables_->add(marker, 1, 0, "");
    return hint_price_;
}

FindDifferenciesSceneObject::FindDifferenciesSceneObject(const std::string& name, std::int32_t deep_level)
    : ItemByNameSceneObject(name, deep_level)
{
}

FindDifferenciesSceneObject::~FindDifferenciesSceneObject() = default;

void FindDifferenciesSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    ItemByNameSceneObject::save(stream);
}

void FindDifferenciesSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    // The base record is read only if the version could be read, so a failed stream leaves the
    // base part untouched.
    if (stream.read_value(version))
        ItemByNameSceneObject::load(stream);
}

// The counts come from the scene, so an object outside one gets the plain text of its key, or the
// key itself when there is no skin.
std::wstring FindDifferenciesSceneObject::task_title() const
{
    const logic::BaseScene* owner = scene();
    const std::string key = object_name_text_key(scene_name(), sub_scene(), name());
    if (!owner) {
        talvo::kiln::Skin* skin = talvo::kiln::skin();
        return skin ? skin->text(key) : talvo::to_wstring(key);
    }
    return find_differencies_title(*owner, group(), key);
}

// Looks for the game whose name equals the task's group and fills in its counts: after two of five
// finds, %found% becomes 2 and %total% becomes 5. The first match wins. If the scene has no such
// game, for instance once it has finished, the text is returned without replacements.
std::wstring find_differencies_title(const logic::BaseScene& scene, const std::string& group, const std::string& name_key)
{
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    if (!skin)
        return talvo::to_wstring(name_key);
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        const auto game = std::dynamic_pointer_cast<FindDifferenciesMiniGameSceneObject>(scene.object_at(i));
        if (!game || game->name() != group)
            continue;
        talvo::WTextMap replacements;
        replacements[L"%found%"] = std::to_wstring(game->found_count());
        replacements[L"%total%"] = std::to_wstring(game->total_count());
        return skin->text_replaced(name_key, replacements);
    }
    return skin->text(name_key);
}

} // namespace talvo::kiln_game::kv_engine
