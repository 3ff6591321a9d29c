// Marked-up text: tags for colours, fonts and images, blocks placed on lines
// with wrapping at blanks and splitting of long words, line alignment and the
// cached layout.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "studio/kiln_gui/controls/TextMarkup.h"
#include "support/framework/graphics/graphics_recording.h"
#include "support/studio/kiln_gui/text_fonts.h"

namespace text_markup_test {

namespace {

using guitest::TestFont;
using talvo::kiln::TextMarkup;

const Kiln::Color kWhite(255, 255, 255, 255);

struct FontsByName : TextMarkup::FontLoader {
  std::map<std::string, std::shared_ptr<Kiln::Font>> fonts;
  std::vector<std::string> asked;
  std::shared_ptr<Kiln::Font> load(const std::string& name) override {
    asked.push_back(name);
    auto it = fonts.find(name);
    return it == fonts.end() ? nullptr : it->second;
  }
};

struct ImagesByName : TextMarkup::ImageLoader {
  std::map<std::string, std::shared_ptr<Kiln::Image>> images;
  std::shared_ptr<Kiln::Image> load(const std::string& name) override {
    auto it = images.find(name);
    return it == images.end() ? nullptr : it->second;
  }
};

// A block as "text@x,y" ("[image]@x,y" for an image, "{text}" without font).
std::string Describe(const TextMarkup::Block& block) {
  std::string text;
  if (block.image)
    text = "[image]";
  else {
    for (wchar_t c : block.text) text += static_cast<char>(c);
    if (!block.font) text = "{" + text + "}";
  }
  return text + "@" + std::to_string(block.x) + "," + std::to_string(block.y);
}

class TextMarkupTest : public ::testing::Test {
 protected:
  std::vector<std::string> Layout() {
    std::vector<std::string> out;
    for (const TextMarkup::Block& block : markup.blocks()) out.push_back(Describe(block));
    return out;
  }

  std::shared_ptr<TestFont> font = std::make_shared<TestFont>(20, 15, 10);
  TextMarkup markup;
};

TEST_F(TextMarkupTest, TheWorkedExampleLaysOutTwoLines) {
  markup.set_font(font);
  markup.set_max_width(100);
  markup.set_line_offset(4);
  markup.set_text(L"Go #color (FF00FF00)green #color 'default'\nend");

  const std::list<TextMarkup::Block>& blocks = markup.blocks();
  ASSERT_EQ(blocks.size(), 3u);
  auto it = blocks.begin();
  EXPECT_EQ(Describe(*it), "Go@0,15");
  EXPECT_EQ(it->color, kWhite);
  ++it;
  EXPECT_EQ(Describe(*it), "green@30,15");
  EXPECT_EQ(it->color, Kiln::Color(0, 255, 0, 255));
  EXPECT_EQ(it->line_width, 80);
  EXPECT_EQ(it->line_height, 20);
  ++it;
  EXPECT_EQ(Describe(*it), "end@0,39");
  EXPECT_EQ(it->color, kWhite);
  EXPECT_EQ(markup.dimensions(), (talvo::math::Dimensions2<int>{80, 44}));
}

TEST_F(TextMarkupTest, TagsAreReadOnlyInTheirExactForm) {
  struct Case {
    const wchar_t* text;
    std::vector<std::string> layout;
    std::uint32_t last_color;  // of the last block, AARRGGBB
  };
  const Case cases[] = {
      // No separator: the parenthesis is the skipped character.
      {L"#color(FF00FF00)x", {"#color(FF00FF00)x@0,15"}, 0xFFFFFFFF},
      // Either delimiter closes either opening.
      {L"#color 'FF0000FF)x", {"x@0,15"}, 0xFF0000FF},
      {L"#color (FF0000FF'x", {"x@0,15"}, 0xFF0000FF},
      // A parenthesis as the separator, then an apostrophe-quoted argument:
      // the parenthesis after the closing apostrophe stays text.
      {L"#color('FF00FF00')x", {")x@0,15"}, 0xFF00FF00},
      // Blanks inside the argument vanish.
      {L"#color (FF 00 FF 00)x", {"x@0,15"}, 0xFF00FF00},
      {L"#colour (FF00FF00)x", {"#colour@0,15", "(FF00FF00)x@80,15"}, 0xFFFFFFFF},
      {L"#Color (FF00FF00)x", {"#Color@0,15", "(FF00FF00)x@70,15"}, 0xFFFFFFFF},
      // No closing delimiter before the end.
      {L"#color (FF00FF00", {"#color@0,15", "(FF00FF00@70,15"}, 0xFFFFFFFF},
      // The tag is the last thing: no skipped character.
      {L"a#color", {"a#color@0,15"}, 0xFFFFFFFF},
      {L"##color:(FF123456)x", {"#@0,15", "x@10,15"}, 0xFF123456},
      // Six digits: alpha 0.
      {L"#color (00FF00)x", {"x@0,15"}, 0x0000FF00},
      // Unreadable or too large: transparent black.
      {L"#color (zz)x", {"x@0,15"}, 0},
      {L"#color (1FFFFFFFF)x", {"x@0,15"}, 0},
      // Reading stops at the first character that is no digit.
      {L"#color (FF0000FFzz)x", {"x@0,15"}, 0xFF0000FF},
      {L"#color (FF0000FF)a#color ()b", {"a@0,15", "b@10,15"}, 0xFFFFFFFF},
      {L"#color (FF0000FF)a#color (default)b", {"a@0,15", "b@10,15"}, 0xFFFFFFFF},
  };
  markup.set_font(font);
  for (const Case& c : cases) {
    markup.set_text(c.text);
    EXPECT_EQ(Layout(), c.layout) << testing::PrintToString(std::wstring(c.text));
    ASSERT_FALSE(markup.blocks().empty());
    EXPECT_EQ(markup.blocks().back().color.ToInt(), c.last_color)
        << testing::PrintToString(std::wstring(c.text));
  }
}

TEST_F(TextMarkupTest, FontTagsGoThroughTheLoaderAndAnUnknownFontHidesTheText) {
  auto loader = std::make_shared<FontsByName>();
  auto big = std::make_shared<TestFont>(30, 25, 20);
  loader->fonts["big"] = big;
  markup.set_font(font);
  markup.set_font_loader(loader);

  markup.set_text(L"a#font (b i g)bb#font ()c#font (none)dd#font 'default'e");
  EXPECT_EQ(Layout(),
            (std::vector<std::string>{"a@0,25", "bb@10,25", "c@50,25", "{dd}@60,0", "e@60,25"}));
  EXPECT_EQ(loader->asked, (std::vector<std::string>{"big", "none"}));
  // The line sits on the bottom: height 30, width up to e's end.
  EXPECT_EQ(markup.dimensions(), (talvo::math::Dimensions2<int>{70, 30}));

  // Without a loader every named font is missing.
  markup.set_font_loader(nullptr);
  markup.set_text(L"#font (big)x");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"{x}@0,0"}));
  EXPECT_EQ(markup.dimensions(), (talvo::math::Dimensions2<int>{0, 0}));
}

