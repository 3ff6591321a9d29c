#pragma once
// A map from objects to a flag, keyed by identity and kept in the order the
// objects were added: the order of the clicks, which is also the order of
// the saved records, so a record written twice is the same both times.
// Lookups compare owners, so an entry is found whatever pointer to the
// same object asks.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace talvo::kiln_game::kv_engine {

template <class Object, class Value = bool>
class ObjectsInFlight {
public:
    using Entry = std::pair<Object, Value>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    void clear() noexcept { entries_.clear(); }

    iterator find(const Object& object) { return std::find_if(entries_.begin(), entries_.end(), same_as(object)); }
    const_iterator find(const Object& object) const
    {
        return std::find_if(entries_.begin(), entries_.end(), same_as(object));
    }
    std::size_t count(const Object& object) const { return find(object) != end() ? 1 : 0; }

    // The object's value; a new object is added last with a default value.
    Value& operator[](const Object& object)
    {
        const auto found = find(object);
        if (found != end())
            return found->second;
        return entries_.emplace_back(object, Value{}).second;
    }

    // Removes the object's entry and says whether there was one.
    std::size_t erase(const Object& object)
    {
        const auto found = find(object);
        if (found == end())
            return 0;
        entries_.erase(found);
        return 1;
    }

private:
    static auto same_as(const Object& object)
    {
        return
            [&object](const Entry& entry) { return !entry.first.owner_before(object) && !object.owner_before(entry.first); };
    }

    std::vector<Entry> entries_;
};

} // namespace talvo::kiln_game::kv_engine
