// HTTP replies: the response parser takes them whole and in pieces; both
// ways must agree on the result and the body, and the body can never be
// longer than the reply.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/http/HttpResponseParser.h"
#include "fuzz_entry.h"

namespace fuzz_http_response {
namespace {

struct Parsed {
    int result;
    std::string body;
};

Parsed Parse(const char* data, std::size_t size, std::size_t piece)
{
    Kiln::HttpResponseParser parser;
    Parsed out{0, {}};
    for (std::size_t at = 0; at < size && !parser.Finished(); at += piece) {
        const std::size_t n = size - at < piece ? size - at : piece;
        parser.Feed(data + at, n, out.body);
    }
    parser.End();
    out.result = parser.Result();
    return out;
}

} // namespace

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_http_response)(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the size of the pieces the reply arrives in.
    const std::size_t piece = 1 + data[0] % 64;
    const char* reply = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    const Parsed whole = Parse(reply, length, length == 0 ? 1 : length);
    const Parsed pieces = Parse(reply, length, piece);
    if (whole.result != pieces.result || whole.body != pieces.body || whole.body.size() > length)
        std::abort();
    switch (whole.result) {
    case Kiln::HTTP_RESULT_DONE:
    case Kiln::HTTP_RESULT_NOT_FOUND:
    case Kiln::HTTP_RESULT_BAD_STATUS:
    case Kiln::HTTP_RESULT_BROKEN_RESPONSE:
        break;
    default:
        std::abort(); // the end of the connection always settles the reply
    }
    return 0;
}

} // namespace fuzz_http_response
