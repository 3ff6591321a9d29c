/*
 * Finds pictures or animations by name, queues them in a screen that takes the place of the whole
 * screen stack, and apart from that reads a link file and hands its link to the desktop.
 * push_survey_screen fills the queue first and touches the stack last, so a failed lookup changes
 * nothing. After the push, update runs the front entry until it reports itself removed, while draw
 * shows that same entry; an empty queue or a press pops the top screen. The static holder keeps
 * the screen alive beside the stack and refuses a second push until release_survey_screen empties
 * it.
 */
#include "game/gui/menus/SurveyScreen.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ResourceImage.h"
#include "game/gui/menus/App.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/RenderLayers.h"
#include "game/logic/SurveyMode.h"
#include "platform/posix/process.h"
#include "platform/posix/shell.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::gui {

namespace {

// Has no update of its own and makes no call to remove(), so unlike the animation below this class
// sets no end to its showing.
class ImageSurveyRenderable : public BaseRenderable {
public:
    explicit ImageSurveyRenderable(std::shared_ptr<Kiln::Image> image) : image_(std::move(image)) {}
    ~ImageSurveyRenderable() override = default;
    void draw(Kiln::Graphics& graphics) override { talvo::kiln::draw_image(image_.get(), &graphics, 0, 0); }

private:
    std::shared_ptr<Kiln::Image> image_;
};

class AnimationSurveyRenderable : public BaseRenderable {
public:
    explicit AnimationSurveyRenderable(std::shared_ptr<talvo::kiln::a3d::Animation> animation)
        : render_(std::make_shared<talvo::kiln::a3d::AnimationRender>())
    {
        render_->set_animation(std::move(animation));
    }
    ~AnimationSurveyRenderable() override = default;
    void update(float dt) override
    {
        render_->update(dt);
        // A looped animation returns before the end test, so it stays at the front and the entries
        // queued behind it wait.
        if (render_->is_looped())
            return;
        // The time is read after the advance above, so the step that reaches the play time also
        // removes the entry.
        if (render_->time() >= render_->play_time())
            remove();
    }
    void draw(Kiln::Graphics& graphics) override { render_->render(graphics); }

private:
    std::shared_ptr<talvo::kiln::a3d::AnimationRender> render_;
};

std::shared_ptr<BaseRenderable> default_survey_renderable(const std::string& name)
{
    if (std::shared_ptr<Kiln::Image> image = Kiln::ResourceImage::Find(name))
        return std::make_shared<ImageSurveyRenderable>(std::move(image));
    if (std::shared_ptr<talvo::kiln::a3d::Animation> animation = talvo::kiln::load_a3d_animation(name))
        return std::make_shared<AnimationSurveyRenderable>(std::move(animation));
    return nullptr;
}

SurveyRenderableMaker& renderable_maker()
{
    // Built on first use and empty until a maker is set; empty means the default lookup.
    static SurveyRenderableMaker maker;
    return maker;
}

std::shared_ptr<SurveyScreen>& held_screen()
{
    static std::shared_ptr<SurveyScreen> screen;
    return screen;
}

} // namespace

// A left press anywhere ends the survey; nothing is marked handled.
class SurveyInputHandler : public talvo::kiln::Control {
public:
    explicit SurveyInputHandler(SurveyScreen& screen) : screen_(screen) {}
    ~SurveyInputHandler() override = default;

    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event&) override
    {
        talvo::kiln::EventFilterResult result;
        result.set(true);
        return result;
    }
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override
    {
        // Other events fall through the cast and change nothing.
        if (dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event))
            screen_.game_system().pop();
        return {};
    }

private:
    SurveyScreen& screen_;
};

SurveyScreen::SurveyScreen(GameScreenSystem& system) : talvo::kiln::BasicScreen(), system_(system)
{
    input_ = std::make_shared<SurveyInputHandler>(*this);
    const Kiln::KilnAppBase& app = system.application();
    control().set_dimensions({app.GetWidth(), app.GetHeight()});
    // The control is given a raw pointer; input_ keeps the ownership, so the handler has to live
    // as long as it is registered there.
    control().add_control(input_.get());
}

SurveyScreen::~SurveyScreen() { input_.reset(); }

void SurveyScreen::add_renderable(std::shared_ptr<BaseRenderable> renderable) { queue_.push_back(std::move(renderable)); }

void SurveyScreen::update()
{
    talvo::kiln::BasicScreen::update();
    const float step = system_.step_seconds();
    // Tested before an entry runs, so the pop comes one update after the last entry was dropped:
    // with one entry left, update n drops it and update n + 1 pops the screen.
    if (queue_.empty()) {
        system_.pop();
        return;
    }
    // The copied pointer keeps the entry alive through its own update, even if the queue changes
    // meanwhile.
    const std::shared_ptr<BaseRenderable> first = queue_.front();
    first->call_update(step);
    if (first->is_removed())
        queue_.pop_front();
}

void SurveyScreen::draw(Kiln::Graphics* g)
{
    if (g && !queue_.empty())
        queue_.front()->draw(*g);
}

