#pragma once
// What a dialog reaches of the game: the action dispatcher runs the action
// lists of its pages, buttons and answers and checks conditions; the
// resources hand its spots images, animations and fonts (common: from the
// game-wide set, else the scene's) and release what a spot no longer needs.
// The engine implements both over a scene; both are saved with the dialog
// manager's records. Main thread only.

#include <memory>
#include <string>

#include "game/logic/ActionLists.h"
#include "studio/kiln_gui/controls/TextMarkup.h"
#include "talvo/io/Object.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln::a3d {
class Animation;
}

namespace talvo::kiln_game::gui {

class DialogPageActionDispatcher : public talvo::io::Object {
public:
    virtual void execute(const kv_engine::ActionPackets& actions) = 0;
    // Whether the conditions of the node at the path hold.
    virtual bool check_conditions(const std::string& path);

    // Set by the dialog control while it runs the actions of the page it
    // leaves; not saved.
    bool leaving_page() const { return leaving_page_; }
    void set_leaving_page(bool leaving) { leaving_page_ = leaving; }

private:
    bool leaving_page_ = false;
};

class DialogResources : public talvo::io::Object {
public:
    // Each empty when there is no such resource.
    virtual std::shared_ptr<Kiln::Image> image(const std::string& name, bool common) = 0;
    virtual std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string& name, bool common) = 0;
    virtual std::shared_ptr<Kiln::Font> font(const std::string& name, bool common) = 0;
    virtual void release(const std::string& name, bool common) = 0;
    // Names once a run a picture a page needs and does not get, with where
    // it was looked for (here: the name as given).
    virtual void report_missing_image(const std::string& name, bool common, const std::string& owner);
};

// The font tags of a marked-up text, answered by the dialog's resources.
class DialogResourcesTextMarkupFontLoader : public talvo::kiln::TextMarkup::FontLoader {
public:
    DialogResourcesTextMarkupFontLoader(DialogResources* resources, bool common) : resources_(resources), common_(common) {}
    std::shared_ptr<Kiln::Font> load(const std::string& name) override
    {
        return resources_ ? resources_->font(name, common_) : nullptr;
    }

private:
    DialogResources* resources_;
    bool common_;
};

} // namespace talvo::kiln_game::gui
