/*
 * Runs a star-joining mini game: clicking two neighbouring stars draws a growing line between
 * them, and a figure whose successive stars are all joined changes its line colour, title and
 * picture. The scene object owns and saves the stars and constellations; the control it creates on
 * attach draws them and turns clicks into joins. On attach the control must exist before the stars
 * are loaded, because their property nodes take it, and configure() must follow, because it reads
 * the stars. Each update advances the control first, then starts the completion actions and the
 * fade-out once every figure is complete and the control is idle.
 */
#include "game/engine/mini_games/StarSkyMiniGame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "framework/core/app/App.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/engine/interface/HintRenderables.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionLists.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"
#include "game/logic/ResourcesWalker.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/LayerPositions.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/Text.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// Times are in seconds.
constexpr float line_growth_time = 0.5f;
constexpr float highlight_fade_in_time = 0.5f;
// Seconds for each unit of alpha, so a highlight left at alpha 0.6 fades out in 0.15 s.
constexpr float highlight_fade_out_factor = 0.25f;
constexpr float completion_time = 1.0f;
// Used for the fade-in and again for the fade-out of a hint line, so such a line lives about four
// seconds.
constexpr float hint_line_time = 2.0f;
constexpr float game_fade_time = 2.0f;
// The greatest distance from a star's centre, in the control's coordinates, at which a click
// beside the star still picks it.
constexpr float snap_radius = 10.0f;

// Layers of the control.
enum Layer { background_layer, pictures_layer, titles_layer, lines_layer, hint_layer, stars_layer, highlight_layer };

// Without a skin the path itself becomes the text, so a title is still produced.
std::wstring skin_text(const std::string& path)
{
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    return skin ? skin->text(path) : talvo::to_wstring(path);
}

// Gives the names in the set's sorted order, such as "a; b; c". load_stars uses this as the
// default star list, so that order then decides which stars are neighbours.
std::string join_names(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : "; ") + name;
    return text;
}

// The length test comes first because size() - 4 would wrap around for a shorter path. The ending
// is lowered before the comparison, so ".XML" passes too.
bool ends_with_xml(const std::string& path)
{
    return path.size() >= 4 && ResourcesWalker::to_lower(path.substr(path.size() - 4)) == ".xml";
}

} // namespace

// --- constellation -------------------------------------------------------------------------------

std::string StarSkyConstellation::star(unsigned index) const
{
    // An index past the end throws instead of reading outside the vector.
    if (index >= stars_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return stars_[index];
}

// Two stars are adjacent when they follow each other in the list, in either order. The list is an
// open chain: "a; b; c" allows a-b and b-c, while c-a needs the list to end with a again.
bool StarSkyConstellation::is_adjacent(const std::string& a, const std::string& b) const
{
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < stars_.size(); ++i)
        if ((stars_[i] == a && stars_[i + 1] == b) || (stars_[i] == b && stars_[i + 1] == a))
            return true;
    return false;
}

// Looking under one star is enough because connect() stores the join under both. find() is used so
// that asking does not create an empty entry.
bool StarSkyConstellation::is_connected(const std::string& a, const std::string& b) const
{
    const auto found = connections_.find(a);
    return found != connections_.end() && found->second.count(b) != 0;
}

// Records a join only when the two stars are neighbours and not joined yet; otherwise it returns
// false and changes nothing. show_hint relies on that refusal to skip repeated pairs.
bool StarSkyConstellation::connect(const std::string& a, const std::string& b)
{
    if (is_connected(a, b) || !is_adjacent(a, b))
        return false;
    // Both directions are stored; is_connected, restore_connections and the count of
    // drop_connections all depend on this symmetry.
    connections_[a].insert(b);
    connections_[b].insert(a);
    return true;
}

// When the star has no joins the result is false and the output set keeps what it held, so callers
// pass an empty set.
bool StarSkyConstellation::connections_of(const std::string& name, std::set<std::string>& out) const
{
    const auto found = connections_.find(name);
    if (found == connections_.end())
        return false;
    out = found->second;
    return true;
}

// Checks each step of the chain. With fewer than two stars there is no step to check, so the
// constellation counts as complete from the start.
bool StarSkyConstellation::is_complete() const
{
    for (std::size_t i = 0; i + 1 < stars_.size(); ++i)
        if (!is_connected(stars_[i], stars_[i + 1]))
            return false;
    return true;
}

// Removes the joins from and to missing stars and returns the number of stored entries removed. A
// join is stored under both of its stars, so losing star a of a single join a-b counts 2: one for
// the entry of a, one for a in the set of b.
std::size_t StarSkyConstellation::drop_connections(const std::function<bool(const std::string&)>& missing)
{
    std::size_t dropped = 0;
    // The loop has no step of its own, since erasing invalidates the current iterator and erase()
    // already returns the next one.
    for (auto entry = connections_.begin(); entry != connections_.end();) {
        if (missing(entry->first)) {
            dropped += entry->second.size();
            entry = connections_.erase(entry);
            continue;
        }
        dropped += std::erase_if(entry->second, missing);
        // A star left without joins loses its key as well, so no empty sets remain for saving.
        entry = entry->second.empty() ? connections_.erase(entry) : std::next(entry);
    }
    return dropped;
}

// The order and widths written here are a contract with load(): a leading number, the name, the
// counted star list, then the counted map with a counted set for each key.
void StarSkyConstellation::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_string(name_);
    stream.write_value(static_cast<std::uint32_t>(stars_.size()));
    for (const std::string& star : stars_)
        stream.write_string(star);
    stream.write_value(static_cast<std::uint32_t>(connections_.size()));
    for (const auto& [key, names] : connections_) {
        stream.write_string(key);
        stream.write_value(static_cast<std::uint32_t>(names.size()));
        for (const std::string& name : names)
            stream.write_string(name);
    }
}

