// "layer_positions.xml": entries by lower-cased element name, container
// items, shadows folded into offsets, and files that do not load.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "studio/kiln_game/LayerPositions.h"
#include "support/core_fixture.h"

namespace layer_positions_test {

using core_test::TempFolder;
using talvo::kiln_game::LayerPositions;
using talvo::kiln_game::NamedProperties;

namespace {

std::optional<std::string> param(const NamedProperties& entry, const std::string& key) {
  std::string value;
  if (!entry.get_string(key, value)) return std::nullopt;
  return value;
}

void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

const char* const fixture = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <Cup_1 position="10; 20" layer="front"/>
  <cup_1_shadow position="14; 26"/>
  <Shelf position="0; 0">
    <container items="jar;box;lid"/>
  </Shelf>
  <lamp_shadow position="1; 1"/>
  <vase position="5; 5" note="first"/>
  <vase position="6; 7" note="second"/>
  <rug position="not a pair"/>
  <rug_shadow position="3; 4"/>
  <DOOR position="-5; 12"/>
  <door_shadow position="-9; 2"/>
</root>
)";

}  // namespace

TEST(LayerPositions, EntriesAreFoundByTheirLowerCaseNames) {
  TempFolder folder;
  write(folder / "layer_positions.xml", fixture);
  LayerPositions positions;
  ASSERT_TRUE(positions.load(folder.path(), true));

  NamedProperties cup;
  ASSERT_TRUE(positions.get("cup_1", cup));
  EXPECT_EQ(cup.name(), "cup_1");
  EXPECT_EQ(param(cup, "position"), "10; 20");
  EXPECT_EQ(param(cup, "layer"), "front");
  EXPECT_FALSE(positions.get("Cup_1", cup)) << "names are stored in lower case";

  NamedProperties shelf;
  ASSERT_TRUE(positions.get("shelf", shelf));
  EXPECT_EQ(param(shelf, "container_items"), "jar;box;lid");

  NamedProperties vase;
  ASSERT_TRUE(positions.get("vase", vase));
  EXPECT_EQ(param(vase, "note"), "second") << "the last element of a name wins";
}

TEST(LayerPositions, ShadowsFoldIntoOffsetsOfTheirEntries) {
  TempFolder folder;
  write(folder / "layer_positions.xml", fixture);
  LayerPositions positions;
  ASSERT_TRUE(positions.load(folder.path(), true));
  NamedProperties entry;
  ASSERT_TRUE(positions.get("cup_1", entry));
  EXPECT_EQ(param(entry, "shadow_offset"), "4; 6");
  ASSERT_TRUE(positions.get("door", entry));
  EXPECT_EQ(param(entry, "shadow_offset"), "-4; -10");
  ASSERT_TRUE(positions.get("rug", entry));
  EXPECT_EQ(param(entry, "shadow_offset"), std::nullopt)
      << "an unreadable position gives no offset";
  for (const char* gone : {"cup_1_shadow", "lamp_shadow", "rug_shadow", "door_shadow"})
    EXPECT_FALSE(positions.get(gone, entry))
        << gone << ": every shadow entry goes, with or without a base";
  EXPECT_EQ(positions.entries().size(), 5u);

  // Without folding both stay and no offset is made.
  ASSERT_TRUE(positions.load(folder.path(), false));
  ASSERT_TRUE(positions.get("cup_1_shadow", entry));
  ASSERT_TRUE(positions.get("cup_1", entry));
  EXPECT_EQ(param(entry, "shadow_offset"), std::nullopt);
}

TEST(LayerPositions, FilesThatDoNotLoadLeaveNoEntries) {
  TempFolder folder;
  write(folder / "layer_positions.xml", fixture);
  LayerPositions positions;
  ASSERT_TRUE(positions.load(folder.path(), true));

  const char* const bad[] = {nullptr, "<other><cup position=\"1; 1\"/></other>",
                             "<root><cup position=\"1; 1\"/></rot>",
                             "<root><cup position=\"1; 1\"/>"};
  for (const char* text : bad) {
    TempFolder other;
    if (text) write(other / "layer_positions.xml", text);
    EXPECT_FALSE(positions.load(other.path(), true)) << (text ? text : "no file");
    EXPECT_TRUE(positions.entries().empty());
  }

  TempFolder empty_root;
  write(empty_root / "layer_positions.xml", "<root/>");
  EXPECT_TRUE(positions.load(empty_root.path(), true));
  EXPECT_TRUE(positions.entries().empty());
}

}  // namespace layer_positions_test
