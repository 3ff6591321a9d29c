#pragma once
// The star sky: stars read from a folder of star files and its layer
// positions, grouped into constellations by their type name; the player
// joins neighbouring stars of a constellation's list one pair at a time,
// each join drawn as a growing dotted line; a finished constellation shows
// its title and its "_complete" picture; the hint draws a figure still to
// finish. The scene object saves the constellations with their joins.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "game/engine/mini_games/DelayLoadSimpleImageRenderable.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/RenderLayers.h"
#include "game/world/renderables/DelayLoadImageRenderable.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln_game/Controllers.h"
#include "studio/kiln_gui/controls/BasicSpot.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln {
class KilnPropertyHolder;
class PropertyControlHolder;
class PropertySpotHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class AlphaFaderImageRenderable;
class SceneResourcesObject;
class StarSkyMiniGameSceneObject;

// One star: a named rectangle of the sky, in the control's coordinates.
class StarSkyStar {
public:
    explicit StarSkyStar(std::string name) : name_(std::move(name)) {}

    const std::string& name() const noexcept { return name_; }
    void set_position(const math::Point2<int>& position) noexcept { position_ = position; }
    void set_dimensions(const math::Dimensions2<int>& dimensions) noexcept { dimensions_ = dimensions; }
    const math::Point2<int>& position() const noexcept { return position_; }
    const math::Dimensions2<int>& dimensions() const noexcept { return dimensions_; }
    // (x + w / 2, y + h / 2), halves truncated.
    math::Point2<int> center() const noexcept
    {
        return {position_.x + dimensions_.width / 2, position_.y + dimensions_.height / 2};
    }
    bool contains(const math::Point2<int>& point) const noexcept
    {
        return position_.x <= point.x && point.x < position_.x + dimensions_.width && position_.y <= point.y &&
               point.y < position_.y + dimensions_.height;
    }

private:
    std::string name_;
    math::Point2<int> position_{0, 0};
    math::Dimensions2<int> dimensions_{10, 10};
};

// Star names in drawing order and the joins made so far. A join is allowed
// only between neighbours of the list; the figure is complete when every
// neighbouring pair is joined.
class StarSkyConstellation {
public:
    StarSkyConstellation() = default;
    explicit StarSkyConstellation(std::string name) : name_(std::move(name)) {}

    const std::string& name() const noexcept { return name_; }
    void add_star(const std::string& name) { stars_.push_back(name); }
    unsigned star_count() const noexcept { return static_cast<unsigned>(stars_.size()); }
    // Throws std::out_of_range at or past the end.
    std::string star(unsigned index) const;
    const std::vector<std::string>& stars() const noexcept { return stars_; }
    bool is_adjacent(const std::string& a, const std::string& b) const;
    bool is_connected(const std::string& a, const std::string& b) const;
    // Joins an adjacent pair not yet joined; false, unchanged, otherwise.
    bool connect(const std::string& a, const std::string& b);
    // False without joins of the name; else the set is replaced by them.
    bool connections_of(const std::string& name, std::set<std::string>& out) const;
    const std::map<std::string, std::set<std::string>>& connections() const noexcept { return connections_; }
    bool is_complete() const;
    // Drops every join that names a star the predicate calls missing, in
    // both directions; the number of names dropped.
    std::size_t drop_connections(const std::function<bool(const std::string&)>& missing);

    // int32 0, the name, the star list, the joins by name in ascending
    // order.
    void save(talvo::io::OStream& stream) const;
    // The same; counts are bounded by the bytes left and a damaged or short
    // record throws talvo::io::Failure.
    void load(talvo::io::IStream& stream);

private:
    std::string name_;
    std::vector<std::string> stars_;
    std::map<std::string, std::set<std::string>> connections_;
};

// A line between two stars' centres stamped dot by dot with the dot image;
// it can grow from the first star and change its colour smoothly.
class StarSkyStarConnectionRenderable : public BaseRenderable {
public:
    StarSkyStarConnectionRenderable(std::shared_ptr<SceneResourcesObjectFace> resources, std::string dot_name,
                                    std::weak_ptr<StarSkyStar> from, std::weak_ptr<StarSkyStar> to, float grow_time);

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    // At once; a running change keeps its timers.
    void set_color(const Kiln::Color& color);
    // Nothing when the colour is the current one.
    void change_color(const Kiln::Color& color, float seconds);
    bool is_changing_color() const noexcept { return change_time_ > 0.0f; }
    const Kiln::Color& color() const noexcept { return color_; }
    // The colour drawn now.
    Kiln::Color draw_color() const;
    // 0 .. 1 of the way to the second star.
    float progress() const noexcept;
    const std::shared_ptr<Kiln::Image>& dot_image() const noexcept { return dot_image_; }

private:
    std::shared_ptr<SceneResourcesObjectFace> resources_;
    std::string dot_name_;
    std::shared_ptr<Kiln::Image> dot_image_;
    std::weak_ptr<StarSkyStar> from_;
    std::weak_ptr<StarSkyStar> to_;
    float grow_time_;
    float grow_left_;
    Kiln::Color color_{255, 255, 255, 255};
    Kiln::Color target_color_{255, 255, 255, 255};
    float change_time_ = 0.0f;
    float change_left_ = 0.0f;
};

