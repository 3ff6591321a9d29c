/*
 * Turns a mini-game kind into a scene object in two steps: the kind selects a class name, and the
 * class name selects a bound creator function. Binding has to come first, because create throws
 * for a class that has no creator. Both bind_ and make rely on creator() returning null to tell
 * that a class is unbound.
 */
#include "game/logic/MiniGameCreation.h"

#include <algorithm>
#include <utility>

#include "game/logic/MiniGameCreationTesting.h"
#include "tables/MiniGameKinds.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// Asked for the kinds outside the table. Empty for the whole run: nothing in
// the program assigns it.
mini_game_testing::CreationHook& creation_hook()
{
    static mini_game_testing::CreationHook hook;
    return hook;
}

bool is_table_class(std::string_view class_name)
{
    return class_name == tables::default_mini_game_class ||
           std::any_of(tables::mini_game_kinds.begin(), tables::mini_game_kinds.end(),
                       [&](const tables::MiniGameKind& row) { return row.class_name == class_name; });
}

} // namespace

MiniGameClassMissing::MiniGameClassMissing(std::string_view kind, std::string_view class_name)
{
    // The kind "x" with the class "Y" reads: Mini game kind "x": its class Y is not built into the
    // program.
    std::string text = "Mini game kind \"";
    text.append(kind).append("\": its class ").append(class_name).append(" is not built into the program");
    set_message(text);
}

MiniGameCreators& MiniGameCreators::instance()
{
    static MiniGameCreators creators;
    return creators;
}

void MiniGameCreators::bind_(std::string_view class_name, MiniGameCreator create)
{
    // Refusing unknown names here exposes a misspelt class at binding time; create could never ask
    // for it.
    if (!is_table_class(class_name))
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The class is no mini game class");
    if (creator(class_name))
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The mini game class is bound already");
    // The binding keeps a view and not a copy, so the text of the class name must outlive this
    // object; a string literal does.
    bindings_.push_back(Binding{class_name, create});
}

MiniGameCreator MiniGameCreators::creator(std::string_view class_name) const
{
    const auto binding =
        std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding& b) { return b.class_name == class_name; });
    return binding == bindings_.end() ? nullptr : binding->create;
}

std::shared_ptr<logic::BaseSceneObject> MiniGameCreators::make(std::string_view kind, std::string_view class_name,
                                                               const std::string& name) const
{
    const MiniGameCreator create = creator(class_name);
    if (!create)
        TALVO_THROW(MiniGameClassMissing(kind, class_name));
    return create(name);
}

std::shared_ptr<logic::BaseSceneObject> MiniGameCreators::create(const std::string& kind, const std::string& name) const
{
    if (name.empty())
        return nullptr;
    // A kind found in the table ends here, by an object or by a throw, so the hook cannot replace
    // a table kind.
    for (const tables::MiniGameKind& row : tables::mini_game_kinds)
        if (row.kind == kind)
            return make(kind, row.class_name, name);
    if (const auto& hook = creation_hook()) {
        if (auto object = hook(kind, name))
            return object;
    }
    return make(kind, tables::default_mini_game_class, name);
}

std::shared_ptr<logic::BaseSceneObject> create_mini_game_object(const std::string& kind, const std::string& name)
{
    return MiniGameCreators::instance().create(kind, name);
}

namespace mini_game_testing {

// Handing back the former hook lets a test put it back when it ends.
CreationHook set_creation_hook(CreationHook hook) { return std::exchange(creation_hook(), std::move(hook)); }

} // namespace mini_game_testing

} // namespace talvo::kiln_game::kv_engine
