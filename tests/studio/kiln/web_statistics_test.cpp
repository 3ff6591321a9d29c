// The usage statistics: event lines, the state file, batching, replies and
// failures of the service (a server of the test's own on 127.0.0.1), play
// time clocks and the bounded wait at exit.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "studio/kiln/WebStatistics.h"
#include "support/LocalServer.h"
#include "support/core_fixture.h"
#include "support/fake_clock.h"
#include "talvo/io/FileStream.h"
#include "talvo/io/Stream.h"

namespace web_statistics_test {

namespace {

using talvo::kiln::url_encode;
using talvo::kiln::WebStatistics;

// An empty body and "Connection: close" let one canned text answer each request without any
// per-request length.
const char* const ok_reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The form fields of a request body, in order.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& request) {
  std::vector<std::pair<std::string, std::string>> out;
  // The body starts after the blank line that ends the headers, four characters past the place
  // found. A request without that blank line gives no fields.
  const std::size_t head = request.find("\r\n\r\n");
  if (head == std::string::npos) return out;
  const std::string body = request.substr(head + 4);
  std::size_t at = 0;
  // The test is <= so that a field ending exactly at the body's end is followed by one past the
  // end, not skipped. For "a=1&b" the steps are at 0, 4 and 6, giving {a, 1} and {b, ""}. An empty
  // body gives one field with an empty name.
  while (at <= body.size()) {
    std::size_t end = body.find('&', at);
    if (end == std::string::npos) end = body.size();
    const std::string field = body.substr(at, end - at);
    const std::size_t eq = field.find('=');
    // Names and values stay percent-encoded, so the tests compare the form as it was sent. Without
    // '=' the first substr runs to the field's end and the value is empty.
    out.emplace_back(field.substr(0, eq), eq == std::string::npos ? "" : field.substr(eq + 1));
    at = end + 1;
  }
  return out;
}

// Picks the event lines out of the form by the prefix of the field name, whatever follows "post",
// and keeps their order. The values are still encoded.
std::vector<std::string> Posts(const std::string& request) {
  std::vector<std::string> posts;
  for (const auto& [key, value] : Fields(request))
    if (key.rfind("post", 0) == 0) posts.push_back(value);
  return posts;
}

// What the state file holds. The members are not in file order: WriteState and ReadState both put
// the version first, then the two counted lists, user, total and sessions. A new field has to go
// into both at the same place.
struct State {
  std::vector<std::string> queue;
  std::vector<std::string> unique;
  // A known id, so a test can tell whether the one in the file was taken over or a new one was
  // made.
  std::string user = "0123456789abcdef";
  std::int64_t total = 0;
  std::uint32_t sessions = 0;
  std::uint32_t version = 0;
};

class StatisticsTest : public core_test::LogFixture {
 protected:
  std::string StatePath() const { return folder / "ws/ws.dat"; }

  void WriteState(const State& s) {
    std::filesystem::create_directories(folder / "ws");
    talvo::io::OFStream out(StatePath().c_str());
    out.write_uint32(s.version);
    // Each list is preceded by its length as 32 bits; the reader depends on it to know where the
    // list ends.
    out.write_uint32(static_cast<std::uint32_t>(s.queue.size()));
    for (const auto& line : s.queue) out.write_string(line);
    out.write_uint32(static_cast<std::uint32_t>(s.unique.size()));
    for (const auto& text : s.unique) out.write_string(text);
    out.write_string(s.user);
    out.write_value(s.total);
    out.write_uint32(s.sessions);
    // Closed here so that the bytes are in the file before a WebStatistics object or read_file
    // opens it.
    out.close();
  }

  // Reads the file with the same stream type the tests write it with, so the checks see what was
  // saved and not what the object holds in memory.
  State ReadState() {
    State s;
    talvo::io::IFStream in(StatePath().c_str());
    std::uint32_t count = 0;
    in.read_uint32(s.version);
    in.read_uint32(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string line;
      in.read_string(line);
      s.queue.push_back(line);
    }
    in.read_uint32(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string text;
      in.read_string(text);
      s.unique.push_back(text);
    }
    in.read_string(s.user);
    in.read_value(s.total);
    in.read_uint32(s.sessions);
    // The stream is checked once, after the last field. It is an EXPECT because a function that
    // returns a value cannot use ASSERT.
    EXPECT_TRUE(in.good());
    return s;
  }

