#pragma once
// The scene-object types of the level files ("object_type"), in the order in
// which a type is matched (exactly), each with the class that it makes, and
// the classes the hidden-objects scene builder adds beside them. A class is
// made only once the library that builds it has bound it.

#include <array>
#include <string_view>

namespace tables {

struct SceneObjectType {
    std::string_view type;       // the level's "object_type"
    std::string_view class_name; // the scene object class it makes
};

inline constexpr std::array<SceneObjectType, 19> scene_object_types{{
    {"image", "RenderableSceneObject"},
    {"material", "MaterialSceneObject"},
    {"text", "TextSceneObject"},
    {"circles", "CirclesSceneObject"},
    {"object_in_hand", "ObjectInHandSceneObject"},
    {"button", "ButtonSceneObject"},
    {"container", "ContainerSceneObject"},
    {"item_by_name", "ItemByNameSceneObject"},
    {"item_by_type", "ItemByTypeSceneObject"},
    {"item_by_contour", "ItemByContourSceneObject"},
    {"phantom_owner", "PhantomOwnerSceneObject"},
    {"ultra_violet", "UltraVioletSceneObject"},
    {"darkness", "DarknessSceneObject"},
    {"inventory_item", "InventoryItemSceneObject"},
    {"global_inventory_item", "GlobalInventoryItemSceneObject"},
    {"camera", "CameraSceneObject"},
    {"grasscutter", "GrassCutterSceneObject"},
    {"print_password_holder", "NotePadPrintPasswordHolderSceneObject"},
    {"find_differencies", "FindDifferenciesSceneObject"},
}};

// The type of an object whose settings name none.
inline constexpr std::string_view default_scene_object_type = "image";

// The other classes the scene builders make: the service objects, the task
// lists, the click penalty and the multi-object groups.
inline constexpr std::array<std::string_view, 11> scene_service_classes{{
    "SoundsSceneObject",
    "LanternSceneObject",
    "UltraVioletLanternSceneObject",
    "BlinksSceneObject",
    "NecessaryObjectsByNameSceneObject",
    "Ambrith3NecessaryObjectsByNameSceneObject",
    "NecessaryObjectsByTypeSceneObject",
    "NecessaryObjectsByContourSceneObject",
    "ClickPenaltySceneObject",
    "MultiItemByNameSceneObject",
    "OVNecessaryObjectsByNameSceneObject",
}};

} // namespace tables
