/*
 * Pins down the text helpers: conversion between wide and narrow text by code page, number
 * formatting, key replacement maps, GUID printing, trimming and splitting. A conversion to a
 * target string returns the number of characters written, or -1 with the target left as it was,
 * which is why the failure tests fill the target beforehand. Replacement goes through the map in
 * key order, and that order decides whether a key inside a replacement value is replaced in its
 * turn.
 */
#include "talvo/Text.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace text_test {

namespace {

TEST(TextConversion, EmptyInputFailsAndLeavesTarget) {
  std::string narrow = "keep";
  EXPECT_EQ(talvo::to_narrow(L"abc", 0, narrow, talvo::CP_ACP), -1);
  EXPECT_EQ(talvo::to_narrow(L"", narrow, talvo::CP_ACP), -1);
  EXPECT_EQ(talvo::to_narrow(static_cast<const wchar_t*>(nullptr), narrow, talvo::CP_ACP), -1);
  EXPECT_EQ(narrow, "keep");

  std::wstring wide = L"keep";
  EXPECT_EQ(talvo::to_wide("abc", 0, wide), -1);
  EXPECT_EQ(wide, L"keep");
  // This form returns the text itself and has no place for -1, so empty input gives an empty
  // string.
  EXPECT_EQ(talvo::to_wstring(""), L"");
}

TEST(TextConversion, UnsupportedCodePageFailsAndLeavesTarget) {
  std::string narrow = "keep";
  EXPECT_EQ(talvo::to_narrow(L"abc", narrow, 437), -1);
  EXPECT_EQ(narrow, "keep");
}

TEST(TextConversion, Cp1251RoundTripsEveryByte) {
  std::string all;
  // Zero is left out because the c_str() call below stops at the first zero character. That leaves
  // 255 bytes.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::wstring wide = talvo::to_wstring(all);
  ASSERT_EQ(wide.size(), all.size());
  std::string back;
  EXPECT_EQ(talvo::to_narrow(wide.c_str(), back, talvo::CP_ACP), 255);
  EXPECT_EQ(back, all);
}

TEST(TextConversion, Cp1251MapsKnownCharacters) {
  struct Case {
    unsigned char byte;
    wchar_t wide;
  };
  // The bytes are unsigned so that values above 0x7F fit the braces where char is signed. 0x98 has
  // no character in this code page and maps to the control code of the same value, so it still
  // converts both ways.
  const Case cases[] = {
      {'A', L'A'},    {0xC0, 0x0410}, {0xFF, 0x044F}, {0xA8, 0x0401}, {0xB8, 0x0451},
      {0x88, 0x20AC}, {0xB9, 0x2116}, {0x96, 0x2013}, {0xA0, 0x00A0}, {0x98, 0x0098},
  };
  for (const Case& c : cases) {
    const char byte = static_cast<char>(c.byte);
    std::wstring wide;
    EXPECT_EQ(talvo::to_wide(&byte, 1, wide), 1);
    EXPECT_EQ(wide, std::wstring(1, c.wide)) << int(c.byte);
    std::string narrow;
    EXPECT_EQ(talvo::to_narrow(&c.wide, 1, narrow, talvo::CP_1251), 1);
    EXPECT_EQ(narrow, std::string(1, byte)) << int(c.byte);
  }
}

TEST(TextConversion, UnrepresentableCharacterBecomesDefaultCharacter) {
  std::string narrow;
  // e acute, a CJK character, a surrogate pair and a code point above the BMP
  const wchar_t text[] = {L'x', 0x00E9, 0x4E2D, 0xD83D, 0xDE00, 0x1F600, L'y', 0};
  // Seven units go in and six characters come out, because the pair 0xD83D 0xDE00 is one character
  // and gives one question mark. 0x1F600 as a single unit needs a wchar_t wider than 16 bits.
  EXPECT_EQ(talvo::to_narrow(text, narrow, talvo::CP_ACP), 6);
  EXPECT_EQ(narrow, "x????y");
}

TEST(TextConversion, Utf8CodePage) {
  std::string narrow;
  const wchar_t text[] = {L'a', 0x0416, 0x20AC, 0xD83D, 0xDE00, 0x1F600, 0xDC00, 0};
  // Bytes by character: 1 + 2 + 3 + 4 + 4 + 3 = 17. The surrogate pair and the single unit 0x1F600
  // give the same four bytes, and the lone surrogate 0xDC00 becomes U+FFFD, which is EF BF BD.
  EXPECT_EQ(talvo::to_narrow(text, narrow, talvo::CP_UTF8), 17);
  EXPECT_EQ(narrow, "a\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(TextConversion, LongTextIsConvertedWhole) {
  const std::wstring wide(1 << 20, static_cast<wchar_t>(0x0416));
  std::string narrow;
  // 0x0416 lies six places after 0x0410, so its byte is 0xC0 + 6 = 0xC6. A result cut off at a
  // smaller buffer size would fail here.
  EXPECT_EQ(talvo::to_narrow(wide.data(), wide.size(), narrow, talvo::CP_ACP), 1 << 20);
  EXPECT_EQ(narrow, std::string(1 << 20, '\xC6'));
}

TEST(TextNumbers, ToStringIgnoresGlobalLocale) {
  // With this facet, a stream that follows the global locale would print -1,234,567.
  struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
  };
  // The global locale is shared by the whole process, so it is put back at the end. The checks in
  // between are EXPECT, which carry on after a failure and so reach that line. The locale owns the
  // new facet.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new Grouping));
  EXPECT_EQ(talvo::util::to_string(-1234567), "-1234567");
  EXPECT_EQ(talvo::util::to_string(0), "0");
  EXPECT_EQ(talvo::util::to_string(-2147483647 - 1), "-2147483648");
  std::locale::global(previous);
}

TEST(TextMaps, SetChainsAndReplaces) {
  talvo::TextMap map;
  map.set("%a%", "1").set("%b%", std::string("2")).set("%a%", "3");
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map["%a%"], "3");