// Reads the fields in the order save() writes them and replaces the present name, stars and joins.
void StarSkyConstellation::load(talvo::io::IStream& stream)
{
    // The value is not used, but it has to be read to bring the stream to the name.
    service_io::read<std::int32_t>(stream);
    name_ = service_io::read_string(stream);
    stars_.clear();
    // A name is at least its length word.
    const std::uint32_t star_count = service_io::read_count(stream, 4);
    for (std::uint32_t i = 0; i < star_count; ++i)
        stars_.push_back(service_io::read_string(stream));
    connections_.clear();
    // A key and its set's count.
    const std::uint32_t entry_count = service_io::read_count(stream, 8);
    for (std::uint32_t i = 0; i < entry_count; ++i) {
        std::string key = service_io::read_string(stream);
        std::set<std::string> names;
        const std::uint32_t name_count = service_io::read_count(stream, 4);
        for (std::uint32_t k = 0; k < name_count; ++k)
            names.insert(service_io::read_string(stream));
        connections_[std::move(key)] = std::move(names);
    }
}

// --- renderables ---------------------------------------------------------------------------------

StarSkyStarConnectionRenderable::StarSkyStarConnectionRenderable(std::shared_ptr<SceneResourcesObjectFace> resources,
                                                                 std::string dot_name, std::weak_ptr<StarSkyStar> from,
                                                                 std::weak_ptr<StarSkyStar> to, float grow_time)
    : resources_(std::move(resources)), dot_name_(std::move(dot_name)), from_(std::move(from)), to_(std::move(to)),
      grow_time_(grow_time), grow_left_(grow_time)
{
}

// Advances the growth and the colour change, but only once the dot image is there.
void StarSkyStarConnectionRenderable::update(float dt)
{
    // The image is fetched only when the whole resource set is loaded. Until then, and in the very
    // update that fetches it, no time is spent, so the growth is seen from its beginning.
    if (!dot_image_) {
        if (resources_ && resources_->loaded_count() == resources_->resources_count())
            dot_image_ = resources_->image(dot_name_);
        return;
    }
    // The remaining time may end a little below zero; progress() treats that as fully grown.
    if (grow_left_ > 0.0f)
        grow_left_ -= dt;
    if (change_time_ > 0.0f) {
        change_left_ -= dt;
        // The target becomes the plain colour and both times go to zero, which makes draw_color()
        // return it without blending or dividing.
        if (change_left_ <= 0.0f) {
            color_ = target_color_;
            change_time_ = change_left_ = 0.0f;
        }
    }
}

// Setting both ends to one colour makes a blend that is still running show that colour at once.
void StarSkyStarConnectionRenderable::set_color(const Kiln::Color& color) { color_ = target_color_ = color; }

// Starts a timed blend towards the colour, or does nothing when color_ already equals it. During a
// blend color_ keeps the starting colour and takes the target only when the time runs out.
void StarSkyStarConnectionRenderable::change_color(const Kiln::Color& color, float seconds)
{
    if (color.mRed == color_.mRed && color.mGreen == color_.mGreen && color.mBlue == color_.mBlue &&
        color.mAlpha == color_.mAlpha)
        return;
    target_color_ = color;
    change_time_ = change_left_ = seconds;
}

// Share of the line that is drawn, from 0 to 1: with a growth time of 0.5 and 0.2 left it is 0.6.
// A growth time of zero takes the second branch, so there is no division by zero.
float StarSkyStarConnectionRenderable::progress() const noexcept
{
    return grow_left_ > 0.0f ? 1.0f - grow_left_ / grow_time_ : 1.0f;
}

// Blends each channel by the share of the time that has passed. With 0.5 s left of 2 s the share
// is 0.75, so an alpha going from 0 to 255 gives 191.25, which the added half and the cast round
// to 191.
Kiln::Color StarSkyStarConnectionRenderable::draw_color() const
{
    if (change_time_ <= 0.0f)
        return color_;
    const float part = 1.0f - change_left_ / change_time_;
    const auto mix = [part](int from, int to) {
        return static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * part + 0.5f);
    };
    return Kiln::Color(mix(color_.mRed, target_color_.mRed), mix(color_.mGreen, target_color_.mGreen),
                       mix(color_.mBlue, target_color_.mBlue), mix(color_.mAlpha, target_color_.mAlpha));
}

// Draws the line as a row of dots from the first star's centre towards the second's, reading the
// centres anew each time so that the line follows stars that are moved.
void StarSkyStarConnectionRenderable::draw(Kiln::Graphics& graphics)
{
    // The stars are held weakly, so the line draws nothing once either is gone or when it was made
    // for a name that has no star.
    const std::shared_ptr<StarSkyStar> from = from_.lock();
    const std::shared_ptr<StarSkyStar> to = to_.lock();
    if (!dot_image_ || !from || !to)
        return;
    const math::Point2<int> a_point = from->center();
    const math::Point2<int> b_point = to->center();
    const float ax = static_cast<float>(a_point.x);
    const float ay = static_cast<float>(a_point.y);
    const float share = progress();
    const float dx = (static_cast<float>(b_point.x) - ax) * share;
    const float dy = (static_cast<float>(b_point.y) - ay) * share;
    const float length = std::sqrt(dx * dx + dy * dy);
    // At the very start of the growth, or between stars that share a centre, there is no line to
    // draw.
    if (!(length > 0.0f))
        return;
    const float half_width = static_cast<float>(dot_image_->GetWidth() / 2);
    const float half_height = static_cast<float>(dot_image_->GetHeight() / 2);
    const Kiln::Color color = draw_color();
    // One dot is placed for each unit of length. Between centres (10,10) and (13,14) a full line
    // has length 5 and gets dots at 0 to 4, that is at t = 0, 0.2, 0.4, 0.6 and 0.8, each shifted
    // by half the image to sit centred on the line.
    for (float i = 0.0f; i < length; i += 1.0f) {
        const float t = i / length;
        const int x = static_cast<int>(ax + dx * t + 0.5f - half_width);
        const int y = static_cast<int>(ay + dy * t + 0.5f - half_height);
        talvo::kiln::draw_image_colored(dot_image_.get(), &graphics, x, y, color, 0);
    }
}

StarSkyStarImageRenderable::StarSkyStarImageRenderable(const std::weak_ptr<talvo::kiln::PropertySpotHolder>& node,
                                                       std::weak_ptr<SceneResourcesObjectFace> resources)
    : DelayLoadSimpleImageRenderable("", std::move(resources))
{
    // When the node is already gone the renderable stays without an image name and keeps its
    // default position.
    const std::shared_ptr<talvo::kiln::PropertySpotHolder> holder = node.lock();
    if (!holder)
        return;
    // The updaters capture this, so they first test the weak token taken from alive_; once it has
    // expired a late property change does nothing.
    const std::weak_ptr<bool> alive = alive_;
    set_image_name(holder->get_string(
        "image_id", "", talvo::properties::make_string_property_value_updater([this, alive](const std::string& name) {
            if (!alive.expired())
                set_image_name(name);
        })));
    set_position(talvo::properties::get_position(
        *holder, "position", {0, 0}, talvo::kiln::make_point_value_updater([this, alive](const math::Point2<int>& point) {
            if (!alive.expired())
                set_position(point);
        })));
}

