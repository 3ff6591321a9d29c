#pragma once
// Input masks: the hit shapes of scene objects, one bit per pixel, made
// from the alpha of the pictures under the scene's "inputs/" folder. A mask
// is a resource of the application's resource manager; the picture is held
// only while the mask is built, and a changed file builds a new mask.
// Pixels are read one by one through ReadPixel: a mask gives no pixel
// pointer when locked.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Image.h"
#include "framework/graphics/ResourceImage.h"
#include "game/world/scene/SceneServices.h"

namespace Kiln {
class MemoryImage;
}

namespace talvo::kiln_game::kv_engine {

class InputMaskImage : public Kiln::Image {
public:
    InputMaskImage() = default;
    ~InputMaskImage() override;

    // The mask object alone; the bits are not counted.
    int GetMemorySize() override;
    // Keeps the rectangle and gives no pixels.
    void do_lock(Lock& lock, const Kiln::IntRect& rect, int mode) override;
    // Opaque black on a solid pixel, transparent elsewhere and outside.
    Kiln::Color ReadPixel(int x, int y) override;

    // Rebuilds the mask from the picture: solid where the alpha is not 0.
    void init(Kiln::Image& picture);
    // Opaque black on the solid pixels; null for a mask without pixels.
    std::shared_ptr<Kiln::MemoryImage> to_memory_image() const;
    bool solid(int x, int y) const;
    const std::vector<std::uint32_t>& bits() const { return bits_; }

private:
    std::vector<std::uint32_t> bits_;
};

class ResourceInputMask : public Kiln::ResourceImage {
public:
    // Builds the mask from the picture of the name, when there is one.
    ResourceInputMask(const std::string& path, const std::string& options);
    ~ResourceInputMask() override;

    static const char* type_name() { return "talvo::kiln_game::kv_engine::input_mask_image"; }

    std::uint32_t size() const override;
    bool is_empty() const override;
    bool is_used() const override;
    // Builds a new mask from the picture as it is now (none when it is
    // gone), then runs the reload callbacks.
    void reload() override;

    const std::shared_ptr<InputMaskImage>& mask() const { return mask_; }

private:
    std::shared_ptr<InputMaskImage> mask_;
};

class ResourceInputMaskLoader : public talvo::resources::ResourceLoader {
public:
    std::shared_ptr<talvo::resources::Resource> load(const std::string& path, const std::string& options) override;
};

// Registers the loader under ResourceInputMask::type_name().
void register_input_mask_loader(talvo::resources::ResourceManager& manager);

// The mask of the name from the application's resource manager; empty when
// there is no picture. Without an application or its resource manager it
// throws talvo::Exception; without the loader, the manager's LoadError.
std::shared_ptr<InputMaskImage> get_input_mask(const std::string& name);

// The scenes' resource sets read their input masks through get_input_mask.
class ApplicationInputMasks : public InputMaskLoaderFace {
public:
    std::shared_ptr<Kiln::Image> load_input_mask(const std::string& path) override { return get_input_mask(path); }
};

} // namespace talvo::kiln_game::kv_engine
