#pragma once

// The one reader of content files read through an object stream: it opens
// the file (archives first, then the disk), reads it, and names a file that
// cannot be read once a run in the log as left out. A new kind of content
// file is read through it, with a StreamContentKind of its own.

#include <functional>
#include <string>

#include "talvo/LeftOutFiles.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln {

// What a file read through an object stream is to the program, for the
// line that names it when it cannot be read: "The <name> \"<path>\" is left
// out: it cannot be read as <read_as> (<why>)".
struct StreamContentKind {
  const char* name;
  const char* read_as;
  FileSense sense;
};

// Opens the file (archives first, then the disk) and reads it by read,
// with the stream's failures thrown. A file whose header or read fails is
// named once a run in the log as left out, with no other report of the
// failure (a folder of the file's name as a folder), and false is
// returned. A file found nowhere gives false without
// a line: the caller that resolved the name knows whether it may be absent.
bool read_content_stream(const std::string& path, const StreamContentKind& kind,
                         const std::function<void(io::IStream&)>& read);

}  // namespace talvo::kiln
