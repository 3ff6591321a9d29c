/*
 * Cuts one picture to the screen by copying its visible pixels into a new memory image; the
 * operations over a whole scene only throw NotBuilt.
 */
#include "game/engine/SceneLayoutTools.h"

#include <algorithm>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "game/engine/NotBuilt.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The source's pixel at (x, y) as 0xAARRGGBB.
std::uint32_t pixel_of(Kiln::Image& source, Kiln::MemoryImage* memory, int x, int y)
{
    // Rows are packed without padding, so the index is y * width + x. The caller passes null when
    // there are no bits to read directly.
    if (memory)
        return memory->GetBits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(memory->GetWidth()) +
                                 static_cast<std::size_t>(x)];
    return source.ReadPixel(x, y).ToInt();
}

} // namespace

bool crop_to_screen(math::Point2<int>& position, std::shared_ptr<Kiln::Image>& picture, const ScreenRect& screen)
{
    if (!picture)
        return false;
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    const int left = std::max(position.x, 0);
    const int top = std::max(position.y, 0);
    // The outer max keeps the size from going negative. At x = 900, width 50 and screen width 800,
    // left and right are both 900, so the cut is 0 wide.
    const int right = std::max(std::min(position.x + width, screen.width), left);
    const int bottom = std::max(std::min(position.y + height, screen.height), top);
    if (left == position.x && top == position.y && right == position.x + width && bottom == position.y + height)
        return false;
    const int cut_width = right - left;
    const int cut_height = bottom - top;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(cut_width) * static_cast<std::size_t>(cut_height), 0);
    auto* memory = dynamic_cast<Kiln::MemoryImage*>(picture.get());
    if (memory && !memory->GetBits())
        memory = nullptr;
    // Adding left - position.x turns a cut column into a source column: with position.x = -10,
    // left is 0 and column 0 reads source column 10.
    for (int y = 0; y < cut_height; ++y)
        for (int x = 0; x < cut_width; ++x)
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(cut_width) + static_cast<std::size_t>(x)] =
                pixel_of(*picture, memory, x + left - position.x, y + top - position.y);
    auto cut = std::make_shared<Kiln::MemoryImage>();
    cut->Create(cut_width, cut_height);
    // A picture wholly off the screen ends as an empty image, with no bits to set.
    if (cut_width > 0 && cut_height > 0)
        cut->SetBits(bits.data(), cut_width, cut_height);
    // Replaced only after the copy, since memory points into the old picture. Other holders of
    // that picture keep it uncut.
    picture = std::move(cut);
    position = {left, top};
    return true;
}

// not_built is noreturn, so these bool functions need no return statement.
bool crop_scene_objects(KelvaneScene&) { not_built("Cropping the scene's pictures to the screen"); }

bool crop_scene_objects(KelvaneScene&, const ScreenRect&) { not_built("Cropping the scene's pictures to the screen"); }

bool glue_scene_objects(KelvaneScene&) { not_built("Gluing the scene's plain pictures"); }

} // namespace talvo::kiln_game::kv_engine
