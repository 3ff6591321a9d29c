#pragma once

// The application's places and language: the executable's folder, the
// per-user product folder, the configuration file names, the publisher file
// and the localisation of resource paths by language.

#include <string>

#include "resources/PathLocalizer.h"

namespace talvo::kiln {

// Computes the paths once (the first call) and logs them; creates the
// product folder. Set the postfix first.
void init_paths();
// Stores the product sub-folder (company/product/publisher), then
// init_paths. Paths computed before are not changed.
void set_user_folder_postfix(const std::string& postfix);
std::string user_folder_postfix();
// The executable's folder with a trailing separator.
std::string process_path();
// The user's application-data folder with "/", empty when unknown.
std::string user_path();
// user path + postfix + "/", empty while there is no postfix.
std::string product_path();

// The name in the product folder (the executable's folder without one, the
// name alone without either).
std::string user_file_path(const std::string& name);

// config\<name>.cfg.xml beside the executable.
std::string app_config_path(const std::string& config_name = "config");
// config/<name>_user.cfg.xml in the product folder; the name falls back to
// the executable's name without extension, then to "config".
std::string user_config_path(const std::string& config_name = "config");
// config\<name>_user.cfg.xml beside the executable.
std::string user_config_fallback_path(const std::string& config_name = "config");

// The process-wide language code; empty until the publisher file is read.
std::string language();
void set_language(const std::string& code);

// Wide text in code page 1251 ('?' for what it lacks).
std::string to_narrow_string(const std::wstring& text);

// The language variant of a resource path: "data/" + language + the rest of
// the path after its "data" folder, lower-cased (data/gui/x.png gives
// data/en/gui/x.png). The "data" folder is a whole path segment: for an
// absolute path below the executable's folder the one after that folder. A
// path without a "data" segment is returned unchanged.
std::string resource_local_path(const std::string& path);

// Localises paths into the first of the folders "data/" + language,
// "data_" + language and "data-" + language that exists (on the disk or in
// an archive).
class PathLocalizer : public resources::PathLocalizer {
 public:
  explicit PathLocalizer(const std::string& language);

  // A path that starts with the "data" folder ("data/" or "data\") gets the
  // language folder in its place; other paths, and every path when no
  // language folder exists, stay as they are.
  std::string localize(const std::string& path) override;

  const std::string& language() const noexcept { return language_; }
  const std::string& folder() const noexcept { return folder_; }

 private:
  std::string language_;
  std::string folder_;
};

// The publisher file: element app with the attributes language (default
// "en") and publisher (default "talvorin").
inline constexpr const char* publisher_file_name = "./publisher/app.xml";

// Reads the publisher file unless the language and the publisher are both
// known: fills in what is empty (the language is the process-wide one), with
// defaults for what it lacks; it is never written. A file that does not
// parse, or whose language or publisher cannot name its folder (the
// publisher names the player's folder below the product's), throws the
// ContentError that names it, and nothing changes.
void read_publisher_file(std::string& publisher);

namespace paths_testing {
// Forgets the computed paths, the postfix and the language.
void reset_paths();
}  // namespace paths_testing

}  // namespace talvo::kiln
