#pragma once
// A scene builder fills a new scene from its scenario entry; the scenario
// keeps one per scene type.

#include <memory>

namespace talvo::kiln_game::logic {

class BaseScene;

template <class Entry>
class BaseSceneBuilderT {
public:
    virtual ~BaseSceneBuilderT() = default;
    // True when the scene was built.
    virtual bool build(const Entry& entry, const std::shared_ptr<BaseScene>& scene) = 0;
};

} // namespace talvo::kiln_game::logic