// A star's picture: its name and position follow the star's property node.
class StarSkyStarImageRenderable : public DelayLoadSimpleImageRenderable {
public:
    StarSkyStarImageRenderable(const std::weak_ptr<talvo::kiln::PropertySpotHolder>& node,
                               std::weak_ptr<SceneResourcesObjectFace> resources);

private:
    // The node's updaters reach the picture only while it lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class StarSkyMiniGameControl : public talvo::kiln::Control {
public:
    struct Highlight {
        std::shared_ptr<FadableImageRenderable> picture;
        std::shared_ptr<AlphaImageRenderableController> fade;
    };
    struct Picture {
        std::shared_ptr<DelayLoadSimpleImageRenderable> picture;
        std::shared_ptr<FadableImageRenderable> title;
        std::shared_ptr<talvo::kiln::BasicSpot> spot;
        std::shared_ptr<talvo::kiln::PropertySpotHolder> node;
    };
    struct SkyTitle {
        std::shared_ptr<talvo::kiln::BasicSpot> spot;
        std::shared_ptr<talvo::kiln::PropertySpotHolder> node;
        std::shared_ptr<FadableImageRenderable> title;
    };
    using Lines = std::list<std::shared_ptr<StarSkyStarConnectionRenderable>>;

    explicit StarSkyMiniGameControl(StarSkyMiniGameSceneObject& game);
    ~StarSkyMiniGameControl() override;

    // Every cursor event.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_draw(Kiln::Graphics* g) override;

    // Builds the board once the stars and constellations are loaded.
    void configure();
    void restore_connections();
    void add_sky_title(const std::string& constellation, bool fade);
    // The text in the font and colour; empty without a font.
    static std::shared_ptr<Kiln::Image> make_text_image(const std::shared_ptr<Kiln::Font>& font, const Kiln::Color& color,
                                                        const std::wstring& text);
    void set_thumb_position(const math::Point2<int>& point, const std::string& constellation);
    static void set_sky_title_position(const math::Point2<int>& point, const std::weak_ptr<ImageRenderable>& title);

    // Controllers, layers, busy time, hint lines, then completed figures.
    void update(float dt);
    bool is_idle() const noexcept { return busy_time_ <= 0.0f; }
    void show_hint(const StarSkyConstellation& constellation);
    // Control coordinates; empty when no star is hit or near enough.
    std::shared_ptr<StarSkyStar> star_at(const math::Point2<int>& point) const;
    // The centre of the box around the constellation's existing stars; the
    // control's centre when none of its names is a star.
    math::Point2<int> constellation_center(const StarSkyConstellation& constellation) const;
    void fade_hint_lines();

    float busy_time() const noexcept { return busy_time_; }
    const std::shared_ptr<StarSkyStar>& active_star() const noexcept { return active_star_; }
    const std::map<std::string, Highlight>& highlights() const noexcept { return highlights_; }
    const std::map<std::string, Picture>& pictures() const noexcept { return pictures_; }
    const std::list<SkyTitle>& sky_titles() const noexcept { return sky_titles_; }
    const std::map<const StarSkyConstellation*, Lines>& constellation_lines() const noexcept { return constellation_lines_; }
    const std::map<std::shared_ptr<HintMarkerFace>, Lines>& hint_lines() const noexcept { return hint_lines_; }
    const RenderLayerList& layers() const noexcept { return layers_; }
    const Kiln::Color& connected_line_color() const noexcept { return connected_line_color_; }
    const Kiln::Color& not_connected_line_color() const noexcept { return not_connected_line_color_; }
    const Kiln::Color& hint_line_color() const noexcept { return hint_line_color_; }

private:
    void click(const math::Point2<int>& point);
    void raise_busy(float seconds) noexcept;
    std::shared_ptr<StarSkyStarConnectionRenderable> make_line(const std::string& from, const std::string& to,
                                                               float grow_time) const;
    std::wstring title_text(const std::string& constellation) const;
    void complete(const StarSkyConstellation& constellation, Lines& lines);

