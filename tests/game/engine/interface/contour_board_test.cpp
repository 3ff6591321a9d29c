// The find-by-silhouette board: silhouettes from the scene's resources, the
// object's own picture or its white fitted outline (wide and tall
// pictures), the rebuild that waits for the resources and keeps made
// silhouettes, and the hint request of a clicked cell.

#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/NecessaryObjectsByContourControl.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/renderables/SceneResourcesObjectFace.h"
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "support/game/engine/engine_objects_fixture.h"

namespace contour_board_test {

namespace {

using namespace objectstest;
using Board = kv::NecessaryObjectsByContourControl;

// Stands in for the scene's resources, with a settable loaded count against a fixed total of 2. A
// test lowers the loaded count to make the board wait and raises it to let the board build.
class Resources : public kv::SceneResourcesObjectFace {
public:
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        // A lookup with find leaves the map alone, which a const method must, and an unknown id
        // gives null instead of an empty entry.
        const auto found = images.find(id);
        return found == images.end() ? nullptr : found->second;
    }
    bool resource_path(const std::string&, std::string&) const override { return false; }
    std::uint32_t loaded_count() const override { return loaded; }
    std::uint32_t resources_count() const override { return 2; }

    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
    // Equal to resources_count() from the start, so a board waits only in a test that lowers this
    // first.
    std::uint32_t loaded = 2;
};

class TestBoard : public Board {
public:
    // The base is constructed before resources_ is set, and a virtual call made from the base's
    // constructor would not reach the override below, so the resources can only be used once
    // construction is over.
    TestBoard(kv::NecessaryObjectsByContourSceneObject& list, std::shared_ptr<Resources> resources)
        : Board(list), resources_(std::move(resources))
    {
    }

protected:
    // Hands the board the same object the fixture holds, so a count or picture changed by a test
    // after the board is built is seen on its next call.
    std::shared_ptr<kv::SceneResourcesObjectFace> resources() const override { return resources_; }

private:
    std::shared_ptr<Resources> resources_;
};

// Opaque red, so that a silhouette's whitening shows.
std::shared_ptr<Kiln::MemoryImage> red(int width, int height) { return a3d_scene::texture(width, height, 0xFFFF0000u); }

class ContourBoard : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        EngineObjectsFixture::SetUp();
        // Four items share the group below but only three fit the list, so one is always left out.
        // The tests therefore go by listed() and not by fixed names.
        set_value("root/scenes/hall/params", "contour_task_list_size", "3");
        // With the cells at x 0, 60 and 120 inside the board, their left edges lie at 100, 160 and
        // 220 on the screen and their top at 500. The click points in the tests are worked out
        // from these numbers.
        set_common(Board::properties_path, "position", "100; 500");
        set_common(Board::properties_path, "dimensions", "300; 60");
        for (int n = 1; n <= 3; ++n)
            set_common(std::string(Board::properties_path) + "/cells/cell_" + std::to_string(n), "position",
                       std::to_string(60 * (n - 1)) + "; 0");
        resources->images["ready_bell"] = red(7, 7);
        const std::pair<const char*, std::shared_ptr<Kiln::MemoryImage>> bells[] = {
            {"wide", red(100, 50)}, {"tall", red(20, 40)}, {"ready", red(10, 10)}, {"own", red(50, 50)}};
        for (const auto& [name, picture] : bells) {
            set_value(path_of(name), "contour_group", "brass");
            pictures->images[name] = picture;
        }
        // This item has both a ready image and use_orig_image, so that the test can tell which of
        // the two wins.
        set_value(path_of("ready"), "contour_image_id", "ready_bell");
        set_value(path_of("ready"), "use_orig_image", "true");
        set_value(path_of("own"), "use_orig_image", "true");
        // A second loop, so that every item's properties and picture are in place before the first
        // item joins the scene.
        for (const auto& [name, picture] : bells)
            items[name] = add(std::make_shared<kv::ItemByContourSceneObject>(name, 1));
        list = add(std::make_shared<kv::NecessaryObjectsByContourSceneObject>());
        // Sent only after the items and the list are in the scene, so that they are there to
        // receive it. The scene update that follows comes before the board is built on the list.
        talvo::kiln_game::NamedProperties packet("enable_items_by_contour");
        packet.set_string("group", "brass");
        session.dispatcher().dispatch(kv::ActionPacket(packet));
        hall->on_update(0.1f);
        board = std::make_unique<TestBoard>(*list, resources);
    }
    void TearDown() override
    {
        // The board was built on a reference to the list, so it goes first, while the list and the
        // scene are still whole. Left to the member destructors, it would outlive the base
        // fixture's TearDown.
        board.reset();
        EngineObjectsFixture::TearDown();
    }

    // Finds the entry by its item's name, because the order of the list is not fixed. Null means
    // either that no live item has this name or that its silhouette has not been made yet.
    std::shared_ptr<Kiln::Image> silhouette_of(const std::string& name) const
    {
        for (const auto& entry : board->contours())
            if (const auto item = entry->item.lock(); item && item->name() == name)
                return entry->silhouette;
        return nullptr;
    }
    talvo::kiln::EventProcessResult click(talvo::math::Point2<int> at)
    {
        // The event carries only a pointer to the input, so the cursor must be in place before the
        // event is processed.
        input.set_cursor_position(at);
        return board->process_event(talvo::kiln::SelectPressEvent(&input));
    }

    std::shared_ptr<Resources> resources = std::make_shared<Resources>();
    std::map<std::string, std::shared_ptr<kv::ItemByContourSceneObject>> items;
    std::shared_ptr<kv::NecessaryObjectsByContourSceneObject> list;
    std::unique_ptr<TestBoard> board;
    talvo::kiln::Input input;
};

