#pragma once
// Creating mini-game scene objects by kind. The classes of the mini games
// (tables/MiniGameKinds.h) and the default mini game are bound here by the
// libraries that build them. A kind whose class is not bound cannot be
// created: asking for it throws, and never gives the default game instead.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/logic/BaseObjects.h"
#include "talvo/Exception.h"

namespace talvo::kiln_game::kv_engine {

// Makes a new object of one class, named after the mini game.
using MiniGameCreator = std::shared_ptr<logic::BaseSceneObject> (*)(const std::string& name);

// Thrown when a mini game's class is not built into the program.
class MiniGameClassMissing : public talvo::Exception {
public:
    MiniGameClassMissing(std::string_view kind, std::string_view class_name);
};

class MiniGameCreators {
public:
    MiniGameCreators() = default;
    MiniGameCreators(const MiniGameCreators&) = delete;
    MiniGameCreators& operator=(const MiniGameCreators&) = delete;

    // The program's set.
    static MiniGameCreators& instance();

    // Binds the class of that name (a class of the kinds' table, or the
    // default game's) to T, constructed from the mini game's name. Throws
    // std::logic_error for another name or a class bound twice.
    template <class T>
    void bind(std::string_view class_name)
    {
        static_assert(std::is_base_of_v<logic::BaseSceneObject, T>, "mini games are scene objects");
        bind_(class_name,
              [](const std::string& name) -> std::shared_ptr<logic::BaseSceneObject> { return std::make_shared<T>(name); });
    }

    // A new object of the kind named name. An empty name gives none,
    // whatever the kind. A kind of the table (compared exactly) gives its
    // class; any other kind, the empty one included, what the creation hook
    // makes, and without a hook or when it makes nothing, the default game.
    // Throws MiniGameClassMissing when the class to make is not bound.
    std::shared_ptr<logic::BaseSceneObject> create(const std::string& kind, const std::string& name) const;

    // The bound creator of the class; null when it is not bound.
    MiniGameCreator creator(std::string_view class_name) const;

private:
    struct Binding {
        std::string_view class_name;
        MiniGameCreator create;
    };

    void bind_(std::string_view class_name, MiniGameCreator create);
    std::shared_ptr<logic::BaseSceneObject> make(std::string_view kind, std::string_view class_name,
                                                 const std::string& name) const;

    std::vector<Binding> bindings_;
};

// MiniGameCreators::instance().create(kind, name).
std::shared_ptr<logic::BaseSceneObject> create_mini_game_object(const std::string& kind, const std::string& name);

} // namespace talvo::kiln_game::kv_engine
