#include "scripting/bindings/LuaProperties.h"

#include <cmath>
#include <map>

#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game {

namespace {

LuaSelecterSink& selecter_sink()
{
    static LuaSelecterSink sink;
    return sink;
}

} // namespace

LuaSelecterSink set_lua_selecter_sink(LuaSelecterSink sink)
{
    LuaSelecterSink previous = std::move(selecter_sink());
    selecter_sink() = std::move(sink);
    return previous;
}

std::string LuaPropertiesArray::value(int row, int column) const
{
    if (row < 1 || static_cast<std::size_t>(row) > rows_.size())
        return {};
    const std::vector<std::string>& texts = rows_[static_cast<std::size_t>(row) - 1];
    if (column < 1 || static_cast<std::size_t>(column) > texts.size())
        return {};
    return texts[static_cast<std::size_t>(column) - 1];
}

struct LuaProperties::Caches {
    std::map<std::string, float> numbers;
    std::map<std::string, bool> bools;
    std::map<std::string, std::string> strings;
    std::map<std::string, math::Point2<int>> positions;
    std::map<std::string, math::DimensionsI> dimensions;
    std::map<std::string, Kiln::Color> colors;
    std::map<std::string, std::shared_ptr<LuaPropertiesArray>> arrays;
};

namespace {

using Caches = LuaProperties::Caches;

// Writes a property's new values into its cache entry while the caches
// live; the property may outlive the script's properties object.
template <class T>
class CacheUpdater : public properties::PropertyValueUpdaterBase {
public:
    using Member = std::map<std::string, T> Caches::*;

    CacheUpdater(const std::shared_ptr<Caches>& caches, Member member, std::string name)
        : caches_(caches), member_(member), name_(std::move(name))
    {
    }

    void update(const std::string& text) override
    {
        const std::shared_ptr<Caches> caches = caches_.lock();
        if (!caches)
            return;
        T value{};
        if (properties::detail::convert_value(text, value))
            ((*caches).*member_)[name_] = value;
    }

private:
    std::weak_ptr<Caches> caches_;
    Member member_;
    std::string name_;
};

class ArrayUpdater : public properties::PropertyValueUpdaterBase {
public:
    explicit ArrayUpdater(const std::shared_ptr<LuaPropertiesArray>& array) : array_(array) {}

    void update(const std::string& text) override
    {
        if (const std::shared_ptr<LuaPropertiesArray> array = array_.lock()) {
            LuaPropertiesArray::Rows rows;
            properties::parse_brace_lists(text, rows);
            array->set_rows(std::move(rows));
        }
    }

private:
    std::weak_ptr<LuaPropertiesArray> array_;
};

template <class T>
properties::PropertyValueUpdaterPtr cache_updater(const std::shared_ptr<Caches>& caches,
                                                  std::map<std::string, T> Caches::*member, const std::string& name)
{
    return std::make_shared<CacheUpdater<T>>(caches, member, name);
}

int round_half_away(float value) { return static_cast<int>(std::lround(value)); }

} // namespace

LuaProperties::LuaProperties(std::shared_ptr<properties::PropertyHolder> holder)
    : holder_(std::move(holder)), caches_(std::make_shared<Caches>())
{
}

LuaProperties::~LuaProperties() = default;

float LuaProperties::number(const std::string& name, float default_value)
{
    if (const auto found = caches_->numbers.find(name); found != caches_->numbers.end())
        return found->second;
    float& entry = caches_->numbers[name];
    entry = default_value;
    if (holder_)
        entry = holder_->get_float(name, default_value, cache_updater(caches_, &Caches::numbers, name));
    return entry;
}

bool LuaProperties::boolean(const std::string& name, bool default_value)
{
    if (const auto found = caches_->bools.find(name); found != caches_->bools.end())
        return found->second;
    bool& entry = caches_->bools[name];
    entry = default_value;
    if (holder_)
        entry = holder_->get_bool(name, default_value, cache_updater(caches_, &Caches::bools, name));
    return entry;
}

std::string LuaProperties::string(const std::string& name, const std::string& default_value)
{
    if (const auto found = caches_->strings.find(name); found != caches_->strings.end())
        return found->second;
    std::string& entry = caches_->strings[name];
    entry = default_value;
    if (holder_)
        entry = holder_->get_string(name, default_value, cache_updater(caches_, &Caches::strings, name));
    return entry;
}

math::PositionF LuaProperties::position(const std::string& name, const math::PositionF& default_value)
{
    auto found = caches_->positions.find(name);
    if (found == caches_->positions.end()) {
        const math::Point2<int> rounded(round_half_away(default_value.x), round_half_away(default_value.y));
        math::Point2<int> value = rounded;
        if (holder_)
            value = properties::get_position(*holder_, name, rounded, cache_updater(caches_, &Caches::positions, name));
        found = caches_->positions.insert_or_assign(name, value).first;
    }
    return {static_cast<float>(found->second.x), static_cast<float>(found->second.y)};
}

math::DimensionsI LuaProperties::dimensions(const std::string& name, const math::DimensionsI& default_value)
{
    auto found = caches_->dimensions.find(name);
    if (found == caches_->dimensions.end()) {
        math::DimensionsI value = default_value;
        if (holder_)
            value =
                properties::get_dimensions(*holder_, name, default_value, cache_updater(caches_, &Caches::dimensions, name));
        found = caches_->dimensions.insert_or_assign(name, value).first;
    }
    return found->second;
}

LuaColor LuaProperties::color(const std::string& name, const LuaColor& default_value)
{
    auto found = caches_->colors.find(name);
    if (found == caches_->colors.end()) {
        Kiln::Color value(default_value.red, default_value.green, default_value.blue, default_value.alpha);
        if (holder_)
            value = properties::get_color(*holder_, name, value, cache_updater(caches_, &Caches::colors, name));
        found = caches_->colors.insert_or_assign(name, value).first;
    }
    const Kiln::Color& c = found->second;
    return LuaColor(c.mRed, c.mGreen, c.mBlue, c.mAlpha);
}

std::shared_ptr<LuaPropertiesArray> LuaProperties::array(const std::string& name)
{
    std::shared_ptr<LuaPropertiesArray>& entry = caches_->arrays[name];
    if (!entry) {
        entry = std::make_shared<LuaPropertiesArray>();
        if (holder_) {
            LuaPropertiesArray::Rows rows;
            properties::parse_brace_lists(holder_->get_string(name, "", std::make_shared<ArrayUpdater>(entry)), rows);
            entry->set_rows(std::move(rows));
        }
    }
    return entry;
}

void LuaProperties::set_selecter(const std::string& name, const std::string& items, const std::array<bool, 3>& flags)
{
    const LuaSelecterSink& sink = selecter_sink();
    if (sink && holder_ && holder_->properties())
        sink(holder_->id(), name, items, flags);
}

} // namespace talvo::kiln_game