  // A statistics object aimed at the server (or nowhere), with a fixed
  // hardware text.
  void Prepare(WebStatistics& ws, const std::string& url,
               const std::string& hardware = "#hardware&lx=1") {
    ws.set_service_url(url);
    // The lambda holds its own copy of the text, so the probe may be called after Prepare has
    // returned.
    ws.set_hardware_probe([hardware] { return hardware; });
    ws.set_title("Orvelle");
    ws.set_publisher("talvorin");
    ws.set_language("en");
    ws.set_version("1.000(172)");
  }
};

TEST(UrlEncode, KeepsTheUnreservedFewAndEncodesTheRestInLowerCase) {
  const std::pair<std::string, std::string> cases[] = {
      {"AZaz09", "AZaz09"},          {"~!*()'", "~!*()'"},         {"a b", "a%20b"},
      {"x&y=z", "x%26y%3dz"},        {"-_./:", "%2d%5f%2e%2f%3a"}, {"\xC3\xA9", "%c3%a9"},
      {std::string("\0", 1), "%00"},
  };
  // Encoding works on bytes: the two bytes of one UTF-8 letter become two escapes. The zero byte
  // needs the string built with a length, or the input would be empty.
  for (const auto& [in, out] : cases) EXPECT_EQ(url_encode(in), out) << in;
}

TEST_F(StatisticsTest, ThreeHundredLinesGoOutAsBatchesOf250And50) {
  testnet::LocalServer server(testnet::Reply(ok_reply));
  ASSERT_TRUE(server.Listening());
  State s;
  s.sessions = 4;
  // 298 stored lines and the two that start() adds, #start and #hardware, make the 300.
  for (int i = 0; i < 298; ++i) s.queue.push_back("l" + std::to_string(i));
  WriteState(s);
  WebStatistics ws;
  Prepare(ws, server.Url());
  ws.start(StatePath());
  ws.wait_for_sender();

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // rfind with position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(requests[0].rfind("POST /path HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(requests[0].find("User-Agent: WebStatistics 1\r\n"), std::string::npos);
  EXPECT_NE(requests[0].find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
  const auto first = Posts(requests[0]);
  ASSERT_EQ(first.size(), 250u);
  EXPECT_EQ(first[0], "l0");
  EXPECT_EQ(first[249], "l249");
  const auto second = Posts(requests[1]);
  ASSERT_EQ(second.size(), 50u);
  // The second batch holds l250 to l297 at 0 to 47, so the start lines come at 48 and 49. The
  // stored session count of 4 has become 5, and the stored lines go out before the new ones.
  EXPECT_EQ(second[48], url_encode("session=5&game=0&stime=0&gtime=0&value=#start"));
  EXPECT_EQ(second[49], url_encode("session=5&game=0&stime=0&gtime=0&value=#hardware&lx=1"));
  EXPECT_EQ(Fields(requests[1])[0],
            (std::pair<std::string, std::string>{"user", "0123456789abcdef"}));
  EXPECT_TRUE(ws.queue().empty());
  EXPECT_TRUE(ReadState().queue.empty());
  EXPECT_EQ(ReadState().sessions, 5u);
}

TEST_F(StatisticsTest, ARequestEndsAfterTheLineThatPassesTheBodyLimit) {
  testnet::LocalServer server(testnet::Reply(ok_reply));
  State s;
  s.queue.assign(10, std::string(3000, 'x'));
  WriteState(s);
  WebStatistics ws;
  Prepare(ws, server.Url());
  ws.start(StatePath());
  ws.wait_for_sender();
  const auto requests = server.Requests();
  // The fourth line of 3000 characters passes 10000; the last request
  // holds the two left and the two start lines.
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) EXPECT_EQ(Posts(request).size(), 4u);
  // Four lines of 3000 characters are 12000 before any field name or header is counted.
  EXPECT_GT(requests[0].size(), 12000u);
}

TEST_F(StatisticsTest, EventTextsAndHeadFieldsArePercentEncoded) {
  testnet::LocalServer server(testnet::Reply(ok_reply));
  WebStatistics ws;
  Prepare(ws, server.Url());
  ws.set_publisher("a&b=c");
  ws.set_title("Two words");
  ws.start(StatePath());
  // Lets #start and #hardware leave in a request of their own, so that requests[1] holds just the
  // two events below.
  ws.wait_for_sender();
  ws.heatmap("scene&1", "x=y", 3, -4);
  ws.add_event("found&key=lamp");
  ws.kick_sender();
  ws.wait_for_sender();
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto fields = Fields(requests[1]);
  // Field 0 is the user, so the head fields checked here start at 1.
  EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"publisher", "a%26b%3dc"}));
  EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"title", "Two%20words"}));
  const auto posts = Posts(requests[1]);
  ASSERT_EQ(posts.size(), 2u);
  // The whole line is encoded once. The '&' inside "scene&1" appears as %26, just like the '&'
  // between the line's own parts, and not as a doubly encoded %2526.
  EXPECT_NE(posts[0].find(
                "%26value%3d%23heatmap%26group%3dscene%261%26location%3dx%3dy%26x%3d3%26y%3d%2d4"),
            std::string::npos)
      << posts[0];
  EXPECT_NE(posts[1].find("value%3dfound%26key%3dlamp"), std::string::npos);
}

