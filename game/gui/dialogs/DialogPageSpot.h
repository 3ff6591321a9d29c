#pragma once
// The spots of a dialog page: every visual part of a page (a text, a
// coloured rectangle, an image, a balloon, an animation, a button, a
// question) is a renderable of the page's render list with a position, a
// deep level and an opacity that the page's timed "show" and "hide" actions
// fade. The factory makes a spot from its kind name: the kinds of this file
// and of the text and image spot files are built in; the others register
// their makers (register_dialog_page_spot_kind) and, until they do, asking
// for them throws SpotKindNotBuilt. Nothing of a spot is saved. Main
// thread only.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/core/types/Color.h"
#include "game/logic/ActionLists.h"
#include "game/logic/RenderLayers.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln_gui/controls/BasicSpot.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::gui {

class DialogControl;
class DialogResources;
class DialogPageActionDispatcher;

// Fills the list (cleared first) from the "; " list of action node names
// under the node path of the property manager of the id.
using DialogActionListReader = std::function<void(const std::string& actions, const std::string& path,
                                                  const std::string& property_manager_id, kv_engine::ActionPackets& output)>;

class DialogPageSpot : public BaseRenderable {
public:
    struct AlphaFade {
        float total = 0;
        float remaining = 0;
        float start = 0;
        float target = 0;
    };

    DialogPageSpot() = default;
    ~DialogPageSpot() override;

    // Advances the running fade.
    void update(float dt) override;

    // True when the spot takes the event; points are relative to the
    // dialog control's top-left corner.
    virtual bool on_mouse_move(const math::Point2<int>& point);
    virtual bool on_lb_down(const math::Point2<int>& point);
    virtual bool on_rb_down(const math::Point2<int>& point);
    // Once, when the spot leaves the dialog for good.
    virtual void on_die();
    // The last page (from 1) on which the spot lives; 0 until the dialog ends.
    virtual unsigned die_on_page() = 0;
    virtual bool inside(const math::Point2<int>& point) = 0;
    // Actions other than "show" and "hide".
    virtual void on_custom_action(const NamedProperties& action);

    const math::Point2<int>& position() const { return position_; }
    void set_position(const math::Point2<int>& position) { position_ = position; }
    float alpha() const { return alpha_; }
    // At once; a running fade goes on.
    void set_alpha(float alpha) { alpha_ = alpha; }
    int deep_level() const { return BaseRenderable::deep_level(); }
    void set_deep_level(int level) { BaseRenderable::set_deep_level(level); }
    // Null while no fade runs.
    const AlphaFade* fade() const { return fade_.get(); }

    // "show" and "hide" fade; any other packet goes to on_custom_action. A
    // "show" or "hide" without its time or "alpha" is ignored.
    void handle_action(const NamedProperties& action);
    // A time of 0 or less (or not a number) sets the target at once and
    // leaves a running fade alone.
    void start_fade(float start, float target, float time);

private:
    math::Point2<int> position_{0, 0};
    float alpha_ = 1;
    std::unique_ptr<AlphaFade> fade_;
};

// A spot whose text comes from a text key (text and balloon spots): the
// dialog manager's spot changes replace the key through it.
class DialogPageTextKeySpot {
public:
    virtual ~DialogPageTextKeySpot() = default;
    virtual void set_text_key(const std::string& key) = 0;
};

// An optional source of spot kinds beyond the built-in ones.
class CustomSpotFactory {
public:
    virtual ~CustomSpotFactory() = default;
    // Empty when the kind is not known.
    virtual std::shared_ptr<DialogPageSpot> create_spot(const std::string& kind, const std::string& path,
                                                        const std::string& property_manager_id, DialogControl* control,
                                                        DialogResources* resources, bool design_mode) = 0;
    // "; " lists of extra kinds and of a spot kind's extra action kinds.
    virtual std::string spot_kinds() = 0;
    virtual std::string action_kinds(const std::string& spot_kind) = 0;
    // Fills the parameters of an action whose kind is neither "show" nor
    // "hide" from its node.
    virtual void read_action(NamedProperties& action, talvo::kiln::KilnPropertyHolder& holder) = 0;
};

// What the factory hands to a spot kind's maker.
struct DialogPageSpotArgs {
    std::string path;
    std::string property_manager_id;
    DialogControl* control = nullptr;
    DialogResources* resources = nullptr;
    DialogPageActionDispatcher* dispatcher = nullptr;
    const DialogActionListReader* read_action_list = nullptr;
    bool design_mode = false;
};

using DialogPageSpotMaker = std::function<std::shared_ptr<DialogPageSpot>(const DialogPageSpotArgs& args)>;

// A built-in kind whose class is not in this program yet.
class SpotKindNotBuilt : public std::logic_error {
public:
    explicit SpotKindNotBuilt(const std::string& kind)
        : std::logic_error("The dialog page spot kind \"" + kind + "\" is not built yet")
    {
    }
};

// The built-in kinds in the factory's order: "text", "color", "image",
// "baloon", "animation", "animation_3d", "button", "question".
const char* const* dialog_page_spot_kinds();
constexpr int dialog_page_spot_kinds_count = 8;

// Installs the maker of a built-in kind (replacing one before); an empty
// maker uninstalls it. Other names throw std::invalid_argument.
void register_dialog_page_spot_kind(const std::string& kind, DialogPageSpotMaker maker);

// The spot of the kind (compared exactly): a built-in kind is made by its
// maker and throws SpotKindNotBuilt while it has none; another kind comes
// from the custom factory when one is given; otherwise empty.
std::shared_ptr<DialogPageSpot> make_dialog_page_spot(const std::string& kind, const std::string& path,
                                                      const std::string& property_manager_id, DialogControl* control,
                                                      DialogResources* resources, CustomSpotFactory* spot_factory,
                                                      DialogPageActionDispatcher* dispatcher,
                                                      const DialogActionListReader& read_action_list, bool design_mode);

// The dialog control as the frame of a spot's property holder (null for
// none).
talvo::kiln::Control* spot_frame(DialogControl* control);

// A filled rectangle of one colour, drawn with the spot's alpha.
class DialogPageColorSpot : public DialogPageSpot {
public:
    DialogPageColorSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                        const std::string& property_manager_id);
    ~DialogPageColorSpot() override;

    void draw(Kiln::Graphics& graphics) override;
    unsigned die_on_page() override { return die_on_page_; }
    bool inside(const math::Point2<int>& point) override;

    DialogResources* resources() const { return resources_; }
    const Kiln::Color& color() const { return color_; }
    const talvo::kiln::SpotRect& rectangle() const { return rectangle_.rect(); }

private:
    DialogResources* resources_;
    Kiln::Color color_{0, 0, 0, 150};
    talvo::kiln::BasicSpot rectangle_;
    unsigned die_on_page_ = 1;
    talvo::kiln::PropertySpotHolder holder_;
};

} // namespace talvo::kiln_game::gui
