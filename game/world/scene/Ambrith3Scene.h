#pragma once
// The intermediate layer's scene: the engine's scene with the layer's input
// handler and the designer's command "set_scene_objects_offset", which,
// after a confirmation, moves every object of the scene's level by an offset
// (the targets of the drop actions that the level's nodes list included)
// and restarts the scene from the moved properties.

#include <memory>
#include <string>

#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/XmlDocument.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln_game::kv_engine {

class Ambrith3Scene : public KelvaneScene {
public:
    Ambrith3Scene();
    explicit Ambrith3Scene(const std::string& name);
    ~Ambrith3Scene() override;

    // int32 0, then the engine's body.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    void on_game_attached() override;
    void on_game_detached() override;

    void on_custom_action(const logic::BaseAction& action);

protected:
    // The game layer's handler where the services would make the engine's.
    std::shared_ptr<logic::BaseInputHandler> create_input_handler() override;
    // The Yes/No question (true for Yes); no answer is No.
    virtual bool confirm(const std::string& text, const std::string& caption);

private:
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

// Moves the "position" of each "drop_object" child that a node's "actions"
// list names, below the node, in the property manager of the id.
void shift_drop_object_positions(const talvo::kiln::xml::Node& node, const math::Point2<int>& offset, bool in_drop_list,
                                 const std::string& path, const std::string& manager_id);
// The first two integers of the text (converted to 8-bit); false with fewer.
bool parse_point_text(const std::wstring& text, math::Point2<int>& out);

} // namespace talvo::kiln_game::kv_engine
