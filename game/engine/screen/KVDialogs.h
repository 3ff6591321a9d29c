#pragma once
// The scene-bound halves of a dialog: its action dispatcher (page, button
// and answer actions run in the scene; the inventory-item dialog gives its
// item when its next-to-last page is left) and its resources (the scene's
// resource set, or the game-wide one for common resources). All three are
// saved with the dialog manager's records and hold the scene weakly.

#include <memory>
#include <string>

#include "game/engine/screen/DialogSkipCursor.h"
#include "game/gui/dialogs/DialogResources.h"

namespace talvo::kiln_game::kv_engine {

class KelvaneScene;
class SceneResourcesObject;

class DialogPageSceneActionDispatcher : public gui::DialogPageActionDispatcher {
public:
    DialogPageSceneActionDispatcher() = default;
    explicit DialogPageSceneActionDispatcher(const std::shared_ptr<KelvaneScene>& scene) : scene_(scene) {}

    // uint32 0, then the scene by shared reference (empty when gone).
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void execute(const ActionPackets& actions) override;
    // True when the node has no "conditions" or they all hold.
    bool check_conditions(const std::string& path) override;

    std::shared_ptr<KelvaneScene> scene() const { return scene_.lock(); }

private:
    std::weak_ptr<KelvaneScene> scene_;
};

class DialogPageInventoryItemActionDispatcher : public DialogPageSceneActionDispatcher {
public:
    DialogPageInventoryItemActionDispatcher() = default;
    DialogPageInventoryItemActionDispatcher(const std::shared_ptr<KelvaneScene>& scene, std::string item)
        : DialogPageSceneActionDispatcher(scene), item_(std::move(item))
    {
    }

    // uint32 0, the scene dispatcher's form, the item, a byte for taken.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // Gives the item once, when the dialog's next-to-last page is left.
    void execute(const ActionPackets& actions) override;

    const std::string& item() const { return item_; }
    bool taken() const { return taken_; }

private:
    std::string item_;
    bool taken_ = false;
};

class DialogResources : public gui::DialogResources, public DialogCursorResources {
public:
    DialogResources() = default;
    explicit DialogResources(const std::shared_ptr<SceneResourcesObject>& resources) : resources_object_(resources) {}

    // uint32 0, then the resource set by shared reference.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    std::shared_ptr<Kiln::Image> image(const std::string& name, bool common) override;
    std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string& name, bool common) override;
    // The scene's set holds no fonts: empty unless common.
    std::shared_ptr<Kiln::Font> font(const std::string& name, bool common) override;
    // Game-wide resources are never released (a warning in design mode).
    void release(const std::string& name, bool common) override;
    // Where the scene's set or the game's gui folder looks for the picture.
    void report_missing_image(const std::string& name, bool common, const std::string& owner) override;

    // The scene of the resource set while it is its game's current scene.
    std::shared_ptr<logic::BaseScene> scene() const override;
    std::shared_ptr<Kiln::Image> image(const std::string& name, bool common) const override;
    std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string& name, bool common) const override;
    std::shared_ptr<Kiln::Font> font(const std::string& name, bool common) const override;
    std::shared_ptr<Kiln::Font> find_font(const std::string& name) const override;

    std::shared_ptr<SceneResourcesObject> resources_object() const { return resources_object_.lock(); }

private:
    std::weak_ptr<SceneResourcesObject> resources_object_;
};

} // namespace talvo::kiln_game::kv_engine