// --- the control ---------------------------------------------------------------------------------

StarSkyMiniGameControl::StarSkyMiniGameControl(StarSkyMiniGameSceneObject& game) : game_(&game)
{
    // Without an application object the control is given a size of 0 by 0.
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(
        *this, game.node_path(), math::Point2<int>{0, 0},
        math::Dimensions2<int>{app ? app->GetWidth() : 0, app ? app->GetHeight() : 0}, game.manager_id());
}

// The controllers are stopped here, while the pictures and layers among the members still exist.
StarSkyMiniGameControl::~StarSkyMiniGameControl() { controllers_.stop_all(); }

// Lets only cursor events through to process_event.
talvo::kiln::EventFilterResult StarSkyMiniGameControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    result.set(dynamic_cast<const talvo::kiln::events::CursorEvent*>(&event) != nullptr);
    return result;
}

// Claims pointer positions and presses inside the control, and turns a press into a click. An
// event that something else has handled is left alone.
talvo::kiln::EventProcessResult StarSkyMiniGameControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    if (event.handled_by())
        return result;
    if (const auto* move = dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        result.set(inside(move->position()));
        return result;
    }
    const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event);
    if (!press || !inside(press->position()))
        return result;
    // click() expects coordinates relative to the control: a press at (120,80) on a control at
    // (20,30) becomes (100,50).
    const math::Point2<int> at = press->position();
    const math::Point2<int> origin = absolute_position();
    click({at.x - origin.x, at.y - origin.y});
    result.set(true);
    return result;
}

// Keeps the longer of the remaining and the new time, because animations run side by side: 0.3 s
// left and a new 0.5 s give 0.5 s, and a shorter request changes nothing.
void StarSkyMiniGameControl::raise_busy(float seconds) noexcept { busy_time_ = std::max(busy_time_, seconds); }

// A name without a star gives a line with an empty star pointer, which draws nothing;
// restore_connections checks for this before calling.
std::shared_ptr<StarSkyStarConnectionRenderable>
StarSkyMiniGameControl::make_line(const std::string& from, const std::string& to, float grow_time) const
{
    return std::make_shared<StarSkyStarConnectionRenderable>(game_->resources(), dot_image_name_, game_->find_star(from),
                                                             game_->find_star(to), grow_time);
}

// Handles a click in three steps: joins the selected star with the clicked one if a figure allows
// it, fades out the old highlight, then selects and highlights the clicked star. Selection moves
// on even when no join was made, so a chain can be drawn with one click for each star.
void StarSkyMiniGameControl::click(const math::Point2<int>& point)
{
    const std::shared_ptr<StarSkyStar> hit = star_at(point);
    if (hit && active_star_) {
        // Goes from the last constellation to the first and stops after one join, so a pair that
        // belongs to two figures is joined in one of them per attempt. The test-then-decrement
        // form also copes with a count of zero.
        for (std::size_t i = game_->constellation_count(); i-- > 0;) {
            StarSkyConstellation& constellation = game_->constellation(i);
            if (constellation.is_connected(active_star_->name(), hit->name()) ||
                !constellation.is_adjacent(active_star_->name(), hit->name()))
                continue;
            auto line = std::make_shared<StarSkyStarConnectionRenderable>(game_->resources(), dot_image_name_, active_star_,
                                                                          hit, line_growth_time);
            line->set_color(not_connected_line_color_);
            // The key is the constellation's address, so the game's constellations must stay where
            // they are while the control holds lines for them.
            constellation_lines_[&constellation].push_back(line);
            layers_.add(line, lines_layer);
            // This succeeds because the loop has just tested the same two conditions.
            constellation.connect(active_star_->name(), hit->name());
            raise_busy(line_growth_time);
            break;
        }
    }
    // Covers a second click on the selected star, whose highlight stays, and a click on empty sky
    // while nothing is selected.
    if (hit == active_star_)
        return;
    if (active_star_) {
        const auto found = highlights_.find(active_star_->name());
        if (found != highlights_.end() && found->second.picture) {
            Highlight& old = found->second;
            // The alpha is read before the running fade is ended, so the fade-out starts from what
            // is on the screen. Ending the earlier fade keeps two controllers from driving one
            // picture.
            const float alpha = old.picture->alpha();
            if (old.fade)
                old.fade->finish();
            old.fade = std::make_shared<AlphaImageRenderableController>(old.picture, alpha, 0.0f,
                                                                        alpha * highlight_fade_out_factor);
            // The callback holds the picture weakly so that it does not itself keep it alive.
            const std::weak_ptr<FadableImageRenderable> weak = old.picture;
            old.fade->on_complete = [weak] {
                if (const auto picture = weak.lock())
                    picture->remove();
            };
            controllers_.add(old.fade);
            raise_busy(alpha * highlight_fade_out_factor);
        }
    }
    // A click on empty sky makes this null: the old highlight has been sent off above, and the
    // method returns below with nothing selected.
    active_star_ = hit;
    // The image is asked for on first use and asked for again at the next selection while it is
    // still missing.
    if (!active_star_image_)
        if (const std::shared_ptr<SceneResourcesObject> resources = game_->resources())
            active_star_image_ = resources->image(active_star_image_name_);
    if (!active_star_ || !active_star_image_)
        return;
    Highlight& record = highlights_[active_star_->name()];
    // A highlight removed at the end of its fade-out needs a new picture; one that is still fading
    // out is used again and turned back below.
    if (!record.picture || record.picture->is_removed()) {
        record.picture = std::make_shared<FadableImageRenderable>(active_star_image_);
        layers_.add(record.picture, highlight_layer);
    }
    if (!record.fade || record.fade->finished()) {
        record.fade = std::make_shared<AlphaImageRenderableController>(record.picture, 0.0f, 1.0f, highlight_fade_in_time);
        raise_busy(highlight_fade_in_time);
    } else {
        // The star was left and picked again while its highlight was still fading. The new fade
        // starts at the present alpha and takes a matching part of the time: from 0.4 it needs 0.6
        // * 0.5 = 0.3 s, so the brightness does not jump.
        const float alpha = record.picture->alpha();
        record.fade->finish();
        const float seconds = (1.0f - alpha) * highlight_fade_in_time;
        record.fade = std::make_shared<AlphaImageRenderableController>(record.picture, alpha, 1.0f, seconds);
        raise_busy(seconds);
    }
    // The highlight is centred on the star, whatever the sizes of the two pictures.
    const math::Point2<int> center = active_star_->center();
    record.picture->set_position(
        PointI{center.x - active_star_image_->GetWidth() / 2, center.y - active_star_image_->GetHeight() / 2});
    controllers_.add(record.fade);
}

