#pragma once
// The scene object of a framework mini game whose control keeps its state
// in a SaveableData that the object owns: the object makes the state, builds
// the control over it once the scene's resources are ready, drops the
// control when the game is detached, and writes the state after the base
// record. A kind derives from it with only what differs.

#include <cstdint>
#include <memory>
#include <string>

#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/engine/mini_games/MiniGameCallback.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace control_mini_game {

template <class Data>
concept SavesItself = requires(const Data& data, talvo::io::OStream& stream)
{
    data.save(stream);
};

template <class Data>
concept LoadsItself = requires(Data& data, talvo::io::IStream& stream)
{
    data.load(stream);
};

} // namespace control_mini_game

template <class GameControl>
class ControlMiniGameSceneObject : public BaseMiniGameSceneObject {
public:
    using SaveableData = typename GameControl::SaveableData;

    // A state with save and load is part of the record; one without is not
    // kept over a save.
    static constexpr bool saves_state = control_mini_game::SavesItself<SaveableData>;
    static_assert(saves_state == control_mini_game::LoadsItself<SaveableData>,
                  "a saved state is loaded too, and a loaded one saved");

    ControlMiniGameSceneObject() : state_(std::make_shared<SaveableData>()) {}
    explicit ControlMiniGameSceneObject(const std::string& name)
        : BaseMiniGameSceneObject(name), state_(std::make_shared<SaveableData>())
    {
    }

    // uint32 0, the base record, then the state when it is saved.
    void save(talvo::io::OStream& stream) const override
    {
        write_kind_version(stream);
        BaseMiniGameSceneObject::save(stream);
        if constexpr (saves_state)
            state_->save(stream);
    }

    void load(talvo::io::IStream& stream) override
    {
        read_kind_version(stream);
        BaseMiniGameSceneObject::load(stream);
        if constexpr (saves_state)
            state_->load(stream);
    }

    // The base's, then the control is released; the state stays.
    void on_game_detached() override
    {
        BaseMiniGameSceneObject::on_game_detached();
        control_.reset();
    }

    // Builds the control and shows it.
    void on_resources_ready() override { show_control(build_control()); }

    const std::shared_ptr<GameControl>& control() const noexcept { return control_; }
    const std::shared_ptr<SaveableData>& state() const noexcept { return state_; }

protected:
    // A new control over the state that reports to this object; not shown.
    const std::shared_ptr<GameControl>& build_control()
    {
        control_ = std::make_shared<GameControl>();
        control_->set_saveable_data(state_);
        control_->set_callback(make_mini_game_callback(*this));
        return control_;
    }

    // A fresh state; a control already built keeps the old one.
    void reset_state() { state_ = std::make_shared<SaveableData>(); }

private:
    std::shared_ptr<GameControl> control_;
    std::shared_ptr<SaveableData> state_;
};

} // namespace talvo::kiln_game::kv_engine
