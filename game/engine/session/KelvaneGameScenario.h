#pragma once
// The scenario: the game's list of scenes, read from the "scenes" element
// of "xml/scenario.xml" (each child one entry, its index the scene's index
// everywhere in the engine), and the factory that turns an entry into a
// built scene through the builder of its "type".
//
// create_scene may run on a scene preloading thread while the main thread
// uses the scenario: it only reads the entries and the builders, which
// change only through set_scenes and add_scene on the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/world/scene/SceneBuilder.h"
#include "studio/kiln/XmlDocument.h"

namespace talvo::kiln_game::logic {
class BaseScene;
}

namespace talvo::kiln_game::kv_engine {

class KelvaneGameScenario {
public:
    using Builder = logic::BaseSceneBuilderT<talvo::kiln::xml::Node>;
    using Builders = std::map<std::string, std::shared_ptr<Builder>>;

    static constexpr std::uint32_t no_scene = 0xFFFFFFFF;

    KelvaneGameScenario() = default;
    KelvaneGameScenario(const KelvaneGameScenario&) = delete;
    KelvaneGameScenario& operator=(const KelvaneGameScenario&) = delete;
    virtual ~KelvaneGameScenario();

    // Registers the builders again and takes copies of the element's
    // children as the entries; true.
    bool set_scenes(const talvo::kiln::xml::Node& scenes);
    std::uint32_t scene_count() const noexcept { return static_cast<std::uint32_t>(scenes_.size()); }
    // Throws std::out_of_range ("invalid vector<T> subscript") past the end.
    const talvo::kiln::xml::Node& scene_at(std::uint32_t index) const;
    // The first entry of exactly that name, or no_scene.
    std::uint32_t scene_index(const std::string& name) const;

    // The entry's scene built by the builder of its type: its level
    // properties loaded ("xml/levels/" + name + ".xml"), the scene made and
    // built. Empty for an index past the end, an entry without "type", a
    // type without a builder or a builder that refuses. An entry whose name
    // would lead out of the content tree throws std::invalid_argument.
    std::shared_ptr<logic::BaseScene> create_scene(std::uint32_t index) const;

    // Appends an entry of type "hidden_objects" with its name as
    // "objects_folder" to the file and to the list; returns its index.
    // The file is rewritten whole or not at all: when it cannot be read, has
    // no "scenes" element or cannot be written, or the name is no plain
    // element name, nothing is appended and no_scene comes back (logged).
    std::uint32_t add_scene(const std::string& name);

    const Builders& builders() const noexcept { return builders_; }

protected:
    // The scene object of an entry (KelvaneScene).
    virtual std::shared_ptr<logic::BaseScene> create_scene_object(const talvo::kiln::xml::Node& entry) const;
    // "hidden_objects": HiddenObjectsSceneBuilder.
    virtual void register_builders(Builders& builders);

private:
    Builders builders_;
    std::vector<talvo::kiln::xml::Node> scenes_;
};

// The intermediate layer's scenario: Ambrith3Scene objects, and the
// intermediate builder under "hidden_objects".
class Ambrith3GameScenario : public KelvaneGameScenario {
public:
    ~Ambrith3GameScenario() override;

protected:
    std::shared_ptr<logic::BaseScene> create_scene_object(const talvo::kiln::xml::Node& entry) const override;
    void register_builders(Builders& builders) override;
};

// The level file of a scene: "xml/levels/" + name + ".xml".
std::string level_file_path(const std::string& scene);
// Reads the level file of every entry of the scenario's scenes element;
// talvo::ContentError names the first that is missing, cannot be read or
// does not parse: a scene without its level has neither objects nor a way
// on.
void check_scenario_levels(const talvo::kiln::xml::Node& scenes);

} // namespace talvo::kiln_game::kv_engine
