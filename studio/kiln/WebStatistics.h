#pragma once

// Usage statistics: short event lines about play, queued, kept in a state
// file ("ws/ws.dat" in the product folder) until sent, and posted in batches
// to the publisher's statistics service by a background thread. The
// service's host is a build setting; without one nothing is queued or sent.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "talvo/Timer.h"

namespace talvo::io {
class IStream;
class OStream;
}  // namespace talvo::io

namespace talvo::kiln {

// Keeps 0-9, A-Z, a-z and ~ ! * ( ) '; every other byte becomes "%" and two
// lower-case hexadecimal digits.
std::string url_encode(const std::string& text);

class WebStatistics {
 public:
  // Request limits of one post.
  static constexpr int max_lines_per_post = 250;
  static constexpr std::size_t max_body_length = 10000;
  // Seconds: connecting, a whole transfer, and how long finish waits for
  // the sender before it cuts the transfer short.
  static constexpr long connect_timeout = 5;
  static constexpr long transfer_timeout = 15;
  static constexpr int default_finish_wait_ms = 5000;

  // The process-wide instance, made on first use.
  static WebStatistics& instance();

  WebStatistics();
  // Calls finish.
  ~WebStatistics();
  WebStatistics(const WebStatistics&) = delete;
  WebStatistics& operator=(const WebStatistics&) = delete;

  void set_enabled(bool enabled) { enabled_ = enabled; }
  void set_title(const std::string& title) { title_ = title; }
  void set_publisher(const std::string& publisher) { publisher_ = publisher; }
  void set_language(const std::string& language) { language_ = language; }
  void set_version(const std::string& version) { version_ = version; }
  // The service address ("http://" + host + "/ws/ws.php" from the build
  // setting, empty without a host); set before start.
  void set_service_url(const std::string& url) { url_ = url; }
  const std::string& service_url() const noexcept { return url_; }
  // The hardware event text; the machine's own unless replaced (tests).
  void set_hardware_probe(std::function<std::string()> probe) {
    hardware_probe_ = std::move(probe);
  }
  static std::string machine_hardware_text();
  // How long finish waits for a running sender.
  void set_finish_wait_ms(int ms) { finish_wait_ms_ = ms; }

  // Loads the state file (a new user id when it is missing, unreadable or
  // newer), counts the session, queues the start and hardware events and
  // starts sending.
  void start(const std::string& state_path);
  void add_event(const std::string& text);
  // Queued once per installation.
  void add_unique_event(const std::string& text);
  void new_game();
  void heatmap(const std::string& group, const std::string& location, int x, int y);
  // Once per frame: play-time clocks, the "#hour" event, a send every five
  // minutes.
  void tick();
  void kick_sender();
  // Once: queues "#exit", saves, sends and waits for the sender (a bounded
  // time; then the transfer is cut short and the lines stay queued).
  void finish();

  void save();
  // Throws talvo::io::IOVersionException for a newer file and
  // talvo::io::Failure for a damaged one (a user id that is not 16
  // lower-case hexadecimal digits included).
  void load();
  void write_game_block(io::OStream& stream) const;
  void read_game_block(io::IStream& stream);
  // The saved game's block read whole without applying it: throws
  // talvo::io::IOVersionException for a newer block and talvo::io::Failure
  // for a truncated one.
  struct GameBlock {
    std::uint32_t game_counter = 0;
    std::int64_t game_time = 0;
  };
  static GameBlock parse_game_block(io::IStream& stream);
  void apply_game_block(const GameBlock& block);

  // State, for the program and its tests.
  std::list<std::string> queue() const;
  const std::string& user_id() const noexcept { return user_id_; }
  std::uint32_t session_counter() const noexcept { return session_counter_; }
  std::uint32_t game_counter() const noexcept { return game_counter_; }
  std::int64_t game_time() const noexcept { return game_time_; }
  std::int64_t session_time() const noexcept { return session_time_; }
  std::int64_t total_time() const noexcept { return total_time_; }
  bool sender_running() const noexcept { return sender_running_; }
  // Waits for a running sender thread to end (no limit).
  void wait_for_sender();

 private:
  bool accepting() const { return enabled_ && !url_.empty(); }
  void queue_line(const std::string& text);
  static std::string new_user_id();
  void send_queued();
  // Posts the body; true when the service answered with a 2xx status.
  bool post(void* handle, const std::string& body);
  static int abort_check(void* self, std::int64_t, std::int64_t, std::int64_t, std::int64_t);

  mutable std::mutex lock_;
  std::list<std::string> queue_;
  std::set<std::string> sent_unique_;
  std::string user_id_;
  std::uint32_t session_counter_ = 0;
  std::uint32_t game_counter_ = 0;
  std::int64_t game_time_ = 0;
  std::int64_t session_time_ = 0;
  std::int64_t total_time_ = 0;
  std::string title_;
  std::string publisher_;
  std::string language_;
  std::string version_;
  std::string state_path_;
  std::string url_;
  Stopwatch flush_watch_;
  Stopwatch seconds_watch_;
  std::atomic<bool> sender_running_{false};
  std::atomic<bool> abort_transfer_{false};
  bool finished_ = true;
  int finish_wait_ms_ = default_finish_wait_ms;
  std::thread sender_;
  std::atomic<bool> enabled_{true};
  std::function<std::string()> hardware_probe_;
};

}  // namespace talvo::kiln
