/*
 * Keeps a table of names and times ordered from shortest to longest, stores it in a file and shows
 * it on a screen. load fills the table from the file and falls back to the XML defaults when the
 * file is damaged; insert places an entry, trims the table and saves at once. read and write have
 * to agree on the layout of an entry. The path given to load is remembered for later saves.
 * HighScoresScreen looks the table up through the menu engine when it draws, so it shows the
 * current entries.
 */
#include "game/gui/menus/HighScores.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>

#include "framework/core/app/App.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/gui/menus/MenuButton.h"
#include "game/gui/menus/MenuEngine.h"
#include "game/logic/BaseGame.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyPaths.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/DemoIFStream.h"
#include "studio/kiln/PakFiles.h"
#include "studio/kiln/XmlDocument.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"
#include "talvo/File.h"
#include "talvo/Folder.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/Text.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// A word, a name length and a time: the least an entry takes.
constexpr std::int64_t min_entry_bytes = 12;

// Bytes from the read position to the end; -1 when the stream cannot tell.
std::int64_t bytes_left(talvo::io::IStream& stream)
{
    const std::int64_t here = stream.tellg();
    if (here < 0 || !stream.seekg(0, std::ios_base::end))
        return -1;
    const std::int64_t end = stream.tellg();
    if (!stream.seekg(here) || end < here)
        return -1;
    return end - here;
}

// While this is true save writes nothing, so playback leaves the score file alone.
bool demo_playing()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return (app && app->IsPlayingDemo()) || talvo::kiln::replaying_recorded_input();
}

float parse_time(const std::wstring& text)
{
    std::string narrow;
    talvo::to_narrow(text.c_str(), narrow, talvo::CP_ACP);
    const char* first = narrow.data();
    const char* last = first + narrow.size();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
    // It stops at the first character that does not fit: " +75.5 s" gives 75.5, while "abc" gives
    // 0.
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    if (first != last && *first == '+')
        ++first;
    double value = 0;
    if (std::from_chars(first, last, value).ec != std::errc())
        return 0;
    return static_cast<float>(value);
}

} // namespace

HighScores::HighScores() = default;

HighScores::~HighScores()
{
    // save catches std::exception and reports it in the log, so a failed write does not throw out
    // of the destructor. A table that was never loaded has no path and writes nothing.
    save();
    entries_.clear();
}

const HighScoreEntry& HighScores::at(std::size_t index) const
{
    // With 3 entries, index 2 is the last valid one and 3 throws.
    if (index >= entries_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return entries_[index];
}

void HighScores::load() { load(high_scores_path(), default_scores_xml_path()); }

void HighScores::load(const std::string& path) { load(path, default_scores_xml_path()); }

void HighScores::load(const std::string& path, const std::string& defaults_path)
{
    bool damaged = false;
    std::string reason;
    try {
        // Set before the file is opened, so a later save goes to this path even when the file is
        // missing or damaged.
        path_ = path;
        talvo::kiln::DemoIFStream in(path_.c_str());
        if (in.is_open()) {
            damaged = !read(in);
            in.close();
        } else {
            // A file that does not open is not counted as damaged: the table is emptied and no
            // defaults are loaded.
            entries_.clear();
        }
    } catch (const std::exception& e) {
        reason = e.what();
        damaged = true;
    }
    if (damaged) {
        talvo::log_error.write("The high-score file is damaged, the default scores replace it: ")
            << path << (reason.empty() ? "" : ": ") << reason << std::endl;
        // Outside demo playback each default that is inserted is also saved to path_, so the
        // defaults overwrite the damaged file.
        load_defaults(defaults_path);
    }
}

bool HighScores::read(talvo::io::IStream& stream)
{
    entries_.clear();
    // Nothing at all where the table starts is no table: an empty file, or
    // on replay the slot of a recorded run that found no file.
    const bool at_start = stream.tellg() == 0;
    std::uint32_t count = 0;
    if (!stream.read_uint32(count))
        return at_start;
    // If the first word is escaped_count, the real count is in the word after it.
    if (count == escaped_count && !stream.read_uint32(count))
        return false;
    if (count == 0)
        return true;
    // The count is checked before reserve, so a damaged one cannot ask for a huge allocation. With
    // 100 bytes left, 100 / 12 allows 8 entries and a count of 9 is refused. When the length is
    // unknown, left is -1 and only max_file_entries limits the count.
    const std::int64_t left = bytes_left(stream);
    if (count > max_file_entries || (left >= 0 && static_cast<std::int64_t>(count) > left / min_entry_bytes))
        return false;
    entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        HighScoreEntry entry;
        std::uint32_t word = 0;
        // The first word of an entry is read and not kept; write puts 0 there. An entry that
        // breaks off discards the whole table, so the caller gets all entries or none.
        if (!stream.read_uint32(word) || !stream.read_wstring(entry.name) || !stream.read_value(entry.time)) {
            entries_.clear();
            return false;
        }
        // Entries keep the order of the file, and insert counts on that order being ascending by
        // time.
        entries_.push_back(std::move(entry));
    }
    return true;
}

