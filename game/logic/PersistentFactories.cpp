/*
 * Keeps two lists: the bindings from the table's class names to C++ types and makers, and the
 * factories registered now. Binding comes first and fills only the first list; registering walks
 * the name table, makes one factory per row whose class is bound and stores it in the second,
 * which unregistering empties from the back. The free functions at the end do this on the one
 * program-wide instance.
 */
#include "game/logic/PersistentFactories.h"

#include <algorithm>
#include <string>

#include "talvo/Exception.h"

namespace talvo::kiln_game {

PersistentFactories& PersistentFactories::instance()
{
    static PersistentFactories factories;
    return factories;
}

void PersistentFactories::bind_(std::string_view class_name, const std::type_info& type, Maker make)
{
    if (!registered_.empty())
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "Saved classes are bound before their factories register");
    const auto& names = tables::persistent_factory_names;
    const auto row = std::find_if(names.begin(), names.end(),
                                  [&](const tables::PersistentName& name) { return name.class_name == class_name; });
    if (row == names.end())
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The class has no persistent name");
    const bool bound = std::any_of(bindings_.begin(), bindings_.end(),
                                   [&](const Binding& binding) { return binding.class_name == class_name; });
    if (bound)
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The class is bound already");
    // Keeps the table's own class name rather than the caller's view, whose text may not live as
    // long.
    bindings_.push_back(Binding{row->class_name, &type, make});
}

void PersistentFactories::register_all()
{
    unregister_all();
    // At most one entry per table row is added, so storing an entry below never reallocates.
    registered_.reserve(tables::persistent_factory_names.size());
    try {
        for (const tables::PersistentName& name : tables::persistent_factory_names) {
            const auto binding = std::find_if(bindings_.begin(), bindings_.end(),
                                              [&](const Binding& b) { return b.class_name == name.class_name; });
            if (binding == bindings_.end())
                continue;
            // Only the engine and product groups set the name for writing; a row of another group
            // gets a factory and a null type, which tells unregister_all that there is no type to
            // undo.
            const bool written_under =
                name.group == tables::FactoryGroup::engine || name.group == tables::FactoryGroup::product;
            Registered entry{binding->make(), written_under ? binding->type : nullptr};
            entry.factory->register_name(std::string(name.name).c_str());
            registered_.push_back(std::move(entry));
            if (written_under)
                talvo::register_persistent_type(*binding->type, &registered_.back().factory->name());
        }
    } catch (...) {
        unregister_all();
        throw;
    }
}

void PersistentFactories::unregister_all() noexcept
{
    while (!registered_.empty()) {
        Registered& last = registered_.back();
        // The type goes first, while the factory whose name is passed here still exists.
        if (last.type)
            talvo::unregister_persistent_type(*last.type, &last.factory->name());
        registered_.pop_back(); // the factory's destructor unregisters its name
    }
}

std::vector<std::string_view> PersistentFactories::registered_names() const
{
    std::vector<std::string_view> names;
    names.reserve(registered_.size());
    for (const Registered& entry : registered_)
        names.push_back(entry.factory->name());
    return names;
}

void register_persistent_factories() { PersistentFactories::instance().register_all(); }

void unregister_persistent_factories() noexcept { PersistentFactories::instance().unregister_all(); }

} // namespace talvo::kiln_game
