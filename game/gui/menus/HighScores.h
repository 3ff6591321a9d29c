#pragma once
// The installation's table of best times (fewer seconds is better) and the
// screen that shows it. The table lives in "kv_engine.hs" of the profiles
// folder; a missing file leaves it empty, a damaged one refills it from the
// language's default scores.
//
// The file is outside input: reading stops at the first failed read, the
// count is bounded by the bytes left and by max_file_entries, and any of
// those failures counts as damage. A file with nothing in it is no table,
// as no file is. Saving writes a temporary file and renames it over the old
// one; a failure is logged and leaves the old file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "game/gui/buttons/FaderPushScreenEffect.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln {
class KilnPropertyHolder;
class TextSpotProp;
} // namespace talvo::kiln

namespace talvo::kiln_game::logic {
class BaseGameSession;
}

namespace talvo::kiln_game::gui {
class GameScreenSystem;
class StringPushButtonProp;
} // namespace talvo::kiln_game::gui

namespace talvo::kiln_game::kv_engine {

struct HighScoreEntry {
    std::wstring name;
    float time = 0;
};

class HighScores {
public:
    static constexpr std::size_t default_limit = 10;
    // More entries than this in a file is damage, not a table.
    static constexpr std::uint32_t max_file_entries = 1000;
    // The count marker after which the real count follows.
    static constexpr std::uint32_t escaped_count = 0xFFFFFFFEu;

    HighScores();
    // Saves.
    ~HighScores();
    HighScores(const HighScores&) = delete;
    HighScores& operator=(const HighScores&) = delete;

    // The path becomes high_scores_path(); the file is read, or the
    // defaults loaded when it is damaged. No file: empty.
    void load();
    // The file of the path, with the language's default scores.
    void load(const std::string& path);
    // The same with another defaults path.
    void load(const std::string& path, const std::string& defaults_path);
    // Clears and reads the entries after the stream header; false, with the
    // table cleared, when the data is damaged. A stream that holds nothing
    // reads as empty. Entries are kept as stored.
    bool read(talvo::io::IStream& stream);
    // The count and the entries (no stream header).
    void write(talvo::io::OStream& stream) const;
    // Clears and inserts every "root/scores/kv_engine" child with "name"
    // and "time" of the XML document.
    void load_defaults(const std::string& defaults_path);
    // Before the first later entry with a greater time; trims; saves.
    void insert(const HighScoreEntry& entry);
    // Replaces the file; nothing during demo playback or without a path.
    // False when the file could not be written (logged).
    bool save() const;

    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    // Throws std::out_of_range at or past the size.
    const HighScoreEntry& at(std::size_t index) const;
    const std::string& path() const { return path_; }
    void set_path(const std::string& path) { path_ = path; }

private:
    std::vector<HighScoreEntry> entries_;
    std::size_t limit_ = default_limit;
    std::string path_;
};

// The session's table; null when it has none.
HighScores* session_high_scores(logic::BaseGameSession* session);

// Hours, minutes and seconds, each truncated toward zero.
struct ScoreTimeParts {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};
ScoreTimeParts split_score_time(float seconds);
// The skin text "root/high_scores/@time" with "%hour%" (no leading zero),
// "%min%" and "%sec%" (two digits) put in.
std::wstring format_score_time(float seconds);
// The same over a given format.
std::wstring format_score_time(float seconds, const std::wstring& format);

class HighScoresScreen : public talvo::kiln::BasicScreen {
public:
    explicit HighScoresScreen(gui::GameScreenSystem& system);
    ~HighScoresScreen() override;

    void on_escape() override { close(); }
    void on_enter() override { close(); }
    void draw(Kiln::Graphics* g) override;
    std::shared_ptr<talvo::kiln::ScreenEffect> create_push_effect() override;

    // Pops the top screen.
    void close();
    void set_font(const std::string& name);

    const std::shared_ptr<Kiln::Font>& font() const { return font_; }
    const std::shared_ptr<Kiln::Image>& background() const { return background_; }
    gui::StringPushButtonProp& ok_button() const { return *ok_; }

private:
    gui::GameScreenSystem& system_;
    std::shared_ptr<Kiln::Image> background_;
    talvo::math::Point2<int> left_top_{0, 0};
    int line_y_offset_ = 20;
    int result_x_offset_ = 200;
    Kiln::Color color_{0, 0, 0, 255};
    std::shared_ptr<Kiln::Font> font_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> properties_;
    std::unique_ptr<talvo::kiln::TextSpotProp> title_;
    std::unique_ptr<gui::StringPushButtonProp> ok_;
    std::shared_ptr<gui::FaderPushScreenEffect> push_effect_;
};

} // namespace talvo::kiln_game::kv_engine