std::shared_ptr<BaseRenderable> make_survey_renderable(const std::string& name)
{
    return renderable_maker() ? renderable_maker()(name) : default_survey_renderable(name);
}

SurveyRenderableMaker set_survey_renderable_maker(SurveyRenderableMaker maker)
{
    // After the swap the parameter holds the former maker, which goes back to the caller for a
    // later restore.
    std::swap(maker, renderable_maker());
    return maker;
}

bool push_survey_screen(GameScreenSystem& system)
{
    if (!is_survey_mode() || held_screen())
        return false;
    auto screen = std::make_shared<SurveyScreen>(system);
    if (auto first = make_survey_renderable("survey")) {
        screen->add_renderable(std::move(first));
    } else if (auto second = make_survey_renderable("survey/survey")) {
        screen->add_renderable(std::move(second));
    } else if (auto numbered = make_survey_renderable("survey/survey.a3d")) {
        screen->add_renderable(std::move(numbered));
        // Counts from 2 because the file without a number is the first. With _2 and _4 present,
        // the missing _3 ends the loop and _4 is not queued. A replacement maker must therefore
        // return null for some number.
        for (int n = 2;; ++n) {
            auto next = make_survey_renderable("survey/survey_" + std::to_string(n) + ".a3d");
            if (!next)
                break;
            screen->add_renderable(std::move(next));
        }
    } else {
        return false;
    }
    // Set before the dispatch, so a listener that asks for the survey screen again gets false
    // instead of a second screen.
    held_screen() = screen;
    if (const std::shared_ptr<logic::BaseGameSession>& session = system.session())
        session->dispatcher().dispatch(logic::BaseAction(actions::survey_screen_pushing));
    // Every screen goes, then the survey screen comes, in one batch of
    // commands: the stack's clear would queue its pops behind the push.
    const std::vector<std::shared_ptr<talvo::screens::Screen>> stack = system.screens();
    // Walks a copy of the screen list from its end and names the screen for each pop, so the loop
    // does not depend on when the pops take effect.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        system.pop(it->get());
    system.push(screen);
    return true;
}

bool push_survey_screen()
{
    // An application of another type, or none, gives null here and the call returns false.
    auto* app = dynamic_cast<App*>(Kiln::GetKilnApp());
    GameScreenSystem* system = app ? app->screen_system() : nullptr;
    return system ? push_survey_screen(*system) : false;
}

// Gives up this reference alone; a screen that is still on the stack lives on there. Afterwards
// push_survey_screen can build a new one.
void release_survey_screen() { held_screen().reset(); }

const std::shared_ptr<SurveyScreen>& held_survey_screen() { return held_screen(); }

std::optional<std::string> parse_survey_link(std::string_view text)
{
    std::size_t start = 0;
    // The comparison includes the size so that an empty text or a final line break still yields
    // one empty line. The last pass sets end to the size and start to one past it, which ends the
    // loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // Dropping the carriage return lets files with CRLF line ends parse like the others.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.size() >= 4 && line.substr(0, 4) == "URL=") {
            std::string link(line.substr(4));
            // The lower-case copy serves the scheme test; the link is returned in its own case, as
            // paths may depend on it.
            std::string lower = link;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            std::size_t host = 0;
            if (lower.rfind("http://", 0) == 0)
                host = 7;
            else if (lower.rfind("https://", 0) == 0)
                host = 8;
            else
                return std::nullopt;
            if (link.size() <= host || link[host] == '/')
                return std::nullopt;
            // Read as unsigned, bytes from 0x80 up pass; as negative signed values they would
            // count as control characters.
            for (unsigned char c : link)
                if (c <= ' ' || c == 0x7F)
                    return std::nullopt;
            return link;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::string survey_link_path()
{
    const std::string program = platform::executable_path();
    const std::size_t slash = program.rfind('/');
    // "/opt/game/run" gives "/opt/game"; a path without a slash falls back to the working
    // directory.
    const std::string folder = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
    return folder + "/survey.url";
}

// A file that cannot be opened returns false silently, while one without a usable link is also
// logged. Otherwise the result is that of shell_open.
bool open_survey_url(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // A link file is a few lines; more is not a link file.
    constexpr std::streamsize max_bytes = 64 * 1024;
    std::string bytes(static_cast<std::size_t>(max_bytes), '\0');
    in.read(bytes.data(), max_bytes);
    // A file shorter than the buffer leaves the stream in a failed state, which is expected;
    // gcount still tells how much arrived, so 200 bytes read give a text of 200. Longer files are
    // cut at 65536 bytes and the part read is parsed.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const std::optional<std::string> link = parse_survey_link(bytes);
    if (!link) {
        talvo::log_error.write("The survey link file holds no http or https link: ") << path << '\n';
        return false;
    }
    return platform::shell_open(*link);
}

bool open_survey_url() { return open_survey_url(survey_link_path()); }

} // namespace talvo::kiln_game::gui