    StarSkyMiniGameSceneObject* game_;
    std::map<std::string, std::shared_ptr<StarSkyStarImageRenderable>> star_images_;
    std::map<std::shared_ptr<HintMarkerFace>, Lines> hint_lines_;
    std::shared_ptr<StarSkyStar> active_star_;
    std::string active_star_image_name_;
    std::shared_ptr<Kiln::Image> active_star_image_;
    std::map<std::string, Highlight> highlights_;
    RenderLayerList layers_;
    ControllerManager controllers_;
    std::string dot_image_name_;
    Kiln::Color not_connected_line_color_{255, 255, 255, 255};
    Kiln::Color connected_line_color_{255, 255, 255, 255};
    Kiln::Color hint_line_color_{255, 255, 255, 255};
    std::shared_ptr<Kiln::Font> sky_title_font_;
    std::shared_ptr<Kiln::Font> task_title_font_;
    Kiln::Color sky_title_color_{255, 255, 255, 255};
    Kiln::Color task_title_color_{255, 255, 255, 255};
    float busy_time_ = 0.0f;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> holder_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> settings_;
    std::map<const StarSkyConstellation*, Lines> constellation_lines_;
    std::map<std::string, Picture> pictures_;
    std::list<SkyTitle> sky_titles_;
};

// The layout a star takes from its layer-positions entry: "position" and
// "dimensions" as two integers each over the defaults (0, 0) and (50, 50),
// and its "type_name".
struct StarSkyStarLayout {
    math::Point2<int> position{0, 0};
    math::Dimensions2<int> dimensions{50, 50};
    std::string type_name;
    bool has_type = false;
};
StarSkyStarLayout star_sky_star_layout(const NamedProperties& entry);

class StarSkyMiniGameSceneObject : public logic::BaseSceneObject {
public:
    struct StarData {
        std::shared_ptr<StarSkyStar> star;
        talvo::kiln::BasicSpot spot;
        std::shared_ptr<talvo::kiln::PropertySpotHolder> holder;
    };

    StarSkyMiniGameSceneObject();
    explicit StarSkyMiniGameSceneObject(const std::string& name);
    ~StarSkyMiniGameSceneObject() override;

    // int32 0, the name, the constellations, the finished byte.
    void save(talvo::io::OStream& stream) const override;
    // The same; counts are bounded by the bytes left.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    void load_stars(const std::string& base);
    void run_on_complete_actions();
    // Shows a figure not yet complete, drawn at random; its price, or 0 when
    // nothing is shown.
    float show_hint(const std::weak_ptr<logic::BaseSceneObject>& item);
    void on_fade_in_end();
    void on_fade_out_end() noexcept { finished_ = true; }

    std::size_t star_count() const noexcept { return stars_.size(); }
    // Both throw std::out_of_range at or past the end.
    std::shared_ptr<StarSkyStar> star(std::size_t index) const;
    std::shared_ptr<talvo::kiln::PropertySpotHolder> star_holder(std::size_t index) const;
    // The first star of that name; empty when none.
    std::shared_ptr<StarSkyStar> find_star(const std::string& name) const;
    std::size_t constellation_count() const noexcept { return constellations_.size(); }
    StarSkyConstellation& constellation(std::size_t index);
    const StarSkyConstellation& constellation(std::size_t index) const;
    std::string constellation_path(const std::string& name) const { return constellations_path_ + "/" + name; }
    bool all_complete() const;
    bool is_restored() const noexcept { return restored_; }
    bool is_finished() const noexcept { return finished_; }

    const std::string& name() const noexcept { return name_; }
    // "root/scenes/" + scene + "/mini_games/" + name.
    std::string node_path() const;
    // The scene's property manager.
    std::string manager_id() const;
    float hint_price() const noexcept { return hint_price_; }
    const std::shared_ptr<StarSkyMiniGameControl>& control() const noexcept { return control_; }
    const std::shared_ptr<AlphaFaderImageRenderable>& fade_in() const noexcept { return fade_in_; }
    const std::shared_ptr<AlphaFaderImageRenderable>& fade_out() const noexcept { return fade_out_; }
    std::shared_ptr<SceneResourcesObject> resources() const;

private:
    std::string name_;
    bool finished_ = false;
    float hint_price_ = 0.0f;
    std::shared_ptr<AlphaFaderImageRenderable> fade_in_;
    std::shared_ptr<AlphaFaderImageRenderable> fade_out_;
    std::shared_ptr<StarSkyMiniGameControl> control_;
    std::vector<std::shared_ptr<StarData>> stars_;
    std::vector<StarSkyConstellation> constellations_;
    bool restored_ = false;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> stars_holder_;
    std::string constellations_path_;
};

} // namespace talvo::kiln_game::kv_engine
