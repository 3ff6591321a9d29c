#include "game/world/scene/ChangeableSpots.h"

#include <set>

#include "game/logic/ActionQueries.h"
#include "game/logic/PropertyLevels.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/EditorSelecters.h"
#include "talvo/Log.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {

namespace {

talvo::properties::PropertyManager* manager_of(const std::string& id)
{
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    return selecter ? selecter->find_property_manager(id) : nullptr;
}

void read_spots(const std::string& list, const std::string& path, const std::string& manager_id,
                std::map<std::string, std::string>& out, bool text_keys)
{
    std::set<std::string> names;
    split_into_set(names, list);
    for (const std::string& name : names) {
        talvo::properties::PropertyHolder holder(manager_of(manager_id), path + "/" + name);
        out[name] = holder.get_string("value", "");
        if (!text_keys)
            continue;
        // The property editor offers the skin's text keys for the value.
        if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance())
            registry->set(holder.id(), "value", talvo::kiln::SkinTextPropertyValueSelecter::create({}));
    }
}

} // namespace

std::shared_ptr<gui::DialogPageChangeableSpots> build_changeable_spots(const NamedProperties& packet)
{
    std::string prop_base;
    std::string manager_id;
    if (!packet.get_string("prop_base", prop_base) || !packet.get_string("property_manager_id", manager_id))
        return nullptr;
    auto spots = std::make_shared<gui::DialogPageChangeableSpots>();
    const std::string path = prop_base + "/changeable_spots";
    talvo::properties::PropertyHolder holder(manager_of(manager_id), path);
    const std::string images = holder.get_string("image", "");
    const std::string texts = holder.get_string("text", "");
    const std::string balloons = holder.get_string("baloon", "");
    read_spots(images, path + "/image", manager_id, spots->images, false);
    read_spots(texts, path + "/text", manager_id, spots->texts, true);
    read_spots(balloons, path + "/baloon", manager_id, spots->balloons, false);
    return spots;
}

} // namespace talvo::kiln_game::kv_engine
