/*
 * Builds selecters from lists of texts and keeps selecters in a map looked up by set id, then
 * property name. Text goes through make_strings_selecter, which splits and trims it and passes the
 * vector on to make_strings_selecter_from_list. The registry is a single heap object behind a
 * static pointer that starts null, so create() has to run before instance() gives anything to
 * register with or search.
 */
#include "studio/kiln/properties/ValueSelecters.h"

#include <stdexcept>

namespace talvo::properties {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

const char* list_value(const std::vector<std::string>& values, std::size_t index) {
  if (index >= values.size()) throw std::out_of_range("invalid vector<T> subscript");
  return values[index].c_str();
}

const char* StringsContainerPropertyValueSelecter::value(std::size_t index) {
  return list_value(values_, index);
}

std::shared_ptr<PropertyValueSelecter> make_strings_selecter(const std::string& list_text,
                                                             bool multi_value, bool second_option,
                                                             bool third_option) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list_text.find(';', start);
    // With no further ';' the length is huge and substr cuts it at the text's end. A trailing ';'
    // leaves start at the size, which substr still accepts: "a; b;" gives "a", "b" and an empty
    // value.
    values.push_back(trimmed(list_text.substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return make_strings_selecter_from_list(values, multi_value, second_option, third_option);
}

std::shared_ptr<PropertyValueSelecter> make_strings_selecter_from_list(
    const std::vector<std::string>& values, bool multi_value, bool second_option,
    bool third_option) {
  return std::make_shared<StringsContainerPropertyValueSelecter>(values, multi_value, second_option,
                                                                 third_option);
}

}  // namespace talvo::properties

namespace talvo::kiln {

namespace {

PropertyValueSelecterRegistry*& registry_instance() {
  static PropertyValueSelecterRegistry* registry = nullptr;
  return registry;
}

}  // namespace

PropertyValueSelecterRegistry* PropertyValueSelecterRegistry::create() {
  // Deletes the previous registry first, so pointers to it from instance() are dangling after this
  // call.
  destroy();
  registry_instance() = new PropertyValueSelecterRegistry;
  return registry_instance();
}

PropertyValueSelecterRegistry* PropertyValueSelecterRegistry::instance() {
  return registry_instance();
}

void PropertyValueSelecterRegistry::destroy() {
  delete registry_instance();
  registry_instance() = nullptr;
}

void PropertyValueSelecterRegistry::set(
    const std::string& set_id, const std::string& name,
    std::shared_ptr<properties::PropertyValueSelecter> selecter) {
  selecters_[set_id][name] = std::move(selecter);
}

properties::PropertyValueSelecter* PropertyValueSelecterRegistry::find(
    const std::string& set_id, const std::string& name) const {
  // Searched with find because [] would add entries for unknown ids and cannot be used on a const
  // map.
  const auto set = selecters_.find(set_id);
  if (set == selecters_.end()) return nullptr;
  const auto found = set->second.find(name);
  // The pointer is not owning: it lasts while the registry or another shared_ptr holds the
  // selecter.
  return found == set->second.end() ? nullptr : found->second.get();
}

}  // namespace talvo::kiln
