/*
 * Gives each display-only control a private record that points back to it; the behaviour is all
 * Control's.
 */
#include "studio/kiln_gui/controls/BasicStatic.h"

namespace talvo::kiln {

struct BasicStatic::Impl {
  explicit Impl(BasicStatic* owner) : owner(owner) {}
  BasicStatic* owner;
};

BasicStatic::BasicStatic() : impl_(std::make_unique<Impl>(this)) {}

BasicStatic::BasicStatic(const std::string& path, const std::string& manager_id)
    : Control(path, manager_id), impl_(std::make_unique<Impl>(this)) {}

BasicStatic::BasicStatic(Control* parent, const std::string& path, const std::string& manager_id)
    : Control(parent, path, manager_id), impl_(std::make_unique<Impl>(this)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
BasicStatic::~BasicStatic() = default;

}  // namespace talvo::kiln
