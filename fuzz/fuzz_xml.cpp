// The XML pull parser: every item of a file, with and without comments, in
// the detected encoding and in each forced one, checked item for item against
// the reference parser (its form before its fast paths).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/xml/XmlParser.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "support/framework/core/xml_reference_parser.h"

namespace fuzz_xml {

using xml_reference::Snapshot;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_xml)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_xml)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("input.xml", data, size);
    // -1 leaves the encoding to detection, and 0 to 2 are forced, so with both comment settings a
    // file is read up to eight times.
    for (int forced = -1; forced <= 2; ++forced)
        for (const bool comments : {false, true}) {
            // Both parsers are new in each pass, so no setting or position carries over.
            Kiln::XMLParser parser;
            xml_reference::ReferenceXmlParser reference;
            parser.AllowComments(comments);
            reference.AllowComments(comments);
            if (forced >= 0) {
                // The same number is cast to both enums, so their values must stay in step.
                parser.ForceEncoding(static_cast<Kiln::XMLParser::Encoding>(forced));
                reference.ForceEncoding(static_cast<xml_reference::ReferenceXmlParser::Encoding>(forced));
            }
            const bool opened = parser.OpenFile(path);
            if (opened != reference.OpenFile(path))
                std::abort();
            // When both refuse the file, the remaining passes are dropped too.
            if (!opened)
                return 0;
            Kiln::XMLElement element;
            Kiln::XMLElement expected;
            for (;;) {
                const bool got = parser.NextElement(&element);
                const bool wanted = reference.NextElement(&expected);
                // The call's result is part of the snapshot, so one parser stopping before the
                // other aborts here; line numbers are compared after the last call as well.
                if (Snapshot(got, element) != Snapshot(wanted, expected) ||
                    parser.GetCurrentLineNum() != reference.GetCurrentLineNum())
                    std::abort();
                if (!got)
                    break;
            }
            // The loop ends alike at the end of the file and at an error; these tell the two
            // apart.
            if (parser.HasFailed() != reference.HasFailed() || parser.GetErrorText() != reference.GetErrorText())
                std::abort();
        }
    return 0;
}

} // namespace fuzz_xml
