/*
 * Builds a button from property nodes and keeps it in one of two states: attached to the dialog
 * control, or detached and replaced by a picture. The constructor binds the updaters through which
 * position, spot list and actions reach the setters. From then on update() attaches or detaches
 * the button by alpha, and draw() tests button_->parent() to decide whether the picture is needed.
 * A click goes from the button's handler through on_click() to the dispatcher. The picture is a
 * cache that set_button_spots() drops and draw() refills.
 */
#include "game/gui/dialogs/DialogPageButtonSpot.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/dialogs/DialogResources.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/FontLoader.h"

namespace talvo::kiln_game::gui {
namespace {

// Lends the dialog's fonts to the button's text spots. The resources are a plain pointer that is
// not owned, and without them a request gives a null font.
class DialogPageButtonSpotFontLoader : public talvo::kiln::FontLoader {
public:
    DialogPageButtonSpotFontLoader(DialogResources* resources, bool common) : resources_(resources), common_(common) {}
    std::shared_ptr<Kiln::Font> load(const std::string& name) override
    {
        return resources_ ? resources_->font(name, common_) : nullptr;
    }

private:
    DialogResources* resources_;
    bool common_;
};

// The same bridge for images. The common flag is fixed per loader, so each image spot gets its own
// loader with its own choice.
class DialogPageButtonSpotImageLoader : public talvo::kiln::ImageLoader {
public:
    DialogPageButtonSpotImageLoader(DialogResources* resources, bool common) : resources_(resources), common_(common) {}
    std::shared_ptr<Kiln::Image> load(const std::string& name) override
    {
        return resources_ ? resources_->image(name, common_) : nullptr;
    }

private:
    DialogResources* resources_;
    bool common_;
};

} // namespace

DialogPageButtonSpot::DialogPageButtonSpot(DialogResources* resources, DialogPageActionDispatcher* dispatcher,
                                           const DialogActionListReader& action_reader, DialogControl* control,
                                           const std::string& path, const std::string& property_manager_id)
    : resources_(resources), dispatcher_(dispatcher), action_reader_(action_reader), dialog_control_(spot_frame(control)),
      button_(std::make_shared<ButtonWithSpots>())
{
    // The holder comes before the property reads below and before set_button_spots(), which takes
    // the node path and the manager id from it.
    button_holder_ = std::make_shared<talvo::kiln::PropertyControlHolder>(*button_, path, property_manager_id);
    button_->set_property_holder(button_holder_);
    button_->set_hand_cursor(true);
    button_->set_click_handler([this] { on_click(); });
    if (dialog_control_)
        dialog_control_->add_control(button_.get());
    button_holder_->get_int("die_on_page", 1, properties::make_uint_value_updater(&die_on_page_));
    button_holder_->get_int("deep_level", 0,
                            talvo::kiln::make_int_value_updater([this](int level) { set_deep_level(level); }));
    properties::get_position(*button_holder_, "position", {0, 0},
                             talvo::kiln::make_point_value_updater([this](const math::Point2<int>& p) { set_position(p); }));
    button_holder_->get_string(
        "button_spots", "",
        properties::make_string_property_value_updater([this](const std::string& list) { set_button_spots(list); }));
    // The actions live in a child node with a holder of its own. It must be assigned before the
    // read below, because set_actions() takes the id and manager from actions_holder_.
    actions_holder_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(path + "/actions", property_manager_id);
    actions_holder_->get_string(
        "actions", "",
        properties::make_string_property_value_updater([this](const std::string& value) { set_actions(value); }));
    // The editor's choices, with the options of the page's spot list.
    if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance())
        registry->set(button_holder_->id(), "button_spots",
                      properties::make_strings_selecter("text; image", false, true, true));
}

DialogPageButtonSpot::~DialogPageButtonSpot()
{
    // The control was given a plain pointer to the button, so the button leaves the tree before
    // this spot lets go of it.
    if (button_->parent())
        button_->detach();
}

// Keeps the spot and the live button at the same point, so the picture drawn during a fade covers
// the place the button had. The picture itself holds no position and stays valid.
void DialogPageButtonSpot::set_position(const math::Point2<int>& point)
{
    DialogPageSpot::set_position(point);
    button_->set_position(point);
}

