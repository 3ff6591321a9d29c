#pragma once
// Lua "Properties": typed reads of a property holder's values for scripts,
// each kept in a cache of its kind and refreshed by a value updater bound
// to the property, so editors and reloads reach the script. Lua
// "PropertiesArray": rows of texts parsed from a property's array form.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripting/bindings/LuaValueTypes.h"

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game {

class LuaPropertiesArray {
public:
    using Rows = std::vector<std::vector<std::string>>;

    LuaPropertiesArray() = default;
    explicit LuaPropertiesArray(Rows rows) : rows_(std::move(rows)) {}

    // The number of rows.
    int width() const { return static_cast<int>(rows_.size()); }
    // The number of texts in the first row; 0 without rows.
    int height() const { return rows_.empty() ? 0 : static_cast<int>(rows_.front().size()); }
    // Both indexes from 1; the empty text outside the rows.
    std::string value(int row, int column) const;

    void set_rows(Rows rows) { rows_ = std::move(rows); }
    const Rows& rows() const { return rows_; }

private:
    Rows rows_;
};

// Where the value choosers of the editors go (the developer tools'
// registry): the holder's set id, the property, the ";" list and the three
// option flags. Empty while the editor tools are off.
using LuaSelecterSink = std::function<void(const std::string& set_id, const std::string& name, const std::string& items,
                                           const std::array<bool, 3>& flags)>;
// Installs the sink and returns the one before.
LuaSelecterSink set_lua_selecter_sink(LuaSelecterSink sink);

class LuaProperties {
public:
    // Reads through the holder, which it keeps alive; without a holder every
    // read gives its default.
    explicit LuaProperties(std::shared_ptr<properties::PropertyHolder> holder);
    ~LuaProperties();
    LuaProperties(const LuaProperties&) = delete;
    LuaProperties& operator=(const LuaProperties&) = delete;

    // The first read of a name fixes its default; later reads return the
    // cached value, which the property's updater keeps current.
    float number(const std::string& name, float default_value);
    bool boolean(const std::string& name, bool default_value);
    std::string string(const std::string& name, const std::string& default_value);
    // Stored as whole numbers: the default is rounded half away from zero.
    math::PositionF position(const std::string& name, const math::PositionF& default_value);
    math::DimensionsI dimensions(const std::string& name, const math::DimensionsI& default_value);
    LuaColor color(const std::string& name, const LuaColor& default_value);
    // Parsed from the property's text (empty by default), re-read whenever
    // the property changes.
    std::shared_ptr<LuaPropertiesArray> array(const std::string& name);

    // A chooser of the ";"-separated values for the property, through the
    // selecter sink when there is one.
    void set_selecter(const std::string& name, const std::string& items, const std::array<bool, 3>& flags);

    const std::shared_ptr<properties::PropertyHolder>& holder() const { return holder_; }

    struct Caches;

private:
    std::shared_ptr<properties::PropertyHolder> holder_;
    std::shared_ptr<Caches> caches_;
};

} // namespace talvo::kiln_game
