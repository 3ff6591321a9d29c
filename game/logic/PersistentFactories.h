#pragma once
// The factories of the engine's and the product's saved classes, registered
// under the persistent names of tables/PersistentNames.h. Each class of the
// table is bound to its C++ class by the library that builds it; the program's
// start-up then registers every bound class, in the table's order, one
// factory instance per name (a class has its current name and, for the
// engine's classes, an older one that streams may still carry), and the exit
// unregisters them in the reverse order. Objects are written under the
// current name. A name whose class is not bound leads to no factory: a
// stream record of it is skipped and reads as null.

#include <cstddef>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "tables/PersistentNames.h"
#include "talvo/Factory.h"
#include "talvo/io/Object.h"

namespace talvo::kiln_game {

class PersistentFactories {
public:
    PersistentFactories() = default;
    PersistentFactories(const PersistentFactories&) = delete;
    PersistentFactories& operator=(const PersistentFactories&) = delete;
    ~PersistentFactories() { unregister_all(); }

    // The program's set.
    static PersistentFactories& instance();

    // Binds the table's class of that name (such as "KelvaneGame") to T.
    // Throws std::logic_error for a name outside the table, a class bound
    // twice, or a binding made while the factories are registered.
    template <class T>
    void bind(std::string_view class_name)
    {
        static_assert(std::is_base_of_v<talvo::io::Object, T>, "saved classes are talvo::io::Object classes");
        bind_(class_name, typeid(T), [] { return std::unique_ptr<AbstractFactory>(new talvo::Factory<T, 2>()); });
    }

    // Registers a factory for every name of a bound class, in the table's
    // order; registered factories are unregistered first.
    void register_all();
    // Unregisters them in the reverse order.
    void unregister_all() noexcept;

    // The names registered now, in order.
    std::vector<std::string_view> registered_names() const;

private:
    using Maker = std::unique_ptr<AbstractFactory> (*)();
    struct Binding {
        std::string_view class_name;
        const std::type_info* type;
        Maker make;
    };
    struct Registered {
        std::unique_ptr<AbstractFactory> factory;
        const std::type_info* type; // set for the name objects are written under
    };

    void bind_(std::string_view class_name, const std::type_info& type, Maker make);

    std::vector<Binding> bindings_;
    std::vector<Registered> registered_;
};

// The start-up step that registers the bound classes, and its undoing.
void register_persistent_factories();
void unregister_persistent_factories() noexcept;

} // namespace talvo::kiln_game
