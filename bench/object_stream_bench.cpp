// Writing and reading 100,000 small objects through object streams, in
// memory and through a file: plain points, and objects with a string and a
// shared pointer, the latter against a Boost.Serialization binary archive
// of the same objects in the same run.

#include <benchmark/benchmark.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "peer_support.h"
#include "talvo/Factory.h"
#include "talvo/File.h"
#include "talvo/io/FileStream.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace {

constexpr int object_count = 100000;

// The values are stored without names, so load has to mirror the order and types of save.
struct Point : talvo::io::Object {
    std::int32_t x = 0;
    std::int32_t y = 0;
    float weight = 0;
    void save(talvo::io::OStream& s) const override
    {
        s.write_value(x);
        s.write_value(y);
        s.write_value(weight);
    }
    void load(talvo::io::IStream& s) override
    {
        s.read_value(x);
        s.read_value(y);
        s.read_value(weight);
    }
};

const talvo::PersistentClass<Point> point_class("class bench::Point");

// Point 3 becomes x 3, y -3 and weight 1.5. The last weight, 49999.5, is still exact in a float.
std::vector<Point> make_points()
{
    std::vector<Point> points(object_count);
    for (int i = 0; i < object_count; ++i) {
        points[i].x = i;
        points[i].y = -i;
        points[i].weight = float(i) * 0.5f;
    }
    return points;
}

// Each point is passed by address as a separate object, so the cost measured is that of 100,000
// object writes and not of one block of values.
void write_points(talvo::io::OStream& out, const std::vector<Point>& points)
{
    for (const Point& p : points)
        out.write_object(&p);
}

void read_points(talvo::io::IStream& in)
{
    for (int i = 0; i < object_count; ++i) {
        // The stream returns a raw pointer that the caller owns. Holding it in a unique_ptr frees
        // each point before the next is read, so allocation and release are both part of the time.
        std::unique_ptr<Point> p(in.read_object_as<Point>());
        benchmark::DoNotOptimize(p.get());
    }
}

// The point and the item file benchmarks share this name. Each one writes the file before using it
// and removes it at the end, so they depend on running one after another.
std::string temp_path() { return (std::filesystem::temp_directory_path() / "object_stream_bench.sav").string(); }

void BM_WriteMemory(benchmark::State& state)
{
    const auto points = make_points();
    for (auto _ : state) {
        // A new buffer and stream for each iteration, so no output or stream state carries over
        // from the previous one.
        std::stringbuf buffer(std::ios::out | std::ios::binary);
        talvo::io::OStream out(&buffer, nullptr);
        // A stream built directly on a buffer has its header written by an explicit call, and the
        // memory readers make the matching read_header call. The file benchmarks make neither
        // call; adding one on a single side would put reader and writer out of step.
        out.write_header();
        write_points(out, points);
        // str() copies the whole buffer, so that copy is part of the measured time.
        benchmark::DoNotOptimize(buffer.str().size());
    }
    state.SetItemsProcessed(state.iterations() * object_count);
}

void BM_ReadMemory(benchmark::State& state)
{
    const auto points = make_points();
    // Filled once, outside the loop. The inner block ends the writing stream before the bytes are
    // taken.
    std::stringbuf source(std::ios::out | std::ios::binary);
    {
        talvo::io::OStream out(&source, nullptr);
        out.write_header();
        write_points(out, points);
    }
    const std::string bytes = source.str();
    for (auto _ : state) {
        // The input buffer gets its own copy of the bytes each time, as reading uses it up.
        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
        talvo::io::IStream in(&buffer, nullptr);
        in.read_header();
        read_points(in);
    }
    state.SetItemsProcessed(state.iterations() * object_count);
}

void BM_WriteFile(benchmark::State& state)
{
    const auto points = make_points();
    const std::string path = temp_path();
    for (auto _ : state) {
        // Opening with truncation makes each iteration write a file of the same content instead of
        // adding to the last one.
        talvo::io::OFStream out(path.c_str(), talvo::open_write | talvo::open_truncate, 0xD);
        write_points(out, points);
        // Closing inside the loop counts the end of the file write in the iteration that caused
        // it.
        out.close();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * object_count);
}

void BM_ReadFile(benchmark::State& state)
{
    const auto points = make_points();
    const std::string path = temp_path();
    {
        // The block destroys the writer before the loop opens the same path, so the readers do not
        // meet a file that is still being written.
        talvo::io::OFStream out(path.c_str(), talvo::open_write | talvo::open_truncate, 0xD);
        write_points(out, points);
    }
    for (auto _ : state) {
        // Reopening the file puts each iteration back at its start; the cost of opening is part of
        // the time.
        talvo::io::IFStream in(path.c_str(), talvo::open_read, 0xD);
        read_points(in);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * object_count);
}

