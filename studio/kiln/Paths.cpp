/*
 * Works out the executable's, the user's and the product's folder once, keeps them with the
 * postfix and the language in one locked state, and builds configuration, user and
 * language-specific paths from them. The first init_paths fixes the folders, so the postfix has to
 * be stored before it runs. user_file_path and resource_local_path call init_paths when they need
 * a folder, while the plain getters return whatever is stored so far. read_publisher_file supplies
 * the language that resource_local_path inserts; PathLocalizer works from its own language and
 * folder and does not touch the shared state.
 */
#include "studio/kiln/Paths.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "framework/pak/PakArchive.h"
#include "studio/kiln/PakFiles.h"
#include "studio/kiln/PugiXmlNodeReader.h"
#include "studio/kiln/XmlDocument.h"
#include "studio/kiln/XmlText.h"
#include "talvo/Exception.h"
#include "talvo/File.h"
#include "talvo/Folder.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

// Every field is read and written under lock. The mutex is not recursive, so code that holds it
// must not call the getters below, which take it again.
struct PathState {
  std::mutex lock;
  bool initialised = false;
  std::string postfix;
  std::string process;
  std::string user;
  std::string product;
  std::string language;
};

PathState& state() {
  static PathState instance;
  return instance;
}

LogChannel& path_log() {
  static LogChannel channel("KilnWrapper.PathManager", log_info_flag);
  return channel;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Changes only A to Z, so the bytes of other alphabets and the length of the text stay as they
// are.
std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Why a language code cannot name the language's folders and archives
// ("xml_" + code, ...): a separator or a byte no file name holds would name
// other files or none. Empty when it can.
std::string language_code_fault(const std::string& code) {
  constexpr std::size_t longest = 64;
  if (code.empty()) return "it names no language";
  if (code.size() > longest) return "the language it names is too long to be a file name";
  for (const char c : code) {
    // Through unsigned char, bytes from 0x80 up are not negative and so do not count as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F ||
        std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
      std::string shown = code;
      // Control bytes are masked so that the message stays printable.
      for (char& b : shown)
        if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F) b = '?';
      return "its language \"" + shown + "\" cannot be a file name";
    }
  }
  if (const std::string fault = content_name_fault(code); !fault.empty())
    return "its language \"" + code + "\" cannot be a folder: " + fault;
  return {};
}

// Where a whole "data" segment starts at or after from; npos when none.
std::size_t find_data_segment(const std::string& low, std::size_t from) {
  // Expects lower-case text. In "mydata/data/x" the match at 2 is refused because "y" stands
  // before it, and 7 is returned.
  for (std::size_t at = low.find("data", from); at != std::string::npos;
       at = low.find("data", at + 1)) {
    const bool starts = at == 0 || is_separator(low[at - 1]);
    const bool ends = at + 4 == low.size() || is_separator(low[at + 4]);
    if (starts && ends) return at;
  }
  return std::string::npos;
}

std::string config_file_path(const std::string& config_name, const std::string& suffix) {
  const std::string executable = module_file_name();
  // Without the executable's path the configuration name is not used: the suffix "_user" gives
  // "_talvo_user.cfg.xml", relative to the current folder.
  if (executable.empty()) return "_talvo" + suffix + ".cfg.xml";
  const std::size_t cut = executable.find_last_of("/\\");
  const std::string folder =
      cut == std::string::npos ? std::string() : executable.substr(0, cut + 1);
  return folder + "config\\" + config_name + suffix + ".cfg.xml";
}

// A folder counts when the disk has it or an archive holds a file in it.
bool folder_exists(const std::string& folder) {
  if (Kiln::PakOrDiskFileExists(folder)) return true;
  PakFindData data;
  // Finds a folder that exists only through the files stored under it; a single match is enough,
  // and its handle has to be closed.
  PakFindHandle* found = Kiln::FindFirstPakOrDisk(folder + "\\*", data);
  if (!found) return false;
  Kiln::CloseFindPakOrDisk(found);
  return true;
}

}  // namespace

void init_paths() {
  PathState& s = state();
  std::string postfix;
  {
    std::lock_guard guard(s.lock);
    if (s.initialised) return;
    // Set under the same lock that guards the computation, so a second thread waits here and then
    // finds the finished paths.
    s.initialised = true;
    const std::string executable = module_file_name();
    const std::size_t cut = executable.find_last_of("/\\");
    s.process = cut == std::string::npos ? std::string() : executable.substr(0, cut + 1);
    const std::string data = app_data_folder();
    s.user = data.empty() ? std::string() : data + "/";
    // If the postfix or the user folder is missing, product stays empty, which is what sends
    // user_file_path to the executable's folder.
    if (!s.postfix.empty() && !s.user.empty()) {
      s.product = s.user + s.postfix;
      if (s.product.back() != '/') s.product += '/';
      create_folders(s.product.c_str());
    }
    // Copied out because the logging below runs after the lock is released: process_path,
    // user_path and product_path each lock it themselves.
    postfix = s.postfix;
  }
  path_log() << "Postfix: " << postfix << std::endl;
  path_log() << "Process path: " << process_path() << std::endl;
  path_log() << "System's user path: " << user_path() << std::endl;
  path_log() << "System's product path: " << product_path() << std::endl;
}

void set_user_folder_postfix(const std::string& postfix) {
  {
    // The guard ends before init_paths, which locks the same mutex. After the first init_paths a
    // new postfix is still stored and returned by user_folder_postfix, but product_path keeps its
    // value.
    std::lock_guard guard(state().lock);
    state().postfix = postfix;
  }
  init_paths();
}

std::string user_folder_postfix() {
  std::lock_guard guard(state().lock);
  return state().postfix;
}

