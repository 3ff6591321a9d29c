/*
 * Turns play events into text lines, keeps them in a queue and a state file, and posts them in
 * batches from a background thread. start loads or creates the state and begins sending, tick
 * advances the clocks and sends again from time to time, and finish queues the last event and
 * waits a limited time. The caller and the sender share the queue under lock_, while atomic flags
 * tell whether a sender runs and whether it must stop. The sender reads the address, user id and
 * title fields without the lock, so they must not change while it runs.
 */
#include "studio/kiln/WebStatistics.h"

#include <curl/curl.h>

#include <chrono>
#include <random>
#include <sstream>
#include <vector>

#include "platform/posix/memory_status.h"
#include "platform/posix/process.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_window.h"
#include "talvo/File.h"
#include "talvo/Folder.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"
#include "talvo/crypt/Hash.h"
#include "talvo/io/FileStream.h"
#include "talvo/io/Stream.h"

#ifndef ORVELLE_STATISTICS_HOST
#define ORVELLE_STATISTICS_HOST ""
#endif

namespace talvo::kiln {

namespace {

// load accepts versions up to this one and throws for higher ones, so a changed layout needs a
// higher number here.
constexpr std::uint32_t state_version = 0;
constexpr std::uint32_t game_block_version = 0;
constexpr std::uint32_t long_count_marker = 0xFFFFFFFEu;
constexpr std::uint64_t flush_interval_ms = 300000;
constexpr std::int64_t hour_seconds = 3600;

LogChannel& ws_log() {
  static LogChannel channel("talvo.ws", log_info_flag);
  return channel;
}

std::string default_service_url() {
  const std::string host = ORVELLE_STATISTICS_HOST;
  if (host.empty()) return {};
  // A host that already names a scheme keeps it.
  return (host.find("://") == std::string::npos ? "http://" + host : host) + "/ws/ws.php";
}

[[noreturn]] void newer_block(const char* block, std::uint32_t version, std::uint32_t supported) {
  throw io::IOVersionException(
      "Attempt to load a newer version (" + std::to_string(version) + ") of io-block " + block +
      ". The maximum supported loadable version: " + std::to_string(supported));
}

// Stream reads report failure through state bits, so load calls this before it relies on what it
// has read.
void check_read(io::IStream& in) {
  if (in.rdstate() & (io::Stream::badbit | io::Stream::failbit))
    throw io::Failure("The statistics state is damaged");
}

// Returning the full size tells curl that the data was taken; a smaller number would fail the
// transfer.
size_t discard_reply(char*, size_t size, size_t count, void*) { return size * count; }

void init_curl_once() {
  // Each sender thread passes through here, but curl's global setup must run once per process.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

}  // namespace

std::string url_encode(const std::string& text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // Without the cast, a byte above 127 could be negative and index outside digits.
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      c == '~' || c == '!' || c == '*' || c == '(' || c == ')' || c == '\'';
    if (keep) {
      out += ch;
    } else {
      // A "&" inside an event becomes "%26", so it cannot split the fields of the post body.
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 0xF];
    }
  }
  return out;
}

WebStatistics& WebStatistics::instance() {
  static WebStatistics statistics;
  return statistics;
}

WebStatistics::WebStatistics()
    : url_(default_service_url()), hardware_probe_(machine_hardware_text) {}

WebStatistics::~WebStatistics() {
  // finished_ begins as true, so an instance that was never started queues no exit event here.
  finish();
  wait_for_sender();
}

// The text goes through add_unique_event, so an unchanged machine is reported once, while a
// changed value makes a new text and a new event.
std::string WebStatistics::machine_hardware_text() {
  std::uint64_t memory = 0;
  platform::read_total_memory(memory);
  int major = 0;
  int minor = 0;
  platform::system_version(major, minor);
  const unsigned cores = std::thread::hardware_concurrency();
  return "#hardware&lx=" + std::to_string(platform::get_system_metrics(platform::SM_CXSCREEN)) +
         "&ly=" + std::to_string(platform::get_system_metrics(platform::SM_CYSCREEN)) +
         "&mem=" + std::to_string(memory / 1048576) + "&cores=" + std::to_string(cores) +
         "&os=" + std::to_string(major) + "." + std::to_string(minor);
}

