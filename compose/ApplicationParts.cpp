/*
 * Plugs the application layer's implementations into the interfaces through which the engine and
 * the animation layer reach it. InstallApplicationParts hands the adapter classes and the engine's
 * own part objects to setters, and ResetApplicationParts gives those same setters null. The
 * adapters hold no data: they forward to loaders, constructors or the registries of property
 * managers and value selecters, looked up at the moment of the call because a registry may not
 * exist. The engine setters receive plain pointers to objects with static storage, while the kiln
 * setters receive shared pointers. Resource loaders are registered separately, once a resource
 * manager is at hand.
 */
#include "compose/ApplicationParts.h"

#include <memory>
#include <string>

#include "framework/graphics/Image.h"
#include "game/engine/session/Ambrith3Game.h"
#include "game/logic/ActionNames.h"
#include "game/logic/ActionReader.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/PropertyEventsListener.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/SelecterRegistry.h"
#include "resources/ResourceManager.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationLoader.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/AnimationData.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/ResourceSound.h"
#include "studio/kiln/gui/SkinParts.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"

namespace compose {
namespace {

namespace kiln = talvo::kiln;
namespace a3d = talvo::kiln::a3d;

// Animation resources read through the animation layer's loader.
class A3dParts : public kiln::A3dResourceParts {
public:
    std::shared_ptr<a3d::Animation> create_animation() override { return std::make_shared<a3d::Animation>(); }
    bool load_animation(a3d::Animation& animation, const std::string& path, int mode) override
    {
        return a3d::load_animation(animation, path, mode);
    }
    std::uint32_t memory_size(const a3d::Animation& animation) override
    {
        return static_cast<std::uint32_t>(animation.memory_size());
    }
};

// The skin's animation players.
class SkinAnimations : public kiln::SkinAnimationParts {
public:
    std::shared_ptr<a3d::AnimationRender> create_render(const std::shared_ptr<a3d::Animation>& animation) override
    {
        // A null animation gives a null player, so a caller never receives a player that was made
        // without an animation.
        if (!animation)
            return nullptr;
        // A new player is made on each call, so two skins can show the same animation with
        // separate players.
        auto render = std::make_shared<a3d::AnimationRender>();
        render->set_animation(animation);
        return render;
    }
};

// The skin's frame data of flip-book images.
class FrameData : public kiln::FrameDataParts {
public:
    std::shared_ptr<kiln::AnimationData> load_optimized(const std::string& path) override
    {
        auto data = std::make_shared<kiln::AnimationOptimizedData>();
        // A failed load discards the half-made object and answers null, so what is returned has
        // loaded successfully.
        if (!data->load(path))
            return nullptr;
        return data;
    }
    std::shared_ptr<kiln::AnimationData> regular_of_image(const Kiln::Image& image) override
    {
        return std::make_shared<kiln::AnimationRegularData>(image);
    }
    std::shared_ptr<kiln::AnimationData> regular(const talvo::math::Dimensions2<int>& size,
                                                 const talvo::math::Dimensions2<int>& grid) override
    {
        // The maths library's dimensions are repacked into two distinct types, so the frame size
        // and the grid cannot be swapped in the constructor: a size of 64 by 32 goes in as
        // FrameSize{64, 32}, ahead of the grid.
        return std::make_shared<kiln::AnimationRegularData>(kiln::FrameSize{size.width, size.height},
                                                            kiln::FrameGrid{grid.width, grid.height});
    }
};

// The engine's view of the application's registry of property managers.
class PropertyManagers : public talvo::kiln_game::kv_engine::PropertyManagerSelecterFace {
public:
    talvo::properties::PropertyManager* find_property_manager(const std::string& id) override
    {
        return talvo::kiln::property_manager_by_id(id);
    }
    void register_property_manager(const std::string& id, const std::string& file_path) override
    {
        // Registering needs the registry and throws a logic error without it, unlike
        // unregister_property_manager and holder, which accept its absence.
        selecter().register_property_manager(id, file_path);
    }
    void unregister_property_manager(const std::string& id) override
    {
        // Without a registry there is nothing to remove, so the call does nothing. This lets it
        // run after the registry has gone.
        if (kiln::PropertyManagerSelecter* instance = kiln::PropertyManagerSelecter::instance())
            instance->unregister_property_manager(id);
    }
    std::shared_ptr<talvo::properties::PropertyHolder> holder(const std::string& path,
                                                              const std::string& manager_id) override
    {
        kiln::PropertyManagerSelecter* instance = kiln::PropertyManagerSelecter::instance();
        // Null here means that there is no registry at all; otherwise the answer is whatever the
        // registry gives for the path and manager.
        return instance ? instance->property_holder(path, manager_id) : nullptr;
    }

private:
    static kiln::PropertyManagerSelecter& selecter()
    {
        kiln::PropertyManagerSelecter* instance = kiln::PropertyManagerSelecter::instance();
        // Turns a missing registry into a logic error carrying the source location, instead of a
        // null dereference on the return line.
        if (!instance)
            talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The application has no property manager selecter");
        return *instance;
    }
};

// The engine's view of the property window's selecter registry: it
// registers while the registry exists (design mode) and nothing otherwise.
class Selecters : public talvo::kiln_game::kv_engine::SelecterRegistryFace {
public:
    void set_conditions_selecter(const std::string& set_id, const std::string& key) override
    {
        // The argument of set is evaluated before set makes its own test, so this check keeps the
        // shared selecter from being fetched when there is no registry. The other setters of this
        // class test first for the same reason.
        if (registry())
            set(set_id, key, talvo::kiln_game::kv_engine::ConditionsPropertyValueSelecter::instance());
    }
    void set_scenes_selecter(const std::string& set_id, const std::string& key) override
    {
        if (registry())
            set(set_id, key, talvo::kiln_game::kv_engine::ScenesPropertyValueSelecter::instance());
    }
    void set_strings_selecter(const std::string& set_id, const std::string& key, const std::string& items,
                              const std::array<bool, 3>& flags) override
    {
        // The three flags are passed on by position, so their order in the array must match the
        // parameters of make_strings_selecter.
        if (registry())
            set(set_id, key, talvo::properties::make_strings_selecter(items, flags[0], flags[1], flags[2]));
    }
    void set_actions_selecter(const std::string& set_id, const std::string& key) override
    {
        if (registry())
            set(set_id, key, talvo::kiln_game::kv_engine::ActionsPropertyValueSelecter::instance());
    }
    void set_engine_selecter(const std::string& set_id, const std::string& key,
                             talvo::kiln_game::kv_engine::EngineSelecter kind, const std::array<bool, 3>& flags) override
    {
        if (registry())
            set(set_id, key, talvo::kiln_game::kv_engine::make_engine_selecter(kind, flags));
    }

private:
    // Looked up on each call and not stored, so a registry created or destroyed later is noticed.
    static kiln::PropertyValueSelecterRegistry* registry() { return kiln::PropertyValueSelecterRegistry::instance(); }
    // Takes the selecter by value, so a freshly made one is moved on into the registry and a
    // shared one only adds a reference.
    static void set(const std::string& set_id, const std::string& key,
                    std::shared_ptr<talvo::properties::PropertyValueSelecter> selecter)
    {
        if (kiln::PropertyValueSelecterRegistry* found = registry())
            found->set(set_id, key, std::move(selecter));
    }
};

// Built on first use and kept until the program exits, so the plain pointer given to the engine
// stays valid between install and reset.
Selecters& selecters()
{
    static Selecters registry;
    return registry;
}

PropertyManagers& property_managers()
{
    static PropertyManagers managers;
    return managers;
}

} // namespace

// Running this again replaces the three kiln parts with new objects, while the engine gets the
// same static adapters once more. A setter added here needs its null counterpart in
// ResetApplicationParts.
void InstallApplicationParts()
{
    namespace kv = talvo::kiln_game::kv_engine;
    kv::set_property_manager_selecter(&property_managers());
    kv::set_selecter_registry(&selecters());
    kv::set_design_mode_level_checks(&kv::level_design_checks());
    kv::set_action_list_reader(&kv::property_action_list_reader());
    kiln::set_a3d_resource_parts(std::make_shared<A3dParts>());
    kiln::set_skin_animation_parts(std::make_shared<SkinAnimations>());
    kiln::set_frame_data_parts(std::make_shared<FrameData>());
    kv::set_game_play_parts(&kv::scene_change_play_parts());
    kv::set_ambrith3_effect_parts(&kv::scene_change_effect_parts());
}

// Passing null drops the references installed for the kiln parts. The static adapters are not
// destroyed, so a later install can hand them out again.
void ResetApplicationParts()
{
    namespace kv = talvo::kiln_game::kv_engine;
    kv::set_property_manager_selecter(nullptr);
    kv::set_selecter_registry(nullptr);
    kv::set_design_mode_level_checks(nullptr);
    kv::set_action_list_reader(nullptr);
    kiln::set_a3d_resource_parts(nullptr);
    kiln::set_skin_animation_parts(nullptr);
    kiln::set_frame_data_parts(nullptr);
    kv::set_game_play_parts(nullptr);
    kv::set_ambrith3_effect_parts(nullptr);
}

// Works on the manager it is given and not on global state, so it has to run for each new resource
// manager. The composition code calls it after the image and font loaders, once the application
// has its registry.
void RegisterApplicationLoaders(talvo::resources::ResourceManager& manager)
{
    kiln::register_sound_loader(manager);
    // The loader is filed under the type name that ResourceA3d itself reports, which keeps the key
    // in step with the class.
    manager.register_loader(kiln::ResourceA3d::type_name(), std::make_shared<kiln::ResourceA3dLoader>());
}

} // namespace compose
