/*
 * Saves a window's outer corner to the registry, moves a window back to it, and fits a window into
 * the desktop work area. Saving and restoring build the same key from the current screen shape, so
 * a position saved under one shape is not applied under the other. The window functions ask for
 * the rectangle afresh on each call and give up without moving anything when that fails.
 */
#include "studio/kiln/WindowPos.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "framework/core/app/App.h"
#include "platform/win/win_registry.h"
#include "platform/win/win_window.h"

namespace talvo::kiln {

namespace {

constexpr const char* window_pos_key = "Software\\Talvorin\\CommonParam\\AppPos";

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Blanks, then a decimal integer with an optional sign.
bool read_int(std::string_view& text, int& value) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  // std::from_chars takes a minus sign but no plus, so the plus is stepped over in a copy. The end
  // pointer still lies in text's buffer, so the distance from text.data() counts the plus as well.
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

}  // namespace

std::string window_pos_registry_key(bool wide_screen) {
  return std::string(window_pos_key) + (wide_screen ? "\\widescreen" : "\\3x4");
}

std::string window_pos_registry_key() {
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  return window_pos_registry_key(app && app->IsWideScreen());
}

void save_window_pos(platform::hwnd window) {
  platform::rect r;
  if (!platform::get_window_rect(window, r)) return;
  platform::registry_write_string(window_pos_registry_key(), "",
                                  std::to_string(r.left) + "; " + std::to_string(r.top));
}

void restore_window_pos(platform::hwnd window) {
  std::string text;
  if (!platform::registry_read_string(window_pos_registry_key(), "", text)) return;
  if (text.size() > 255) text.resize(255);
  platform::rect r;
  if (!platform::get_window_rect(window, r)) return;
  std::string_view rest = text;
  int left = 0;
  int top = 0;
  if (!read_int(rest, left) || rest.empty()) return;
  // For "120; 45" the first read leaves "; 45"; one character goes here and the second read skips
  // the blank.
  rest.remove_prefix(1);  // the separator, whatever it is
  if (!read_int(rest, top)) return;
  platform::set_window_pos(window, left, top, r.right - r.left, r.bottom - r.top);
}

void fit_window_to_work_area(platform::hwnd window) {
  platform::rect outer;
  platform::rect client;
  if (!platform::get_window_rect(window, outer) || !platform::get_client_rect(window, client))
    return;
  const platform::rect work = platform::get_work_area();
  const std::int64_t work_width = work.right - work.left;
  const std::int64_t work_height = work.bottom - work.top;
  const std::int64_t client_width = client.right - client.left;
  const std::int64_t client_height = client.bottom - client.top;
  // The frame keeps its size while the client area scales. A 1024x768 client in a 1040x807 window
  // has a 16x39 frame; in an 800x600 work area the first step gives 800 by 768 * 784 / 1024 + 39 =
  // 627, still too tall, so the second gives 1024 * 561 / 768 + 16 = 764 by 600.
  const std::int64_t frame_width = (outer.right - outer.left) - client_width;
  const std::int64_t frame_height = (outer.bottom - outer.top) - client_height;
  std::int64_t width = outer.right - outer.left;
  std::int64_t height = outer.bottom - outer.top;
  // Without a client area there is no aspect ratio to keep: only centre.
  if (client_width > 0 && client_height > 0) {
    if (work_width < width) {
      width = work_width;
      height =
          std::max<std::int64_t>(client_height * (work_width - frame_width) / client_width, 0) +
          frame_height;
    }
    if (work_height < height) {
      height = work_height;
      width =
          std::max<std::int64_t>(client_width * (work_height - frame_height) / client_height, 0) +
          frame_width;
    }
  }
  const std::int64_t left = work.left + (work_width - width) / 2;
  const std::int64_t top = work.top + (work_height - height) / 2;
  platform::set_window_pos(window, static_cast<int>(left), static_cast<int>(top),
                           static_cast<int>(width), static_cast<int>(height));
}

}  // namespace talvo::kiln
