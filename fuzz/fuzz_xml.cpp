// The XML pull parser: every item of a file, with and without comments.

#include <cstddef>
#include <cstdint>

#include "framework/core/xml/XmlParser.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("input.xml", data, size);
    for (const bool comments : {false, true}) {
        Kiln::XMLParser parser;
        parser.AllowComments(comments);
        if (!parser.OpenFile(path))
            return 0;
        Kiln::XMLElement element;
        while (parser.NextElement(&element)) {
        }
        parser.HasFailed();
        parser.GetErrorText();
        parser.GetCurrentLineNum();
    }
    return 0;
}
