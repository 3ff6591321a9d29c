/*
 * Runs descriptor text through the parser and compares what comes out: the commands handed over,
 * their line numbers, the error text and the converted values. Text goes into a file in a
 * temporary folder and is loaded from there. A recording subclass receives each finished command
 * and also fills the parser's definition map, which the lookup and conversion tests then read.
 * Other tests skip the file and call the splitting and conversion functions directly. Recorded
 * commands and definitions outlive a load, so a test that loads twice either clears the records or
 * looks only at the last one.
 */
#include <gtest/gtest.h>

#include "framework/core/util/Strings.h"
#include "framework/core/xml/DescParser.h"
#include "support/framework/core/TempFolder.h"

namespace desc_parser_test {

namespace {

using Kiln::DataElement;
using Kiln::ListDataElement;
using Kiln::SingleDataElementW;

// Records every command as text with its line, and knows "Define".
class TestParser : public Kiln::DescParserW {
public:
    bool HandleCommand(ListDataElement& command) override
    {
        // The cast needs the first element to be a single value, not a list. The parser ensures
        // this by rejecting text such as "(A) 1" with "Missing Command" before calling here.
        const std::wstring word = static_cast<SingleDataElementW*>(command.Get(0))->mString;
        // Recording comes before any failure, so a command that fails still shows up as the last
        // entry.
        commands.push_back(ElementToText(&command));
        lines.push_back(mCurrentLineNum);
        if (word == L"Fail")
            return ReportError(L"failed here");
        // The size counts the word itself: "Define", a name and one value. A "Define" of another
        // size is recorded and otherwise ignored.
        if (word == L"Define" && command.Size() == 3) {
            const DataElement* value = command.Get(2);
            std::unique_ptr<DataElement> stored;
            if (value->mIsList) {
                auto list = std::make_unique<ListDataElement>();
                // Names inside a list are replaced when the definition is made, so a later change
                // to them does not reach the stored list. If one cannot be resolved, the load
                // fails and nothing is stored.
                if (!ResolveValues(*static_cast<const ListDataElement*>(value), *list))
                    return false;
                stored = std::move(list);
            } else {
                stored = value->Duplicate();
            }
            // The upper-case key is what lets "sizes" find "Sizes". Defining a name again replaces
            // its earlier value.
            mDefineMap[Kiln::WStringToUpper(static_cast<SingleDataElementW*>(command.Get(1))->mString)] = std::move(stored);
        }
        return true;
    }

