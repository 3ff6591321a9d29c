/*
 * Keeps one animation in memory while users are counted, loading it for the first and letting go
 * of it after the last. A LoadingAnimationUse ties one count to its own lifetime, and the count
 * and the pointer change under the same lock.
 */
#include "game/logic/LoadingAnimation.h"

#include <utility>

#include "studio/kiln/ResourceA3d.h"

namespace talvo::kiln_game::kv_engine {

const std::string& SharedLoadingAnimation::path()
{
    static const std::string path = std::string("data") + "/loading/loading.a3d";
    return path;
}

SharedLoadingAnimation::SharedLoadingAnimation(Loader loader) : loader_(std::move(loader)) {}

SharedLoadingAnimation& SharedLoadingAnimation::instance()
{
    static SharedLoadingAnimation shared([](const std::string& file) { return talvo::kiln::load_a3d_animation(file); });
    return shared;
}

void SharedLoadingAnimation::add_user()
{
    // Loading under the lock keeps two simultaneous first users from both reading the file.
    std::lock_guard<std::mutex> guard(lock_);
    if (!animation_)
        animation_ = loader_(path());
    ++users_;
}

void SharedLoadingAnimation::remove_user() noexcept
{
    std::shared_ptr<Animation> released;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A surplus call is ignored, so the count never goes below zero.
        if (users_ == 0)
            return;
        if (--users_ == 0)
            released = std::move(animation_);
    }
    // The animation goes outside the lock: its textures may take time.
}

std::shared_ptr<SharedLoadingAnimation::Animation> SharedLoadingAnimation::animation() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return animation_;
}

std::int32_t SharedLoadingAnimation::users() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return users_;
}

// If add_user throws, the destructor does not run, so no uncounted user is removed.
LoadingAnimationUse::LoadingAnimationUse(SharedLoadingAnimation& shared) : shared_(shared) { shared_.add_user(); }

} // namespace talvo::kiln_game::kv_engine
