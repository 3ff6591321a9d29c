#pragma once
// The find-by-name list of the Ambrith3 layer: every name keeps a fixed
// place of its task context in the grid panel, so that a found name stays
// where it was, shown as taken, until a new name needs its place; a found
// object burns out where it lies and its name starts leaving the list after
// a short delay; the panel is refreshed when a listed object is shown or
// hidden. The places are saved after the list.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/world/services/NecessaryObjectsByNameSceneObject.h"

namespace talvo::kiln_game::kv_engine {

class Ambrith3NecessaryObjectsByNameSceneObject : public NecessaryObjectsByNameSceneObject {
public:
    // One place of the grid.
    struct NamePlace {
        std::string context;
        std::string name;
        std::wstring title;
        // False once the object was taken; the place shows the taken name
        // until it is reused.
        bool active = false;

        friend bool operator==(const NamePlace&, const NamePlace&) = default;
    };

    // Installs the maker of the grid panel (empty: none) and returns the
    // one before.
    static PanelMaker set_grid_panel_maker(PanelMaker maker);

    Ambrith3NecessaryObjectsByNameSceneObject();
    ~Ambrith3NecessaryObjectsByNameSceneObject() override;

    // uint32 0, the list's record, then the places of every context.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_game_attached() override;
    void on_game_detached() override;
    // The entry's place turns inactive with the object's current title.
    void on_entry_removed(std::size_t position) override;
    // The grid panel through the installed maker; NotInstalled without one.
    std::shared_ptr<NecessaryObjectsByNameControlFace> create_control() override;
    // A burn-out where the object lies; the target is not used.
    std::shared_ptr<TakeItemByNameRenderable>
    create_take_renderable(const Item& object, const Kiln::IntPoint& target_position, const IntSize& target_size) override;

    // The places of the current context.
    std::size_t places_count() const;
    // The shared empty place for a context without places; throws
    // std::out_of_range "invalid vector<T> subscript" past the end.
    const NamePlace& place_at(std::size_t index) const;
    // The place of the slot's name in its context, made when missing (over
    // the first inactive place, else at the end).
    std::size_t place_of(const NecessaryObjectByNameSlot& slot);

    const std::map<std::string, std::vector<NamePlace>>& name_places() const { return name_places_; }
    float remove_from_list_delay() const { return remove_from_list_delay_; }

    // "show_object" and "hide_object" of a listed name refresh the panel.
    void on_custom_action(const logic::BaseAction& action);

private:
    std::map<std::string, std::vector<NamePlace>> name_places_;
    float remove_from_list_delay_ = 0.0f;
    std::shared_ptr<logic::PacketActionRegistrator> custom_action_registrator_;
};

} // namespace talvo::kiln_game::kv_engine