    std::vector<std::wstring> commands;
    std::vector<std::int32_t> lines;
};

// GoogleTest builds a new fixture for each test, so parser state is shared between loads within a
// test but not between tests.
class DescParserTest : public ::testing::Test {
protected:
    bool Load(const std::string& text)
    {
        temp.Write("desc.txt", text);
        return parser.LoadDescriptor(temp.Path("desc.txt"));
    }
    fwtest::TempFolder temp;
    TestParser parser;
};

TEST_F(DescParserTest, SemicolonsSeparateOutsideQuotes)
{
    ASSERT_TRUE(Load("A 1; B 'x;y' \"p;q\"; C"));
    EXPECT_EQ(parser.commands, (std::vector<std::wstring>{L"(A, 1)", L"(B, 'x;y', \"p;q\")", L"(C)"}));
    EXPECT_EQ(parser.mCurrentLine, L"");
    EXPECT_EQ(parser.mCurrentLineNum, 0);
}

TEST_F(DescParserTest, CommentsBlankLinesAndLineNumbers)
{
    ASSERT_TRUE(Load("# comment; Fail\r\n\r\n   \n  A 1,\n    2\n\tB (3 4)\n"));
    EXPECT_EQ(parser.commands, (std::vector<std::wstring>{L"(A, 1, 2, B, (3, 4))"}));
    EXPECT_EQ(parser.lines, std::vector<std::int32_t>{4});

    parser.commands.clear();
    parser.lines.clear();
    ASSERT_TRUE(Load("\n\nA 1\n  2;\nB;\n\n   ;  ;\n"));
    EXPECT_EQ(parser.commands, (std::vector<std::wstring>{L"(A, 1, 2)", L"(B)"}));
    EXPECT_EQ(parser.lines, (std::vector<std::int32_t>{3, 5}));
}

TEST_F(DescParserTest, UnindentedLinesStartCommandsWhenAsked)
{
    parser.mCmdSep = Kiln::DescParserW::CMDSEP_NO_INDENT;
    ASSERT_TRUE(Load("A 1\n  2\nB 3\n# note\nC"));
    EXPECT_EQ(parser.commands, (std::vector<std::wstring>{L"(A, 1, 2)", L"(B, 3)", L"(C)"}));
    EXPECT_EQ(parser.lines, (std::vector<std::int32_t>{1, 3, 5}));
}

TEST_F(DescParserTest, FirstFailingCommandStopsReading)
{
    EXPECT_FALSE(Load("A; Fail; B"));
    EXPECT_EQ(parser.commands, (std::vector<std::wstring>{L"(A)", L"(Fail)"}));
    EXPECT_EQ(parser.mError, L"failed here");
}

TEST_F(DescParserTest, MissingFileFailsWithoutMessage)
{
    // A leftover message shows that the load clears the error even when the file cannot be opened.
    parser.mError = L"old";
    EXPECT_FALSE(parser.LoadDescriptor(temp.Path("missing.txt")));
    EXPECT_EQ(parser.mError, L"");
}

TEST_F(DescParserTest, Utf16FilesInBothByteOrders)
{
    // "A 'ж'" in UTF-16, big-endian and little-endian.
    ASSERT_TRUE(Load(std::string("\xFE\xFF\0A\0 \0'\x04\x36\0'", 12)));
    // The literal is split after the mark because "A" is a hex digit and would otherwise be read
    // as part of the \xFE escape. The explicit length of 12, two for the mark and two for each of
    // five characters, keeps the embedded zero bytes.
    ASSERT_TRUE(Load(std::string("\xFF\xFE"
                                 "A\0 \0'\0\x36\x04'\0",
                                 12)));
    EXPECT_EQ(parser.commands, (std::vector<std::wstring>{L"(A, '\u0436')", L"(A, '\u0436')"}));
    // Without a mark, bytes are characters of the same value.
    ASSERT_TRUE(Load("B \xE6"));
    EXPECT_EQ(parser.commands.back(), L"(B, \u00E6)");
}

TEST_F(DescParserTest, SplitErrors)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* error;
    };
    const Case cases[] = {
        {L"A (1 2", L"Unterminated List"},         {L"A 1)", L"Unexpected List End"},
        {L"A b(1)", L"Unexpected List Start"},     {L"A 'x", L"Unterminated Single Quotes"},
        {L"A \"x", L"Unterminated Double Quotes"}, {L"(A) 1", L"Missing Command"},
    };
    for (const Case& c : cases) {
        // Clearing keeps the message of the previous case from passing for this one's.
        parser.mError.clear();
        EXPECT_FALSE(parser.ParseCommand(c.text)) << c.text;
        EXPECT_EQ(parser.mError, c.error) << c.text;
    }
    EXPECT_TRUE(parser.ParseCommand(L"  "));
    // Also shows that none of the failing texts above reached HandleCommand.
    EXPECT_TRUE(parser.commands.empty());
}

TEST_F(DescParserTest, HostileNestingFailsInsteadOfExhaustingTheStack)
{
    EXPECT_FALSE(Load("A " + std::string(1000000, '(')));
    EXPECT_EQ(parser.mError, L"List Nesting Too Deep");
    EXPECT_TRUE(parser.commands.empty());

    // Exactly the limit is accepted. The list formed by the command itself does not count towards
    // it.
    const int depth = Kiln::DescParserW::kMaxListDepth;
    EXPECT_TRUE(Load("A " + std::string(depth, '(') + "x" + std::string(depth, ')')));
    EXPECT_EQ(parser.commands.size(), 1u);
}

TEST_F(DescParserTest, DefinitionsThatKeepDoublingFailTheLoad)
{
    // Each definition uses the one before twice: 2^40 values if unchecked.
    std::string text = "Define D0 (1 1);";
    // D0 holds two values, D1 four, D2 eight, so a short text grows without bound unless expansion
    // is limited.
    for (int i = 1; i <= 40; ++i) {
        const std::string before = "D" + std::to_string(i - 1);
        text += "Define D" + std::to_string(i) + " (" + before + " " + before + ");";
    }
    EXPECT_FALSE(Load(text + "After"));
    EXPECT_EQ(parser.mError, L"Definition Expansion Too Large");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // reading stopped at a definition and "After" was not handled.
    EXPECT_EQ(parser.commands.back().rfind(L"(Define, D", 0), 0u);
    EXPECT_EQ(parser.LookupDefine(L"D40"), nullptr);

    // The next load has a budget of its own.
    EXPECT_TRUE(Load("Define D1 (D0 D0); After"));
    // D0 is still defined from the failed load, which is why D1 can use it here.
    EXPECT_EQ(parser.commands.back(), L"(After)");
}