TEST_F(TextMarkupTest, ImagesStandOnTheLineBottomAndMissingOnesVanish) {
  auto loader = std::make_shared<ImagesByName>();
  loader->images["coin"] = std::make_shared<graphics_recording::SizedImage>(16, 32);
  markup.set_font(font);
  markup.set_image_loader(loader);
  markup.set_line_offset(2);

  markup.set_text(L"ab#image (coin)c#image (none)d\nx");
  // The image raises the line to 32; text baselines sit 20 above its bottom.
  EXPECT_EQ(Layout(),
            (std::vector<std::string>{"ab@0,27", "[image]@20,0", "c@36,27", "d@46,27", "x@0,49"}));
  EXPECT_EQ(markup.blocks().front().line_height, 32);
  EXPECT_EQ(markup.dimensions(), (talvo::math::Dimensions2<int>{56, 54}));

  // An image that does not fit starts a new line without the word before it.
  markup.set_max_width(30);
  markup.set_text(L"ab#image (coin)c");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"ab@0,15", "[image]@0,22", "c@16,49"}));
}

TEST_F(TextMarkupTest, WordsWrapAtBlanksAndATaggedWordWrapsWhole) {
  markup.set_font(font);
  markup.set_max_width(70);

  markup.set_text(L"aaaa bb cc");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"aaaa@0,15", "bb@50,15", "cc@0,35"}));

  // A tag splits "bbcc" into two blocks; the word moves as one.
  markup.set_text(L"aaaa bb#color (FF000000)cc");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"aaaa@0,15", "bb@0,35", "cc@20,35"}));
  EXPECT_EQ(markup.dimensions(), (talvo::math::Dimensions2<int>{40, 40}));

  // The blank at the wrap disappears; leading blanks still shift the line.
  markup.set_text(L"  aaaaaaa b");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"aaaaaaa@0,15", "b@0,35"}));
  markup.set_max_width(100);
  markup.set_text(L"  ab");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"ab@20,15"}));
  EXPECT_EQ(markup.dimensions().width, 20);
}