  talvo::WTextMap wmap;
  wmap.set(L"%n%", 42u).set(std::wstring(L"%s%"), L"x").set(L"%t%", std::wstring(L"y"));
  EXPECT_EQ(wmap[L"%n%"], L"42");
  EXPECT_EQ(wmap[L"%s%"], L"x");
  EXPECT_EQ(wmap[L"%t%"], L"y");
}

TEST(TextMaps, ReplacesEveryOccurrence) {
  std::string text = "%n% of %n% (%who%)";
  talvo::replace_all_by_map(text, talvo::TextMap().set("%n%", "7").set("%who%", "me"));
  EXPECT_EQ(text, "7 of 7 (me)");

  std::wstring wtext = L"[%count%]";
  talvo::replace_all_by_map_w(wtext, talvo::WTextMap().set(L"%count%", 12u));
  EXPECT_EQ(wtext, L"[12]");
}

TEST(TextMaps, LaterKeyCompletesValueButEarlierKeyStays) {
  // "%A%" sorts before "%B%".
  std::string text = "<%A%>";
  // The pass for %A% gives <a=%B%>, and the later pass for %B% finds the key just inserted.
  talvo::replace_all_by_map(text, talvo::TextMap().set("%A%", "a=%B%").set("%B%", "b"));
  EXPECT_EQ(text, "<a=b>");

  text = "<%B%>";
  // The turn of %A% is over when %B% brings it into the text, so it stays.
  talvo::replace_all_by_map(text, talvo::TextMap().set("%A%", "a").set("%B%", "b=%A%"));
  EXPECT_EQ(text, "<b=%A%>");
}

TEST(TextMaps, ValueHoldingItsOwnKeyOrEmptyKeyEnds) {
  std::string text = "%x%-%x%";
  // The search resumes behind the inserted value. Starting again at its beginning would find %x%
  // inside the brackets without end.
  talvo::replace_all_by_map(text, talvo::TextMap().set("%x%", "[%x%]"));
  EXPECT_EQ(text, "[%x%]-[%x%]");

  text = "abc";
  // An empty string is found at every position, so the entry with the empty key is skipped and no
  // z appears.
  talvo::replace_all_by_map(text, talvo::TextMap().set("", "z").set("b", "bb"));
  EXPECT_EQ(text, "abbc");

  std::wstring wtext = L"aa";
  talvo::replace_all_by_map_w(wtext, talvo::WTextMap().set(L"a", L"aa").set(L"", L"q"));
  EXPECT_EQ(wtext, L"aaaa");
}

TEST(TextGuid, NullAndKnownGuids) {
  std::ostringstream out;
  talvo::guid_to_string(out, talvo::GUID{});
  EXPECT_EQ(out.str(), "{00000000-0000-0000-0000-000000000000}");

  talvo::GUID guid{0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};
  std::ostringstream out2;
  // Fields are padded with zeros to full width, as in 00DD, and the stream is returned so that
  // output can be chained.
  talvo::guid_to_string(out2, guid) << "!";
  EXPECT_EQ(out2.str(), "{6B29FC40-CA47-1067-B31D-00DD010662DA}!");
}

TEST(TextTrim, Cases) {
  const std::pair<std::string, std::string> cases[] = {
      {"  a b \t", "a b"}, {" \t\n\v\f\r", ""}, {"", ""}, {"x", "x"}, {"\r\nx\r\n", "x"},
  };
  for (const auto& [in, expected] : cases) {
    std::string text = in;
    talvo::trim(text);
    EXPECT_EQ(text, expected) << '"' << in << '"';
  }
}

TEST(TextSplit, KeepsEmptyPieces) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a,,b", {"a", "", "b"}}, {"", {""}}, {"a,", {"a", ""}}, {",", {"", ""}}, {"one", {"one"}},
  };
  for (const auto& [in, expected] : cases) {
    // The old entry shows that split replaces what the vector held. Two separators give three
    // pieces, and empty input gives one empty piece.
    std::vector<std::string> pieces = {"old"};
    talvo::split(in, ',', pieces);
    EXPECT_EQ(pieces, expected) << '"' << in << '"';
  }
}

}  // namespace

}  // namespace text_test
