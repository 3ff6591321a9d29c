#pragma once

// Value selecters: for a property whose values come from a known list, the
// code that reads it registers a selecter, and the developer property
// window offers the selecter's values in place of free text. The registry
// keeps them by property set id and property name; it exists only in
// design mode.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "studio/kiln/properties/ValueText.h"

namespace talvo::properties {

class PropertyValueSelecter {
 public:
  virtual ~PropertyValueSelecter() = default;
  // The property window tells the selecter that it touched the property of
  // the set; the context is the window's own. Nothing here.
  virtual void notify(const std::string& /*set_id*/, const std::string& /*name*/,
                      void* /*context*/) {}
};

// A selecter offering a list of texts.
class StringListPropertyValueSelecter : public PropertyValueSelecter {
 public:
  // Several values may be chosen.
  virtual bool multi_value() = 0;
  // Further option flags, reported to the property window as they are.
  virtual bool second_option() = 0;
  virtual bool third_option() = 0;
  // True in every list selecter of the program.
  virtual bool fourth_option() { return true; }
  // The number of values; a list that follows the running game is rebuilt
  // here.
  virtual std::size_t count() = 0;
  // The value at the index, valid until the list changes; an index at or
  // past the count throws std::out_of_range.
  virtual const char* value(std::size_t index) = 0;
};

// Values picked by an action in the game window.
class CustomPropertyValueSelecter : public PropertyValueSelecter {
 public:
  // Starts a selection from the property's current value text.
  virtual void start_selection(const std::string& value) = 0;
  virtual void end_selection() = 0;
  // Whether a value was chosen.
  virtual bool selected() = 0;
  // The chosen value text.
  virtual std::string selected_value() = 0;
  virtual bool cancelled() = 0;
};
// Edited text.
class TextPropertyValueSelecter : public PropertyValueSelecter {
 public:
  // The value text of the path, valid until the next call.
  virtual const char* text(const std::string& path) = 0;
  // Stores a new value text of the path; keep_document leaves the text's
  // document unwritten.
  virtual void set_text(const std::string& path, const std::string& text, bool keep_document) = 0;
};
// Marks a property whose value is an array (see parse_brace_lists).
class ArrayPropertyValueSelecter : public PropertyValueSelecter {};

// A list selecter over a fixed vector of texts.
class StringsContainerPropertyValueSelecter : public StringListPropertyValueSelecter {
 public:
  StringsContainerPropertyValueSelecter(std::vector<std::string> values, bool multi_value,
                                        bool second_option, bool third_option)
      : values_(std::move(values)),
        multi_value_(multi_value),
        second_option_(second_option),
        third_option_(third_option) {}

  bool multi_value() override { return multi_value_; }
  bool second_option() override { return second_option_; }
  bool third_option() override { return third_option_; }
  std::size_t count() override { return values_.size(); }
  const char* value(std::size_t index) override;

  const std::vector<std::string>& values() const { return values_; }

 private:
  std::vector<std::string> values_;
  bool multi_value_;
  bool second_option_;
  bool third_option_;
};

// The value at the index of a list selecter's vector; past the end throws
// std::out_of_range "invalid vector<T> subscript".
const char* list_value(const std::vector<std::string>& values, std::size_t index);

// A strings selecter over the ";"-separated values of the text, each
// trimmed of blanks; empty values stay ("a;;b" gives three values).
std::shared_ptr<PropertyValueSelecter> make_strings_selecter(const std::string& list_text,
                                                             bool multi_value, bool second_option,
                                                             bool third_option);
// The same over values taken as they are.
std::shared_ptr<PropertyValueSelecter> make_strings_selecter_from_list(
    const std::vector<std::string>& values, bool multi_value, bool second_option,
    bool third_option);

}  // namespace talvo::properties

namespace talvo::kiln {

class PropertyValueSelecterRegistry {
 public:
  // A new empty registry becomes the instance; the one before is deleted.
  static PropertyValueSelecterRegistry* create();
  // The registry, or null (outside design mode).
  static PropertyValueSelecterRegistry* instance();
  // Deletes the instance.
  static void destroy();

  // Registers the selecter for the set's property, replacing the one
  // there before.
  void set(const std::string& set_id, const std::string& name,
           std::shared_ptr<properties::PropertyValueSelecter> selecter);
  // The selecter of the set's property, or null.
  properties::PropertyValueSelecter* find(const std::string& set_id, const std::string& name) const;

 private:
  std::map<std::string, std::map<std::string, std::shared_ptr<properties::PropertyValueSelecter>>>
      selecters_;
};

}  // namespace talvo::kiln