TEST_F(ContourBoard, SilhouettesComeFromTheResourcesThePictureOrItsWhiteOutline)
{
    ASSERT_EQ(list->listed().size(), 3u);
    // One of two resources is loaded: the update must leave the board dirty and without entries.
    resources->loaded = 1;
    board->update(0.01f);
    EXPECT_TRUE(board->dirty()) << "waits for the scene's resources";
    EXPECT_TRUE(board->contours().empty());
    resources->loaded = 2;
    // The first update with everything loaded makes the three entries and leaves them pending; the
    // next one empties the pending list. Silhouettes are looked at only after both.
    board->update(0.01f);
    EXPECT_FALSE(board->dirty());
    ASSERT_EQ(board->contours().size(), 3u);
    EXPECT_EQ(board->pending().size(), 3u);
    board->update(0.01f);
    EXPECT_TRUE(board->pending().empty());

    for (const auto& item : list->listed()) {
        SCOPED_TRACE(item->name());
        const auto silhouette = silhouette_of(item->name());
        if (item->name() == "ready") {
            // Compares pointers: the board must show the very image from the resources, neither
            // copied nor whitened. The same goes for the item's own picture below.
            EXPECT_EQ(silhouette, resources->images["ready_bell"]) << "the ready image wins over the own picture";
        } else if (item->name() == "own") {
            EXPECT_EQ(silhouette, pictures->images["own"]) << "the own picture in colour";
        } else {
            auto* image = dynamic_cast<Kiln::MemoryImage*>(silhouette.get());
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->GetWidth(), 50);
            ASSERT_EQ(image->GetHeight(), 50);
            const std::uint32_t* bits = image->GetBits();
            // wide: 50 x 25 at (0, 12); tall: 25 x 50 at (12, 0).
            const bool wide = item->name() == "wide";
            // An index is row * 50 + column. A 100 x 50 picture is halved to 50 x 25 and starts at
            // row (50 - 25) / 2 = 12, so row 25 is inside it and row 5 above it. A 20 x 40 picture
            // grows to 25 x 50 from column 12, so column 24 is inside and column 5 to its left.
            const int inside = wide ? 25 * 50 + 25 : 25 * 50 + 24;
            const int outside = wide ? 5 * 50 + 25 : 25 * 50 + 5;
            EXPECT_EQ(bits[inside], 0xFFFFFFFFu) << "a visible pixel turns white";
            // The shift leaves the top byte, the alpha, so the colour of a clear pixel does not
            // matter.
            EXPECT_EQ(bits[outside] >> 24, 0u) << "outside the fitted picture stays clear";
        }
    }
}

TEST_F(ContourBoard, AShrunkListKeepsItsSilhouettesAndAClickedCellAsksForAHint)
{
    std::vector<std::string> hints;
    session.dispatcher().add_listener(actions::want_hint, [&hints](const logic::BaseAction& action) {
        const auto& record = static_cast<const logic::ObjectAction&>(action);
        hints.push_back(dynamic_cast<const kv::RenderableSceneObject&>(*record.object).name());
    });
    // Two updates build the entries and make the silhouettes, as the test above shows; the third
    // is to spare.
    for (int i = 0; i < 3; ++i)
        board->update(0.01f);
    auto memory = std::make_shared<Kiln::MemoryImage>();
    memory->Create(300, 60);
    Kiln::ImageGraphics graphics(memory.get());
    board->on_draw(&graphics);
    ASSERT_EQ(board->cells().size(), 3u);
    // Held by value, so it can still be compared after the rebuild has changed the list of
    // entries.
    const auto kept = board->contours()[1];

    // x = 165 is 5 pixels into the second cell, which starts at 160, and y = 505 is 5 below the
    // board's top.
    EXPECT_TRUE(click({100 + 60 + 5, 505}));
    EXPECT_EQ(hints, (std::vector<std::string>{list->listed()[1]->name()}));
    // x = 155 is past the first cell and short of 160, where the second starts; the board leaves
    // such a click alone.
    EXPECT_FALSE(click({100 + 55, 505})) << "between the cells";

    // The first listed object is taken: the list shrinks to two.
    const std::string first = list->listed()[0]->name();
    // Both names are read before the take, since the places in listed() shift afterwards.
    const std::string second = list->listed()[1]->name();
    // The fourth item of the group, which found no room in the list, leaves the scene so that it
    // cannot fill the freed place. Without this the list might stay at three.
    for (auto& [name, item] : items)
        if (name != first && name != second && name != list->listed()[2]->name())
            hall->remove_object(item.get());
    list->take(list->listed()[0]);
    for (int i = 0; i < 3; ++i)
        hall->on_update(1.0f);
    ASSERT_EQ(list->listed().size(), 2u);
    // One update is enough this time: the two remaining entries already have their silhouettes, so
    // nothing is queued for a later one.
    board->mark_dirty();
    board->update(0.01f);
    ASSERT_EQ(board->contours().size(), 2u);
    EXPECT_EQ(board->contours()[0], kept) << "kept, now in cell 1";
    EXPECT_TRUE(board->pending().empty()) << "nothing to make again";

    // Drops the request recorded by the first click, so that the checks below see only the new
    // ones.
    hints.clear();
    // x = 225 falls in the third cell, which no longer has an item: the click is consumed but asks
    // for nothing.
    EXPECT_TRUE(click({100 + 120 + 5, 505})) << "cell 3 is left over: taken";
    EXPECT_TRUE(hints.empty());
    // The first cell now answers for the item that was second, so the request follows the shifted
    // entries.
    EXPECT_TRUE(click({100 + 5, 505}));
    EXPECT_EQ(hints, (std::vector<std::string>{second}));
}

} // namespace

} // namespace contour_board_test
