/*
 * Holds the cursor position and one byte per key in a heap block; set_key() and key_down() both
 * check the code with valid_key() first, so the array of 256 is not indexed outside its bounds.
 */
#include "studio/kiln_gui/controls/Input.h"

namespace talvo::kiln {

namespace {

bool valid_key(int key) { return key >= 0 && key < 256; }

}  // namespace

Input::Input() : block_(std::make_unique<Block>()) {}

Input::~Input() = default;

math::Point2<int> Input::cursor_position() const { return block_->cursor; }

void Input::set_cursor_position(const math::Point2<int>& position) { block_->cursor = position; }

void Input::move_cursor(const math::Point2<int>& movement) { block_->cursor += movement; }

void Input::set_key(int key, std::uint8_t state) {
  if (valid_key(key)) block_->keys[static_cast<std::size_t>(key)] = state;
}

bool Input::key_down(int key) const {
  return valid_key(key) && block_->keys[static_cast<std::size_t>(key)] == 1;
}

}  // namespace talvo::kiln