TEST_F(StatisticsTest, OnlyASuccessfulReplyRemovesTheSentLines) {
  const std::pair<std::string, bool> replies[] = {
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", false},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false},
      {"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", false},
      {"garbage", false},
      {"HTTP/1.1 204 No Content\r\n\r\n", true},
  };
  for (const auto& [reply, removed] : replies) {
    SCOPED_TRACE(reply);
    // Each case must start without a state. Otherwise the lines kept after a failed reply, and the
    // exit line, would be loaded again and the counts of 2 and 0 would be wrong.
    std::filesystem::remove(StatePath());
    testnet::LocalServer server(testnet::Reply(reply));
    WebStatistics ws;
    Prepare(ws, server.Url());
    ws.start(StatePath());
    ws.wait_for_sender();
    // One request in each case: a refused batch is not tried again within the run, and the 302 is
    // not followed.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(ws.queue().size(), removed ? 0u : 2u);
    // Read while ws is still alive, so the file already agrees with the queue before the exit line
    // is added.
    EXPECT_EQ(ReadState().queue.size(), removed ? 0u : 2u);
  }
}

TEST_F(StatisticsTest, NoServiceKeepsTheLinesForTheNextRun) {
  std::string url;
  {
    testnet::LocalServer gone(testnet::Reply(ok_reply));
    url = gone.Url();  // nobody listens there any more
  }
  {
    // The inner block matters: the exit line is added when ws is destroyed, and the file is read
    // only after that.
    WebStatistics ws;
    Prepare(ws, url);
    ws.start(StatePath());
    ws.wait_for_sender();
    EXPECT_EQ(ws.queue().size(), 2u);
  }
  // The exit line joined them.
  EXPECT_EQ(ReadState().queue.size(), 3u);
  EXPECT_NE(ReadState().queue.back().find("value=#exit"), std::string::npos);
}

TEST_F(StatisticsTest, WithoutAServiceAddressNothingIsQueuedOrSent) {
  WebStatistics ws;
  Prepare(ws, "");
  ws.start(StatePath());
  ws.add_event("x");
  ws.finish();
  EXPECT_FALSE(ws.sender_running());
  EXPECT_TRUE(ReadState().queue.empty());
  // The session is counted and the state saved even when there is no service to report to.
  EXPECT_EQ(ReadState().sessions, 1u);
}

