// Descriptor scripts (bitmap font descriptors): a parser with the "Define"
// command of the font descriptors, whose other commands convert each
// parameter the ways the font commands do.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/util/Strings.h"
#include "framework/core/xml/DescParser.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"

namespace fuzz_descriptor {
namespace {

class Parser : public Kiln::DescParserW {
public:
    bool HandleCommand(Kiln::ListDataElement& command) override
    {
        const auto& word = static_cast<const Kiln::SingleDataElementW&>(*command.Get(0)).mString;
        if (Kiln::WStringToUpper(word) == L"DEFINE")
            return Define(command);
        for (std::size_t i = 1; i < command.Size(); ++i) {
            const Kiln::DataElement* parameter = command.Get(i);
            std::wstring text;
            Kiln::ListDataElement list;
            std::vector<std::wstring> strings;
            std::vector<std::int32_t> ints;
            std::vector<double> numbers;
            ElementToString(parameter, text);
            ElementToList(parameter, list);
            ElementToStringList(parameter, strings);
            ElementToIntList(parameter, ints);
            ElementToDoubleList(parameter, numbers);
            ElementToText(parameter);
            if (!mError.empty())
                return false;
        }
        return true;
    }

private:
    // "Define" name value: a list is stored resolved, a name of a definition
    // as a copy of it, any other token as itself. A list definition is
    // copied through ElementToList, which counts the copy against the
    // parser's budget.
    bool Define(const Kiln::ListDataElement& command)
    {
        if (command.Size() != 3)
            return ReportError(L"Invalid Number of Parameters");
        const Kiln::DataElement* name = command.Get(1);
        if (name->mIsList)
            return ReportError(L"Invalid Name");
        const std::wstring& text = static_cast<const Kiln::SingleDataElementW&>(*name).mString;
        if (IsLiteral(text))
            return ReportError(L"Invalid Name");
        const Kiln::DataElement* value = command.Get(2);
        std::unique_ptr<Kiln::DataElement> stored;
        if (value->mIsList) {
            auto list = std::make_unique<Kiln::ListDataElement>();
            if (!ResolveValues(static_cast<const Kiln::ListDataElement&>(*value), *list))
                return false;
            stored = std::move(list);
        } else if (const Kiln::DataElement* definition =
                       LookupDefine(static_cast<const Kiln::SingleDataElementW&>(*value).mString)) {
            if (definition->mIsList) {
                auto list = std::make_unique<Kiln::ListDataElement>();
                if (!ElementToList(value, *list))
                    return false;
                stored = std::move(list);
            } else {
                stored = definition->Duplicate();
            }
        } else {
            stored = value->Duplicate();
        }
        mDefineMap[Kiln::WStringToUpper(text)] = std::move(stored);
        return true;
    }
};

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_descriptor)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_descriptor)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("font.txt", data, size);
    Parser parser;
    parser.LoadDescriptor(path);
    // The font reads its definitions back as text.
    for (const auto& [name, value] : parser.mDefineMap)
        parser.ElementToText(value.get());
    return 0;
}

} // namespace fuzz_descriptor
