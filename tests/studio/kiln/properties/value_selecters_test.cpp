// Value selecters: lists read from ";" texts, the registry by set id and
// property name, and the brace form of array values.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "studio/kiln/properties/ValueSelecters.h"

namespace value_selecters_test {

namespace {

using talvo::kiln::PropertyValueSelecterRegistry;
using talvo::properties::StringListPropertyValueSelecter;
using Values = std::vector<std::string>;

Values values_of(talvo::properties::PropertyValueSelecter* selecter) {
  auto* list = dynamic_cast<StringListPropertyValueSelecter*>(selecter);
  EXPECT_NE(list, nullptr);
  Values out;
  for (std::size_t i = 0; list && i < list->count(); ++i) out.emplace_back(list->value(i));
  return out;
}

TEST(ValueSelecters, AListTextGivesItsTrimmedValuesEmptyOnesIncluded) {
  const struct {
    const char* text;
    Values values;
  } cases[] = {
      {"left; center; right", {"left", "center", "right"}},
      {"a;;b", {"a", "", "b"}},
      {"  a \t;  b  ", {"a", "b"}},
      {"a;", {"a", ""}},
      {"", {""}},
      {"one two", {"one two"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(
        values_of(talvo::properties::make_strings_selecter(c.text, false, false, false).get()),
        c.values);
  }
  // A ready list is taken as it is.
  EXPECT_EQ(
      values_of(talvo::properties::make_strings_selecter_from_list({" a ", ""}, false, false, false)
                    .get()),
      (Values{" a ", ""}));
}

TEST(ValueSelecters, ListSelectersReportTheirFlagsAndRefuseAnIndexAtTheCount) {
  const auto made = talvo::properties::make_strings_selecter("x; y", true, false, true);
  auto& list = dynamic_cast<StringListPropertyValueSelecter&>(*made);
  EXPECT_TRUE(list.multi_value());
  EXPECT_FALSE(list.second_option());
  EXPECT_TRUE(list.third_option());
  EXPECT_TRUE(list.fourth_option());
  ASSERT_EQ(list.count(), 2u);
  try {
    list.value(2);
    FAIL() << "no exception";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
  }
}

TEST(ValueSelecters, TheRegistryKeepsOneSelecterPerSetAndNameAndExistsOnlyWhenCreated) {
  PropertyValueSelecterRegistry::destroy();
  EXPECT_EQ(PropertyValueSelecterRegistry::instance(), nullptr);
  PropertyValueSelecterRegistry* registry = PropertyValueSelecterRegistry::create();
  EXPECT_EQ(PropertyValueSelecterRegistry::instance(), registry);

  auto first = talvo::properties::make_strings_selecter("a", false, false, false);
  auto second = talvo::properties::make_strings_selecter("b", false, false, false);
  std::weak_ptr<talvo::properties::PropertyValueSelecter> first_alive = first;
  registry->set("root/menu", "align", std::move(first));
  EXPECT_EQ(values_of(registry->find("root/menu", "align")), Values{"a"});
  registry->set("root/menu", "align", second);
  EXPECT_EQ(registry->find("root/menu", "align"), second.get());
  EXPECT_TRUE(first_alive.expired());  // the replaced one is released
  EXPECT_EQ(registry->find("root/menu", "font"), nullptr);
  EXPECT_EQ(registry->find("root/other", "align"), nullptr);

  // A new registry starts empty.
  EXPECT_EQ(PropertyValueSelecterRegistry::create()->find("root/menu", "align"), nullptr);
  PropertyValueSelecterRegistry::destroy();
  EXPECT_EQ(PropertyValueSelecterRegistry::instance(), nullptr);
}

TEST(ValueSelecters, ArrayValuesAreBlocksOfItemsInBraces) {
  using Lists = std::vector<Values>;
  const struct {
    const char* text;
    Lists lists;
  } cases[] = {
      {"{{one}{two}}{{three}}", {{"one", "two"}, {"three"}}},
      {"{one}{two}", {{}, {}}},
      {"", {}},
      {"x {{a}} y", {{"a"}}},
      {"{{}}", {{""}}},
      {"{a}b}", {{}}},  // the closing brace after the block is outside it
      {"{{a}{b}", {}},  // an unclosed block gives nothing
      {"{a}}", {{}}},   // a closing brace at depth 0 is ignored
      // A later opening brace moves the start; after an item the next one
      // starts at the block's start.
      {"{{a{b}c}}", {{"b", "{a{b}c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Lists lists{{"stale"}};
    EXPECT_TRUE(talvo::properties::parse_brace_lists(c.text, lists));
    EXPECT_EQ(lists, c.lists);
  }
  // Inside one block, an item without its opening brace starts at the
  // block's start.
  Values list{"stale"};
  EXPECT_TRUE(talvo::properties::parse_brace_list("ab}{c}", list));
  EXPECT_EQ(list, (Values{"ab", "c"}));
}

}  // namespace

}  // namespace value_selecters_test
