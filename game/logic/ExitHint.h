#pragma once
// The picture with which the hint search marks the way out of a scene when it
// leads the player to another scene, and the text cursor names it reads.

#include <functional>
#include <string>
#include <string_view>

namespace talvo::kiln_game::kv_engine {

// Splits a text cursor name of the form text(first, second[, third]): finds
// "text", then "(" after it and ")" after that, splits what lies between the
// brackets at "," and trims blanks around each piece. True with two pieces or
// more; third is empty when there are only two. False, with the three left
// unchanged, for any other name.
bool parse_text_cursor(const std::string& cursor, std::string& first, std::string& second, std::string& third);

// The name the exit hint gives a way out with that cursor: the third piece
// of a text cursor (empty when it has two), otherwise the whole cursor name.
std::string exit_hint_way_name(const std::string& cursor);

// The side of a screen width x height that the point lies on, 250 pixels
// in from the edges: "bottom" below height - 250; else, above 250,
// "left_top", "right_top" or "top"; else "left", "right" or "top".
std::string_view exit_hint_side(float x, float y, int width, int height);

struct ExitHintPicture {
    enum class Kind { animation, image };
    Kind kind;
    std::string name; // of the game resources
};

// The exit hint's picture at the point: the animation "game/exit_hint_" +
// the way name of the cursor when has_animation knows it, else the
// animation "game/exit_hint_" + the side of the point, else the image
// "game/hint".
ExitHintPicture choose_exit_hint_picture(float x, float y, int width, int height, const std::string& cursor,
                                         const std::function<bool(const std::string&)>& has_animation);

} // namespace talvo::kiln_game::kv_engine
