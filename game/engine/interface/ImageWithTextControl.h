#pragma once
// A picture of the current scene's resources with one text laid over it,
// both described by a property node of the scene: "image" at the node, the
// text's rectangle and "text_key" under node + "/text" in the scene's
// manager, its "font" and "color" there in the language manager. The text
// follows edits of its key, font and colour; the picture is read once.
//
// Main thread only.

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/TextSpot.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class KilnPropertyHolder;
class PropertySpotHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class SceneResourcesObject;

// The scene's manager id of a resource set: the name of the scene holding
// it; empty when it is in none.
std::string resources_manager_id(const SceneResourcesObject& resources);

class ImageWithTextControl : public talvo::kiln::Control {
public:
    // The resources must exist and be held by a scene.
    ImageWithTextControl(const std::string& path, std::weak_ptr<SceneResourcesObject> resources);
    ~ImageWithTextControl() override;

    // The picture at 0, 0 when there is one, then the text over it.
    void on_draw(Kiln::Graphics* g) override;

    // Value updaters: the skin text of the key; the game resources' font of
    // the name (kept as it is once the scene's resources are gone).
    void set_text_key(const std::string& key);
    void set_font(const std::string& name);

    const std::shared_ptr<Kiln::Image>& image() const noexcept { return image_; }
    const talvo::kiln::TextSpot& text() const noexcept { return text_; }

private:
    std::weak_ptr<SceneResourcesObject> resources_;
    std::shared_ptr<Kiln::Image> image_;
    talvo::kiln::TextSpot text_;
    std::unique_ptr<talvo::kiln::PropertySpotHolder> text_holder_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> style_holder_;
};

} // namespace talvo::kiln_game::kv_engine