std::string process_path() {
  std::lock_guard guard(state().lock);
  return state().process;
}

std::string user_path() {
  std::lock_guard guard(state().lock);
  return state().user;
}

std::string product_path() {
  std::lock_guard guard(state().lock);
  return state().product;
}

std::string user_file_path(const std::string& name) {
  init_paths();
  const std::string product = product_path();
  if (!product.empty()) return product + name;
  return process_path() + name;
}

std::string app_config_path(const std::string& config_name) {
  return config_file_path(config_name, "");
}

std::string user_config_fallback_path(const std::string& config_name) {
  return config_file_path(config_name, "_user");
}

std::string user_config_path(const std::string& config_name) {
  std::string name = config_name;
  if (name.empty()) {
    const std::string executable = module_file_name();
    // For an executable run.exe an empty name becomes "run", giving "config/run_user.cfg.xml".
    name = std::string(split_path(executable).name);
  }
  if (name.empty()) name = "config";
  return user_file_path("config/" + name + "_user.cfg.xml");
}

std::string language() {
  std::lock_guard guard(state().lock);
  return state().language;
}

void set_language(const std::string& code) {
  std::lock_guard guard(state().lock);
  state().language = code;
}

std::string to_narrow_string(const std::wstring& text) { return detail::narrow(text); }

std::string resource_local_path(const std::string& path) {
  ProfileBlock block("resource_local_path");
  const std::string low = ascii_lower(path);
  const std::size_t first = find_data_segment(low, 0);
  if (first == std::string::npos) return path;
  std::size_t at = first;
  // A path that begins with "data" is relative and has no executable's folder to skip.
  if (first != 0) {
    init_paths();
    // An absolute path below the executable's folder: the data folder after
    // that folder's own "data", if it has one.
    const std::size_t in_process = ascii_lower(process_path()).find("data");
    if (in_process != std::string::npos) {
      // The search resumes behind the executable folder's own "data". With the process path
      // "C:\data\game\" and language "en", "C:\data\game\data\gui\X.png" has segments at 3 and 13;
      // 13 is taken and the result is "data/en\gui\x.png". If no later segment follows, the first
      // one is kept.
      const std::size_t after = find_data_segment(low, in_process + 4);
      if (after != std::string::npos) at = after;
    }
  }
  return "data/" + language() + low.substr(at + 4);
}

PathLocalizer::PathLocalizer(const std::string& language) : language_(language) {
  // The order is the priority: "data/en" wins over "data_en" when both exist. The folders are
  // looked up only here, so one created later is not noticed by this object.
  for (const char* prefix : {"data/", "data_", "data-"}) {
    const std::string candidate = prefix + language;
    if (folder_exists(candidate)) {
      folder_ = candidate;
      break;
    }
  }
}

std::string PathLocalizer::localize(const std::string& path) {
  if (folder_.empty()) return path;
  // The comparison is case-sensitive, so "Data/x.png" is left alone. With the folder "data_en",
  // "data\gui\x.png" becomes "data_en/gui\x.png": only the first separator is replaced.
  if (path.size() >= 5 && path.compare(0, 4, "data") == 0 && is_separator(path[4])) {
    return folder_ + "/" + path.substr(5);
  }
  return path;
}

void read_publisher_file(std::string& publisher) {
  if (!language().empty() && !publisher.empty()) return;
  // The file belongs to the installation: it is read, never written. One
  // that is there but unusable ends the start: its defaults would put the
  // player's folder, and so their saves, somewhere else.
  const std::string path = publisher_file_name;
  xml::Document document;
  if (Kiln::PakOrDiskFileExists(path)) {
    if (!document.load(path)) {
      // Parsed a second time only to learn the reason for the error. If this parse succeeds, the
      // message falls back to "it cannot be read".
      pugi::xml_document parsed;
      const pugi::xml_parse_result result = xml::read_xml_file(path, parsed);
      // substr(2) drops the leading "./", so the error names "publisher/app.xml".
      TALVO_THROW(ContentError(path.substr(2),
                               result ? "it cannot be read" : xml::xml_failure_reason(result)));
    }
  } else {
    path_log() << "No publisher file " << path << ": the defaults hold" << std::endl;
  }
  // When there is no file the document stays empty, no attribute is found and both fallbacks
  // apply.
  auto read = [&](const char* name, const wchar_t* fallback) {
    std::wstring value;
    if (!xml::get_attribute(document.nodes(), "app", name, value)) value = fallback;
    return to_narrow_string(value);
  };
  if (language().empty()) {
    const std::string code = read("language", L"en");
    const std::string fault = language_code_fault(code);
    if (!fault.empty()) TALVO_THROW(ContentError(path.substr(2), fault));
    set_language(code);
  }
  if (publisher.empty()) {
    // The player's folder below the product's: a name that leads elsewhere
    // would put every file of the player's there.
    const std::string name = read("publisher", L"talvorin");
    if (const std::string fault = content_name_fault(name); !fault.empty())
      TALVO_THROW(ContentError(path.substr(2), "its publisher \"" + shown_content_name(name) +
                                                   "\" cannot be the player's folder: " + fault));
    // Assigned only after the check, so a refused name does not reach the caller.
    publisher = name;
  }
}

namespace paths_testing {

void reset_paths() {
  PathState& s = state();
  std::lock_guard guard(s.lock);
  // With the flag down, the next init_paths computes the folders again from the postfix set by
  // then.
  s.initialised = false;
  s.postfix.clear();
  s.process.clear();
  s.user.clear();
  s.product.clear();
  s.language.clear();
}

}  // namespace paths_testing

}  // namespace talvo::kiln