// A star that contains the point wins at once; otherwise the star with the nearest centre is taken
// if it lies within the snap radius. Among overlapping stars the one with the highest index is
// chosen.
std::shared_ptr<StarSkyStar> StarSkyMiniGameControl::star_at(const math::Point2<int>& point) const
{
    std::shared_ptr<StarSkyStar> nearest;
    float nearest_distance = std::numeric_limits<float>::max();
    for (std::size_t i = game_->star_count(); i-- > 0;) {
        const std::shared_ptr<StarSkyStar> star = game_->star(i);
        if (star->contains(point))
            return star;
        const math::Point2<int> center = star->center();
        const float dx = static_cast<float>(point.x) - static_cast<float>(center.x);
        const float dy = static_cast<float>(point.y) - static_cast<float>(center.y);
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < nearest_distance) {
            nearest_distance = distance;
            nearest = star;
        }
    }
    // The limit is inclusive: an offset of 6 and 8 gives a distance of 10 and still picks the
    // star. With no stars the distance is still the largest float, so the result is null.
    return nearest_distance <= snap_radius ? nearest : nullptr;
}

// Centre of the box around all the figure's stars. Stars of 20 by 20 at (10,20) and (110,60) span
// 10 to 130 and 20 to 80, which gives (70,50).
math::Point2<int> StarSkyMiniGameControl::constellation_center(const StarSkyConstellation& constellation) const
{
    // Held in 64 bits so that adding a size to a position, or subtracting the edges, cannot
    // overflow an int.
    std::int64_t left = INT_MAX;
    std::int64_t top = INT_MAX;
    std::int64_t right = INT_MIN;
    std::int64_t bottom = INT_MIN;
    bool any = false;
    for (const std::string& name : constellation.stars()) {
        const std::shared_ptr<StarSkyStar> star = game_->find_star(name);
        if (!star)
            continue;
        any = true;
        const std::int64_t x = star->position().x;
        const std::int64_t y = star->position().y;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + star->dimensions().width);
        bottom = std::max(bottom, y + star->dimensions().height);
    }
    // None of the names has a star, so the limits still hold their starting values; the middle of
    // the control stands in.
    if (!any) {
        const math::Dimensions2<int> size = dimensions();
        return {size.width / 2, size.height / 2};
    }
    return {static_cast<int>(left + (right - left) / 2), static_cast<int>(top + (bottom - top) / 2)};
}

// Advances the animations, then the hint lines, then looks for figures that have just been
// completed.
void StarSkyMiniGameControl::update(float dt)
{
    controllers_.update(dt);
    layers_.update(dt);
    if (busy_time_ > 0.0f)
        busy_time_ -= dt;
    fade_hint_lines();
    for (std::size_t i = 0; i < game_->constellation_count(); ++i) {
        const StarSkyConstellation& constellation = game_->constellation(i);
        const auto found = constellation_lines_.find(&constellation);
        // Only figures with lines waiting for completion have an entry here. Erasing it after
        // complete() makes the completion effect run once, and figures restored as complete get no
        // entry at all.
        if (found == constellation_lines_.end() || !constellation.is_complete())
            continue;
        complete(constellation, found->second);
        constellation_lines_.erase(found);
    }
}

// Plays the completion of one figure: its lines change colour, the sky title fades in, and the
// thumb picture is cross-faded with its "_complete" version.
void StarSkyMiniGameControl::complete(const StarSkyConstellation& constellation, Lines& lines)
{
    // The lines stay in the layers after the caller drops its list, so they remain visible in the
    // new colour.
    for (const auto& line : lines)
        line->change_color(connected_line_color_, completion_time);
    add_sky_title(constellation.name(), true);
    const auto found = pictures_.find(constellation.name());
    if (found != pictures_.end() && found->second.picture) {
        Picture& record = found->second;
        const std::shared_ptr<DelayLoadSimpleImageRenderable> old = record.picture;
        auto vanish = std::make_shared<AlphaImageRenderableController>(old, 1.0f, 0.0f, completion_time);
        // The old picture removes itself from the layers at the end of its fade; from here on the
        // record refers to the new one, so later position changes go to that.
        const std::weak_ptr<DelayLoadSimpleImageRenderable> weak_old = old;
        vanish->on_complete = [weak_old] {
            if (const auto picture = weak_old.lock())
                picture->remove();
        };
        // The name of the finished picture is derived from the old one: "thumbs/bear" becomes
        // "thumbs/bear_complete". configure() builds it the same way for figures that are already
        // complete.
        record.picture =
            std::make_shared<DelayLoadSimpleImageRenderable>(old->image_name() + "_complete", game_->resources());
        record.picture->set_alpha(0.0f);
        record.picture->set_position(old->position());
        auto appear = std::make_shared<AlphaImageRenderableController>(record.picture, 0.0f, 1.0f, completion_time);
        if (record.title) {
            // configure() hid this title, so it is made visible again, at alpha 0 first to keep it
            // from flashing before its fade.
            record.title->set_visible(true);
            record.title->set_alpha(0.0f);
            controllers_.add(std::make_shared<AlphaImageRenderableController>(record.title, 0.0f, 1.0f, completion_time));
        }
        layers_.add(record.picture, pictures_layer);
        controllers_.add(vanish);
        controllers_.add(appear);
    }
    raise_busy(completion_time);
}

