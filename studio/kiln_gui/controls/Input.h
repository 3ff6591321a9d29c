#pragma once

// The GUI layer's input state: the cursor position in game coordinates and
// which virtual keys are held. The input processor owns one and keeps it up
// to date; every input event points at it.

#include <array>
#include <cstdint>
#include <memory>

#include "talvo/math/Point2.h"

namespace talvo::kiln {

class Input {
 public:
  // Cursor at (0, 0), every key up.
  Input();
  virtual ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  math::Point2<int> cursor_position() const;
  void set_cursor_position(const math::Point2<int>& position);
  // Adds a movement to the position.
  void move_cursor(const math::Point2<int>& movement);

  // Stores the byte of a virtual key (1 down, 0 up); codes outside 0..255
  // are ignored.
  void set_key(int key, std::uint8_t state);
  // Whether the key's byte is exactly 1; false for codes outside 0..255.
  bool key_down(int key) const;

 private:
  struct Block {
    math::Point2<int> cursor;
    std::array<std::uint8_t, 256> keys{};
  };
  std::unique_ptr<Block> block_;
};

}  // namespace talvo::kiln