TEST_F(StatisticsTest, TheHardwareLineComesAgainOnlyWhenItChangesAndTheHourOnce) {
  test::FakeClock clock;
  // The 503 makes the lines stay in the queue, where the test can look at them across the three
  // runs.
  testnet::LocalServer server(testnet::Reply("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n"));
  auto values = [](const WebStatistics& ws) {
    std::vector<std::string> out;
    // Queued lines are not encoded yet. Seven is the length of "&value=", so
    // "session=1&game=0&stime=0&gtime=0&value=#start" becomes "#start".
    for (const auto& line : ws.queue()) out.push_back(line.substr(line.find("&value=") + 7));
    return out;
  };
  {
    WebStatistics ws;
    Prepare(ws, server.Url(), "#hardware&lx=800");
    ws.start(StatePath());
    ws.wait_for_sender();
    EXPECT_EQ(values(ws), (std::vector<std::string>{"#start", "#hardware&lx=800"}));
  }
  {
    WebStatistics ws;
    Prepare(ws, server.Url(), "#hardware&lx=800");
    ws.start(StatePath());
    ws.wait_for_sender();
    EXPECT_EQ(values(ws).size(), 4u);  // start, hardware, exit, start
  }
  WebStatistics ws;
  Prepare(ws, server.Url(), "#hardware&lx=1024");
  ws.start(StatePath());
  ws.wait_for_sender();
  // The text differs from the one sent in the earlier runs, so the hardware line follows #start
  // again.
  EXPECT_EQ(values(ws).back(), "#hardware&lx=1024");
  const std::size_t before = values(ws).size();
  clock.advance(3601 * platform::ticks_per_second);
  ws.tick();  // the hour passes now
  ws.tick();
  ws.tick();
  // Exactly 3601, because the fake clock stood still during the two earlier runs and they added
  // nothing to the total.
  EXPECT_EQ(ws.total_time(), 3601);
  // Three ticks after the hour add one line, not three.
  EXPECT_EQ(values(ws).size(), before + 1);
  EXPECT_EQ(values(ws).back(), "#hour");
}

TEST_F(StatisticsTest, PlayTimeGrowsInWholeSecondsAndTheGameTimeOnlyInAGame) {
  test::FakeClock clock;
  WebStatistics ws;
  Prepare(ws, "");
  ws.start(StatePath());
  // Two whole seconds are counted and 500 ms are carried over to the next tick.
  clock.advance_ms(2500);
  ws.tick();
  EXPECT_EQ(ws.session_time(), 2);
  EXPECT_EQ(ws.game_time(), 0);
  ws.new_game();
  clock.advance_ms(600);  // with the half second kept: one more
  ws.tick();
  EXPECT_EQ(ws.session_time(), 3);
  // Only 600 ms passed since new_game, but the carried 500 ms complete a second at this tick, and
  // that second counts for the game too.
  EXPECT_EQ(ws.game_time(), 1);
  EXPECT_EQ(ws.game_counter(), 1u);
  ws.set_enabled(false);
  clock.advance_ms(5000);
  // Time that passes while the statistics are disabled is not counted, although tick() is still
  // called.
  ws.tick();
  EXPECT_EQ(ws.session_time(), 3);
}

