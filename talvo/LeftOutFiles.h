#pragma once

// Files the program goes on without: every loader that finds a named file
// missing or unreadable tells it here, and the log names each file once a
// run with the reason, however many loaders, objects or threads try it.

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

// Why a name read from content names nothing, or empty when it may be
// looked up: it holds a NUL or another control character, or it leads
// outside the game's folders (an absolute path, a drive such as "C:", or
// ".." past the top). The name is taken inside folder, a path from the
// game's folder, so each of folder's names may be climbed out of; "/" and
// "\" both separate, "." and empty names stay where they are.
std::string content_name_fault(std::string_view name, std::string_view folder = {});

// The name as a log line shows it: control characters as \xNN.
std::string shown_content_name(std::string_view name);

// Refuses a name read from content that content_name_fault finds at
// fault: the file that holds it is named once a run for that name,
// "The <kind> \"<path>\" names \"<name>\", which is left out: <reason>",
// with control characters shown as \xNN. True when the name is refused.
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
