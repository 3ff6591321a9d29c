// Cursors: the image drawer, the drawer slot of the 3-D interface, the
// numbered cursors of the application as system or drawn cursors, and the
// cursor thread that moves the drawn cursor.

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/d3d_interface/AppCursor.h"
#include "framework/d3d_interface/CursorImageDrawer.h"
#include "support/fake_clock.h"
#include "support/framework/d3d_interface/d3ddraw_fixture.h"

namespace d3ddraw_cursor_test {

using namespace d3ddraw_test;

namespace {

// The tests exercise the cursor code at three levels: an image drawer painting into a memory
// image, a drawer installed directly in the interface, and numbered cursors selected on the
// application. StartCursorApp prepares the application, window and device for the numbered ones,
// and CountingDrawer records which updates and draws reach it. The tests find out which drawer is
// installed from the result of SetCursorDrawer: false means that drawer was already in place, true
// means it was not. Such a probe leaves the drawer installed, so a test that goes on has to empty
// the slot again.
class D3dCursor : public D3dDrawTest {
protected:
    void TearDown() override
    {
        // The window belongs to the fixture.
        if (app)
            app->mMainWindow = nullptr;
        D3dDrawTest::TearDown();
    }

    // The application with cursor handling, started like Start does.
    CursorApp& StartCursorApp()
    {
        auto owned = std::make_unique<CursorApp>();
        // The reference is taken before ownership moves to the fixture. It stays valid because
        // moving a unique_ptr does not move the object, and it gives tests the members that
        // CursorApp adds.
        CursorApp& a = *owned;
        app = std::move(owned);
        app->mWidth = 160;
        app->mHeight = 120;
        d3d = static_cast<Kiln::D3DInterfaceImpl*>(app->mD3DInterface.get());
        window = MakeWindow(160, 120);
        app->mMainWindow = window;
        started = d3d->Init(window, true);
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(started);
        // A mask has one bit per pixel: 32 x 32 = 1024 bits, or 128 bytes. The tests compare
        // cursor handles, so the picture itself does not matter.
        static const std::uint8_t andMask[128] = {};
        static const std::uint8_t xorMask[128] = {};
        app->mHandCursor = platform::create_cursor(0, 0, 32, 32, andMask, xorMask);
        app->mDraggingCursor = platform::create_cursor(0, 0, 32, 32, andMask, xorMask);
        // With the mouse outside the window the application falls back to the arrow, so the
        // numbered cursors can be tested only with this set.
        app->mMouseIn = true;
        return a;
    }
};

// Notes what the interface asks of it.
class CountingDrawer : public Kiln::BaseCursorDrawer {
public:
    // The intervals are kept in order, so a test can check both how many updates came and how long
    // each one covered.
    void update(float seconds) override { updates.push_back(seconds); }
    void draw(Kiln::Graphics&, int x, int y) override
    {
        lastX = x;
        lastY = y;
        ++draws;
    }
    std::vector<float> updates;
    int draws = 0, lastX = 0, lastY = 0;
};

TEST_F(D3dCursor, AnImageCursorIsCentredOnItsHotSpot)
{
    struct Case {
        int size, left;
    };
    // The left edge is the hot spot minus half the size in whole numbers: 100 - 32 / 2 = 84, and
    // 100 - 31 / 2 = 100 - 15 = 85.
    for (const Case c : {Case{32, 84}, Case{31, 85}}) {
        Kiln::MemoryImage dest;
        dest.Create(200, 200);
        dest.ClearBits();
        std::shared_ptr<Kiln::MemoryImage> image = MakeImage(c.size, c.size, kRed);
        Kiln::CursorImageDrawer drawer(image);
        EXPECT_EQ(drawer.GetImage(), image);
        {
            // The inner scope ends the drawing before the pixels are read.
            Kiln::ImageGraphics g(&dest);
            drawer.draw(g, 100, 100);
        }
        // Both sizes end at the same pixel: 84 + 32 - 1 = 115 and 85 + 31 - 1 = 115. The image is
        // square and the hot spot has equal coordinates, so one number serves for x and y.
        const int right = c.left + c.size - 1;
        EXPECT_EQ(dest.ReadPixel(c.left, c.left).mAlpha, 255) << c.size;
        EXPECT_GE(dest.ReadPixel(c.left, c.left).mRed, 250) << c.size;
        EXPECT_EQ(dest.ReadPixel(right, right).mAlpha, 255) << c.size;
        // The pixels just outside keep the transparency that ClearBits gave them, which catches an
        // offset of one pixel.
        EXPECT_EQ(dest.ReadPixel(c.left - 1, c.left).mAlpha, 0) << c.size;
        EXPECT_EQ(dest.ReadPixel(right + 1, right).mAlpha, 0) << c.size;
    }
    // An empty drawer draws nothing.
    Kiln::MemoryImage dest;
    dest.Create(8, 8);
    Kiln::ImageGraphics g(&dest);
    Kiln::CursorImageDrawer(nullptr).draw(g, 4, 4);
}

TEST_F(D3dCursor, TheInterfaceInstallsEachDrawerOnce)
{
    StartScreen();
    auto drawer = std::make_shared<CountingDrawer>();
    EXPECT_TRUE(d3d->SetCursorDrawer(drawer));
    EXPECT_FALSE(d3d->SetCursorDrawer(drawer));

    std::shared_ptr<Kiln::MemoryImage> image = MakeImage(4, 4, kGreen);
    EXPECT_TRUE(Kiln::SetCursorImage(*d3d, image));
    // Installing the image's drawer made the interface give up the counting drawer, leaving the
    // test's own pointer.
    EXPECT_EQ(drawer.use_count(), 1);
    // One reference is the test's, the other belongs to the installed drawer.
    EXPECT_EQ(image.use_count(), 2);
    // A new drawer each time, even for the same image.
    EXPECT_TRUE(Kiln::SetCursorImage(*d3d, image));
    EXPECT_TRUE(Kiln::SetCursorImage(*d3d, nullptr));
    // The slot is already empty, so nothing changes and the result is false.
    EXPECT_FALSE(Kiln::SetCursorImage(*d3d, nullptr));
    EXPECT_EQ(image.use_count(), 1);
}

TEST_F(D3dCursor, TheDrawnCursorIsTheLastThingOfEveryPresentedFrame)
{
    StartScreen();
    // The clock is replaced before the first frame, so the time between the two frames is exactly
    // what the test advances.
    test::FakeClock clock;
    auto counting = std::make_shared<CountingDrawer>();
    d3d->SetCursorDrawer(counting);
    d3d->SetCursorPos(30, 20);
    d3d->Redraw();
    clock.advance_ms(250);
    d3d->SetCursorPos(31, 21);
    d3d->Redraw();
    EXPECT_EQ(counting->draws, 2);
    // ASSERT stops the test here if the count is wrong, since the next check indexes the vector.
    ASSERT_EQ(counting->updates.size(), 2u);
    // Each update gets the seconds since the previous one.
    EXPECT_FLOAT_EQ(counting->updates[1], 0.25f);
    EXPECT_EQ(counting->lastX, 31);
    EXPECT_EQ(counting->lastY, 21);

    // A black background gives the pixels around the cursor a known value.
    ClearScreen(Kiln::Color(0, 0, 0));
    Kiln::SetCursorImage(*d3d, MakeImage(8, 8, kGreen));
    d3d->SetCursorPos(50, 40);
    d3d->Redraw();
    const d3d9::frame f = Direct3DDevice().last_presented();
    // An 8 x 8 image centred on (50, 40) starts at (50 - 4, 40 - 4) = (46, 36) and ends at (53,
    // 43). Columns 45 and 54 are just outside it. The mask drops the alpha of kGreen, which Rgb
    // does not report.
    EXPECT_EQ(Rgb(f, 46, 36), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 53, 43), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 45, 40), 0u);
    EXPECT_EQ(Rgb(f, 54, 40), 0u);
    // The interface holds the last reference to the image: let it go while
    // the application is complete.
    d3d->SetCursorDrawer(nullptr);
}

