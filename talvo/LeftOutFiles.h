#pragma once

// Files the program goes on without: every loader that finds a named file
// missing or unreadable tells it here, and the log names each file once a
// run with the reason, however many loaders, objects or threads try it.

#include <optional>
#include <string>
#include <string_view>

namespace talvo {

class LogChannel;

// What a file is to the program: pictures and videos (which may stand in
// for one another) are seen, sounds and music are heard, and 3-D
// animations, descriptors and settings are read; a file is named once for
// each.
enum class FileSense { seen, heard, read };

// "it is missing", or "it cannot be read as " + read_as.
std::string left_out_reason(bool missing, std::string_view read_as);

// Claims the file's one line: true the first time a run asks for the path
// (separators, case and extension aside) and sense, false after.
bool claim_left_out_file(std::string_view path, FileSense sense);

// Whether the file has had its line.
bool left_out_file_named(std::string_view path, FileSense sense);

// The reason its line gave ("it is missing", ...); empty when it has had
// none, or was claimed without one.
std::string left_out_file_reason(std::string_view path, FileSense sense);

// The file's line, once a run: "The <kind> \"<path>\"[ of <owner>] is left
// out: <reason>". True when this call wrote it.
bool report_left_out_file(LogChannel& channel, std::string_view kind, std::string_view path,
                          FileSense sense, bool missing, std::string_view read_as,
                          std::string_view owner = {});

// What makes a name read from content name nothing: the one check's
// faults, then those of the rules a caller adds.
enum class ContentNameFault { none, nul, control, outside, not_one_name, step_up, colon };

// Rules some callers add to the one check, where a name becomes more than a
// path to look up (a scene's name, a file the program writes).
struct ContentNameRules {
  // One name: no separator, and not empty, "." or "..".
  bool one_name = false;
  // No ".." step, even one that stays inside.
  bool no_step_up = false;
  // No ":" anywhere (a drive or a stream where the file is written).
  bool no_colon = false;
};

// A name read from content as it is looked up from its folder (a path from
// the game's folder): "/" and "\" both separate, "." and empty names stay
// where they are, ".." climbs one of the folder's or the name's names.
struct ContentName {
  // The folder and the name joined by "/"; with "." or ".." steps in the
  // name, the steps taken and every name joined by "/". Empty when the
  // name is at fault.
  std::string path;
  ContentNameFault fault = ContentNameFault::none;
  // Why it names nothing ("it holds a control character", ...); empty
  // when it may be looked up.
  std::string reason() const;
  explicit operator bool() const { return fault == ContentNameFault::none; }
};

// The one check of names read from content: a name that holds a NUL or
// another control character, or leads outside the game's folders (an
// absolute path, a drive such as "C:", or ".." past the top) names nothing;
// any other gives the path it names from folder, unless it breaks one of
// the rules.
ContentName resolve_content_name(std::string_view name, std::string_view folder = {},
                                 ContentNameRules rules = {});

// Why the name names nothing from folder, or empty when it may be looked
// up: resolve_content_name's reason.
std::string content_name_fault(std::string_view name, std::string_view folder = {});

// The name as a log line shows it: control characters as \xNN.
std::string shown_content_name(std::string_view name);

// The path the name read from the file at path names from folder; when
// the name names nothing, the file is named once a run for that name,
// "The <kind> \"<path>\" names \"<name>\", which is left out: <reason>",
// with control characters shown as \xNN, and there is no path.
std::optional<std::string> resolve_content_name(LogChannel& channel, std::string_view kind,
                                                std::string_view path, std::string_view name,
                                                std::string_view folder = {},
                                                ContentNameRules rules = {});

// The same when only the refusal matters: true when the name is refused.
bool refuse_content_name(LogChannel& channel, std::string_view kind, std::string_view path,
                         std::string_view name, std::string_view folder = {});

// The same for a file whose whole path comes from content, where the file
// that named it is not known: the path is named once a run as a file left
// out, "The <kind> \"<path>\"[ of <owner>] is left out: <reason>". True
// when the path is refused.
bool refuse_content_path(LogChannel& channel, std::string_view kind, std::string_view path,
                         FileSense sense, std::string_view owner = {});

// The same for a name from content taken inside folder: the file
// "<folder>/<name>" is named when the name is at fault there.
bool refuse_content_path_in(LogChannel& channel, std::string_view kind, std::string_view folder,
                            std::string_view name, FileSense sense, std::string_view owner = {});

namespace left_out_testing {
// Forgets the files named, as a new run would.
void reset();
}  // namespace left_out_testing

}  // namespace talvo