void DialogPageButtonSpot::set_button_spots(const std::string& list)
{
    button_->clear_spots();
    std::vector<std::string> names;
    talvo::kiln::split_list(names, list);
    const std::string manager_id = button_holder_->property_manager_id();
    for (const std::string& name : names) {
        const std::string child = button_holder_->id() + "/spots/" + name;
        // The index is cut only to find the kind: "text_2" gives the kind "text", while its node
        // stays "spots/text_2". This lets one button hold several spots of a kind. Names of other
        // kinds add nothing.
        std::string kind = name;
        strip_index_suffix(kind);
        if (kind == "text") {
            button_->add_spot(make_text_key_button_spot(child, manager_id,
                                                        std::make_shared<DialogPageButtonSpotFontLoader>(resources_, true)));
        } else if (kind == "image") {
            // The node is read ahead of the spot because the loader needs the flag when it is
            // made. Text spots have no such choice and use the common fonts.
            talvo::kiln::KilnPropertyHolder node(child, manager_id);
            const bool common = node.get_bool("common_resource", true);
            button_->add_spot(make_image_button_spot(child, manager_id,
                                                     std::make_shared<DialogPageButtonSpotImageLoader>(resources_, common)));
        }
    }
    // The old picture shows the former spots; the next draw() renders a new one.
    button_picture_.reset();
}

void DialogPageButtonSpot::set_actions(const std::string& value)
{
    // Without a reader the actions stay as they were.
    if (action_reader_)
        action_reader_(value, actions_holder_->id(), actions_holder_->property_manager_id(), actions_);
}

void DialogPageButtonSpot::on_click()
{
    if (dispatcher_)
        dispatcher_->execute(actions_);
}

void DialogPageButtonSpot::update(float dt)
{
    DialogPageSpot::update(dt);
    // Runs after the base update, so it sees this step's alpha. The parent tests make each change
    // happen once: a button that is already out is not detached again, and one already in is not
    // added twice.
    if (alpha() < 1) {
        if (button_->parent())
            button_->detach();
    } else if (!button_->parent() && dialog_control_) {
        dialog_control_->add_control(button_.get());
    }
}

void DialogPageButtonSpot::render_button_image()
{
    // A detached button joins the control just for the rendering and leaves again at the end, so
    // the caller finds the tree as it was. A button that was attached stays attached.
    const bool added = !button_->parent() && dialog_control_;
    if (added)
        dialog_control_->add_control(button_.get());
    const math::Dimensions2<int> size = button_->dimensions();
    auto picture = std::make_shared<Kiln::MemoryImage>();
    // An empty button still gives a picture of 1 by 1 pixel.
    picture->Create(std::max(size.width, 1), std::max(size.height, 1));
    picture->ClearBits();
    {
        // The inner block ends the graphics object before the bits are marked as changed.
        Kiln::ImageGraphics g(picture.get());
        button_->draw_at(&g, 0, 0);
    }
    picture->MarkBitsChanged();
    button_picture_ = std::move(picture);
    if (added)
        button_->detach();
}

void DialogPageButtonSpot::draw(Kiln::Graphics& graphics)
{
    // This comes before the parent test, so the picture is already made while the button is live
    // and is at hand when a fade begins.
    if (!button_picture_)
        render_button_image();
    // An attached button is drawn by the control tree; drawing the picture too would show it
    // twice.
    if (button_->parent())
        return;
    if (!(alpha() > 0))
        return;
    talvo::kiln::draw_image_alpha(button_picture_.get(), &graphics, position().x, position().y, alpha(), 0);
}

bool DialogPageButtonSpot::inside(const math::Point2<int>& point)
{
    // The button tests absolute coordinates. With the control at (100, 50), the point (10, 20) is
    // tested as (110, 70).
    const math::Point2<int> origin = dialog_control_ ? dialog_control_->absolute_position() : math::Point2<int>{0, 0};
    return button_->inside({point.x + origin.x, point.y + origin.y});
}

} // namespace talvo::kiln_game::gui
