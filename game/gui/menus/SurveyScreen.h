#pragma once
// Survey mode's last screen: in survey mode, leaving the game clears the
// screen stack and shows a queue of pictures or 3-D animations named
// "survey..." one after another, until they have played or the player
// clicks; then the stack is empty and the program ends, and the link of
// "survey.url" beside the program is opened.
//
// Main thread only.

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "studio/kiln_gui/screens/BasicScreen.h"

namespace talvo::kiln_game {
class BaseRenderable;
}

namespace talvo::kiln_game::gui {

class GameScreenSystem;
class SurveyInputHandler;

class SurveyScreen : public talvo::kiln::BasicScreen {
public:
    // Sized as the application, with a click handler over it.
    explicit SurveyScreen(GameScreenSystem& system);
    ~SurveyScreen() override;

    void add_renderable(std::shared_ptr<BaseRenderable> renderable);
    std::size_t queue_size() const { return queue_.size(); }

    void on_unfocus() override {}
    // Runs the first renderable by the update step and drops it once
    // removed; pops the top screen when the queue is empty.
    void update() override;
    // The first renderable, whatever its visible flag.
    void draw(Kiln::Graphics* g) override;

    GameScreenSystem& game_system() const { return system_; }

private:
    GameScreenSystem& system_;
    std::list<std::shared_ptr<BaseRenderable>> queue_;
    std::shared_ptr<SurveyInputHandler> input_;
};

// A picture of the name, else a 3-D animation of it, else none.
std::shared_ptr<BaseRenderable> make_survey_renderable(const std::string& name);
// Tests replace the lookup; an empty one restores it. Returns the previous.
using SurveyRenderableMaker = std::function<std::shared_ptr<BaseRenderable>(const std::string&)>;
SurveyRenderableMaker set_survey_renderable_maker(SurveyRenderableMaker maker);

// In survey mode and when no survey screen is held yet: holds a new one
// filled by "survey", else "survey/survey", else "survey/survey.a3d" with
// "survey/survey_2.a3d", "_3" ... up to the first gap; dispatches
// "survey_screen_pushing" on the session, queues the pop of every screen and
// the push of the survey screen. False, with nothing changed, when survey
// mode is off, a survey screen is held or no survey resource exists.
bool push_survey_screen(GameScreenSystem& system);
// The same on the application's screen system.
bool push_survey_screen();
void release_survey_screen();
const std::shared_ptr<SurveyScreen>& held_survey_screen();

// The link of an internet-shortcut text: the value of its first "URL=" line,
// trimmed; only an http or https address with a host and without blanks or
// control characters is accepted.
std::optional<std::string> parse_survey_link(std::string_view text);
// "survey.url" in the folder of the program.
std::string survey_link_path();
// Opens the link of the file with the desktop's handler; false when the
// file is missing or holds no acceptable link (nothing is started then).
bool open_survey_url(const std::string& path);
bool open_survey_url();

} // namespace talvo::kiln_game::gui
