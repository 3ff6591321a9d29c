// The HTTP transfer against servers of the test's own on 127.0.0.1: result
// codes, bodies framed by length, by chunks and by the connection's end, the
// failures of a broken or vanishing server, abort, the overall deadline,
// recording of outcomes, and a log that never holds the bodies.

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "framework/core/http/HTTPTransfer.h"
#include "platform/net/net.h"
#include "support/AppTestDoubles.h"
#include "support/LocalServer.h"
#include "support/core_fixture.h"
#include "talvo/Exception.h"

namespace http_transfer_test {

using namespace Kiln;
using testnet::LocalServer;
using testnet::Reply;

namespace {

const std::string kRequest = "GET /path HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n";

struct Outcome {
    int result;
    std::string body;
};

Outcome Exchange(LocalServer& server, const std::string& request = kRequest)
{
    HTTPTransfer transfer;
    transfer.Send(server.Url(), request);
    transfer.WaitUntilDone();
    return {transfer.GetResult(), transfer.GetResponse()};
}

struct ReplyCase {
    const char* name;
    std::string reply;
    bool closeAfter;
    int result;
    std::string body;
};

TEST(HttpTransfer, RepliesGiveTheirResultsAndBodies)
{
    const ReplyCase cases[] = {
        {"chunked, connection kept open", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         false, HTTP_RESULT_DONE, "hello"},
        {"two chunks with an extension and lower-case header",
         "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3;x=1\r\nabc\r\nA\r\n0123456789\r\n0\r\n\r\n", true,
         HTTP_RESULT_DONE, "abc0123456789"},
        {"length ends the body while the connection stays open", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", false,
         HTTP_RESULT_DONE, "abc"},
        {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, HTTP_RESULT_DONE, ""},
        {"no length: the body runs to the close", "HTTP/1.0 200 OK\r\nServer: t\r\n\r\nuntil the end", true,
         HTTP_RESULT_DONE, "until the end"},
        {"identity encoding is no chunking", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\n5\r\nabc", true,
         HTTP_RESULT_DONE, "5\r\nabc"},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope", true, HTTP_RESULT_NOT_FOUND, ""},
        {"302", "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n", true, HTTP_RESULT_BAD_STATUS, ""},
        {"500", "HTTP/1.1 500 Oops\r\n\r\n", true, HTTP_RESULT_BAD_STATUS, ""},
        {"status line too short for a code", "HTTP/1.1\r\n\r\n", true, HTTP_RESULT_BAD_STATUS, ""},
        {"no status line", "Content-Length: 2\r\n\r\nok", true, HTTP_RESULT_BROKEN_RESPONSE, ""},
        {"nothing at all", "", true, HTTP_RESULT_BROKEN_RESPONSE, ""},
        {"closed inside the headers", "HTTP/1.1 200 OK\r\nContent-Le", true, HTTP_RESULT_BROKEN_RESPONSE, ""},
        {"closed before the announced length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true,
         HTTP_RESULT_BROKEN_RESPONSE, "abc"},
        {"closed before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true,
         HTTP_RESULT_BROKEN_RESPONSE, "hello"},
        {"chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n",
         true, HTTP_RESULT_BROKEN_RESPONSE, ""},
        {"chunk not followed by its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXY0\r\n\r\n",
         true, HTTP_RESULT_BROKEN_RESPONSE, "ab"},
        {"length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\nabc", true, HTTP_RESULT_BROKEN_RESPONSE,
         ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer server(Reply(c.reply, c.closeAfter));
        ASSERT_TRUE(server.Listening());
        const Outcome outcome = Exchange(server);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.body, c.body);
    }
}

TEST(HttpTransfer, TheRequestArrivesUnchanged)
{
    LocalServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    std::string request = "POST /dumps/dump.php HTTP/1.1\r\nContent-Length: 200000\r\n\r\n";
    for (int i = 0; i < 200000; ++i)
        request += static_cast<char>('a' + i % 26);
    const Outcome outcome = Exchange(server, request);
    EXPECT_EQ(outcome.result, HTTP_RESULT_DONE);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], request);
}

TEST(HttpTransfer, AResetInsideTheBodyIsAReceiveError)
{
    LocalServer server([](platform::net::socket_handle s, const std::string&) {
        testnet::SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
        platform::net::reset_connection(s);
        return false; // already closed
    });
    // The reset socket must not be closed a second time by the server.
    const Outcome outcome = Exchange(server);
    EXPECT_EQ(outcome.result, HTTP_RESULT_SOCKET_ERROR);
}

