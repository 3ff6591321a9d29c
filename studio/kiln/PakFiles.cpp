/*
 * Answers whether a file exists and gathers a file's bytes block by block, opening and closing the
 * handle within the one call.
 */
#include "studio/kiln/PakFiles.h"

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakFileAccess.h"
#include "platform/posix/file.h"

namespace Kiln {

bool PakOrDiskFileExists(const std::string& name) {
  if (PakInterface* pak = SharedPakInterfacePtr()) return pak->Exists(name);
  return platform::path_exists(platform::resolve_path(name).c_str());
}

}  // namespace Kiln

namespace talvo::kiln {

bool read_pak_or_disk_file(const std::string& name, std::string& bytes) {
  PakFile* file = Kiln::OpenPakOrDiskFile(name, "r");
  if (!file) return false;
  // Cleared only once the file is open, so a failed open leaves the caller's string as it was.
  bytes.clear();
  char block[1024];
  for (;;) {
    const std::size_t got = Kiln::ReadPakOrDisk(block, 1, sizeof block, file);
    if (got == 0) break;
    bytes.append(block, got);
  }
  Kiln::ClosePakOrDiskFile(file);
  return true;
}

}  // namespace talvo::kiln
