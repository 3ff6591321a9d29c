#pragma once
// The names of a scene's objects that nothing drawn above them covered when
// the scene was last left; the hint search asks it about scenes that are not
// attached. Main thread only.

#include <cstdint>
#include <set>
#include <string>

#include "game/world/scene/SceneServices.h"

namespace talvo::kiln_game::kv_engine {

class KelvaneSceneFace;

class ObjectsCoverMask : public ObjectsCoverMaskFace {
public:
    static constexpr std::int32_t record_version = 0;

    void make(const KelvaneScene& scene) override;
    void make_from(const KelvaneSceneFace& scene);
    bool contains(const std::string& name) const { return names_.count(name) != 0; }
    const std::set<std::string>& names() const noexcept { return names_; }

    // Version, count, the names in order.
    void save(talvo::io::OStream& stream) const override;
    // Throws talvo::io::Failure on a damaged record; the set is then empty.
    void load(talvo::io::IStream& stream) override;

private:
    std::set<std::string> names_;
};

} // namespace talvo::kiln_game::kv_engine
