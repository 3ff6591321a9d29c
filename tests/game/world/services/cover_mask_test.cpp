// The objects cover mask: which names a made mask holds over a draw-ordered
// list of small pictures, its record's bytes and a damaged record.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "game/world/services/ObjectsCoverMask.h"
#include "support/game/logic/engine_doubles.h"
#include "talvo/io/Stream.h"

namespace cover_mask_test {

namespace {

using namespace enginetest;
using Names = std::set<std::string>;

// The object and its renderable get the same position, so whichever of the two the mask reads, the
// square lies at x, y.
std::shared_ptr<RenderableObject> picture(const std::string& name, int x, int y, int size)
{
    auto renderable = std::make_shared<ImageRenderable>();
    renderable->picture = solid(size, size);
    renderable->at = {x, y};
    auto object = std::make_shared<RenderableObject>(name);
    object->renderable_ = renderable;
    object->at = {x, y};
    return object;
}

std::string saved(const kv::ObjectsCoverMask& mask)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    mask.save(s);
    return buffer.str();
}

void load(kv::ObjectsCoverMask& mask, const std::string& bytes)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    mask.load(s);
}

class CoverMask : public ::testing::Test {
protected:
    // The scene's list does not keep an object alive: held is what owns it after the call, and
    // dropping an entry from held is how a test makes an object go away.
    std::shared_ptr<RenderableObject> add(std::shared_ptr<RenderableObject> object)
    {
        scene.ordered.push_back(object);
        held.push_back(object);
        return object;
    }
    // A fresh mask for each call, so no name is carried over from an earlier scene state.
    Names made()
    {
        kv::ObjectsCoverMask mask;
        mask.make_from(scene);
        return mask.names();
    }
    Scene scene{"hall"};
    std::vector<std::shared_ptr<RenderableObject>> held;
};

TEST_F(CoverMask, HoldsTheObjectsNothingShownAboveCovers)
{
    EXPECT_EQ(made(), Names{});

    // The small picture fills 2..3 both ways, inside the cover's 0..7, while the one at 20 lies
    // clear of it.
    add(picture("under", 2, 2, 2));
    add(picture("beside", 20, 20, 4));
    const auto cover = add(picture("cover", 0, 0, 8));
    EXPECT_EQ(made(), (Names{"beside", "cover"}));

    // A cover that is not shown hides nothing, yet it is still named itself, because nothing lies
    // above it.
    bool hidden = false;
    cover->shown_override = &hidden;
    EXPECT_EQ(made(), (Names{"under", "beside", "cover"}));

    // Below the cover in the list but drawn first: a cover coming earlier
    // hides nothing.
    scene.ordered.clear();
    // The cover must be shown again here, or its place in the list would not be what decides the
    // result.
    cover->shown_override = nullptr;
    add(cover);
    add(picture("above", 2, 2, 2));
    EXPECT_EQ(made(), (Names{"above", "cover"}));
}

TEST_F(CoverMask, LeavesOutObjectsThatAreGone)
{
    add(picture("kept", 0, 0, 4));
    add(picture("gone", 0, 0, 8));
    // The larger picture would cover the kept one completely, so the result shows that an object
    // that is gone neither gets a name nor hides others.
    held.pop_back();
    EXPECT_EQ(made(), Names{"kept"});
}

TEST_F(CoverMask, RecordBytesAndRoundTrip)
{
    add(picture("b", 0, 0, 2));
    // Added after "b" but saved before it: the record lists the names in ascending order.
    add(picture("a", 10, 10, 2));
    kv::ObjectsCoverMask mask;
    mask.make_from(scene);
    const std::string bytes = saved(mask);
    // The length is given because the literal holds zero bytes: a zero word, the count 2, then a
    // length word and one letter for each name, 4 + 4 + 5 + 5 = 18.
    const std::string golden("\0\0\0\0\2\0\0\0\1\0\0\0a\1\0\0\0b", 18);
    EXPECT_EQ(bytes, golden);

    kv::ObjectsCoverMask back;
    load(back, bytes);
    EXPECT_EQ(back.names(), mask.names());
    EXPECT_TRUE(back.contains("a"));
    EXPECT_FALSE(back.contains("c"));
}

TEST_F(CoverMask, DamagedRecordLeavesItEmpty)
{
    kv::ObjectsCoverMask mask;
    // The mask starts out filled, so finding it empty after the first failed load means the load
    // cleared it.
    load(mask, std::string("\0\0\0\0\1\0\0\0\1\0\0\0x", 13));
    ASSERT_TRUE(mask.contains("x"));
    // In turn: two names promised but one present, a huge count with nothing after it, and an end
    // inside the first word.
    const std::string damaged[] = {
        std::string("\0\0\0\0\2\0\0\0\1\0\0\0x", 13),
        std::string("\0\0\0\0\xff\xff\xff\x7f", 8),
        std::string("\0\0", 2),
    };
    for (const std::string& bytes : damaged) {
        EXPECT_THROW(load(mask, bytes), talvo::io::Failure);
        EXPECT_TRUE(mask.names().empty());
    }
}

} // namespace

} // namespace cover_mask_test