TEST(HttpTransfer, NoServerIsNoConnection)
{
    int port = 0;
    const platform::net::socket_handle s = platform::net::listen_loopback(port);
    ASSERT_NE(s, platform::net::invalid_socket);
    platform::net::close_socket(s); // the port is free now: nobody listens
    HTTPTransfer transfer;
    transfer.Send("http://127.0.0.1:" + std::to_string(port) + "/", kRequest);
    transfer.WaitUntilDone();
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_NO_CONNECTION);
}

TEST(HttpTransfer, NamesGoToTheResolverAndDottedAddressesDoNot)
{
    std::vector<std::string> looked;
    auto previous = platform::net::set_resolve_hook([&](const std::string& host, platform::net::ipv4_address&) {
        looked.push_back(host);
        return false;
    });
    HTTPTransfer transfer;
    transfer.Send("http://no.such.host.example/x", kRequest);
    transfer.WaitUntilDone();
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_NO_HOST);

    LocalServer server(Reply("HTTP/1.1 200 OK\r\n\r\n"));
    EXPECT_EQ(Exchange(server).result, HTTP_RESULT_DONE);
    platform::net::set_resolve_hook(previous);
    EXPECT_EQ(looked, std::vector<std::string>{"no.such.host.example"});
}

TEST(HttpTransfer, UrlsGiveHostAndPort)
{
    struct UrlCase {
        const char* url;
        const char* host;
        int port;
    };
    const UrlCase cases[] = {
        {"http://h:8080/x", "h", 8080},    {"h", "h", 80},        {"example.org/a/b", "example.org", 80},
        {"//10.0.0.1:81", "10.0.0.1", 81}, {"http://h", "h", 80}, {"https://h:x/", "h", 0},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        HTTPTransfer transfer;
        const std::int32_t before = transfer.GetTransferId();
        transfer.PrepareUrl(c.url);
        EXPECT_EQ(transfer.GetHost(), c.host);
        EXPECT_EQ(transfer.GetPort(), c.port);
        EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IN_PROGRESS);
        // Clear and PrepareUrl each take a number.
        EXPECT_EQ(transfer.GetTransferId(), before + 2);
        transfer.Clear();
        EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IDLE);
    }
}

// A server that takes the request and answers only when released.
class HeldServer {
public:
    HeldServer()
        : server([this](platform::net::socket_handle s, const std::string&) {
              released.get_future().wait();
              testnet::SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nlater");
              return true;
          })
    {
    }
    ~HeldServer() { Release(); }
    void Release()
    {
        if (!done.exchange(true))
            released.set_value();
    }

    std::promise<void> released;
    std::atomic<bool> done{false};
    LocalServer server;
};

TEST(HttpTransfer, AbortEndsAWaitingTransfer)
{
    HeldServer held;
    HTTPTransfer transfer;
    transfer.Send(held.server.Url(), kRequest);
    ASSERT_TRUE(held.server.WaitForRequests(1));
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IN_PROGRESS);
    EXPECT_TRUE(transfer.IsBusy());
    transfer.Abort();
    transfer.WaitUntilDone();
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_ABORTED);
}

std::atomic<std::uint64_t> gFakeNow{0};
std::uint64_t FakeNow() { return gFakeNow.load(); }

TEST(HttpTransfer, TheDeadlineEndsATransferThatNeverEnds)
{
    HeldServer held;
    HTTPTransfer transfer;
    gFakeNow = 1000;
    transfer.SetClock(&FakeNow);
    transfer.SetDeadline(5000);
    transfer.Send(held.server.Url(), kRequest);
    ASSERT_TRUE(held.server.WaitForRequests(1));
    gFakeNow = 5999;
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IN_PROGRESS);
    gFakeNow = 6000;
    transfer.WaitUntilDone();
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_TIMED_OUT);
}

TEST(HttpTransfer, DestroyingARunningTransferStopsIt)
{
    HeldServer held;
    auto transfer = std::make_unique<HTTPTransfer>();
    transfer->Send(held.server.Url(), kRequest);
    ASSERT_TRUE(held.server.WaitForRequests(1));
    transfer.reset(); // returns once the worker has ended
    SUCCEED();
}

