#pragma once
// What the two block boards share: a block picture gliding from one point
// to another (a swap, or the move game's way out), the limits of a board's
// size and the checked reading of the counts in their records.

#include <cstdint>
#include <memory>

#include "studio/kiln_game/Controllers.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::io {
class IStream;
}

namespace talvo::kiln::mini_games {

// A board has 1 to 20 columns and rows.
inline constexpr int max_board_side = 20;

// Each side held to 1..20 as an unsigned number: 0 becomes 1, anything
// above 20 (a negative number too) becomes 20.
math::Dimensions2<int> clamp_board_dimensions(const math::Dimensions2<int>& dimensions);

// A block picture moving from start to end in "time" seconds; its position
// is the arc's point rounded half away from zero. Finished when the arc is.
class BlockGlideRenderable : public kiln_game::BaseController {
public:
    BlockGlideRenderable(const math::Point2<int>& start, const math::Point2<int>& end, std::shared_ptr<Kiln::Image> image,
                         float time);
    void update(float dt) override;

    const math::Point2<int>& position() const noexcept { return position_; }
    const std::shared_ptr<Kiln::Image>& image() const noexcept { return image_; }

private:
    kiln_game::ArcController arc_;
    std::shared_ptr<Kiln::Image> image_;
    math::Point2<int> position_;
};

// A saved list's count (0xFFFFFFFE is followed by the real one) that the
// bytes left can hold at entry_bytes each and that does not pass the limit;
// anything else fails the stream with talvo::io::Failure.
std::uint32_t read_board_count(io::IStream& stream, std::uint32_t entry_bytes, std::uint32_t limit);
// Fails the stream with talvo::io::Failure: the record is malformed.
[[noreturn]] void refuse_board_record(io::IStream& stream);

} // namespace talvo::kiln::mini_games