void HighScores::write(talvo::io::OStream& stream) const
{
    stream.write_uint32(static_cast<std::uint32_t>(entries_.size()));
    for (const HighScoreEntry& entry : entries_) {
        // The same field order as in read. After a failure the loop stops, and the stream's state
        // tells save about it.
        if (!stream.write_uint32(0) || !stream.write_wstring(entry.name) || !stream.write_value(entry.time))
            break;
    }
}

void HighScores::load_defaults(const std::string& defaults_path)
{
    entries_.clear();
    talvo::kiln::xml::Document document;
    // The defaults are read only when there: a damaged file is named.
    if (!document.load(defaults_path) && Kiln::PakOrDiskFileExists(defaults_path))
        talvo::report_left_out_file(talvo::log_error, "default scores file", defaults_path, talvo::FileSense::read, false,
                                    "XML (" + document.load_error() + ")");
    const talvo::kiln::xml::NodePtr scores = talvo::kiln::xml::select_node(document.nodes(), "root/scores/kv_engine");
    if (!scores)
        return;
    for (const talvo::kiln::xml::NodePtr& child : scores->children) {
        const talvo::kiln::xml::Attribute* name = child->attribute("name");
        const talvo::kiln::xml::Attribute* time = child->attribute("time");
        // An entry without a name or a time is skipped. insert finds the place, so the order in
        // the XML matters only between equal times.
        if (name && time)
            insert({name->text(), parse_time(time->text())});
    }
}

void HighScores::insert(const HighScoreEntry& entry)
{
    // The first strictly greater time marks the place, so an equal time goes after those already
    // there. With limit_ at 3 and times 60, 75, 90, a new 75 gives 60, 75, 75 and the 90 drops
    // out; a new 95 would itself be cut.
    const auto later =
        std::find_if(entries_.begin(), entries_.end(), [&](const HighScoreEntry& e) { return e.time > entry.time; });
    entries_.insert(later, entry);
    if (entries_.size() > limit_)
        entries_.resize(limit_);
    save();
}

