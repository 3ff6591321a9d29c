#pragma once

// A memory image that records its locks and can behave like a surface whose
// device is lost (locks without pixels) or whose lock fails.

#include <stdexcept>
#include <string>
#include <vector>

#include "raster/Image.h"

namespace raster_test {

class SpyImage : public talvo::g::ImageRow {
 public:
  SpyImage(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  void lock(Lock& lock, const talvo::g::Rect* rect, std::int32_t mode) override {
    if (fail_lock) {
      log_.push_back(name_ + " lock failed");
      throw std::runtime_error("lock failed");
    }
    talvo::g::ImageRow::lock(lock, rect, mode);
    if (lost) lock.pixels = nullptr;
    const talvo::g::Rect& r = lock.rect;
    log_.push_back(name_ + " lock " + std::to_string(mode) + " " + std::to_string(r.left) + "," +
                   std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                   std::to_string(r.bottom));
  }
  void unlock(Lock& lock) override {
    log_.push_back(name_ + " unlock");
    talvo::g::ImageRow::unlock(lock);
  }

  bool lost = false;
  bool fail_lock = false;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

}  // namespace raster_test
