#pragma once
// What the stand-alone mini games (pipes, find the differences) share while
// they are live: the first input-lock counter of the scene's input handler,
// the game's hint object whose ordinary hint they replace, their resources
// and the fading snapshots of their controls.

#include <functional>
#include <memory>
#include <string>

#include "game/logic/BaseGame.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/RenderLayers.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/kiln_game/Controllers.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class Control;
}

namespace talvo::kiln_game::kv_engine {

class AlphaFaderImageRenderable;
class KelvaneSceneFace;
class SceneResourcesObject;

// Draws the picture through the four corners from then on.
void set_quad_corners(ImageRenderable& picture, const Position (&corners)[4]);

// A picture the alpha and corner controllers can drive.
class FadableImageRenderable : public ImageRenderable, public ImageRenderableTarget {
public:
    explicit FadableImageRenderable(std::shared_ptr<Kiln::Image> image) : ImageRenderable(std::move(image), 0) {}
    bool removed() const override { return is_removed(); }
    void set_corners(const Position (&corners)[4]) override { set_quad_corners(*this, corners); }
    void set_alpha(float alpha) override { ImageRenderable::set_alpha(alpha); }
};

// What the stand-alone games need of the game's hint object, which
// implements it: the handler that replaces the ordinary hint when the
// player asks for one with full charge (it gets the hinted object and
// returns the charge the hint costs), and the price of a direct hint.
class HintHandlerFace {
public:
    using HintHandler = std::function<float(std::weak_ptr<logic::BaseSceneObject>)>;
    virtual ~HintHandlerFace() = default;
    // An empty handler restores the ordinary hint.
    virtual void set_hint_handler(HintHandler handler) = 0;
    // "direct_hint_price", 1.0 by default.
    virtual float direct_hint_price() const = 0;
};

// A hint marker of the hint layer (its class comes with the hints): placed
// by its centre; finish fades it out and removes it.
class HintMarkerFace : public BaseRenderable {
public:
    virtual void set_position(const math::Point2<int>& centre) = 0;
    virtual void set_image(std::shared_ptr<Kiln::Image> image) = 0;
    virtual void finish() = 0;
};

using HintMarkerMaker = std::function<std::shared_ptr<HintMarkerFace>()>;
// Installs the maker of the markers (empty: the hint ring); returns the one
// before.
HintMarkerMaker set_hint_marker_maker(HintMarkerMaker maker);
// A new marker: the hint ring unless a maker is installed.
std::shared_ptr<HintMarkerFace> make_hint_marker();

// The game's first hint object, when it has one with this face.
HintHandlerFace* find_hint_handler_holder(const logic::BaseGame* game);

// false raises, true lowers the first input-lock counter of the scene's
// input handler; nothing without one.
void enable_scene_input(const logic::BaseScene* scene, bool enable);

// The object's scene as an engine scene; null outside one.
KelvaneSceneFace* engine_scene(const logic::BaseSceneObject& object);
// The scene's resource set; empty outside an engine scene.
std::shared_ptr<SceneResourcesObject> stand_alone_resources(const logic::BaseSceneObject& object);
// Every resource of the set is loaded (false without a set).
bool resources_ready(const logic::BaseSceneObject& object);

// A snapshot of the control fading between the opacities over the seconds,
// at the control's place in its layer, removed at its end, where it runs the
// callable.
std::shared_ptr<AlphaFaderImageRenderable> make_control_fader(talvo::kiln::Control& control, float from, float to,
                                                              float seconds, std::function<void()> on_end);

} // namespace talvo::kiln_game::kv_engine
