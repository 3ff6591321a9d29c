/*
 * Picks the picture that marks a way out at a screen point. choose_exit_hint_picture tries a name
 * taken from the cursor first, then the name of a screen side, and last a fixed image, so a point
 * with no matching animation still gets a picture name. The functions keep no state between calls.
 */
#include "game/logic/ExitHint.h"

#include <vector>

#include "tables/StringKeys.h"

namespace talvo::kiln_game::kv_engine {
namespace {

constexpr float edge = 250.0f;

std::string trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    // Text that is empty or all blanks leaves first at npos, and substr would throw
    // std::out_of_range with it.
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

bool parse_text_cursor(const std::string& cursor, std::string& first, std::string& second, std::string& third)
{
    const std::size_t text = cursor.find("text");
    if (text == std::string::npos)
        return false;
    const std::size_t open = cursor.find('(', text + 4);
    if (open == std::string::npos)
        return false;
    const std::size_t close = cursor.find(')', open + 1);
    if (close == std::string::npos)
        return false;
    std::vector<std::string> pieces;
    const std::string_view list = std::string_view(cursor).substr(open + 1, close - open - 1);
    // Each round takes one piece. A comma at the end adds an empty piece, so "text(a,)" has two
    // and is accepted.
    for (std::size_t from = 0;;) {
        const std::size_t comma = list.find(',', from);
        pieces.push_back(trimmed(list.substr(from, comma == std::string_view::npos ? list.npos : comma - from)));
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    if (pieces.size() < 2)
        return false;
    // Written only after the last failing return, which keeps the caller's strings unchanged on
    // false.
    first = pieces[0];
    second = pieces[1];
    third = pieces.size() > 2 ? pieces[2] : std::string();
    return true;
}

std::string exit_hint_way_name(const std::string& cursor)
{
    std::string first, second, third;
    return parse_text_cursor(cursor, first, second, third) ? third : cursor;
}

// On a 1024 x 768 screen right is 774 and the bottom band starts below 518: (800, 600) gives
// "bottom", (800, 100) "right_top" and (500, 400) "top". The bottom is tested first, so it has no
// corner names and wins where a low screen makes the bands overlap.
std::string_view exit_hint_side(float x, float y, int width, int height)
{
    const float right = static_cast<float>(width) - edge;
    if (y > static_cast<float>(height) - edge)
        return "bottom";
    if (y < edge) {
        if (x < edge)
            return "left_top";
        return x > right ? "right_top" : "top";
    }
    if (x < edge)
        return "left";
    return x > right ? "right" : "top";
}

ExitHintPicture choose_exit_hint_picture(float x, float y, int width, int height, const std::string& cursor,
                                         const std::function<bool(const std::string&)>& has_animation)
{
    std::string name = tables::exit_hint_prefix + exit_hint_way_name(cursor);
    if (has_animation(name))
        return {ExitHintPicture::Kind::animation, std::move(name)};
    name = tables::exit_hint_prefix;
    name += exit_hint_side(x, y, width, height);
    if (has_animation(name))
        return {ExitHintPicture::Kind::animation, std::move(name)};
    return {ExitHintPicture::Kind::image, "game/hint"};
}

} // namespace talvo::kiln_game::kv_engine