TEST_F(D3dCursor, NumberedCursorsShowTheirSystemCursorOrTheirDrawer)
{
    CursorApp& a = StartCursorApp();
    platform::cursor* arrow = platform::load_cursor(platform::IDC_ARROW);
    struct Case {
        int number;
        bool custom;
        bool withDrawer;
        platform::cursor* expected;
        bool drawn;
    };
    // A null expected cursor means that no system cursor is shown. Number 1 appears twice: with
    // custom cursors off its drawer is ignored in favour of the hand, with them on the drawer
    // wins. Numbers 13 and -1 have no slot and fall back to the arrow.
    const Case cases[] = {
        {0, false, false, arrow, false},
        {1, false, true, a.mHandCursor, false},
        {2, false, false, a.mDraggingCursor, false},
        {1, true, true, nullptr, true},
        {3, false, false, platform::load_cursor(platform::IDC_IBEAM), false},
        {4, false, false, platform::load_cursor(platform::IDC_NO), false},
        {5, false, false, platform::load_cursor(platform::IDC_SIZEALL), false},
        {6, false, false, platform::load_cursor(platform::IDC_SIZENESW), false},
        {7, false, false, platform::load_cursor(platform::IDC_SIZENS), false},
        {8, false, false, platform::load_cursor(platform::IDC_SIZENWSE), false},
        {9, false, false, platform::load_cursor(platform::IDC_SIZEWE), false},
        {10, false, false, platform::load_cursor(platform::IDC_WAIT), false},
        {11, false, false, nullptr, false},
        {11, true, true, nullptr, true},
        // The game's own cursor is drawn even with custom cursors off.
        {12, false, true, nullptr, true},
        {12, false, false, nullptr, false},
        {13, true, false, arrow, false},
        {-1, false, false, arrow, false},
    };
    for (const Case& c : cases) {
        auto drawer = std::make_shared<CountingDrawer>();
        // Without this a row that has no drawer would still find the one from an earlier row.
        for (auto& d : a.mCursorDrawers)
            d.reset();
        // The rows with numbers 13 and -1 have no drawer, so this index stays within the slots.
        if (c.withDrawer)
            a.mCursorDrawers[c.number] = drawer;
        a.mCustomCursorsEnabled = c.custom;
        // Starting from the arrow shows that a row expecting null really took the system cursor
        // away.
        platform::set_cursor(arrow);
        Kiln::SetAppCursor(a, c.number);
        EXPECT_EQ(Kiln::GetAppCursor(a), c.number);
        EXPECT_EQ(platform::get_cursor(), c.expected) << c.number << (c.custom ? " custom" : "");
        // The installed drawer is the number's one exactly when drawn.
        EXPECT_EQ(d3d->SetCursorDrawer(drawer), !c.drawn) << c.number << (c.custom ? " custom" : "");
        // The probe above may itself have installed the drawer, so the slot is emptied for the
        // next row.
        d3d->SetCursorDrawer(nullptr);
    }
}

