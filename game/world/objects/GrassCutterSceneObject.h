#pragma once
// A patch of grass with a cutter on it: each click on the grass turns the
// cutter to face the point, then drives it there, erasing the grass it
// crosses by stamping an eraser picture along the way. The driven path is
// saved, and the cut picture is rebuilt from it.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/world/objects/MaterialSceneObject.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln_game::kv_engine {

class SceneObjectRenderable;

// Lowers the cut picture's alpha under the eraser centred on the point to
// at most 255 minus the eraser's alpha. An eraser without readable pixels
// stamps nothing.
void stamp_eraser(Kiln::MemoryImage& cut, Kiln::Image& eraser, const math::Point2<int>& at);
// Stamps every step pixels from a towards b, a included, while within the
// segment; a step below 1 counts as 1.
void stamp_segment(Kiln::MemoryImage& cut, Kiln::Image& eraser, const math::Point2<int>& a, const math::Point2<int>& b,
                   std::uint32_t step);
// The heading of a move: 0 up, growing clockwise on the screen.
float heading(const math::Point2<int>& from, const math::Point2<int>& to);

class GrassCutterSceneObject : public MaterialSceneObject {
public:
    struct GrassCutterMoveData {
        math::Point2<int> from{0, 0};
        math::Point2<int> to{0, 0};
        float start_angle = 0.0f;
        float current_angle = 0.0f;
        math::Point2<int> last_stamp{0, 0};
        math::Point2<int> position{0, 0};
        float travelled = 0.0f;
    };

    GrassCutterSceneObject();
    GrassCutterSceneObject(const std::string& name, std::int32_t deep_level);
    ~GrassCutterSceneObject() override;

    // Version 0, the material record, the waypoints, the heading and
    // whether the start heading was applied.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_detached() override;
    std::shared_ptr<SceneObjectRenderableInterface> create_renderable(const ScenePictures& pictures) override;
    // At the scene input handler's cursor.
    void click() override;
    // Sends the cutter to the screen point unless it is moving.
    void click_at(const math::Point2<int>& cursor);

    const std::vector<math::Point2<int>>& path() const { return path_; }
    // The cutter's heading. The patch's own angle stays the base's, which
    // turns, hit tests and scripts read.
    float cutter_angle() const { return angle_; }
    std::uint32_t dodge_step() const { return dodge_step_; }
    const std::shared_ptr<GrassCutterMoveData>& move() const { return move_; }
    const std::shared_ptr<Kiln::MemoryImage>& cut_image() const { return cut_image_; }
    const std::shared_ptr<SceneObjectRenderable>& cutter_renderable() const { return cutter_renderable_; }

protected:
    void on_resources_ready() override;

private:
    void set_cutter_image(const std::string& name);
    void set_dodge_image(const std::string& name);
    void place_cutter(const math::Point2<int>& at);
    std::shared_ptr<Kiln::Image> scene_image(const std::string& name) const;

    std::vector<math::Point2<int>> path_;
    std::shared_ptr<Kiln::Image> grass_image_;
    std::shared_ptr<Kiln::MemoryImage> cut_image_;
    std::shared_ptr<Kiln::Image> dodge_image_;
    std::shared_ptr<Kiln::Image> cutter_image_;
    std::uint32_t dodge_step_ = 1;
    float speed_ = 100.0f;
    math::Point2<int> rotation_center_{0, 0};
    float rotation_speed_ = 3.1415927f;
    float angle_ = 0.0f;
    bool start_angle_read_ = false;
    std::shared_ptr<GrassCutterMoveData> move_;
    std::shared_ptr<SceneObjectRenderable> cutter_renderable_;
    std::shared_ptr<kiln::KilnPropertyHolder> settings_holder_;
};

} // namespace talvo::kiln_game::kv_engine
