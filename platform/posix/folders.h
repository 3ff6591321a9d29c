#pragma once

// Per-user folders (XDG) and the temporary folder. Results end without a
// separator unless noted; an empty result means the folder is unknown.

#include <string>

namespace platform {

// $HOME, else the password database's home folder.
std::string home_folder();
// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string user_data_folder();
// Where applications keep per-user data (the same as user_data_folder()).
std::string app_data_folder();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::string config_folder();
// $TMPDIR when absolute, else /tmp; ends with "/".
std::string temp_folder();
// The current working folder.
std::string current_folder();

} // namespace platform