TEST_F(TextMarkupTest, AWordWiderThanTheLineIsSplitByCharacters) {
  markup.set_font(font);
  markup.set_line_offset(1);
  markup.set_max_width(50);
  // The word's own wrap first ends an empty line (line offset only).
  markup.set_text(L"abcdefghijkl");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"abcde@0,16", "fghij@0,38", "kl@0,59"}));

  // Narrower than one character: one character a line.
  markup.set_max_width(5);
  markup.set_line_offset(0);
  markup.set_text(L"abc");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"a@0,15", "b@0,35", "c@0,55"}));
  // The last character leaves no empty line behind it.
  EXPECT_EQ(markup.dimensions(), (talvo::math::Dimensions2<int>{10, 60}));

  // A word that follows on the line and is split there.
  markup.set_max_width(50);
  markup.set_text(L"ab#color (FF000000)cdefghi");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"ab@0,15", "cde@20,15", "fghi@0,35"}));
}

TEST_F(TextMarkupTest, ARunThatOnlyKerningMakesTooWideStillEnds) {
  // Each character is 10 wide alone, but every pair adds 10.
  font->pair_extra = 10;
  markup.set_font(font);
  markup.set_max_width(30);
  markup.set_text(L"abc de");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"abc@0,15", "de@0,35"}));
}

TEST_F(TextMarkupTest, LineBreaksAndNoWrapping) {
  markup.set_font(font);
  markup.set_line_offset(3);
  // Backslash + n is a line break too; two breaks leave a font-high line.
  markup.set_text(L"a\\n\nb");
  EXPECT_EQ(Layout(), (std::vector<std::string>{"a@0,15", "b@0,61"}));
  EXPECT_EQ(markup.dimensions(), (talvo::math::Dimensions2<int>{10, 66}));
  EXPECT_EQ(markup.text(), L"a\n\nb");

  markup.set_text(std::wstring(300, L'w') + L" " + std::wstring(300, L'v'));
  EXPECT_EQ(markup.dimensions(), (talvo::math::Dimensions2<int>{6010, 20}));

  // Nothing to draw: the layout stays empty but the size counts the lines.
  markup.set_text(L" \n #color (FF000000)");
  EXPECT_TRUE(markup.blocks().empty());
  EXPECT_EQ(markup.dimensions(), (talvo::math::Dimensions2<int>{0, 23}));
}

TEST_F(TextMarkupTest, LinesAlignInTheWidestLine) {
  markup.set_font(font);
  markup.set_text(L"abcd\nab\na");
  const std::vector<std::vector<std::string>> expected = {
      {"abcd@0,15", "ab@0,35", "a@0,55"},
      {"abcd@0,15", "ab@10,35", "a@15,55"},
      {"abcd@0,15", "ab@20,35", "a@30,55"},
  };
  for (int align = 0; align < 3; ++align) {
    markup.set_lines_h_align(align);
    EXPECT_EQ(Layout(), expected[static_cast<std::size_t>(align)]) << align;
  }
}

TEST_F(TextMarkupTest, DrawingUsesThePositionWithoutLayingOutAgain) {
  auto loader = std::make_shared<ImagesByName>();
  auto image = std::make_shared<graphics_recording::SizedImage>(8, 8);
  loader->images["i"] = image;
  graphics_recording::RecordingImage target(200, 200);
  target.names[image.get()] = "icon";
  Kiln::ImageGraphics g(&target);

  markup.set_font(font);
  markup.set_image_loader(loader);
  markup.set_text(L"#color (80102030)ab#image (i)#font (x)c");
  markup.set_position({100, 50});
  markup.draw(&g);
  const int measures = font->measures;
  ASSERT_EQ(font->drawn.size(), 1u);
  EXPECT_EQ(font->drawn[0].x, 100);
  EXPECT_EQ(font->drawn[0].y, 65);
  EXPECT_EQ(font->drawn[0].text, L"ab");
  EXPECT_EQ(font->drawn[0].color, Kiln::Color(0x10, 0x20, 0x30, 0x80));
  EXPECT_EQ(font->drawn[0].clip.width, 0);
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_NE(target.calls[0].find("icon at 120,62"), std::string::npos) << target.calls[0];

  markup.set_position({0, 0});
  font->drawn.clear();
  markup.draw(&g);
  EXPECT_EQ(font->measures, measures);
  ASSERT_EQ(font->drawn.size(), 1u);
  EXPECT_EQ(font->drawn[0].x, 0);

  // Any other setter lays the text out again.
  markup.set_color(kWhite);
  markup.draw(&g);
  EXPECT_GT(font->measures, measures);
}

}  // namespace

}  // namespace text_markup_test
