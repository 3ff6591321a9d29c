#pragma once
// What the tutorial above the scene world asks of the find-by-name task
// list: its panel's entries.

#include <cstddef>

namespace talvo::kiln_game::kv_engine {

// What the tutorial asks of the find-by-name task list: its panel's entries.
class TutorialTaskListFace {
public:
    virtual ~TutorialTaskListFace() = default;
    virtual std::size_t items_count() const = 0;
    virtual std::size_t panel_entries_count() const = 0;
    // Every entry of the panel stands at its target place.
    virtual bool entries_in_place() const = 0;
};

} // namespace talvo::kiln_game::kv_engine