TEST_F(D3dCursor, ChangesOfTheDrawnCursorAskForAFrameAndOutOfRangeNumbersChangeNothing)
{
    CursorApp& a = StartCursorApp();
    auto drawer = std::make_shared<CountingDrawer>();
    a.mCustomCursorChanged = false;
    Kiln::SetAppCursorDrawer(a, 12, drawer);
    Kiln::SetAppCursor(a, 12);
    EXPECT_TRUE(a.mCustomCursorChanged);
    EXPECT_FALSE(d3d->SetCursorDrawer(drawer));

    // The flag is cleared again so that the checks below see what the following calls do, not the
    // selection above.
    a.mCustomCursorChanged = false;
    const int applies = a.applies;
    // Slot 12 is the last one, so 13 and -1 lie just past either end. Neither call may apply the
    // cursor or ask for a frame.
    Kiln::SetAppCursorDrawer(a, 13, std::make_shared<CountingDrawer>());
    Kiln::SetAppCursorDrawer(a, -1, std::make_shared<CountingDrawer>());
    EXPECT_EQ(a.applies, applies);
    EXPECT_FALSE(a.mCustomCursorChanged);

    // Removing the drawer removes the drawn cursor.
    Kiln::SetAppCursorDrawer(a, 12, nullptr);
    EXPECT_TRUE(a.mCustomCursorChanged);
    EXPECT_TRUE(d3d->SetCursorDrawer(drawer));
}

TEST_F(D3dCursor, LeavingTheWindowShowsTheArrowAndRemovesTheDrawnCursor)
{
    CursorApp& a = StartCursorApp();
    auto drawer = std::make_shared<CountingDrawer>();
    // Writing the slot directly applies nothing; the drawer takes effect with the SetAppCursor
    // call below.
    a.mCursorDrawers[12] = drawer;
    Kiln::SetAppCursor(a, 12);
    EXPECT_EQ(platform::get_cursor(), nullptr);
    a.mMouseIn = false;
    a.ApplyCursor();
    EXPECT_EQ(platform::get_cursor(), platform::load_cursor(platform::IDC_ARROW));
    EXPECT_TRUE(d3d->SetCursorDrawer(drawer));
    // The probe put the drawer back, so it is removed before the second half of the test.
    d3d->SetCursorDrawer(nullptr);

    // The mouse is inside again, so the arrow below can come only from the crash flag.
    a.mMouseIn = true;
    a.mHiddenAfterCrash = true;
    a.ApplyCursor();
    EXPECT_EQ(platform::get_cursor(), platform::load_cursor(platform::IDC_ARROW));
    EXPECT_TRUE(d3d->SetCursorDrawer(drawer));
    a.mHiddenAfterCrash = false;
}

