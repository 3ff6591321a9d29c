// The texts that several units share, and the engine's text variables.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/logic/EngineTexts.h"
#include "tables/StringKeys.h"

namespace shared_texts_test {

namespace {

TEST(SharedTexts, EachConstantHoldsItsText)
{
    // The literals repeat the values on purpose: comparing a constant with itself would prove
    // nothing.
    const struct {
        std::string constant;
        const char* text;
    } cases[] = {
        {tables::common_property_manager_id, "common_property_manager_id"},
        {tables::lang_property_manager_id, "lang_property_manager_id"},
        {tables::property_view_string, "string"},
        {tables::property_view_bool, "bool"},
        {tables::property_view_integer, "integer"},
        {tables::property_view_float, "float"},
        {tables::property_view_color, "color"},
        {tables::property_view_position, "position"},
        {tables::normal_cursor, "normal"},
        {tables::in_hint_mark, "in_hint"},
        {tables::tutorial_container_hint, "tutorial_container_hint"},
        {tables::resource_folder_description, "common.xml"},
        {tables::scenario_root, "root/kv_engine/scenario"},
        {tables::main_menu_root, "root/gui/main_menu"},
        {tables::insert_page_entry, "Insert Page"},
        {tables::delete_page_entry, "Delete Page"},
    };
    // Collects the texts to show that no two constants share one. The table has 16 rows, so the
    // set must end with 16 entries; a repeated text would leave 15.
    std::set<std::string> distinct;
    for (const auto& c : cases) {
        EXPECT_EQ(c.constant, c.text);
        distinct.insert(c.constant);
    }
    EXPECT_EQ(distinct.size(), std::size(cases));
}

TEST(SharedTexts, TheAssumedItemInHandIsOneEmptyTextAtFirst)
{
    // The function returns a reference to one shared string, so a change made through it must show
    // in the next call.
    std::string& assumed = talvo::kiln_game::kv_engine::assumed_item_in_hand();
    EXPECT_EQ(assumed, "");
    assumed = "key";
    EXPECT_EQ(talvo::kiln_game::kv_engine::assumed_item_in_hand(), "key");
    // The string outlives this test. Left as "key", it would break the first expectation when the
    // test is repeated in the same process.
    assumed.clear();
}

} // namespace

} // namespace shared_texts_test