// Moves each hint line through its life: fading in, then fading out, then removed. No separate
// state is kept; whether the colour is changing and whether its alpha is zero tell the stage.
void StarSkyMiniGameControl::fade_hint_lines()
{
    for (auto entry = hint_lines_.begin(); entry != hint_lines_.end();) {
        Lines& lines = entry->second;
        for (auto line = lines.begin(); line != lines.end();) {
            if ((*line)->is_changing_color()) {
                ++line;
                continue;
            }
            Kiln::Color color = (*line)->color();
            // A line at rest with alpha 0 has finished its fade-out and can go.
            if (color.mAlpha == 0) {
                (*line)->remove();
                line = lines.erase(line);
                continue;
            }
            // A line at rest with a visible colour has finished its fade-in, so the fade-out
            // starts now.
            color.mAlpha = 0;
            (*line)->change_color(color, hint_line_time);
            raise_busy(hint_line_time);
            ++line;
        }
        // The marker stays as long as any of its lines does.
        if (!lines.empty()) {
            ++entry;
            continue;
        }
        // An installed marker maker may supply another class than the hint ring, in which case no
        // busy time is added for the marker.
        const auto* ring = dynamic_cast<const HintRenderable*>(entry->first.get());
        raise_busy(ring ? ring->alpha() : 0.0f);
        entry->first->finish();
        entry = hint_lines_.erase(entry);
    }
}

// Shows the whole figure as fading lines with a marker at its centre, joins the player has already
// made included.
void StarSkyMiniGameControl::show_hint(const StarSkyConstellation& constellation)
{
    // The copy takes the name and stars but no joins. Connecting its steps therefore leaves the
    // player's progress untouched.
    StarSkyConstellation copy(constellation.name());
    for (const std::string& name : constellation.stars())
        copy.add_star(name);
    const std::shared_ptr<HintMarkerFace> marker = make_hint_marker();
    if (const std::shared_ptr<GameResources> resources = object_game_resources(game_))
        marker->set_image(resources->image("game/hint"));
    marker->set_position(constellation_center(constellation));
    layers_.add(marker, hint_layer);
    // The entry is made before any line, so fade_hint_lines finishes the marker even if no line is
    // added.
    Lines& lines = hint_lines_[marker];
    const std::vector<std::string>& names = copy.stars();
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        // A pair that occurs twice in the list gets one line: "a; b; a" draws a-b once.
        if (!copy.connect(names[i], names[i + 1]))
            continue;
        // With no growth time the line has its full length at once and appears through its alpha
        // alone.
        auto line = make_line(names[i], names[i + 1], 0.0f);
        Kiln::Color clear = hint_line_color_;
        clear.mAlpha = 0;
        line->set_color(clear);
        line->change_color(hint_line_color_, hint_line_time);
        layers_.add(line, hint_layer);
        lines.push_back(line);
        raise_busy(hint_line_time);
    }
}

void StarSkyMiniGameControl::on_draw(Kiln::Graphics* g)
{
    if (g)
        layers_.draw(*g);
}

// A missing font gives a null image, which callers take as having no title.
std::shared_ptr<Kiln::Image> StarSkyMiniGameControl::make_text_image(const std::shared_ptr<Kiln::Font>& font,
                                                                     const Kiln::Color& color, const std::wstring& text)
{
    return font ? create_text_image(*font, color, text) : nullptr;
}

// The same key serves the sky title and the title under the thumb; the two differ in font and
// colour.
std::wstring StarSkyMiniGameControl::title_text(const std::string& constellation) const
{
    talvo::kiln::KilnPropertyHolder node(game_->constellation_path(constellation) + "/on_sky_title", game_->manager_id());
    return skin_text(node.get_string("title_key", ""));
}

// Builds the layers from the properties and the present state of the constellations, for a new
// game as well as a restored one.
void StarSkyMiniGameControl::configure()
{
    const std::shared_ptr<SceneResourcesObject> resources = game_->resources();
    const std::string node = game_->node_path();
    auto background = std::make_shared<DelayLoadSimpleImageRenderable>(holder_->get_string("background", ""), resources);
    layers_.add(background, background_layer);
    for (std::size_t i = 0; i < game_->star_count(); ++i) {
        auto image = std::make_shared<StarSkyStarImageRenderable>(game_->star_holder(i), resources);
        star_images_[game_->star(i)->name()] = image;
        layers_.add(image, stars_layer);
    }
    dot_image_name_ = holder_->get_string("connection_dot_image", "");
    const Kiln::Color white(255, 255, 255, 255);
    connected_line_color_ = talvo::properties::get_color(
        *holder_, "connected_line_color", white, talvo::properties::make_color_value_updater(&connected_line_color_));
    not_connected_line_color_ =
        talvo::properties::get_color(*holder_, "not_connected_line_color", white,
                                     talvo::properties::make_color_value_updater(&not_connected_line_color_));
    hint_line_color_ = talvo::properties::get_color(*holder_, "line_color_hint", white,
                                                    talvo::properties::make_color_value_updater(&hint_line_color_));
    active_star_image_name_ = holder_->get_string("active_star_image", "");

    // Fonts and title colours come from the language properties, so they can differ between
    // languages.
    talvo::kiln::KilnPropertyHolder language(node, talvo::kiln::lang_property_manager_id);
    const std::shared_ptr<GameResources> game_resources = object_game_resources(game_);
    const auto font_of = [&](const std::string& key) -> std::shared_ptr<Kiln::Font> {
        const std::string name = language.get_string(key, "");
        // Without a font name or game resources there is no font, and the titles that would use it
        // are not made.
        return name.empty() || !game_resources ? nullptr : game_resources->font(name);
    };
    sky_title_font_ = font_of("titles_on_sky_font");
    sky_title_color_ = talvo::properties::get_color(language, "titles_on_sky_color", white);
    task_title_font_ = font_of("titles_on_task_font");
    task_title_color_ = talvo::properties::get_color(language, "titles_on_task_color", white);

    // Comes after the dot image name and the line colours have been read, because the restored
    // lines take both as they are at this moment.
    restore_connections();
    sky_titles_.clear();
    pictures_.clear();
    for (std::size_t i = 0; i < game_->constellation_count(); ++i) {
        const StarSkyConstellation& constellation = game_->constellation(i);
        const std::string& name = constellation.name();
        Picture record;
        if (task_title_font_)
            if (std::shared_ptr<Kiln::Image> text = make_text_image(task_title_font_, task_title_color_, title_text(name))) {
                record.title = std::make_shared<FadableImageRenderable>(std::move(text));
                layers_.add(record.title, titles_layer);
            }
        record.picture = std::make_shared<DelayLoadSimpleImageRenderable>("", resources);
        // The node receives a raw pointer to the spot, so both are kept together in the record.
        record.spot = std::make_shared<talvo::kiln::BasicSpot>();
        record.node = std::make_shared<talvo::kiln::PropertySpotHolder>(
            record.spot.get(), this, game_->constellation_path(name) + "/thumb", game_->manager_id());
        const std::weak_ptr<DelayLoadSimpleImageRenderable> weak_picture = record.picture;
        record.picture->set_image_name(record.node->get_string(
            "image_id", "", talvo::properties::make_string_property_value_updater([weak_picture](const std::string& id) {
                if (const auto picture = weak_picture.lock())
                    picture->set_image_name(id);
            })));
        // These copies are needed because the record is moved into the map next. That has to
        // happen before set_thumb_position, which looks the record up by name.
        const std::shared_ptr<DelayLoadSimpleImageRenderable> picture = record.picture;
        const std::shared_ptr<FadableImageRenderable> title = record.title;
        const std::shared_ptr<talvo::kiln::PropertySpotHolder> thumb = record.node;
        pictures_[name] = std::move(record);
        set_thumb_position(talvo::properties::get_position(
                               *thumb, "position", {0, 0},
                               talvo::kiln::make_point_value_updater(
                                   [this, name](const math::Point2<int>& point) { set_thumb_position(point, name); })),
                           name);
        // In design mode the thumb's size follows its picture, provided the image is there after
        // this update.
        if (design_mode()) {
            picture->update(0.0f);
            if (picture->image())
                thumb->set_dimensions(picture->image_dimensions());
        }
        // A figure that is already complete appears in its final state without fades. Otherwise
        // its title stays hidden until complete() reveals it.
        if (constellation.is_complete()) {
            add_sky_title(name, false);
            picture->set_image_name(picture->image_name() + "_complete");
        } else if (title) {
            title->hide();
        }
        layers_.add(picture, pictures_layer);
    }
}

