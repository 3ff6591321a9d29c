/*
 * Holds the size limits, gliding pictures and checked record counts that block boards share. A
 * glide hands its time to an arc, which reports each point back through a callback that updates
 * the stored position. A count that passes the stream's own check but exceeds the board's limit
 * goes to the shared refusal, which fails the stream and throws.
 */
#include "game/engine/mini_games/BlockBoards.h"

#include <utility>

#include "game/world/renderables/ImageRenderable.h"
#include "game/world/services/ServiceStreams.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln::mini_games {
namespace {

int clamp_side(int side)
{
    // The cast folds negatives into the upper check: -1 becomes 4294967295, which is above 20, so
    // the side is 20.
    const auto value = static_cast<unsigned>(side);
    if (value == 0)
        return 1;
    return value > static_cast<unsigned>(max_board_side) ? max_board_side : static_cast<int>(value);
}

math::Point2<float> to_float(const math::Point2<int>& point)
{
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

} // namespace

math::Dimensions2<int> clamp_board_dimensions(const math::Dimensions2<int>& dimensions)
{
    return {clamp_side(dimensions.width), clamp_side(dimensions.height)};
}

BlockGlideRenderable::BlockGlideRenderable(const math::Point2<int>& start, const math::Point2<int>& end,
                                           std::shared_ptr<Kiln::Image> image, float time)
    : arc_(to_float(start), to_float(end), time), image_(std::move(image)), position_(start)
{
    // The callback writes through this, so a glide must stay at the address where it was built; a
    // copy's arc would still move the first object.
    arc_.position_function = [this](const kiln_game::Position& point) {
        position_ = {kiln_game::round_half_away(point.x), kiln_game::round_half_away(point.y)};
    };
}

void BlockGlideRenderable::update(float dt)
{
    arc_.update(dt);
    if (arc_.finished())
        finish();
}

std::uint32_t read_board_count(io::IStream& stream, std::uint32_t entry_bytes, std::uint32_t limit)
{
    const std::uint32_t count = kiln_game::kv_engine::service_io::read_count(stream, entry_bytes);
    if (count > limit)
        refuse_board_record(stream);
    return count;
}

void refuse_board_record(io::IStream& stream)
{
    stream.fail_();
    kiln_game::kv_engine::service_io::check(stream);
    // The function is declared [[noreturn]], so this throw must stay even if check already throws
    // on a failed stream.
    throw io::Failure("A block board's record is malformed");
}

} // namespace talvo::kiln::mini_games