TEST_F(DescParserTest, DefinitionsNestNoDeeperThanWrittenLists)
{
    const int depth = Kiln::DescParserW::kMaxListDepth;
    // A list as deep as a command may write, stored as a definition.
    const std::string deepest = "Define A " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";";
    // One list around the deepest definition still resolves; the second one in the next load is
    // too much.
    ASSERT_TRUE(Load(deepest + "Define B (A)"));
    EXPECT_FALSE(Load(deepest + "Define B ((A)); After"));
    EXPECT_EQ(parser.mError, L"List Nesting Too Deep");
    EXPECT_NE(parser.commands.back(), L"(After)");
}

TEST_F(DescParserTest, TokensKeepQuotesAndEscapes)
{
    ListDataElement list;
    // The unescaped text is A 'it''s' "a\"b" x\,y ((1,2),3). A backslash is dropped and the
    // character after it is kept as plain text, so "x\,y" stays one token. Doubled quotes stay
    // doubled until StripQuotes.
    ASSERT_TRUE(parser.SplitToList(L"A 'it''s' \"a\\\"b\" x\\,y ((1,2),3)", list, false, nullptr));
    ASSERT_EQ(list.Size(), 5u);
    EXPECT_EQ(parser.ElementToText(&list), L"(A, 'it''s', \"a\"b\", x,y, ((1, 2), 3))");
    EXPECT_EQ(Kiln::DescParserW::StripQuotes(L"'it''s'"), L"it's");
    EXPECT_EQ(Kiln::DescParserW::StripQuotes(L"plain'"), L"plain'");
    EXPECT_EQ(Kiln::DescParserW::StripQuotes(L"\"a'b\""), L"a'b");
    EXPECT_TRUE(Kiln::DescParserW::IsLiteral(L"-3"));
    EXPECT_TRUE(Kiln::DescParserW::IsLiteral(L"'s'"));
    EXPECT_FALSE(Kiln::DescParserW::IsLiteral(L"name"));
    EXPECT_FALSE(Kiln::DescParserW::IsLiteral(L""));
}

TEST_F(DescParserTest, EscapeInsideQuotesSurvivesCommandSplitting)
{
    // If the escaped quote ended the quoted text, the semicolon after y would split the command in
    // two.
    ASSERT_TRUE(Load("A 'x\\'y;z'; B"));
    EXPECT_EQ(parser.commands, (std::vector<std::wstring>{L"(A, 'x'y;z')", L"(B)"}));
}

TEST_F(DescParserTest, DefinitionsResolveInAnyCase)
{
    ASSERT_TRUE(Load("Define Sizes (10, 0x10, -3);\nDefine Face 'Arial';\nDefine Nested ((1 2) 3)"));
    ASSERT_NE(parser.LookupDefine(L"sizes"), nullptr);
    EXPECT_EQ(parser.LookupDefinition(L"FACE"), parser.LookupDefine(L"face"));

    SingleDataElementW sizes(L"sizes");
    std::vector<std::int32_t> ints;
    ASSERT_TRUE(parser.ElementToIntList(&sizes, ints));
    EXPECT_EQ(ints, (std::vector<std::int32_t>{10, 16, -3}));

    SingleDataElementW face(L"Face");
    std::wstring text;
    ASSERT_TRUE(parser.ElementToString(&face, text));
    EXPECT_EQ(text, L"Arial");
    SingleDataElementW quoted(L"'lit''eral'");
    ASSERT_TRUE(parser.ElementToString(&quoted, text));
    EXPECT_EQ(text, L"lit'eral");
    EXPECT_FALSE(parser.ElementToString(&sizes, text)); // a list definition

    ListDataElement list;
    ASSERT_TRUE(parser.ElementToList(&sizes, list));
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_FALSE(parser.ElementToList(&face, list));

    ListDataElement written;
    // SplitToList puts the written list inside the outer one as its only element, hence the Get(0)
    // below.
    ASSERT_TRUE(parser.SplitToList(L"(face, 'x', 7, sizes)", written, false, nullptr));
    ListDataElement resolved;
    ASSERT_TRUE(parser.ResolveValues(*static_cast<ListDataElement*>(written.Get(0)), resolved));
    // The quoted 'x' loses its quotes on resolving, while the value of Face comes out as it was
    // stored, quotes included. Sizes is inserted as a nested list with its numbers still in their
    // written form.
    EXPECT_EQ(parser.ElementToText(&resolved), L"('Arial', x, 7, (10, 0x10, -3))");

    std::vector<std::wstring> strings;
    SingleDataElementW nested(L"nested");
    EXPECT_FALSE(parser.ElementToStringList(&nested, strings)); // holds a list
    EXPECT_TRUE(strings.empty());
    EXPECT_FALSE(parser.ElementToStringList(&face, strings)); // single-valued: no message
}