BENCHMARK(BM_WriteMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

// Objects with a name and a shared pointer to one of 1,000 shared leaves,
// as saved games hold them.
constexpr int leaf_count = 1000;

struct Leaf : talvo::io::Object {
    std::int32_t value = 0;
    void save(talvo::io::OStream& s) const override { s.write_value(value); }
    void load(talvo::io::IStream& s) override { s.read_value(value); }
};

// Reading has to follow the order of writing here too, with the leaf last. The leaf goes through
// the shared reference functions because 100 items point at each leaf.
struct Item : talvo::io::Object {
    std::int32_t id = 0;
    std::string name;
    std::shared_ptr<Leaf> leaf;
    void save(talvo::io::OStream& s) const override
    {
        s.write_value(id);
        s.write_string(name);
        talvo::io::write_shared_ref(s, leaf);
    }
    void load(talvo::io::IStream& s) override
    {
        s.read_value(id);
        s.read_string(name);
        talvo::io::read_shared_ref(s, leaf);
    }
};

// Both classes need an entry: items are written as objects themselves, and each leads to a Leaf
// through its shared pointer.
const talvo::PersistentClass<Leaf> leaf_class("class bench::Leaf");
const talvo::PersistentClass<Item> item_class("class bench::Item");

// The same objects for Boost.Serialization.
struct BoostLeaf {
    std::int32_t value = 0;
    template <class A>
    void serialize(A& a, unsigned)
    {
        a& value;
    }
};

struct BoostItem {
    std::int32_t id = 0;
    std::string name;
    std::shared_ptr<BoostLeaf> leaf;
    // One function serves saving and loading. The leaf member relies on Boost's shared_ptr header,
    // which restores the sharing between items read from the same archive.
    template <class A>
    void serialize(A& a, unsigned)
    {
        a& id;
        a& name;
        a& leaf;
    }
};

// Names run from "item 0" to "item 99999", so they are 6 to 10 characters long.
std::string item_name(int i) { return "item " + std::to_string(i); }

// Holds the same data twice, once for each library, so neither side has to convert objects while
// it is timed.
struct ItemSet {
    // Both vectors are created at full size and their elements filled in place, so the items do
    // not move while the set is built.
    ItemSet() : items(object_count), boost_items(object_count)
    {
        // These lists are needed only during construction: the shared pointers in the items keep
        // the leaves alive afterwards.
        std::vector<std::shared_ptr<Leaf>> leaves;
        std::vector<std::shared_ptr<BoostLeaf>> boost_leaves;
        for (int i = 0; i < leaf_count; ++i) {
            leaves.push_back(std::make_shared<Leaf>());
            leaves.back()->value = i;
            boost_leaves.push_back(std::make_shared<BoostLeaf>());
            boost_leaves.back()->value = i;
        }
        for (int i = 0; i < object_count; ++i) {
            items[i].id = i;
            items[i].name = item_name(i);
            // The remainder spreads the items evenly over the leaves: items 5, 1005 and 2005 all
            // share leaf 5.
            items[i].leaf = leaves[std::size_t(i % leaf_count)];
            boost_items[i].id = i;
            boost_items[i].name = item_name(i);
            boost_items[i].leaf = boost_leaves[std::size_t(i % leaf_count)];
        }
    }
    std::vector<Item> items;
    std::vector<BoostItem> boost_items;
};

const ItemSet& item_set()
{
    // Built on the first call and kept until the program ends, so all item benchmarks use the same
    // objects.
    static const ItemSet set;
    return set;
}

void write_items(talvo::io::OStream& out)
{
    for (const Item& item : item_set().items)
        out.write_object(&item);
}

void read_items(talvo::io::IStream& in)
{
    for (int i = 0; i < object_count; ++i) {
        std::unique_ptr<Item> item(in.read_object_as<Item>());
        // A null result ends the run with an exception, so a failed read cannot pass as a fast
        // one.
        if (!item)
            throw std::runtime_error("object stream read failed");
        benchmark::DoNotOptimize(item.get());
    }
}

// The archive is local, so it is destroyed on return, before the caller closes the buffer or takes
// its bytes. It also writes Boost's own header, which is why the callers add none.
void write_boost_items(std::streambuf& buffer)
{
    boost::archive::binary_oarchive archive(buffer);
    for (const BoostItem& item : item_set().boost_items) {
        // Saving through a pointer makes Boost treat each item as a tracked object that the reader
        // has to allocate, the counterpart of write_object on the other side.
        const BoostItem* p = &item;
        archive << p;
    }
}

void read_boost_items(std::streambuf& buffer)
{
    boost::archive::binary_iarchive archive(buffer);
    for (int i = 0; i < object_count; ++i) {
        // Loading through a pointer makes Boost allocate the item. The unique_ptr takes it over
        // and frees it before the next one is read, as read_items does.
        BoostItem* p = nullptr;
        archive >> p;
        std::unique_ptr<BoostItem> item(p);
        benchmark::DoNotOptimize(item.get());
    }
}

// A separate file name lets both outputs exist at once, so their sizes can be compared after the
// run.
std::string boost_path() { return (std::filesystem::temp_directory_path() / "object_stream_bench.boost").string(); }

void BM_ItemsWriteFile(benchmark::State& state)
{
    // Called for its side effect: it builds the shared set now, so that the first timed round does
    // not pay for it.
    item_set();
    const std::string path = temp_path(), peer = boost_path();
    bench::run_against_peer(state, {[&] {
                                        talvo::io::OFStream out(path.c_str(), talvo::open_write | talvo::open_truncate, 0xD);
                                        write_items(out);
                                        out.close();
                                    },
                                    [&] {
                                        // The archive writes straight to the file buffer, without
                                        // an ostream in between.
                                        std::filebuf file;
                                        file.open(peer, std::ios::out | std::ios::binary | std::ios::trunc);
                                        write_boost_items(file);
                                        // Closing here matches the close on the other side, so
                                        // both times include flushing the file.
                                        file.close();
                                    },
                                    {}});
    // The sizes have to be read after the run, when both files are closed, and before they are
    // removed.
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    state.counters["peer_bytes"] = double(std::filesystem::file_size(peer));
    std::remove(path.c_str());
    std::remove(peer.c_str());
    state.SetItemsProcessed(state.iterations() * object_count);
}

void BM_ItemsWriteMemory(benchmark::State& state)
{
    item_set();
    bench::run_against_peer(state, {[&] {
                                        std::stringbuf buffer(std::ios::out | std::ios::binary);
                                        talvo::io::OStream out(&buffer, nullptr);
                                        out.write_header();
                                        write_items(out);
                                        // Both sides copy their finished bytes out with str(), so
                                        // neither time leaves that copy out.
                                        benchmark::DoNotOptimize(buffer.str().size());
                                    },
                                    [&] {
                                        std::stringbuf buffer(std::ios::out | std::ios::binary);
                                        write_boost_items(buffer);
                                        benchmark::DoNotOptimize(buffer.str().size());
                                    },
                                    {}});
    state.SetItemsProcessed(state.iterations() * object_count);
}

void BM_ItemsReadFile(benchmark::State& state)
{
    item_set();
    const std::string path = temp_path(), peer = boost_path();
    {
        // Both files are written once before the timing. Leaving the block destroys the writers,
        // and the filebuf's destructor flushes and closes its file, so the timed readers find
        // complete files.
        talvo::io::OFStream out(path.c_str(), talvo::open_write | talvo::open_truncate, 0xD);
        write_items(out);
        std::filebuf file;
        file.open(peer, std::ios::out | std::ios::binary | std::ios::trunc);
        write_boost_items(file);
    }
    bench::run_against_peer(state, {[&] {
                                        talvo::io::IFStream in(path.c_str(), talvo::open_read, 0xD);
                                        read_items(in);
                                    },
                                    [&] {
                                        std::filebuf file;
                                        // Opened and read from the start in each round, like the
                                        // stream on the other side; the filebuf closes itself when
                                        // the lambda returns.
                                        file.open(peer, std::ios::in | std::ios::binary);
                                        read_boost_items(file);
                                    },
                                    {}});
    std::remove(path.c_str());
    std::remove(peer.c_str());
    state.SetItemsProcessed(state.iterations() * object_count);
}

void BM_ItemsReadMemory(benchmark::State& state)
{
    item_set();
    // Declared outside the block so that the bytes outlive the buffers and streams that produced
    // them.
    std::string bytes, peer_bytes;
    {
        std::stringbuf buffer(std::ios::out | std::ios::binary);
        talvo::io::OStream out(&buffer, nullptr);
        out.write_header();
        write_items(out);
        bytes = buffer.str();
        std::stringbuf peer(std::ios::out | std::ios::binary);
        write_boost_items(peer);
        peer_bytes = peer.str();
    }
    bench::run_against_peer(state, {[&] {
                                        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
                                        talvo::io::IStream in(&buffer, nullptr);
                                        // Takes the header written above before the first object
                                        // is read. The Boost side needs no such call, as its
                                        // archive reads its header when constructed.
                                        in.read_header();
                                        read_items(in);
                                    },
                                    [&] {
                                        std::stringbuf buffer(peer_bytes, std::ios::in | std::ios::binary);
                                        read_boost_items(buffer);
                                    },
                                    {}});
    // Counts the items of one side. The leaves are not counted, although reading them is part of
    // the time.
    state.SetItemsProcessed(state.iterations() * object_count);
}

BENCHMARK(BM_ItemsWriteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsWriteMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsReadMemory)->Unit(benchmark::kMillisecond);

} // namespace
