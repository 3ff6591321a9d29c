#pragma once
// Whole files read and written for the application tests.

#include <fstream>
#include <sstream>
#include <string>

namespace core_paths {

inline std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace core_paths
