#pragma once
// A developer control over the paused scene: a translucent red rectangle
// for every shown object, the rectangles under the cursor outlined and
// their names listed at the top left, and the objects sticking out over the
// screen's edges listed at the top right. It is built once from the scene
// and swallows every cursor event while it is shown.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "studio/kiln_gui/controls/Control.h"

namespace Kiln {
class Font;
}

namespace talvo::kiln_game {
class ImageRenderable;
}

namespace talvo::kiln_game::logic {
class BaseScene;
}

namespace talvo::kiln_game::kv_engine {

class DeepLevelMapControl : public talvo::kiln::Control {
public:
    struct Entry {
        std::string name;
        std::shared_ptr<ImageRenderable> rectangle;
    };
    // One line of text: its wide text, left edge and baseline.
    struct TextLine {
        std::wstring text;
        int x = 0;
        int baseline = 0;
    };

    // Sized to the application's screen.
    explicit DeepLevelMapControl(const logic::BaseScene& scene);
    DeepLevelMapControl(const logic::BaseScene& scene, int width, int height);
    ~DeepLevelMapControl() override;

    // No shown object: the scene drops the map instead of showing it.
    bool empty() const { return entries_.empty(); }

    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_draw(Kiln::Graphics* g) override;

    // The names column and, when something sticks out, the right column
    // with its title, for the font and the play area's offset.
    std::vector<TextLine> text_lines(Kiln::Font& font, const math::Point2<int>& play_offset) const;

    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<std::string>& hovered_names() const { return hovered_names_; }
    const std::vector<std::string>& outside_names() const { return outside_names_; }

private:
    void build(const logic::BaseScene& scene);

    std::vector<Entry> entries_;
    std::vector<std::string> hovered_names_;
    std::set<std::string> hovered_set_;
    std::vector<std::string> outside_names_;
};

} // namespace talvo::kiln_game::kv_engine
