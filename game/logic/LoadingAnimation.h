#pragma once
// The loading animation that every LoadingProgressRenderable shares: the
// first renderable alive loads it, the destruction of the last one releases
// it, and a renderable made after that loads it again.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace talvo::kiln::a3d {
class Animation;
}

namespace talvo::kiln_game::kv_engine {

class SharedLoadingAnimation {
public:
    using Animation = talvo::kiln::a3d::Animation;
    // Reads the animation of a path; empty when the file cannot be read.
    using Loader = std::function<std::shared_ptr<Animation>(const std::string& path)>;

    // The data folder's "loading/loading.a3d".
    static const std::string& path();

    explicit SharedLoadingAnimation(Loader loader);
    SharedLoadingAnimation(const SharedLoadingAnimation&) = delete;
    SharedLoadingAnimation& operator=(const SharedLoadingAnimation&) = delete;

    // The program's one: it reads through the application's group resource
    // manager, and so throws std::runtime_error when there is none.
    static SharedLoadingAnimation& instance();

    // Counts a user and, while no animation is held, loads it. A file that
    // cannot be read leaves it empty, and the next user tries again. When
    // the loader throws, the user is not counted.
    void add_user();
    // Uncounts a user; the last one releases the animation.
    void remove_user() noexcept;

    std::shared_ptr<Animation> animation() const;
    std::int32_t users() const;

private:
    Loader loader_;
    mutable std::mutex lock_; // the loading screen draws on its own thread
    std::shared_ptr<Animation> animation_;
    std::int32_t users_ = 0;
};

// What a LoadingProgressRenderable holds for its lifetime: one user of the
// shared animation.
class LoadingAnimationUse {
public:
    explicit LoadingAnimationUse(SharedLoadingAnimation& shared = SharedLoadingAnimation::instance());
    ~LoadingAnimationUse() { shared_.remove_user(); }
    LoadingAnimationUse(const LoadingAnimationUse&) = delete;
    LoadingAnimationUse& operator=(const LoadingAnimationUse&) = delete;

    // Empty when the file could not be read.
    std::shared_ptr<SharedLoadingAnimation::Animation> animation() const { return shared_.animation(); }

private:
    SharedLoadingAnimation& shared_;
};

} // namespace talvo::kiln_game::kv_engine