TEST_F(D3dCursor, DuringPlaybackTheDrawerIsUsedAndTheLiveMouseShowsItCannotInteract)
{
    CursorApp& a = StartCursorApp();
    auto drawer = std::make_shared<CountingDrawer>();
    a.mCursorDrawers[0] = drawer;
    // With custom cursors off, number 0 would normally show the system arrow and ignore its
    // drawer. That the drawer is installed below is therefore due to the playback.
    a.mCustomCursorsEnabled = false;
    a.Demo().StartPlaying();
    platform::rect outer;
    platform::get_window_rect(window, outer);
    platform::point inside{10, 10};
    // The system cursor is placed in screen coordinates, so the client point is converted first.
    platform::client_to_screen(window, inside);
    platform::set_cursor_pos(inside);
    Kiln::SetAppCursor(a, 0);
    EXPECT_EQ(platform::get_cursor(), platform::load_cursor(platform::IDC_NO));
    EXPECT_FALSE(d3d->SetCursorDrawer(drawer));

    // A point 50 pixels beyond the lower right corner is outside the window wherever the window
    // stands.
    platform::set_cursor_pos(platform::point{outer.right + 50, outer.bottom + 50});
    a.ApplyCursor();
    EXPECT_EQ(platform::get_cursor(), platform::load_cursor(platform::IDC_ARROW));
    a.Demo().EndPlayback();
}

TEST_F(D3dCursor, TheCursorPositionIsReadAsOnePair)
{
    StartScreen();
    std::atomic<bool> stop{false};
    // The writer only ever stores pairs with x == y.
    std::thread writer([&] {
        // The wrap at 100000 keeps the counter from overflowing however long the reader takes.
        for (int i = 0; !stop; i = (i + 1) % 100000)
            d3d->SetCursorPos(i, i);
    });
    int torn = 0;
    for (int n = 0; n < 200000; ++n) {
        int x = 0;
        int y = 0;
        d3d->GetCursorPos(x, y);
        // Mismatches are counted and checked after the join: leaving the test early with the
        // thread still joinable would end the whole process.
        torn += x != y ? 1 : 0;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);

    // A negative coordinate must come back with its sign and leave the other one untouched.
    d3d->SetCursorPos(-5, 7);
    int x = 0;
    int y = 0;
    d3d->GetCursorPos(x, y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 7);
}

TEST_F(D3dCursor, TheCursorThreadMovesTheDrawnCursorWithTheMouse)
{
    CursorApp& a = StartCursorApp();
    // The cursor thread follows the mouse in its own time; the limit only
    // keeps a thread that never does from holding the run.
    auto waitFor = [&](int x, int y) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        int cx = -1;
        int cy = -1;
        while (std::chrono::steady_clock::now() < deadline) {
            d3d->GetCursorPos(cx, cy);
            if (cx == x && cy == y)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    auto mouseAt = [&](int x, int y) {
        platform::point p{x, y};
        platform::client_to_screen(window, p);
        platform::set_cursor_pos(p);
    };

    // The first position is set before the thread starts, so the thread must pick up a mouse that
    // is already there, and later one that moves.
    mouseAt(30, 25);
    std::thread cursorThread([&a] { a.CursorThreadProc(); });
    // The results are kept and checked after the join, so a failed wait still stops the thread in
    // order.
    const bool first = waitFor(30, 25);
    mouseAt(70, 45);
    const bool second = waitFor(70, 45);
    // The thread's loop ends on this flag. It is reset after the join so that the frame below is
    // drawn by an application that is not shutting down.
    a.mShutdown = true;
    cursorThread.join();
    a.mShutdown = false;
    EXPECT_TRUE(first) << "the cursor thread did not follow the mouse to (30, 25)";
    EXPECT_TRUE(second) << "the cursor thread did not follow the mouse to (70, 45)";
    EXPECT_FALSE(a.mCursorThreadRunning);

    // The next frame draws the cursor where the mouse is.
    auto counting = std::make_shared<CountingDrawer>();
    d3d->SetCursorDrawer(counting);
    d3d->Redraw();
    // The test never sets this position on the interface itself; it is what the cursor thread last
    // stored.
    EXPECT_EQ(counting->lastX, 70);
    EXPECT_EQ(counting->lastY, 45);
}

} // namespace

} // namespace d3ddraw_cursor_test