// Makes full-length lines for the joins the constellations already hold, as after loading a game.
void StarSkyMiniGameControl::restore_connections()
{
    // Remembers the pairs drawn so far in both directions and across all figures, so a join stored
    // under both of its stars, or shared by two figures, is drawn once.
    std::map<std::string, std::set<std::string>> drawn;
    for (std::size_t i = 0; i < game_->constellation_count(); ++i) {
        StarSkyConstellation& constellation = game_->constellation(i);
        const bool complete = constellation.is_complete();
        for (const std::string& from : constellation.stars()) {
            std::set<std::string> joined;
            constellation.connections_of(from, joined);
            for (const std::string& to : joined) {
                if (!drawn[from].insert(to).second)
                    continue;
                drawn[to].insert(from);
                // A join to a star that cannot be found has no end point and is skipped.
                if (!game_->find_star(from) || !game_->find_star(to))
                    continue;
                auto line = make_line(from, to, 0.0f);
                line->set_color(complete ? connected_line_color_ : not_connected_line_color_);
                // Lines of a complete figure are left out, which keeps update() from playing its
                // completion again.
                if (!complete)
                    constellation_lines_[&constellation].push_back(line);
                layers_.add(line, lines_layer);
            }
        }
    }
}

// Adds the figure's title on the sky, fading in after a completion and at once when the figure was
// restored complete.
void StarSkyMiniGameControl::add_sky_title(const std::string& constellation, bool fade)
{
    if (!sky_title_font_)
        return;
    const std::wstring text = title_text(constellation);
    SkyTitle record;
    record.spot = std::make_shared<talvo::kiln::BasicSpot>();
    record.node = std::make_shared<talvo::kiln::PropertySpotHolder>(
        record.spot.get(), this, game_->constellation_path(constellation) + "/on_sky_title",
        std::string(talvo::kiln::lang_property_manager_id));
    std::shared_ptr<Kiln::Image> image = make_text_image(sky_title_font_, sky_title_color_, text);
    record.title = std::make_shared<FadableImageRenderable>(image);
    if (design_mode() && image)
        record.node->set_dimensions({image->GetWidth(), image->GetHeight()});
    // The updater holds only the title, and weakly, so a position change after the title is gone
    // does nothing.
    const std::weak_ptr<ImageRenderable> weak = record.title;
    set_sky_title_position(
        talvo::properties::get_position(*record.node, "position", {0, 0},
                                        talvo::kiln::make_point_value_updater([weak](const math::Point2<int>& point) {
                                            set_sky_title_position(point, weak);
                                        })),
        weak);
    if (fade) {
        record.title->set_alpha(0.0f);
        controllers_.add(std::make_shared<AlphaImageRenderableController>(record.title, 0.0f, 1.0f, completion_time));
    }
    layers_.add(record.title, titles_layer);
    // Keeping the record keeps the spot and the node alive, and with them the title's link to its
    // position property.
    sky_titles_.push_back(std::move(record));
}

// Places the thumb and centres its title below it. For a thumb of 80 by 60 at (100,50) a title 40
// wide goes to (120,110); one 100 wide starts at 90 and sticks out evenly on both sides.
void StarSkyMiniGameControl::set_thumb_position(const math::Point2<int>& point, const std::string& constellation)
{
    const auto found = pictures_.find(constellation);
    if (found == pictures_.end())
        return;
    Picture& record = found->second;
    if (record.picture)
        record.picture->set_position(point);
    if (!record.title || !record.title->image() || !record.node)
        return;
    const math::Dimensions2<int> size = talvo::properties::get_dimensions(*record.node, "dimensions", {0, 0});
    record.title->set_position(
        PointI{point.x + (size.width - record.title->image()->GetWidth()) / 2, point.y + size.height});
}

void StarSkyMiniGameControl::set_sky_title_position(const math::Point2<int>& point,
                                                    const std::weak_ptr<ImageRenderable>& title)
{
    if (const std::shared_ptr<ImageRenderable> renderable = title.lock())
        renderable->set_position(point);
}

// --- the scene object ----------------------------------------------------------------------------