std::string WebStatistics::new_user_id() {
  GUID guid;
  std::random_device random;
  guid.Data1 = random();
  guid.Data2 = static_cast<std::uint16_t>(random());
  // The masks set the version and variant bits of a random GUID: 0xABCD becomes 0x4BCD here, and
  // 0xFF becomes 0xBF in Data4[0].
  guid.Data3 = static_cast<std::uint16_t>((random() & 0x0FFF) | 0x4000);
  for (std::uint8_t& b : guid.Data4) b = static_cast<std::uint8_t>(random());
  guid.Data4[0] = static_cast<std::uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
  std::ostringstream text;
  guid_to_string(text, guid);
  const std::string narrow = text.str();
  crypt::Md5 md5;
  md5.init();
  md5.update(narrow.data(), narrow.size());
  const std::uint8_t* digest = md5.finish();
  static constexpr char digits[] = "0123456789abcdef";
  std::string id;
  // Eight digest bytes give 16 digits, the length load insists on.
  for (int i = 0; i < 8; ++i) {
    id += digits[digest[i] >> 4];
    id += digits[digest[i] & 0xF];
  }
  return id;
}

void WebStatistics::start(const std::string& state_path) {
  finished_ = false;
  state_path_ = state_path;
  bool fresh = !file_exists(state_path.c_str());
  if (!fresh) {
    try {
      load();
    } catch (const std::exception& e) {
      ws_log().write("The statistics state is not used: ") << e.what() << '\n';
      // A state that cannot be loaded is replaced as if it were missing. load assigns the members
      // only after its last check, so nothing half read is left behind.
      fresh = true;
    }
  }
  if (fresh) {
    {
      std::lock_guard hold(lock_);
      queue_.clear();
      sent_unique_.clear();
      total_time_ = 0;
      session_counter_ = 0;
      user_id_ = new_user_id();
    }
    // Written at once, so that a run that is cut off does not cost the new id.
    save();
  }
  // Counted before the events below, so their lines carry the new number; the first session is 1.
  ++session_counter_;
  add_event("#start");
  add_unique_event(hardware_probe_ ? hardware_probe_() : machine_hardware_text());
  kick_sender();
  ws_log().write("User id: ") << user_id_ << '\n';
}

// The counters are put in when the line is queued, so it keeps the clocks of its moment however
// late it is sent. A first start gives "session=1&game=0&stime=0&gtime=0&value=#start". Callers
// must not hold lock_, which is not recursive.
void WebStatistics::queue_line(const std::string& text) {
  std::lock_guard hold(lock_);
  queue_.push_back("session=" + std::to_string(session_counter_) + "&game=" +
                   std::to_string(game_counter_) + "&stime=" + std::to_string(session_time_) +
                   "&gtime=" + std::to_string(game_time_) + "&value=" + text);
}

void WebStatistics::add_event(const std::string& text) {
  if (accepting()) queue_line(text);
}

void WebStatistics::add_unique_event(const std::string& text) {
  if (!accepting()) return;
  {
    std::lock_guard hold(lock_);
    // insert reports false for a text already in the set, which is saved with the state and so
    // lasts across runs. The inner scope frees lock_ before queue_line takes it again.
    if (!sent_unique_.insert(text).second) return;
  }
  queue_line(text);
}

void WebStatistics::new_game() {
  // Both values change before the event, so its line already shows the new game with gtime=0.
  ++game_counter_;
  game_time_ = 0;
  add_event("#new_game");
}

void WebStatistics::heatmap(const std::string& group, const std::string& location, int x, int y) {
  // The names go in unencoded; send_queued encodes the whole line.
  add_event("#heatmap&group=" + group + "&location=" + location + "&x=" + std::to_string(x) +
            "&y=" + std::to_string(y));
}

void WebStatistics::tick() {
  if (!enabled_) return;
  // The total runs across sessions, and the event comes once it passes 3600 seconds.
  if (total_time_ > hour_seconds) add_unique_event("#hour");
  if (flush_watch_.elapsed_ms() > flush_interval_ms) {
    flush_watch_.restart();
    kick_sender();
  }
  const std::uint64_t frequency = performance_frequency();
  const std::uint64_t ticks = seconds_watch_.elapsed_ticks();
  // Only whole seconds are counted. With a frequency of 1000, 2300 ticks add 2 seconds and the
  // remaining 300 are handed to restart below.
  const std::uint64_t seconds = frequency ? ticks / frequency : 0;
  if (seconds > 0) {
    {
      std::lock_guard hold(lock_);
      session_time_ += static_cast<std::int64_t>(seconds);
      total_time_ += static_cast<std::int64_t>(seconds);
      // Game time stands still until new_game or a loaded block sets a counter other than 0.
      if (game_counter_ != 0) game_time_ += static_cast<std::int64_t>(seconds);
    }
    seconds_watch_.restart(ticks - seconds * frequency);
  }
}

