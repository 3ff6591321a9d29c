// The crash windows, headless: a script run by the message loop whenever it
// is idle clicks and types through the window layer's messages, the message
// box answers come from a hook, time only moves when the loop sleeps, and
// the upload goes to a server of the test's own.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <semaphore>

#include "crashreport/windows/CrashWindows.h"
#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/http/CrashUpload.h"
#include "platform/win/win_canvas.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "platform/win/win_time.h"
#include "support/LocalServer.h"

namespace crash_windows_test {

using namespace Kiln;
using namespace platform;

namespace {

const std::string kReport = "Exception: Access Violation (code 0xc0000005)\r\nModule: game\r\n";
const std::string kTitle = "Exception at 000E:00001234";

class CrashWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(ensure_video());
        reset_window_system();
        set_display_override(1600, 900, {0, 0, 1600, 860});
        previousBox = set_message_box_hook([this](const message_box_request& r) {
            boxes.push_back(r);
            if (answers.empty())
                return message_box_default_answer(r.flags);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        GetCrashWindowState().applicationPresent = true;
        SetCrashSendAllowed(true);
        SetCrashUploadHost("");
        CrashReportTexts texts;
        texts.productName = "Game";
        texts.productVersion = "1.0";
        SetCrashReportTexts(texts);
        started = std::chrono::steady_clock::now();
    }
    void TearDown() override
    {
        SetCrashWindowIdleHook({});
        set_message_box_hook(previousBox);
        GetCrashUploadTransfer().Clear();
        SetCrashUploadHost("");
        SetCrashReportTexts({});
        reset_window_system();
        set_display_override(0, 0, {});
    }

    // Runs the windows with a script called on every idle turn.
    void Run(std::function<void(CrashWindowState&)> script)
    {
        SetCrashWindowIdleHook([this, script] {
            CrashWindowState& s = GetCrashWindowState();
            if (std::chrono::steady_clock::now() - started > std::chrono::seconds(60)) {
                ADD_FAILURE() << "the script did not finish (upload result " << GetCrashUploadTransfer().GetResult() << ", "
                              << boxes.size() << " message boxes, " << s.dotCounter << " dots)";
                s.done = true;
                return;
            }
            script(s);
        });
        ShowCrashWindow(kTitle, kReport);
    }

    static CrashControl* Find(hwnd window, const std::u16string& text)
    {
        for (CrashControl* c : GetCrashControls(window))
            if (c->text == text)
                return c;
        return nullptr;
    }

    manual_clock clock{1000};
    std::vector<message_box_request> boxes;
    std::deque<int> answers;
    message_box_hook previousBox;
    std::chrono::steady_clock::time_point started;
};

TEST_F(CrashWindows, WithoutAnUploadHostOnlyCloseNowIsOffered)
{
    int turns = 0;
    std::vector<CrashControl> seen;
    long darkPixels = -1;
    Run([&](CrashWindowState& s) {
        if (turns++ > 0)
            return;
        for (CrashControl* c : GetCrashControls(s.crashWindow))
            seen.push_back(*c);
        window_canvas canvas;
        if (begin_window_canvas(s.crashWindow, canvas)) {
            darkPixels = 0;
            for (int y = 8; y < 92; ++y)
                for (int x = 8; x < 392; ++x)
                    darkPixels += (canvas.pixels[y * canvas.pitch + x] & 0xFF) < 100 ? 1 : 0;
            end_window_canvas(s.crashWindow);
        }
        EXPECT_EQ(s.firstButton, nullptr);
        PostCrashClick(s.crashWindow, *s.secondButton);
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, kCrashHeading);
    EXPECT_EQ(seen[0].rect, (rect{8, 8, 392, 92}));
    EXPECT_EQ(seen[1].text, std::u16string(kReport.begin(), kReport.end()));
    EXPECT_EQ(seen[1].rect, (rect{8, 92, 392, 260}));
    EXPECT_TRUE(seen[1].readOnly && seen[1].verticalScroll && seen[1].border);
    EXPECT_EQ(seen[2].text, u"Close Now");
    EXPECT_EQ(seen[2].rect, (rect{8, 268, 392, 292}));
    EXPECT_GT(darkPixels, 0) << "the heading is drawn";
    EXPECT_TRUE(GetCrashWindowState().done);
    EXPECT_EQ(GetCrashWindowState().crashWindow, nullptr);
    // The report and title wait for the upload.
    EXPECT_EQ(GetCrashReportTexts().reportText, kReport);
    EXPECT_EQ(GetCrashReportTexts().errorTitle, kTitle);
}

TEST_F(CrashWindows, WithoutTheApplicationSendReportIsDisabled)
{
    SetCrashUploadHost("127.0.0.1:9");
    GetCrashWindowState().applicationPresent = false;
    int turns = 0;
    Run([&](CrashWindowState& s) {
        ++turns;
        if (turns == 1) {
            ASSERT_NE(s.firstButton, nullptr);
            EXPECT_EQ(s.firstButton->text, u"Send Report");
            EXPECT_FALSE(s.firstButton->enabled);
            EXPECT_EQ(s.firstButton->rect, (rect{8, 268, 196, 292}));
            EXPECT_EQ(s.secondButton->rect, (rect{204, 268, 392, 292}));
            PostCrashClick(s.crashWindow, *s.firstButton);
        } else if (turns == 2) {
            EXPECT_EQ(s.submitWindow, nullptr);
            EXPECT_TRUE(is_window_visible(s.crashWindow));
            PostCrashClick(s.crashWindow, *s.secondButton);
        }
    });
    EXPECT_EQ(turns, 2);
}

TEST_F(CrashWindows, SendReportPostsTheUsersDescription)
{
    testnet::LocalServer server(testnet::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    SetCrashUploadHost(server.Host());
    enum { Fatal, Submit, Typed, Progress } stage = Fatal;
    Run([&](CrashWindowState& s) {
        switch (stage) {
        case Fatal:
            PostCrashClick(s.crashWindow, *s.firstButton);
            stage = Submit;
            break;
        case Submit:
            ASSERT_NE(s.submitWindow, nullptr);
            EXPECT_FALSE(is_window_visible(s.crashWindow));
            EXPECT_TRUE(is_window_visible(s.submitWindow));
            EXPECT_EQ(GetCrashFocus(s.submitWindow), s.userTextEdit);
            EXPECT_EQ(s.firstButton->text, u"Continue");
            EXPECT_EQ(s.secondButton->text, u"Abort");
            PostCrashTyping(s.submitWindow, u"It broke\rtwicex\b!");
            stage = Typed;
            break;
        case Typed:
            EXPECT_EQ(s.userTextEdit->text, u"It broke\r\ntwice!");
            PostCrashClick(s.submitWindow, *s.firstButton);
            stage = Progress;
            break;
        case Progress:
            ASSERT_NE(s.progressWindow, nullptr);
            EXPECT_EQ(s.progressText->text.rfind(u"Please Wait", 0), 0u);
            break;
        }
    });
    EXPECT_EQ(stage, Progress);
    EXPECT_EQ(GetCrashUploadTransfer().GetResult(), HTTP_RESULT_DONE);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_NE(request.find("name=\"usertext\"\r\n\r\nIt broke\r\ntwice!\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("name=\"errortitle\"\r\n\r\n" + kTitle + "\r\n"), std::string::npos);
    EXPECT_NE(request.find("name=\"errortext\"\r\n\r\n" + kReport + "\r\n"), std::string::npos);
    EXPECT_NE(request.find("name=\"prod\"\r\n\r\nGame\r\n"), std::string::npos);
}

TEST_F(CrashWindows, TheDescriptionIsCutAtItsLimit)
{
    testnet::LocalServer server(testnet::Reply("HTTP/1.1 200 OK\r\n\r\n"));
    SetCrashUploadHost(server.Host());
    int turns = 0;
    Run([&](CrashWindowState& s) {
        ++turns;
        if (turns == 1) {
            PostCrashClick(s.crashWindow, *s.firstButton);
        } else if (turns == 2) {
            SetCrashControlText(s.submitWindow, s.userTextEdit, std::u16string(9000, u'a'));
            PostCrashClick(s.submitWindow, *s.firstButton);
        }
    });
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_NE(server.Requests()[0].find("\r\n\r\n" + std::string(kMaxUserText, 'a') + "\r\n"), std::string::npos);
    EXPECT_EQ(server.Requests()[0].find(std::string(kMaxUserText + 1, 'a')), std::string::npos);
}

TEST_F(CrashWindows, AFailedUploadOffersRetryWhileTheDotsKeepCounting)
{
    std::counting_semaphore<4> answer(0);
    std::atomic<bool> ending{false};
    testnet::LocalServer server([&](net::socket_handle s, const std::string&) {
        answer.acquire();
        if (!ending)
            testnet::SendAll(s, "HTTP/1.1 500 Broken\r\n\r\n");
        return true;
    });
    SetCrashUploadHost(server.Host());
    answers = {IDRETRY, IDCANCEL};
    int released = 0;
    int turns = 0;
    Run([&](CrashWindowState& s) {
        ++turns;
        if (turns == 1) {
            PostCrashClick(s.crashWindow, *s.firstButton);
        } else if (turns == 2) {
            PostCrashClick(s.submitWindow, *s.firstButton);
        } else if (s.progressWindow) {
            // Each attempt fails only once the dots have moved on.
            const auto requests = server.Requests().size();
            if (released < 1 && requests == 1 && s.dotCounter >= 2) {
                answer.release();
                released = 1;
            } else if (released < 2 && requests == 2 && s.dotCounter >= 4) {
                answer.release();
                released = 2;
            }
        }
    });
    ending = true;
    answer.release(2);
    ASSERT_EQ(boxes.size(), 2u);
    for (const message_box_request& box : boxes) {
        EXPECT_EQ(box.text, kUploadFailedText);
        EXPECT_EQ(box.caption, kUploadFailedCaption);
        EXPECT_EQ(box.flags & MB_TYPEMASK, MB_RETRYCANCEL);
    }
    EXPECT_EQ(server.Requests().size(), 2u);
    const CrashWindowState& s = GetCrashWindowState();
    EXPECT_GE(s.dotCounter, 4);
}

TEST_F(CrashWindows, DotsFollowTheSecondTimer)
{
    std::counting_semaphore<2> answer(0);
    testnet::LocalServer server([&](net::socket_handle, const std::string&) {
        answer.acquire();
        return true;
    });
    SetCrashUploadHost(server.Host());
    int turns = 0;
    std::vector<std::u16string> texts;
    Run([&](CrashWindowState& s) {
        ++turns;
        if (turns == 1)
            PostCrashClick(s.crashWindow, *s.firstButton);
        else if (turns == 2)
            PostCrashClick(s.submitWindow, *s.firstButton);
        else if (s.progressText && (texts.empty() || texts.back() != s.progressText->text))
            texts.push_back(s.progressText->text);
        if (texts.size() == 12 && !s.abortRequested)
            PostCrashClick(s.progressWindow, *s.secondButton);
    });
    answer.release();
    ASSERT_GE(texts.size(), 12u);
    EXPECT_EQ(texts[0], u"Please Wait");
    EXPECT_EQ(texts[1], u"Please Wait .");
    EXPECT_EQ(texts[3], u"Please Wait . . .");
    EXPECT_EQ(texts[9], u"Please Wait . . . . . . . . .");
    EXPECT_EQ(texts[10], u"Please Wait"); // ten dots wrap round
    EXPECT_EQ(texts[11], u"Please Wait .");
}

TEST_F(CrashWindows, ClosingTheProgressWindowAbortsTheUploadButKeepsTheWindow)
{
    std::counting_semaphore<2> answer(0);
    testnet::LocalServer server([&](net::socket_handle, const std::string&) {
        answer.acquire();
        return true;
    });
    SetCrashUploadHost(server.Host());
    int turns = 0;
    bool closed = false;
    bool stayed = false;
    Run([&](CrashWindowState& s) {
        ++turns;
        if (turns == 1) {
            PostCrashClick(s.crashWindow, *s.firstButton);
        } else if (turns == 2) {
            PostCrashClick(s.submitWindow, *s.firstButton);
        } else if (!closed && server.Requests().size() == 1) {
            post_message(s.progressWindow, WM_CLOSE, 0, 0);
            closed = true;
        } else if (closed) {
            stayed = stayed || is_window(s.progressWindow);
        }
    });
    answer.release();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(GetCrashUploadTransfer().GetResult(), HTTP_RESULT_ABORTED);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CrashWindows, TheSubmitWindowEndsAtOnceOnAbortOrClose)
{
    SetCrashUploadHost("127.0.0.1:9");
    for (const bool viaClose : {false, true}) {
        SCOPED_TRACE(viaClose);
        int turns = 0;
        Run([&](CrashWindowState& s) {
            ++turns;
            if (turns == 1) {
                PostCrashClick(s.crashWindow, *s.firstButton);
            } else if (turns == 2) {
                if (viaClose)
                    post_message(s.submitWindow, WM_CLOSE, 0, 0);
                else
                    PostCrashClick(s.submitWindow, *s.secondButton);
            }
        });
        EXPECT_EQ(turns, 2);
        EXPECT_EQ(GetCrashUploadTransfer().GetResult(), HTTP_RESULT_IDLE);
    }
}

// The edit box on a window of its own.
class CrashTextBox : public CrashWindows {
protected:
    void SetUp() override
    {
        CrashWindows::SetUp();
        CreateCrashFonts();
        register_class("CrashTextBoxTest", 0, &def_window_proc);
        window = create_window(0, "CrashTextBoxTest", u"box", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
        ASSERT_NE(window, nullptr);
        auto c = std::make_unique<CrashControl>();
        c->rect = {0, 0, 200, 60};
        c->multiLine = true;
        c->border = true;
        c->verticalScroll = true;
        c->font = CRASH_FONT_REPORT;
        box = AddCrashControl(window, std::move(c));
        SetCrashFocus(window, box);
    }
    void TearDown() override
    {
        RemoveCrashControls(window);
        DeleteCrashFonts();
        CrashWindows::TearDown();
    }
    void Send(std::uint32_t message, wparam_t w, lparam_t l = 0) { HandleCrashControlMessage(window, message, w, l); }
    std::vector<std::u16string> Lines()
    {
        std::vector<std::u16string> out;
        for (const CrashTextLine& l : LayoutCrashText(*box))
            out.push_back(box->text.substr(l.begin, l.end - l.begin));
        return out;
    }

    hwnd window = nullptr;
    CrashControl* box = nullptr;
};

TEST_F(CrashTextBox, TypingEditsAtTheCaret)
{
    for (char16_t c : std::u16string(u"abd"))
        Send(WM_CHAR, c);
    Send(WM_KEYDOWN, VK_LEFT);
    Send(WM_CHAR, u'c');
    Send(WM_KEYDOWN, VK_END);
    Send(WM_CHAR, u'\r');
    Send(WM_CHAR, u'e');
    EXPECT_EQ(box->text, u"abcd\r\ne");
    Send(WM_KEYDOWN, VK_LEFT);
    Send(WM_KEYDOWN, VK_LEFT); // over the line break as one step
    Send(WM_CHAR, 8);
    EXPECT_EQ(box->text, u"abc\r\ne");
    Send(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(box->text, u"abce");
    Send(WM_KEYDOWN, VK_HOME);
    Send(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(box->text, u"bce");
    Send(WM_CHAR, 1); // other control characters are not text
    EXPECT_EQ(box->text, u"bce");

    box->readOnly = true;
    Send(WM_CHAR, u'x');
    EXPECT_EQ(box->text, u"bce");
}

TEST_F(CrashTextBox, LinesWrapAtBlanksAndBreakLongWords)
{
    box->text = u"one two\r\n\r\nthree";
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"one two", u"", u"three"}));
    box->text = std::u16string(300, u'x');
    const auto lines = Lines();
    ASSERT_GT(lines.size(), 1u);
    std::u16string joined;
    for (const auto& l : lines) {
        EXPECT_FALSE(l.empty());
        joined += l;
    }
    EXPECT_EQ(joined, box->text);
    box->text = u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn";
    for (const auto& l : Lines())
        EXPECT_NE(l.front(), u' ') << "a wrapped line starts after its blank";
}

TEST_F(CrashTextBox, TheWheelScrollsWithinTheText)
{
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"line\r\n";
    SetCrashControlText(window, box, text);
    Send(WM_MOUSEMOVE, 0, make_lparam(10, 10));
    Send(WM_MOUSEWHEEL, make_wparam(0, -wheel_delta));
    EXPECT_EQ(box->firstLine, 3);
    Send(WM_MOUSEWHEEL, make_wparam(0, 10 * wheel_delta));
    EXPECT_EQ(box->firstLine, 0);
    for (int i = 0; i < 40; ++i)
        Send(WM_MOUSEWHEEL, make_wparam(0, -wheel_delta));
    EXPECT_EQ(box->firstLine, 41 - VisibleCrashLines(*box));
    // Typing brings the caret back into view.
    Send(WM_KEYDOWN, VK_HOME);
    SetCrashControlText(window, box, text);
    box->firstLine = 0;
    Send(WM_CHAR, u'z');
    EXPECT_GT(box->firstLine, 0);
}

} // namespace

} // namespace crash_windows_test