StarSkyStarLayout star_sky_star_layout(const NamedProperties& entry)
{
    // Properties missing from the entry leave the layout's defaults in place.
    StarSkyStarLayout layout;
    std::string text;
    if (entry.get_string("position", text))
        talvo::kiln::parse_int_pair(text, layout.position);
    if (entry.get_string("dimensions", text))
        talvo::kiln::parse_int_pair(text, layout.dimensions);
    // Remembers whether a type was given at all; load_stars puts a star without one into no group.
    layout.has_type = entry.get_string("type_name", layout.type_name);
    return layout;
}

StarSkyMiniGameSceneObject::StarSkyMiniGameSceneObject() = default;

StarSkyMiniGameSceneObject::StarSkyMiniGameSceneObject(const std::string& name) : name_(name) {}

StarSkyMiniGameSceneObject::~StarSkyMiniGameSceneObject()
{
    // The screen may still hold the fades; their ends must not reach here.
    for (const auto& fade : {fade_in_, fade_out_})
        if (fade) {
            fade->on_complete = nullptr;
            fade->remove();
        }
}

std::string StarSkyMiniGameSceneObject::node_path() const { return "root/scenes/" + manager_id() + "/mini_games/" + name_; }

// Empty outside a scene, and the node path then has an empty scene part.
std::string StarSkyMiniGameSceneObject::manager_id() const { return scene() ? scene()->name() : std::string(); }

std::shared_ptr<SceneResourcesObject> StarSkyMiniGameSceneObject::resources() const { return stand_alone_resources(*this); }

std::shared_ptr<StarSkyStar> StarSkyMiniGameSceneObject::star(std::size_t index) const { return stars_.at(index)->star; }

std::shared_ptr<talvo::kiln::PropertySpotHolder> StarSkyMiniGameSceneObject::star_holder(std::size_t index) const
{
    return stars_.at(index)->holder;
}

// Returns null for an unknown name; callers use this to skip or drop joins to stars that are no
// longer there.
std::shared_ptr<StarSkyStar> StarSkyMiniGameSceneObject::find_star(const std::string& name) const
{
    for (const auto& data : stars_)
        if (data->star->name() == name)
            return data->star;
    return nullptr;
}

StarSkyConstellation& StarSkyMiniGameSceneObject::constellation(std::size_t index) { return constellations_.at(index); }

const StarSkyConstellation& StarSkyMiniGameSceneObject::constellation(std::size_t index) const
{
    return constellations_.at(index);
}

// Also true when there are no constellations, so on_update then sees the game as complete.
bool StarSkyMiniGameSceneObject::all_complete() const
{
    return std::all_of(constellations_.begin(), constellations_.end(),
                       [](const StarSkyConstellation& constellation) { return constellation.is_complete(); });
}

void StarSkyMiniGameSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_string(name_);
    stream.write_value(static_cast<std::uint32_t>(constellations_.size()));
    for (const StarSkyConstellation& constellation : constellations_)
        constellation.save(stream);
    // A game saved during its fade-out counts as finished, because its completion actions have
    // already run and must not run again after loading.
    service_io::write_byte(stream, finished_ || fade_out_);
}

// Takes effect at the next attach, so it has to come before it: the constellations are read here,
// while the stars are always built from the content.
void StarSkyMiniGameSceneObject::load(talvo::io::IStream& stream)
{
    service_io::read<std::int32_t>(stream);
    name_ = service_io::read_string(stream);
    constellations_.clear();
    // The version, the name, the list and the map counts.
    const std::uint32_t count = service_io::read_count(stream, 16);
    for (std::uint32_t i = 0; i < count; ++i) {
        StarSkyConstellation constellation;
        constellation.load(stream);
        constellations_.push_back(std::move(constellation));
    }
    finished_ = service_io::read_byte(stream);
    // Makes load_stars keep the constellations read here and lets the attached game appear without
    // a fade-in.
    restored_ = true;
}

// Builds the stars from the files of the configured folder and, for a new game, the constellations
// from the stars' types. It needs control_, which is handed to each star's node.
void StarSkyMiniGameSceneObject::load_stars(const std::string& base)
{
    stars_holder_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(base + "/stars", manager_id());
    stars_.clear();
    // Without a folder there are no stars, and the constellations stay as they are.
    const std::string folder = stars_holder_->get_string("folder", "");
    if (folder.empty())
        return;
    // The stars' folder is taken from the scene's objects folder.
    const talvo::properties::PropertyManager* level = stars_holder_->manager();
    const std::optional<std::string> found = talvo::resolve_content_name(
        log_error, "level", level ? level->file_name() : manager_id(), folder, scene_objects_folder(manager_id()));
    if (!found)
        return;
    const std::string& path = *found;
    // The stars' places.
    LayerPositions layers;
    layers.load(path, false, talvo::kiln::xml::Need::line);
    ResourcesWalker walker(path);
    walker.walk("", "", "*");
    // Groups the star names by type. Both containers are sorted, so the order of the
    // constellations and of their default lists does not depend on the order of the files.
    std::map<std::string, std::set<std::string>> types;
    for (const ResourceDescription& description : walker.descriptions()) {
        const std::string& star_name = description.name;
        // The layer file is no star, and stars live in the folder itself.
        if (!ends_with_xml(description.path) || star_name == "layer_positions" || star_name.find('/') != std::string::npos)
            continue;
        // The spot and the holder that points at it live in one shared object.
        auto data = std::make_shared<StarData>();
        data->star = std::make_shared<StarSkyStar>(star_name);
        NamedProperties entry;
        layers.get(star_name, entry);
        const StarSkyStarLayout layout = star_sky_star_layout(entry);
        // The layout from the layer file supplies the fallback values for the position and the
        // size read below.
        data->holder = std::make_shared<talvo::kiln::PropertySpotHolder>(
            &data->spot, control_.get(), base + "/stars/" + star_name, layout.position, layout.dimensions, manager_id());
        // The updaters share ownership of the star, so they can still write to it after the list
        // has let it go.
        const std::shared_ptr<StarSkyStar> star = data->star;
        star->set_position(talvo::properties::get_position(
            *data->holder, "position", layout.position,
            talvo::kiln::make_point_value_updater([star](const math::Point2<int>& point) { star->set_position(point); })));
        star->set_dimensions(talvo::properties::get_dimensions(
            *data->holder, "dimensions", layout.dimensions,
            talvo::kiln::make_dimensions_value_updater(
                [star](const math::Dimensions2<int>& dimensions) { star->set_dimensions(dimensions); })));
        data->holder->get_string("image_id", folder + "/" + star_name);
        stars_.push_back(std::move(data));
        if (layout.has_type)
            types[layout.type_name].insert(star_name);
    }
    constellations_path_ = base + "/constellations";
    if (restored_) {
        // Joins to stars the content no longer has could never be drawn.
        std::size_t dropped = 0;
        for (StarSkyConstellation& constellation : constellations_)
            dropped += constellation.drop_connections([this](const std::string& name) { return !find_star(name); });
        if (dropped != 0)
            if (LogEntry e = log_warning.open_entry(); e.stream)
                *e.stream << "StarSkyMiniGameSceneObject: " << dropped
                          << " saved joins name stars that no longer exist; they are dropped" << std::endl;
        return;
    }
    constellations_.clear();
    // Each type becomes a constellation of that name. Its "stars" property sets the order of the
    // chain; without it, stars s2, s1 and s3 give "s1; s2; s3", that is the joins s1-s2 and s2-s3.
    for (const auto& [type, names] : types) {
        StarSkyConstellation constellation(type);
        talvo::kiln::KilnPropertyHolder node(constellation_path(type), manager_id());
        std::vector<std::string> list;
        talvo::kiln::split_list(list, node.get_string("stars", join_names(names)));
        for (const std::string& name : list)
            constellation.add_star(name);
        constellations_.push_back(std::move(constellation));
    }
}

