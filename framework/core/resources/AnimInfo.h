#pragma once
// Animation information of an image: the cels of a rows x columns image
// shown one after another.

#include <cstdint>
#include <vector>

namespace Kiln {

class AnimInfo {
public:
    enum AnimType : std::int32_t {
        AnimType_None = 0,
        AnimType_Once = 1,
        AnimType_PingPong = 2,
        AnimType_Loop = 3,
    };

    // Completes the record for a number of cels: builds the ping-pong frame
    // map, places the begin and end delays on the first and last frames and
    // adds up the total time.
    void Compute(std::int32_t numCels, std::int32_t beginFrameTime = 0, std::int32_t endFrameTime = 0);

    std::int32_t mAnimType = AnimType_None;
    std::int32_t mFrameDelay = 1; // ms per frame
    std::int32_t mNumCels = 1;
    std::vector<std::int32_t> mPerFrameDelay;
    std::vector<std::int32_t> mFrameMap;
    std::int32_t mTotalAnimTime = 0;
};

} // namespace Kiln