TEST_F(DescParserTest, UndefinedNamesAreReported)
{
    ListDataElement written;
    ASSERT_TRUE(parser.SplitToList(L"(1 Missing)", written, false, nullptr));
    ListDataElement resolved;
    EXPECT_FALSE(parser.ResolveValues(*static_cast<ListDataElement*>(written.Get(0)), resolved));
    EXPECT_EQ(parser.mError, L"Unable to Dereference \"Missing\"");

    parser.mError.clear();
    SingleDataElementW missing(L"Other");
    std::vector<std::wstring> strings;
    EXPECT_FALSE(parser.ElementToStringList(&missing, strings));
    EXPECT_EQ(parser.mError, L"Unable to Dereference \"Other\"");
}

TEST_F(DescParserTest, NumberListConversions)
{
    struct Case {
        const wchar_t* list;
        bool ints;
        bool doubles;
    };
    // Hexadecimal is accepted for integers only and fractions for doubles only. A leading plus, an
    // exponent or a nested list fails both, and one bad element fails the whole list.
    const Case cases[] = {
        {L"(0x1F, -17, 3)", true, false}, {L"(+5)", false, false},  {L"(1.5, -.25)", false, true},
        {L"(2, 1e3)", false, false},      {L"((1))", false, false},
    };
    for (const Case& c : cases) {
        ListDataElement written;
        ASSERT_TRUE(parser.SplitToList(c.list, written, false, nullptr));
        std::vector<std::int32_t> ints;
        std::vector<double> doubles;
        EXPECT_EQ(parser.ElementToIntList(written.Get(0), ints), c.ints) << c.list;
        EXPECT_EQ(parser.ElementToDoubleList(written.Get(0), doubles), c.doubles) << c.list;
    }
    ListDataElement written;
    ASSERT_TRUE(parser.SplitToList(L"(1.5, -.25)", written, false, nullptr));
    std::vector<double> doubles;
    ASSERT_TRUE(parser.ResolveNumberList(written.Get(0), doubles));
    EXPECT_EQ(doubles, (std::vector<double>{1.5, -0.25}));
}

TEST(DataElements, CopiesAreDeep)
{
    ListDataElement a;
    a.Append(std::make_unique<SingleDataElementW>(L"x"));
    auto inner = std::make_unique<ListDataElement>();
    inner->Append(std::make_unique<SingleDataElementW>(L"y"));
    a.Append(std::move(inner));

    ListDataElement b;
    // An element already present shows that assignment replaces the contents: the size must become
    // 2, not 3.
    b.Append(std::make_unique<SingleDataElementW>(L"old"));
    b = a;
    ASSERT_EQ(b.Size(), 2u);
    // The change is made in the nested list, since a copy sharing only its inner elements would
    // pass a check at the top level.
    static_cast<SingleDataElementW*>(static_cast<ListDataElement*>(a.Get(1))->Get(0))->mString = L"changed";
    EXPECT_EQ(static_cast<SingleDataElementW*>(static_cast<ListDataElement*>(b.Get(1))->Get(0))->mString, L"y");
    std::unique_ptr<DataElement> copy = a.Duplicate();
    EXPECT_TRUE(copy->mIsList);
    EXPECT_EQ(static_cast<ListDataElement*>(copy.get())->Size(), 2u);
}

} // namespace

} // namespace desc_parser_test