// The control was hidden while its snapshot faded in; it now takes the snapshot's place.
void StarSkyMiniGameSceneObject::on_fade_in_end()
{
    if (control_)
        control_->set_visible(true);
}

void StarSkyMiniGameSceneObject::on_game_attached()
{
    BaseSceneObject::on_game_attached();
    // The control comes first because load_stars passes it to the star nodes, and configure()
    // comes last because it needs the stars.
    control_ = std::make_shared<StarSkyMiniGameControl>(*this);
    logic::scene_object_dispatcher(*this).dispatch(logic::AttachControlAction(control_.get(), 1, -1));
    load_stars(node_path());
    control_->configure();
    fade_in_.reset();
    if (!restored_) {
        // Gives the new layers one update before the snapshot is taken.
        control_->update(0.0f);
        fade_in_ = make_control_fader(*control_, 0.0f, 1.0f, game_fade_time, [this] { on_fade_in_end(); });
        // Hidden only after the snapshot exists, so that the fading picture alone is seen.
        control_->hide();
        logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(fade_in_, 0, 2));
    }
    // Raises the input lock of the scene; on_game_detached lowers it again, and the two calls must
    // stay paired.
    enable_scene_input(scene(), false);
    if (HintHandlerFace* hint = find_hint_handler_holder(scene() ? scene()->game() : nullptr)) {
        // The handler captures this, so on_game_detached has to take it back.
        hint->set_hint_handler([this](const std::weak_ptr<logic::BaseSceneObject>& item) { return show_hint(item); });
        hint_price_ = hint->direct_hint_price();
    }
}

void StarSkyMiniGameSceneObject::on_game_detached()
{
    // The members are taken down so that the next attach can build them anew; the constellations
    // stay and keep the player's joins.
    control_.reset();
    stars_holder_.reset();
    // Their nodes point at the control; the next attach reads them again.
    stars_.clear();
    for (auto* fade : {&fade_in_, &fade_out_})
        if (*fade) {
            (*fade)->on_complete = nullptr;
            (*fade)->remove();
            fade->reset();
        }
    if (HintHandlerFace* hint = find_hint_handler_holder(scene() ? scene()->game() : nullptr))
        hint->set_hint_handler({});
    enable_scene_input(scene(), true);
    BaseSceneObject::on_game_detached();
}

void StarSkyMiniGameSceneObject::on_update(float elapsed)
{
    if (control_)
        control_->update(elapsed);
    if (fade_in_ && fade_in_->is_removed())
        fade_in_.reset();
    if (fade_out_ && fade_out_->is_removed())
        fade_out_.reset();
    // Waits until the last line and the completion effects have played. Testing finished_ and
    // fade_out_ keeps the actions from being started again while the game fades out or after it
    // has ended.
    if (!finished_ && !fade_out_ && control_ && all_complete() && control_->is_idle()) {
        run_on_complete_actions();
        // The snapshot is taken before the control is hidden, as in the fade-in.
        fade_out_ = make_control_fader(*control_, 1.0f, 0.0f, game_fade_time, [this] { on_fade_out_end(); });
        control_->hide();
        logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(fade_out_, 0, 2));
    }
    // This also holds right after loading a finished game, which then leaves the scene at its
    // first update.
    if (finished_)
        if (logic::BaseScene* owner = scene()) {
            // Keeps this object alive to the end of the call.
            const std::shared_ptr<logic::BaseSceneObject> self = owner->remove_object(this);
        }
}

// Sends the actions listed in the "on_complete" node. Outside an engine scene, or with an empty
// list, nothing is sent.
void StarSkyMiniGameSceneObject::run_on_complete_actions()
{
    const std::string path = node_path() + "/on_complete";
    talvo::kiln::KilnPropertyHolder holder(path, manager_id());
    ActionPackets packets;
    enum_actions(holder.get_string("actions", ""), path, manager_id(), packets);
    if (KelvaneSceneFace* owner = engine_scene(*this); owner && !packets.empty())
        dispatch_custom_actions(packets, owner);
}

// Called through the hint handler; the hinted object is not used, since the hint concerns a
// figure. The return value is the charge to spend, 0 when no hint was shown.
float StarSkyMiniGameSceneObject::show_hint(const std::weak_ptr<logic::BaseSceneObject>&)
{
    if (!control_)
        return 0.0f;
    // Only the figures still to draw; none left gives no hint at no cost.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < constellations_.size(); ++i)
        if (!constellations_[i].is_complete())
            open.push_back(i);
    if (open.empty())
        return 0.0f;
    // The random number picks a place in the list of open figures, not a constellation: with
    // figures 0 and 2 of four complete the list is {1, 3}, and place 1 shows figure 3.
    control_->show_hint(constellations_[open[random_index(open.size())]]);
    return hint_price_;
}

} // namespace talvo::kiln_game::kv_engine