void WebStatistics::kick_sender() {
  // One sender runs at a time; lines queued meanwhile are taken by its loop or wait for a later
  // call.
  if (sender_running_ || url_.empty()) return;
  {
    std::lock_guard hold(lock_);
    if (queue_.empty()) return;
  }
  if (sender_.joinable()) sender_.join();  // a sender that has ended
  // Set before the thread exists, so that finish, which polls the flag right after this call, does
  // not mistake a sender that is still starting for one that has ended.
  sender_running_ = true;
  abort_transfer_ = false;
  sender_ = std::thread([this] { send_queued(); });
}

void WebStatistics::wait_for_sender() {
  if (sender_.joinable()) sender_.join();
}

void WebStatistics::finish() {
  if (finished_) return;
  ProfileBlock profile("WebStatistics::finish()");
  finished_ = true;
  add_event("#exit");
  // Saved before sending, so the exit line is in the file even if the transfer fails.
  save();
  kick_sender();
  // The exit waits a bounded time, then cuts the transfer short; unsent
  // lines stay in the state file for the next run.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(finish_wait_ms_);
  while (sender_running_ && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A transfer still running sees this through abort_check, so the join below need not last until
  // the transfer timeout.
  abort_transfer_ = true;
  wait_for_sender();
}

int WebStatistics::abort_check(void* self, std::int64_t, std::int64_t, std::int64_t, std::int64_t) {
  // A result other than 0 makes curl end the transfer with an error; post then returns false and
  // the lines stay queued.
  return static_cast<WebStatistics*>(self)->abort_transfer_ ? 1 : 0;
}

bool WebStatistics::post(void* handle, const std::string& body) {
  CURL* curl = static_cast<CURL*>(handle);
  // curl keeps the pointer and does not copy the body, so the string must live until the transfer
  // returns.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  if (curl_easy_perform(curl) != CURLE_OK) return false;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status >= 200 && status < 300;
}

void WebStatistics::send_queued() {
  init_curl_once();
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");  // no wait for a go-ahead
  if (curl) {
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "WebStatistics 1");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_timeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, transfer_timeout);
    // Keeps curl from using signals for timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_reply);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS,
                     0L);  // the callback only cuts a transfer short at exit
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abort_check);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");

    const std::string head = "user=" + url_encode(user_id_) +
                             "&publisher=" + url_encode(publisher_) +
                             "&title=" + url_encode(title_) + "&language=" + url_encode(language_) +
                             "&version=" + url_encode(version_);
    while (!abort_transfer_) {
      std::string body = head;
      int taken = 0;
      std::list<std::string>::const_iterator next;
      while (taken < max_lines_per_post) {
        std::string line;
        {
          // The lock is held for one line at a time, so queueing is not blocked during encoding or
          // the transfer. The iterator stays valid between turns because adding to the back of a
          // list does not disturb it.
          std::lock_guard hold(lock_);
          next = taken == 0 ? queue_.cbegin() : std::next(next);
          if (next == queue_.cend()) break;
          line = *next;
        }
        body += "&post" + std::to_string(taken) + "=" + url_encode(line);
        ++taken;
        // Tested after the line is added, so a body may pass the limit by its last line, and a
        // single overlong line still goes out.
        if (body.size() > max_body_length) break;
      }
      if (taken == 0 || !post(curl, body)) break;
      // Lines leave the queue only after a successful post, and exactly as many as were sent, so
      // those added meanwhile stay. If the service took a post but its reply was lost, the lines
      // are sent again.
      std::lock_guard hold(lock_);
      for (int i = 0; i < taken && !queue_.empty(); ++i) queue_.pop_front();
    }
    curl_easy_cleanup(curl);
  }
  curl_slist_free_all(headers);
  // Saving after the removals keeps delivered lines from being loaded again at the next run.
  save();
  // Cleared last, because kick_sender may then join this thread and start another.
  sender_running_ = false;
}

std::list<std::string> WebStatistics::queue() const {
  std::lock_guard hold(lock_);
  return queue_;
}

