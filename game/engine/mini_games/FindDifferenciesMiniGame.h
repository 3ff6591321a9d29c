#pragma once
// Find the differences: two boards side by side show the pictures of the
// game's spots (plain layers and differences); a click on either board
// finds the difference under it by its picture's pixels, a second cursor
// mirrors the mouse on the other board, and the task entry counts the
// differences found against those in play. The differences in play are
// drawn at random when the game is added to its scene.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionLists.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/RenderLayers.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/DelayLoadImageRenderable.h"
#include "studio/kiln_gui/controls/BasicSpot.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Point2.h"
#include "talvo/math/Vector2.h"

namespace talvo::kiln {
class KilnPropertyHolder;
class PropertyControlHolder;
class PropertySpotHolder;
class RectanglePropertyHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game {
class AddedRenderables;
}

namespace talvo::kiln_game::kv_engine {

class FindDifferenciesMiniGameSceneObject;
class HintMarkerFace;

// A spot's picture with its shadow, loaded from the scene's resources; in
// design mode it tells the spot's rectangle holder its size.
class FindDifferenciesImageRenderable : public DelayLoadImageWithShadowRenderable {
public:
    FindDifferenciesImageRenderable(std::string image_id, std::string shadow_image_id,
                                    std::shared_ptr<talvo::kiln::RectanglePropertyHolder> holder,
                                    std::weak_ptr<SceneResourcesObjectFace> resources, int deep_level);

    void update(float dt) override;
    std::string resource_name() const override { return image_id_; }
    std::string shadow_resource_name() const override { return shadow_image_id_; }
    std::string property_path() const override;

private:
    std::string image_id_;
    std::string shadow_image_id_;
    std::shared_ptr<talvo::kiln::RectanglePropertyHolder> holder_;
};

// One spot of the game: a plain layer or a difference.
class FindDifferenciesSpotSceneObject : public logic::BaseSceneObject {
public:
    FindDifferenciesSpotSceneObject() = default;
    FindDifferenciesSpotSceneObject(std::string name, std::string game_name);

    // int32 0, the name, the game's name, the difference byte.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // Its picture at the "position" and "deep_level" of its node.
    void on_game_attached() override;
    void on_game_detached() override;

    const std::string& name() const noexcept { return name_; }
    const std::string& game_name() const noexcept { return game_name_; }
    void set_difference(bool difference) noexcept { difference_ = difference; }
    bool is_difference() const noexcept { return difference_; }
    int deep_level() const noexcept { return deep_level_; }
    const std::shared_ptr<FindDifferenciesImageRenderable>& renderable() const noexcept { return renderable_; }

private:
    std::string name_;
    std::string game_name_;
    bool difference_ = false;
    int deep_level_ = 0;
    std::shared_ptr<FindDifferenciesImageRenderable> renderable_;
};

class FindDifferenciesMiniGameControl : public talvo::kiln::Control {
public:
    explicit FindDifferenciesMiniGameControl(FindDifferenciesMiniGameSceneObject& game);
    ~FindDifferenciesMiniGameControl() override;

    void update(float dt);
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    // Every event is handled: moves place the second cursor, presses find.
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_draw(Kiln::Graphics* g) override;

    const talvo::kiln::BasicSpot& first_board() const noexcept { return first_board_; }
    const talvo::kiln::BasicSpot& second_board() const noexcept { return second_board_; }
    const std::shared_ptr<ImageRenderable>& second_cursor() const noexcept { return second_cursor_; }
    // Places the second cursor as the next draw does.
    void place_second_cursor();

private:
    // A point in control coordinates.
    void click(math::Point2<int> point);

    FindDifferenciesMiniGameSceneObject* game_;
    std::shared_ptr<ImageRenderable> second_cursor_;
    RenderLayerList layers_;
    math::Point2<int> cursor_{0, 0};
    math::Vector2<int> second_cursor_offset_{0, 0};
    bool cursor_hidden_ = false;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> holder_;
    talvo::kiln::BasicSpot first_board_;
    talvo::kiln::BasicSpot second_board_;
    std::unique_ptr<talvo::kiln::PropertySpotHolder> first_board_holder_;
    std::unique_ptr<talvo::kiln::PropertySpotHolder> second_board_holder_;
};

class FindDifferenciesMiniGameSceneObject : public logic::BaseSceneObject {
public:
    FindDifferenciesMiniGameSceneObject();
    explicit FindDifferenciesMiniGameSceneObject(const std::string& name);
    ~FindDifferenciesMiniGameSceneObject() override;

    // int32 0, the name, the spots by reference, complete, total, found.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    // Makes the spots.
    void on_attached() override;
    void on_game_attached() override;
    void on_game_detached() override;

    // The spots of the scene's resources "mini_games/" + name + "/", the
    // differences in play drawn at random.
    void create_spots();
    void spot_found(const std::string& name);
    // A marker on a difference drawn at random; its price, or 0 when none
    // is in play.
    float show_hint();
    void read_actions(const std::string& text);

    std::size_t spot_count() const noexcept { return spots_.size(); }
    // Throws std::out_of_range past the last spot.
    const std::shared_ptr<FindDifferenciesSpotSceneObject>& spot_at(std::size_t index) const;
    std::uint32_t found_count() const noexcept { return found_; }
    std::uint32_t total_count() const noexcept { return total_; }
    bool is_complete() const noexcept { return complete_; }
    bool is_loaded() const noexcept { return loaded_; }
    const std::string& name() const noexcept { return name_; }
    std::string node_path() const;
    std::string manager_id() const;
    const std::shared_ptr<FindDifferenciesMiniGameControl>& control() const noexcept { return control_; }
    const std::shared_ptr<AddedRenderables>& added_renderables() const noexcept { return added_renderables_; }
    const std::map<std::string, std::shared_ptr<HintMarkerFace>>& hints() const noexcept { return hints_; }

private:
    void create_control();
    void complete_game();
    void finish();

    std::string name_;
    std::shared_ptr<FindDifferenciesMiniGameControl> control_;
    bool loaded_ = false;
    bool finish_pending_ = false;
    bool complete_ = false;
    std::uint32_t total_ = 0;
    std::uint32_t found_ = 0;
    std::vector<std::shared_ptr<FindDifferenciesSpotSceneObject>> spots_;
    bool control_created_ = false;
    float hint_price_ = 1.0f;
    ActionPackets actions_;
    std::map<std::string, std::shared_ptr<HintMarkerFace>> hints_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> actions_holder_;
    std::shared_ptr<AddedRenderables> added_renderables_;
};

// The game's entry in the by-name task list; its title counts the
// differences found against those in play.
class FindDifferenciesSceneObject : public ItemByNameSceneObject {
public:
    FindDifferenciesSceneObject() = default;
    FindDifferenciesSceneObject(const std::string& name, std::int32_t deep_level);
    ~FindDifferenciesSceneObject() override;

    // int32 0, then the by-name record.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    std::wstring task_title() const override;
};

// The task entry's title: the skin text of the entry's name key with
// "%found%" and "%total%" replaced by the counts of the scene's game of the
// entry's group; the text unchanged without such a game.
std::wstring find_differencies_title(const logic::BaseScene& scene, const std::string& group, const std::string& name_key);

} // namespace talvo::kiln_game::kv_engine
