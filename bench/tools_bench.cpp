// The Lua class scan of the script chooser over a script folder's worth of
// text (declarations among ordinary code and comments), against
// Boost.Xpressive searching the same declarations.

#include <benchmark/benchmark.h>

#include <boost/xpressive/xpressive.hpp>

#include <set>
#include <string>

#include "game/logic/EngineSelecters.h"
#include "peer_support.h"

namespace {

// Yields 220 different class names: 200 scenes, and a puzzle for every tenth of them.
std::string script_text()
{
    std::string text;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "Scene" + std::to_string(i);
        // The apostrophe in the comment line is a trap for a scan that merely pairs quotes. The
        // text after it contains a space, so it cannot pass for a class name.
        text += "-- the scene's script\n" + name + " = class '" + name + "' (Script)\n";
        // The quoted "(Script) here" shows the base's name without a class name in single quotes
        // before it, so it must not count as a declaration.
        text += "function " + name + ":on_create()\n  self.count = 0\n  self.text = \"(Script) here\"\nend\n";
        text += "function " + name + ":on_update(dt)\n  self.count = self.count + dt\nend\n";
        if (i % 10 == 0)
            text += "Puzzle" + std::to_string(i) + " = class 'Puzzle" + std::to_string(i) + "'\t(MiniGame)\n";
    }
    return text;
}

void BM_LuaClassNames(benchmark::State& state)
{
    const std::string text = script_text();
    namespace xp = boost::xpressive;
    // Compiled once, outside the comparison. The first group is the class name, and the blanks
    // class admits the tab that stands before (MiniGame).
    const xp::sregex declaration = xp::sregex::compile("'([A-Za-z0-9_]+)'[ \\t]*\\((Script|MiniGame)\\)");
    std::size_t ours = 0;
    std::size_t theirs = 0;
    bench::run_against_peer(state, {[&] {
                                        // A new set in each run, so the insertions cost the same
                                        // each time; the peer does likewise.
                                        std::set<std::string> names;
                                        talvo::kiln_game::kv_engine::lua_class_names(text, names);
                                        ours = names.size();
                                    },
                                    [&] {
                                        std::set<std::string> names;
                                        for (xp::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end;
                                             ++it)
                                            names.insert((*it)[1].str());
                                        theirs = names.size();
                                    },
                                    {}});
    // Compares the counts left by the last runs, so a scan that misses or invents names does not
    // pass as a faster one.
    if (ours != theirs)
        state.SkipWithError("the scan and the peer found different names");
}
BENCHMARK(BM_LuaClassNames);

} // namespace
