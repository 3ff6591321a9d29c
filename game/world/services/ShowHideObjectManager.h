#pragma once
// Shows and hides the renderable objects of one scene, at once or through
// an alpha fade of their pictures, and removes from the scene the objects
// that faded out to leave (at the update after the fade ended, never inside
// it). Objects in the middle of a fade-out are carried across a saved game
// and hidden when it is loaded.
//
// Entries are kept in the order they were made and hold their objects and
// fades weakly; the fades' completions hold the object weakly too, so an
// object dropped mid-fade is freed. Main thread only.

#include <list>
#include <memory>
#include <vector>

#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneServices.h"

namespace talvo::kiln_game::kv_engine {

class RenderableSceneObjectFadeController;

// Serves the scene's "show_object" and "hide_object" actions too.
class ShowHideObjectManager : public ShowHideObjectManagerFace, public ShowHideActionsFace {
public:
    // The record's version.
    static constexpr std::int32_t record_version = 1;

    ShowHideObjectManager();
    ~ShowHideObjectManager() override;
    ShowHideObjectManager(const ShowHideObjectManager&) = delete;
    ShowHideObjectManager& operator=(const ShowHideObjectManager&) = delete;

    void show(const std::shared_ptr<logic::BaseSceneObject>& object, float time) override;
    void hide(const std::shared_ptr<logic::BaseSceneObject>& object, float time, bool remove) override;
    void update(float elapsed) override;
    void forget_object(const logic::BaseSceneObject* object) override;
    // Every fading-out object is hidden at once; those to leave are queued.
    void finish_hides();
    void on_game_detached() override { finish_hides(); }

    bool is_showing(const logic::BaseSceneObject* object) const override;
    bool is_hiding(const logic::BaseSceneObject* object) const override;
    // Whether the object leaves the scene when its fade-out ends.
    bool removal_flag(const logic::BaseSceneObject* object) const;
    std::size_t pending_removals_count() const noexcept { return pending_removals_.size(); }

    // Version 1: the fading-out objects with their removal flags, then the
    // objects waiting to leave.
    void save(talvo::io::OStream& stream) const override;
    // Hides the saved fading-out objects at once and queues those to leave
    // for the first update. Throws talvo::io::Failure on a damaged record.
    void load(talvo::io::IStream& stream) override;

private:
    using Object = std::weak_ptr<logic::BaseSceneObject>;
    struct Fade {
        Object object;
        std::weak_ptr<RenderableSceneObjectFadeController> controller;
    };
    struct RemovalFlag {
        Object object;
        bool remove = false;
    };

    void on_hide_finished(const Object& object);
    static std::vector<Fade>::iterator find(std::vector<Fade>& fades, const Object& object);
    std::vector<RemovalFlag>::iterator find_flag(const Object& object);

    std::vector<Fade> showing_;
    std::vector<Fade> hiding_;
    std::vector<RemovalFlag> removal_flags_;
    std::list<Object> pending_removals_;
    // Lets the fades' completions know whether the manager still exists.
    std::shared_ptr<int> life_;
};

} // namespace talvo::kiln_game::kv_engine