void WebStatistics::save() {
  // Held for the whole write, so the counts match the strings that follow them.
  std::lock_guard hold(lock_);
  if (state_path_.empty()) return;
  try {
    // The state is built in memory first, so an error while writing it leaves the existing file
    // untouched.
    std::stringbuf bytes;
    io::OStream out(&bytes, nullptr);
    out.write_header();
    out.write_uint32(state_version);
    out.write_uint32(static_cast<std::uint32_t>(queue_.size()));
    for (const std::string& line : queue_) out.write_string(line);
    out.write_uint32(static_cast<std::uint32_t>(sent_unique_.size()));
    for (const std::string& text : sent_unique_) out.write_string(text);
    out.write_string(user_id_);
    out.write_value(total_time_);
    out.write_uint32(session_counter_);
    if (!out) return;
    create_folders(state_path_.c_str());
    std::string error;
    if (!save_file_replacing(state_path_, bytes.str(), error))
      ws_log().write("The statistics state is not saved: ") << error << '\n';
  } catch (const std::exception&) {
    // A state that cannot be written is sent again from the old one.
  }
}

void WebStatistics::load() {
  io::IFStream in(state_path_.c_str());
  if (!in.is_open()) throw io::Failure("The statistics state cannot be opened");
  std::uint32_t version = 0;
  in.read_uint32(version);
  check_read(in);
  if (version > state_version) newer_block("ws_version", version, state_version);
  // Everything is read into locals and moved into the members after the last check, so an
  // exception leaves the object as it was.
  std::list<std::string> queue;
  std::set<std::string> unique;
  std::string user_id;
  std::int64_t total = 0;
  std::uint32_t sessions = 0;
  std::uint32_t count = 0;
  in.read_uint32(count);
  // This marker means that the real count follows as a second number; save itself writes plain
  // counts.
  if (count == long_count_marker) in.read_uint32(count);
  check_read(in);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string line;
    in.read_string(line);
    // Checked for each string, so a damaged, huge count stops at the first failed read.
    check_read(in);
    queue.push_back(std::move(line));
  }
  in.read_uint32(count);
  check_read(in);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string text;
    in.read_string(text);
    check_read(in);
    unique.insert(std::move(text));
  }
  in.read_string(user_id);
  in.read_value(total);
  in.read_uint32(sessions);
  check_read(in);
  if (user_id.size() != 16 || user_id.find_first_not_of("0123456789abcdef") != std::string::npos)
    throw io::Failure("The statistics state holds no user id");
  std::lock_guard hold(lock_);
  queue_ = std::move(queue);
  sent_unique_ = std::move(unique);
  user_id_ = std::move(user_id);
  total_time_ = total;
  session_counter_ = sessions;
}

// The order of version, counter and time must match read_game_block and parse_game_block.
void WebStatistics::write_game_block(io::OStream& stream) const {
  stream.write_uint32(game_block_version);
  stream.write_uint32(game_counter_);
  stream.write_value(game_time_);
}

void WebStatistics::read_game_block(io::IStream& stream) {
  std::uint32_t version = 0;
  if (!stream.read_uint32(version)) return;
  if (version > game_block_version) newer_block("ws_ingame_data", version, game_block_version);
  std::uint32_t counter = 0;
  std::int64_t time = 0;
  // A truncated block is passed over silently and both members keep their values, whereas
  // parse_game_block throws.
  if (!stream.read_uint32(counter) || !stream.read_value(time)) return;
  game_counter_ = counter;
  game_time_ = time;
}

WebStatistics::GameBlock WebStatistics::parse_game_block(io::IStream& stream) {
  std::uint32_t version = 0;
  GameBlock block;
  if (stream.read_uint32(version) && version > game_block_version)
    newer_block("ws_ingame_data", version, game_block_version);
  // A failed version read is caught here too, since any state bit other than skipbit counts as
  // incomplete.
  if (!stream.read_uint32(block.game_counter) || !stream.read_value(block.game_time) ||
      (stream.rdstate() & ~unsigned(io::Stream::skipbit)) != 0)
    throw io::Failure("The statistics block of the saved game is incomplete");
  return block;
}

// Kept apart from parsing, so a caller can read the block, which may throw, before the current
// game's values change.
void WebStatistics::apply_game_block(const GameBlock& block) {
  game_counter_ = block.game_counter;
  game_time_ = block.game_time;
}

}  // namespace talvo::kiln