TEST(HttpTransfer, ASecondSendStartsAfresh)
{
    LocalServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    HTTPTransfer transfer;
    transfer.Send(server.Url(), kRequest);
    transfer.WaitUntilDone();
    const std::int32_t first = transfer.GetTransferId();
    transfer.Send(server.Url(), kRequest);
    transfer.WaitUntilDone();
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_DONE);
    EXPECT_EQ(transfer.GetResponse(), "ok");
    EXPECT_GT(transfer.GetTransferId(), first);
    EXPECT_EQ(server.Requests().size(), 2u);
}

class HttpTransferLog : public core_test::LogFixture {};

TEST_F(HttpTransferLog, TheLogHoldsSizesAndStatusButNeverTheBodies)
{
    talvo::log_testing::mark_log_settings_read();
    LocalServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nSECRET-RESPONSE-TEXT"));
    const std::string request = "POST /x HTTP/1.1\r\nContent-Length: 19\r\n\r\nSECRET-REQUEST-TEXT";
    const Outcome outcome = Exchange(server, request);
    EXPECT_EQ(outcome.result, HTTP_RESULT_DONE);
    const std::string log = log_text();
    EXPECT_NE(log.find("sending " + std::to_string(request.size()) + " bytes"), std::string::npos) << log;
    EXPECT_NE(log.find("status '200', body 20 bytes"), std::string::npos) << log;
    EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
}

class HttpTransferDemo : public apptest::AppFixture {};

TEST_F(HttpTransferDemo, OutcomesAreRecordedWhenTheyChange)
{
    apptest::TestApp app;
    app.Demo().StartRecording();

    HeldServer held;
    HTTPTransfer transfer;
    transfer.Send(held.server.Url(), kRequest);
    transfer.PollOutcome(); // in progress: recorded once, without text
    transfer.PollOutcome();
    held.Release();
    transfer.WaitUntilDone();
    transfer.PollOutcome();

    std::vector<DemoCommand> http;
    for (const auto& [step, c] : apptest::DecodeCommands(app.Demo().Commands()))
        if (!c.isShort && c.code == DemoHttpResult)
            http.push_back(c);
    ASSERT_EQ(http.size(), 2u);
    EXPECT_EQ(http[0].value, transfer.GetTransferId());
    EXPECT_EQ(http[0].result, HTTP_RESULT_IN_PROGRESS);
    EXPECT_EQ(http[0].text, "");
    EXPECT_EQ(http[1].result, HTTP_RESULT_DONE);
    EXPECT_EQ(http[1].text, "later");
}

TEST_F(HttpTransferDemo, DuringPlaybackNothingIsSentAndTheOutcomeComesFromTheRecording)
{
    apptest::TestApp app;
    app.Demo().StartPlaying();
    LocalServer server(Reply("HTTP/1.1 200 OK\r\n\r\nlive"));
    HTTPTransfer first;
    HTTPTransfer second;
    first.Send(server.Url(), kRequest);
    second.Send(server.Url(), kRequest);
    EXPECT_EQ(first.GetResult(), HTTP_RESULT_IN_PROGRESS);
    EXPECT_TRUE(first.IsBusy());

    // The second transfer's outcome was recorded first.
    Kiln::Buffer recorded;
    std::int32_t last = 0;
    for (const auto* t : {&second, &first}) {
        DemoCommand outcome;
        outcome.code = Kiln::DemoHttpResult;
        outcome.value = t->GetTransferId();
        outcome.result = HTTP_RESULT_DONE;
        outcome.text = t == &first ? "first" : "second";
        Kiln::WriteDemoCommand(recorded, last, 0, outcome);
    }
    app.Demo().StartPlaying(recorded);
    first.PollOutcome(); // not its outcome: left for the other transfer
    EXPECT_TRUE(first.IsBusy());
    second.PollOutcome();
    first.PollOutcome();
    for (const auto* t : {&first, &second}) {
        EXPECT_FALSE(t->IsBusy());
        EXPECT_EQ(t->GetResult(), HTTP_RESULT_DONE);
    }
    EXPECT_EQ(first.GetResponse(), "first");
    EXPECT_EQ(second.GetResponse(), "second");
    EXPECT_TRUE(app.Demo().Commands().ReadFinished());
    app.Demo().EndPlayback();
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace

} // namespace http_transfer_test