bool HighScores::save() const
{
    if (path_.empty() || demo_playing())
        return true;
    try {
        // The bytes are built in memory first, so a failure while serialising leaves the file on
        // disk untouched.
        std::stringbuf bytes;
        talvo::io::OStream out(&bytes, nullptr);
        out.write_header();
        write(out);
        if (!out) {
            talvo::log_error.write("The high scores could not be serialised: ") << path_ << std::endl;
            return false;
        }
        talvo::create_folders(path_.c_str());
        std::string error;
        if (!talvo::save_file_replacing(path_, bytes.str(), error)) {
            talvo::log_error.write("The high scores were not saved: ") << error << std::endl;
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        talvo::log_error.write("The high scores were not saved: ") << path_ << ": " << e.what() << std::endl;
        return false;
    }
}

HighScores* session_high_scores(logic::BaseGameSession* session)
{
    return session ? menu_engine().high_scores(*session) : nullptr;
}

ScoreTimeParts split_score_time(float seconds)
{
    ScoreTimeParts parts;
    // Each cast cuts off the fraction: 3725.9 gives 1 hour, the remaining 125.9 / 60 gives 2
    // minutes, and 5.9 gives 5 seconds.
    parts.hours = static_cast<int>(seconds / 3600);
    parts.minutes = static_cast<int>((seconds - 3600.0f * parts.hours) / 60);
    parts.seconds = static_cast<int>(seconds - (3600.0f * parts.hours + 60.0f * parts.minutes));
    return parts;
}

std::wstring format_score_time(float seconds, const std::wstring& format)
{
    const ScoreTimeParts parts = split_score_time(seconds);
    auto two_digits = [](int value) {
        std::wstring text = std::to_wstring(value);
        return value <= 9 ? L"0" + text : text;
    };
    // Only minutes and seconds are padded: 3725.9 with "%hour%:%min%:%sec%" becomes "1:02:05".
    std::wstring text = format;
    talvo::replace_all_by_map_w(text, talvo::WTextMap()
                                          .set(L"%hour%", std::to_wstring(parts.hours))
                                          .set(L"%min%", two_digits(parts.minutes))
                                          .set(L"%sec%", two_digits(parts.seconds)));
    return text;
}

std::wstring format_score_time(float seconds)
{
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    // Without a skin the format is empty, and so is the resulting text.
    return format_score_time(seconds, skin ? skin->text("root/high_scores/@time") : std::wstring());
}

// The screen. --------------------------------------------------------------

namespace {
const std::string high_scores_node = "root/gui/high_scores";
}

HighScoresScreen::HighScoresScreen(gui::GameScreenSystem& system) : talvo::kiln::BasicScreen(), system_(system)
{
    const std::shared_ptr<GameResources> resources =
        system.session() ? system.session()->game_resources() : std::shared_ptr<GameResources>();
    properties_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(high_scores_node, talvo::kiln::lang_property_manager_id);
    title_ = std::make_unique<talvo::kiln::TextSpotProp>(
        &control(), high_scores_node + "/title", gui::make_game_resources_font_loader(resources),
        "root/screens/highscores/@title", talvo::kiln::common_property_manager_id, talvo::kiln::lang_property_manager_id);
    ok_ = gui::make_menu_button(&control(), high_scores_node + "/ok", menu_button_style_path(),
                                talvo::kiln::common_property_manager_id);
    push_effect_ = std::make_shared<gui::FaderPushScreenEffect>(this, &system, 0.25f);
    if (resources)
        background_ = resources->image("high_scores/background");
    if (background_)
        control().set_dimensions({background_->GetWidth(), background_->GetHeight()});
    // The updaters write into this screen's members through the addresses given here. The values
    // passed along are the defaults: rows 20 apart and the time column 200 to the right of the
    // name.
    talvo::properties::get_position(*properties_, "left_top", {0, 0},
                                    talvo::properties::make_point_value_updater(&left_top_));
    properties_->get_int("line_y_offset", 20, talvo::properties::make_int_value_updater(&line_y_offset_));
    properties_->get_int("result_x_offset", 200, talvo::properties::make_int_value_updater(&result_x_offset_));
    talvo::properties::get_color(*properties_, "color", Kiln::Color(0, 0, 0, 255),
                                 talvo::properties::make_color_value_updater(&color_));
    // The font goes through set_font because its name has to be looked up in the game resources.
    properties_->get_string(
        "font", "",
        talvo::properties::make_string_property_value_updater([this](const std::string& name) { set_font(name); }));
    ok_->set_font_loader(gui::make_game_resources_font_loader(resources));
    ok_->set_click_handler([this] { close(); });
}

HighScoresScreen::~HighScoresScreen()
{
    ok_.reset();
    title_.reset();
    // The updaters point into this object, so the holder goes before the members they write to.
    properties_.reset();
}

std::shared_ptr<talvo::kiln::ScreenEffect> HighScoresScreen::create_push_effect() { return push_effect_; }

void HighScoresScreen::close()
{
    if (talvo::screens::ScreenSystem* screens = this->system())
        screens->pop();
}

void HighScoresScreen::set_font(const std::string& name)
{
    // Dropped first, so that without a session or resources no old font stays in use.
    font_.reset();
    if (const auto& session = system_.session())
        if (const auto& resources = session->game_resources())
            font_ = resources->font(name);
}

void HighScoresScreen::draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    if (!font_)
        return;
    if (const HighScores* table = session_high_scores(system_.session().get())) {
        // Row i is drawn at left_top_.y + i * line_y_offset_: with a top of 100 and the default
        // 20, the third row is at 140.
        int y = left_top_.y;
        for (std::size_t i = 0; i < table->size(); ++i) {
            const HighScoreEntry& entry = table->at(i);
            font_->DrawString(*g, left_top_.x, y, entry.name, color_, Kiln::IntRect());
            font_->DrawString(*g, left_top_.x + result_x_offset_, y, format_score_time(entry.time), color_, Kiln::IntRect());
            y += line_y_offset_;
        }
    }
    if (title_->spot())
        title_->spot()->draw(g);
}

} // namespace talvo::kiln_game::kv_engine
