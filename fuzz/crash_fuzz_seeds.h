#pragma once
// Seeds of the HTTP reply, map file and crash hand-off fuzz targets, for the
// seed writer: http_response_fuzz takes a piece-size byte and the reply,
// map_file_fuzz a report, a zero byte and the map, crash_handoff_fuzz the
// facts and the items the crash handler sends.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/crash/CrashReport.h"
#include "platform/crash/signals.h"

namespace fuzz_seeds {

inline std::vector<std::string> HttpResponseSeeds()
{
    const char* replies[] = {
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc",
        "HTTP/1.0 200 OK\r\n\r\nuntil the end",
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n",
        "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3;x=1\r\nabc\r\nA\r\n0123456789\r\n0\r\n\r\n",
    };
    std::vector<std::string> out;
    for (const char* reply : replies)
        out.push_back(std::string(1, '\x07') + reply);
    return out;
}

inline std::vector<std::string> MapFileSeeds()
{
    const std::string numbers = "    12 0001:00000010    13 0001:00000014    20 0001:00000030     7 0002:00000000";
    return {std::string("Logical Address: 0001:00000018\r\n") + '\0' +
                " 0001:00000010       _foo text\r\n"
                "Line numbers for a.obj(src\\foo.cpp) segment .text\r\n" +
                numbers + "\r\n"};
}

inline std::vector<std::string> CrashHandoffSeeds()
{
    platform::crash::facts f;
    f.signal = 11;
    f.code = 1;
    f.pc = 0x401000;
    f.unwound_count = 1;
    f.unwound[0] = f.pc;
    std::strcpy(f.system_name, "Linux");
    std::string bytes(reinterpret_cast<const char*>(&f), sizeof f);
    auto item = [&bytes](std::uint32_t tag, const std::string& value) {
        for (std::uint32_t v : {tag, static_cast<std::uint32_t>(value.size())})
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>(v >> (8 * i));
        bytes += value;
    };
    item(Kiln::CRASH_ITEM_MAPS, "00400000-00452000 r-xp 00000000 08:02 173521 /usr/bin/game\n");
    item(Kiln::CRASH_ITEM_PRODUCT_NAME, "Game");
    item(Kiln::CRASH_ITEM_DEMO_FILE, "crash.dmo");
    item(Kiln::CRASH_ITEM_FLAGS, "\x07");
    item(Kiln::CRASH_ITEM_END, "");
    return {bytes};
}

} // namespace fuzz_seeds
