#pragma once
// An application whose image getter knows some paths and notes the asks.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/AppTestDoubles.h"

namespace kilntest {

class ImageApp : public apptest::TestApp {
 public:
  void FindSharedImage(std::shared_ptr<Kiln::Image>& result, const std::string& path,
                       bool) override {
    asked.push_back(path);
    const auto found = images.find(path);
    result = found == images.end() ? nullptr : found->second;
  }
  std::map<std::string, std::shared_ptr<Kiln::Image>> images;
  std::vector<std::string> asked;
};

}  // namespace kilntest
