#pragma once
// Descriptor scripts: commands made of a command word and parameters that
// are numbers, quoted strings, names of definitions or parenthesised lists.
// The parser splits a file into commands, tokenises each into a tree of
// data elements and hands it to the subclass, which executes it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kiln {

class DataElement {
public:
    explicit DataElement(bool isList) : mIsList(isList) {}
    virtual ~DataElement() = default;
    // A deep copy.
    virtual std::unique_ptr<DataElement> Duplicate() const = 0;

    bool mIsList;

protected:
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
};

// One token, as written (quotes included).
class SingleDataElementW : public DataElement {
public:
    SingleDataElementW() : DataElement(false) {}
    explicit SingleDataElementW(std::wstring value) : DataElement(false), mString(std::move(value)) {}
    std::unique_ptr<DataElement> Duplicate() const override;

    std::wstring mString;
};

class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    // Drops this list's items and stores duplicates of the other's.
    ListDataElement& operator=(const ListDataElement& other);
    std::unique_ptr<DataElement> Duplicate() const override;

    std::size_t Size() const { return mElementVector.size(); }
    const DataElement* Get(std::size_t i) const { return mElementVector[i].get(); }
    DataElement* Get(std::size_t i) { return mElementVector[i].get(); }
    DataElement* Append(std::unique_ptr<DataElement> element);
    void Clear() { mElementVector.clear(); }

    std::vector<std::unique_ptr<DataElement>> mElementVector;
};

class DescParserW {
public:
    // Command separators (bits of mCmdSep).
    enum : int {
        CMDSEP_SEMICOLON = 1, // a ';' outside quotes ends a command
        CMDSEP_NO_INDENT = 2, // a line that starts without indentation begins a command
    };

    using DefinesMap = std::map<std::wstring, std::unique_ptr<DataElement>>;

    DescParserW() = default;
    virtual ~DescParserW();
    DescParserW(const DescParserW&) = delete;
    DescParserW& operator=(const DescParserW&) = delete;

    // Stores the text as the error text; false.
    virtual bool ReportError(const std::wstring& text);
    // The definition of a name (any case), or null.
    virtual DataElement* LookupDefine(const std::wstring& name);
    // Executes one command: item 0 is the command word, the rest its
    // parameters, unresolved.
    virtual bool HandleCommand(ListDataElement& command) = 0;

    // Reads and executes the whole file. False when it cannot be opened (the
    // error text stays empty) or when a command fails (the error text says
    // why); commands before a failing one have taken effect.
    bool LoadDescriptor(const std::string& fileName);
    // Tokenises one command and executes it.
    bool ParseCommand(const std::wstring& text);
    // Splits text from *position (0 when null) into tokens and nested lists.
    // Lists nest at most kMaxListDepth deep ("List Nesting Too Deep").
    bool SplitToList(const std::wstring& text, ListDataElement& list, bool expectListEnd, int* position);
    static constexpr int kMaxListDepth = 256;
    // Strips quotes, keeps literals and replaces names by duplicates of their
    // definitions, recursively. The result nests at most kMaxListDepth deep.
    bool ResolveValues(const ListDataElement& source, ListDataElement& values);
    // What resolving and converting values may build while one descriptor
    // loads (or in one call outside a load), counted in elements plus their
    // characters; beyond it the command fails with "Definition Expansion Too
    // Large", so definitions that use one another cannot grow without limit.
    static constexpr std::size_t kMaxResolvedSize = std::size_t{1} << 20;

    static bool IsLiteral(const std::wstring& token);
    static std::wstring StripQuotes(const std::wstring& token);

    std::wstring ElementToText(const DataElement* element);
    bool ElementToString(const DataElement* element, std::wstring& out);
    bool ElementToList(const DataElement* element, ListDataElement& out);
    bool ElementToStringList(const DataElement* element, std::vector<std::wstring>& out);
    bool ElementToIntList(const DataElement* element, std::vector<std::int32_t>& out);
    bool ElementToDoubleList(const DataElement* element, std::vector<double>& out);

    // Other names of the same operations.
    DataElement* LookupDefinition(const std::wstring& name) { return LookupDefine(name); }
    bool RunCommandText(const std::wstring& text) { return ParseCommand(text); }
    bool Tokenize(const std::wstring& text, ListDataElement& list) { return SplitToList(text, list, false, nullptr); }
    std::wstring ValueToText(const DataElement* element) { return ElementToText(element); }
    bool ResolveString(const DataElement* element, std::wstring& out) { return ElementToString(element, out); }
    bool ResolveList(const DataElement* element, ListDataElement& out) { return ElementToList(element, out); }
    bool ResolveStringList(const DataElement* element, std::vector<std::wstring>& out)
    {
        return ElementToStringList(element, out);
    }
    bool ResolveIntList(const DataElement* element, std::vector<std::int32_t>& out)
    {
        return ElementToIntList(element, out);
    }
    bool ResolveNumberList(const DataElement* element, std::vector<double>& out)
    {
        return ElementToDoubleList(element, out);
    }

    int mCmdSep = CMDSEP_SEMICOLON;
    std::wstring mError;
    std::int32_t mCurrentLineNum = 0; // line on which the command being read began
    std::wstring mCurrentLine;        // text of the command being read
    DefinesMap mDefineMap;            // upper-case names

private:
    bool ReadCommands(const std::wstring& chars);
    bool SplitToListAt(const std::wstring& text, ListDataElement& list, bool expectListEnd, int& pos, int depth);
    bool ResolveValuesAt(const ListDataElement& source, ListDataElement& values, int depth);
    bool ReportUndefined(const std::wstring& name);
    // Starts a budget of its own for a conversion called outside a load.
    void BeginResolution();
    // Counts size against the budget; false (error reported) beyond it.
    bool ChargeResolved(std::size_t size);

    bool mLoading = false;
    std::size_t mResolvedSize = 0; // built so far against kMaxResolvedSize
};

} // namespace Kiln
