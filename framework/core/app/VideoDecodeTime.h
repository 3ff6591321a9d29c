#pragma once
// The milliseconds spent decoding video during the current frame. Video
// images add to it; the application's frame statistics read it, keep its
// largest value and reset it every frame.

namespace Kiln {

int GetVideoDecodeTime();
void AddVideoDecodeTime(int milliseconds);
void ResetVideoDecodeTime();

} // namespace Kiln
