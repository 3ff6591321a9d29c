// Cursor names as content writes them (an object's "cursor" setting), read
// as text cursors and by the exit hint, which also places its picture by a
// point on the screen.
//
// The input: the point's x and y as two little-endian floats, the screen's
// width and height as two little-endian int32, then the cursor name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_entry.h"
#include "game/logic/ExitHint.h"

namespace fuzz_text_cursor {
namespace {

namespace kv = talvo::kiln_game::kv_engine;

template <class T>
T take(const std::uint8_t*& data, std::size_t& size)
{
    T value{};
    if (size >= sizeof(T)) {
        std::memcpy(&value, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
    }
    return value;
}

bool is_blank(char c) { return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos; }

// A piece of a text cursor: trimmed, without a comma or a ")".
void check_piece(const std::string& piece)
{
    if (!piece.empty() && (is_blank(piece.front()) || is_blank(piece.back())))
        std::abort();
    if (piece.find(',') != std::string::npos || piece.find(')') != std::string::npos)
        std::abort();
}

} // namespace

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_text_cursor)(const std::uint8_t* data, std::size_t size)
{
    const float x = take<float>(data, size);
    const float y = take<float>(data, size);
    const std::int32_t width = take<std::int32_t>(data, size);
    const std::int32_t height = take<std::int32_t>(data, size);
    const std::string cursor(reinterpret_cast<const char*>(data), size);

    std::string first, second, third;
    const bool text = kv::parse_text_cursor(cursor, first, second, third);
    if (text) {
        check_piece(first);
        check_piece(second);
        check_piece(third);
    }
    const std::string way = kv::exit_hint_way_name(cursor);
    if (way != (text ? third : cursor))
        std::abort();

    const std::string_view side = kv::exit_hint_side(x, y, width, height);
    bool known = false;
    for (std::string_view name : {"bottom", "left_top", "right_top", "top", "left", "right"})
        known = known || side == name;
    if (!known)
        std::abort();

    // Every animation exists, then none.
    const auto all = kv::choose_exit_hint_picture(x, y, width, height, cursor, [](const std::string&) { return true; });
    if (all.kind != kv::ExitHintPicture::Kind::animation || all.name != "game/exit_hint_" + way)
        std::abort();
    const auto none = kv::choose_exit_hint_picture(x, y, width, height, cursor, [](const std::string&) { return false; });
    if (none.kind != kv::ExitHintPicture::Kind::image || none.name != "game/hint")
        std::abort();
    return 0;
}

} // namespace fuzz_text_cursor