TEST_F(StatisticsTest, TheSaverKeepsTheUserAndAnUnreadableStateGetsANewOne) {
  WebStatistics first;
  Prepare(first, "");
  first.start(StatePath());
  const std::string id = first.user_id();
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  // first is still alive, so its state has to be written explicitly before another object loads
  // it.
  first.save();
  {
    WebStatistics again;
    Prepare(again, "");
    again.start(StatePath());
    EXPECT_EQ(again.user_id(), id);
    EXPECT_EQ(again.session_counter(), 2u);
  }
  struct Case {
    const char* what;
    std::string bytes;
  };
  State good;
  good.queue = {"a line"};
  WriteState(good);
  // Taken before the next WriteState overwrites the same file.
  const std::string good_bytes = core_test::read_file(StatePath());
  State newer;
  newer.version = 1;
  WriteState(newer);
  const std::string newer_bytes = core_test::read_file(StatePath());
  // Literals with zero bytes need an explicit length. "cut" loses three bytes of the last field,
  // the session counter, and still the whole state is refused. "huge count" announces 0x7FFFFFFF
  // lines with none behind them, so the loader must cope with a count that the file cannot fill.
  const Case cases[] = {
      {"newer", newer_bytes},
      {"cut", good_bytes.substr(0, good_bytes.size() - 3)},
      {"no user id", std::string("talvo::io::Stream\x02\0\0\0", 21) + std::string(28, '\0')},
      {"huge count", std::string("talvo::io::Stream\x02\0\0\0\0\0\0\0\xFF\xFF\xFF\x7F", 29)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core_test::write_file(StatePath(), c.bytes);
    WebStatistics ws;
    Prepare(ws, "");
    ws.start(StatePath());
    // The first two cases do hold this id in their bytes, so a different one shows that nothing
    // was taken from a state that could not be read whole.
    EXPECT_NE(ws.user_id(), "0123456789abcdef");
    EXPECT_EQ(ws.user_id().size(), 16u);
    EXPECT_EQ(ws.session_counter(), 1u);
    // start() has already saved the new id; a later run would keep it.
    EXPECT_EQ(ReadState().user, ws.user_id());
  }
  EXPECT_NE(log_text().find(
                "Attempt to load a newer version (1) of io-block ws_version. The maximum supported "
                "loadable version: 0"),
            std::string::npos);
}

TEST_F(StatisticsTest, TheGameBlockCarriesTheGameCounterAndTime) {
  test::FakeClock clock;
  WebStatistics ws;
  Prepare(ws, "");
  ws.start(StatePath());
  ws.new_game();
  ws.new_game();
  clock.advance_ms(7000);
  // Time reaches the game clock only in tick(), so the block would carry 0 without this call.
  ws.tick();
  std::stringbuf bytes;
  talvo::io::OStream out(&bytes, nullptr);
  ws.write_game_block(out);
  EXPECT_EQ(bytes.str().size(), 16u);

  WebStatistics other;
  std::stringbuf in_bytes(bytes.str());
  talvo::io::IStream in(&in_bytes, nullptr);
  // The block can be read into an object that was never started.
  other.read_game_block(in);
  EXPECT_EQ(other.game_counter(), 2u);
  EXPECT_EQ(other.game_time(), 7);

  std::string newer = bytes.str();
  // The version comes first in the block; 1 is above what the reader supports and makes it throw.
  newer[0] = 1;
  std::stringbuf newer_bytes(newer);
  talvo::io::IStream newer_in(&newer_bytes, nullptr);
  EXPECT_THROW(other.read_game_block(newer_in), talvo::io::IOVersionException);
}

TEST_F(StatisticsTest, FinishWaitsABoundedTimeForASenderThatHangs) {
  // The server takes the request and never answers.
  testnet::LocalServer server(
      [](testnet::net::socket_handle, const std::string&) { return false; });
  WebStatistics ws;
  Prepare(ws, server.Url());
  ws.set_finish_wait_ms(100);
  ws.start(StatePath());
  // The transfer has to be under way before finish() is called, or the test would not exercise the
  // cutting short.
  ASSERT_TRUE(server.WaitForRequests(1));
  const auto started = std::chrono::steady_clock::now();
  ws.finish();
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(ws.sender_running());
  EXPECT_LT(took, std::chrono::seconds(WebStatistics::transfer_timeout))
      << "finish waited for the transfer's own limit instead of cutting it short";
  EXPECT_EQ(ReadState().queue.size(), 3u);  // start, hardware, exit
  ws.finish();                              // once only
  EXPECT_EQ(ReadState().queue.size(), 3u);
}

TEST_F(StatisticsTest, FinishSendsTheExitLineAndWaitsForIt) {
  testnet::LocalServer server(testnet::Reply(ok_reply));
  WebStatistics ws;
  Prepare(ws, server.Url());
  // However slow the machine, the sender is waited for: the wait's end
  // would cut the transfer short.
  ws.set_finish_wait_ms(120000);
  ws.start(StatePath());
  // Ends the first request, so the exit line travels alone in the second and is its post 0.
  ws.wait_for_sender();
  ws.finish();
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(Posts(requests[1]).at(0).find("%3d%23exit"), std::string::npos);
  EXPECT_TRUE(ReadState().queue.empty());
}

}  // namespace

}  // namespace web_statistics_test
