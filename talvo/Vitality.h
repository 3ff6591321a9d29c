#pragma once

// Liveness notifiers: an object derived from VitalityInformer can be watched
// by observers that outlive it and ask whether it still exists. Main thread
// only (the counts are not atomic).

#include <memory>

namespace talvo {

class VitalityObserver;

class VitalityInformer {
 public:
  VitalityInformer() = default;
  // A copy is a new object with no observers of its own.
  VitalityInformer(const VitalityInformer&) {}
  VitalityInformer& operator=(const VitalityInformer&) { return *this; }
  // Tells every observer that the object is gone.
  ~VitalityInformer() {
    if (block_) block_->alive = false;
  }

 private:
  friend class VitalityObserver;
  struct Block {
    bool alive = true;
  };
  // Made when the first observer asks; shared with every observer.
  std::shared_ptr<Block> block_;
};

class VitalityObserver {
 public:
  explicit VitalityObserver(VitalityInformer& informer) {
    if (!informer.block_) informer.block_ = std::make_shared<VitalityInformer::Block>();
    block_ = informer.block_;
  }

  // Whether the informer still exists.
  bool alive() const { return block_ && block_->alive; }

 private:
  std::shared_ptr<VitalityInformer::Block> block_;
};

}  // namespace talvo
