#include "game/world/scene/Ambrith3Scene.h"

#include <typeinfo>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseObjects.h"
#include "game/world/scene/Ambrith3InputHandler.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueText.h"
#include "talvo/Text.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

constexpr unsigned code_page = 1251;
const std::string drop_object = "drop_object";

bool starts_with(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

std::string point_text(const math::Point2<int>& p) { return std::to_string(p.x) + "; " + std::to_string(p.y); }

// Sets the property when the holder of the path has it.
void set_position(const std::string& path, const std::string& manager_id, const math::Point2<int>& position)
{
    talvo::kiln::KilnPropertyHolder holder(path, manager_id);
    properties::Properties* set = holder.properties();
    if (!set)
        return;
    if (properties::Property* property = set->property("position"))
        property->set_value(point_text(position));
}

bool read_position(const talvo::kiln::xml::Node& node, math::Point2<int>& out)
{
    const talvo::kiln::xml::Attribute* position = node.attribute("position");
    return position && parse_point_text(position->text(), out);
}

bool lists_drop_object(const talvo::kiln::xml::Node& node)
{
    const talvo::kiln::xml::Attribute* actions = node.attribute("actions");
    if (!actions)
        return false;
    std::string text;
    talvo::to_narrow(actions->value(), text, code_page);
    std::vector<std::string> items;
    talvo::kiln::split_list(items, text);
    for (const std::string& item : items)
        if (starts_with(item, drop_object))
            return true;
    return false;
}

// Two integers of a packet parameter; false when missing or fewer.
bool get_int_point(const NamedProperties& packet, const std::string& key, math::Point2<int>& out)
{
    std::string text;
    if (!packet.get_string(key, text))
        return false;
    const std::vector<int> numbers = talvo::kiln::parse_ints(text);
    if (numbers.size() < 2)
        return false;
    out = {numbers[0], numbers[1]};
    return true;
}

} // namespace

bool parse_point_text(const std::wstring& text, math::Point2<int>& out)
{
    std::string narrow;
    talvo::to_narrow(text.c_str(), narrow, code_page);
    const std::vector<int> numbers = talvo::kiln::parse_ints(narrow);
    if (numbers.size() < 2)
        return false;
    out = {numbers[0], numbers[1]};
    return true;
}

void shift_drop_object_positions(const talvo::kiln::xml::Node& node, const math::Point2<int>& offset, bool in_drop_list,
                                 const std::string& path, const std::string& manager_id)
{
    for (const talvo::kiln::xml::NodePtr& child : node.children) {
        if (!child)
            continue;
        const std::string child_path = path + "/" + child->name;
        if (in_drop_list) {
            math::Point2<int> position;
            if (starts_with(child->name, drop_object) && read_position(*child, position))
                set_position(child_path, manager_id, {position.x + offset.x, position.y + offset.y});
            continue;
        }
        shift_drop_object_positions(*child, offset, lists_drop_object(*child), child_path, manager_id);
    }
}

Ambrith3Scene::Ambrith3Scene() = default;

Ambrith3Scene::Ambrith3Scene(const std::string& name) : KelvaneScene(name) {}

Ambrith3Scene::~Ambrith3Scene() { registrator_.reset(); }

std::shared_ptr<logic::BaseInputHandler> Ambrith3Scene::create_input_handler()
{
    std::shared_ptr<logic::BaseInputHandler> made = KelvaneScene::create_input_handler();
    if (!made)
        return made;
    const logic::BaseInputHandler& handler = *made;
    if (typeid(handler) == typeid(KelvaneSceneInputHandler))
        return std::make_shared<Ambrith3InputHandler>();
    return made;
}

void Ambrith3Scene::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    KelvaneScene::save(stream);
}

void Ambrith3Scene::load(talvo::io::IStream& stream)
{
    std::uint32_t ignored = 0;
    stream.read_uint32(ignored);
    KelvaneScene::load(stream);
}

void Ambrith3Scene::on_game_attached()
{
    KelvaneScene::on_game_attached();
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::game_object_dispatcher(*this));
    registrator_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_custom_action(action); });
}

void Ambrith3Scene::on_game_detached()
{
    KelvaneScene::on_game_detached();
    registrator_.reset();
}

bool Ambrith3Scene::confirm(const std::string& text, const std::string& caption)
{
    const auto utf16 = [](const std::string& cp1251) {
        std::u16string out;
        for (wchar_t c : talvo::to_wstring(cp1251))
            platform::append_utf16(out, static_cast<char32_t>(c));
        return out;
    };
    return platform::message_box(nullptr, utf16(text), utf16(caption), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
           platform::IDYES;
}

void Ambrith3Scene::on_custom_action(const logic::BaseAction& action)
{
    if (action.key() != actions::custom_action)
        return;
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    if (packet.name() != "set_scene_objects_offset")
        return;
    math::Point2<int> offset;
    if (!get_int_point(packet, "offset", offset))
        return;
    // "Подтверждение" and "Вы действительно хотите сместить все объекты?" in code page 1251.
    if (!confirm("\xC2\xFB \xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xEE \xF5\xEE\xF2\xE8\xF2\xE5 "
                 "\xF1\xEC\xE5\xF1\xF2\xE8\xF2\xFC "
                 "\xE2\xF1\xE5 \xEE\xE1\xFA\xE5\xEA\xF2\xFB?",
                 "\xCF\xEE\xE4\xF2\xE2\xE5\xF0\xE6\xE4\xE5\xED\xE8\xE5"))
        return;
    talvo::kiln::xml::Document document;
    if (!document.load("xml/levels/" + name() + ".xml"))
        return;
    const std::string objects_path = "root/scenes/" + name() + "/objects";
    if (const talvo::kiln::xml::NodePtr objects = talvo::kiln::xml::select_node(document.nodes(), objects_path)) {
        for (const talvo::kiln::xml::NodePtr& child : objects->children) {
            math::Point2<int> position;
            if (child && read_position(*child, position))
                set_position(objects_path + "/" + child->name, name(), {position.x + offset.x, position.y + offset.y});
        }
    }
    if (const talvo::kiln::xml::NodePtr root = talvo::kiln::xml::select_node(document.nodes(), "root"))
        shift_drop_object_positions(*root, offset, false, "root", name());
    logic::game_object_dispatcher(*this).dispatch(logic::FlagAction(actions::restart_current_scene, false));
}

} // namespace talvo::kiln_game::kv_engine
