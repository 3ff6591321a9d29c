#pragma once
// Translation of SDL keys to virtual-key codes.

#include <cstdint>

namespace platform {

// The virtual-key code of an SDL key code (SDL_Keycode), 0 when it has none.
// Left and right modifier keys give the common code (VK_SHIFT, VK_CONTROL,
// VK_MENU), as key messages carry it.
int vk_from_sdl_key(std::int32_t sdl_keycode);
// True for keys whose messages carry the extended-key bit.
bool is_extended_sdl_key(std::int32_t sdl_keycode);

} // namespace platform
