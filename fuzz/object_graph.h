#pragma once
// The class graph of the object stream target: a root owns branches through
// shared pointers, a branch owns leaves through handles, and every class
// links back without owning (weak pointers and plain pointers). Ownership
// only runs root -> branch -> leaf, so no input can make an owning cycle.
// The seed generator writes such graphs with the same classes.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "talvo/RefPtr.h"
#include "talvo/io/Object.h"
#include "talvo/io/Stream.h"

namespace fuzz {

struct Branch;
struct Leaf;

struct Root : talvo::io::Object {
    std::int32_t value = 0;
    std::string name;
    std::wstring title;
    std::map<std::string, std::string> attributes;
    std::vector<std::shared_ptr<Branch>> branches;
    Leaf* favourite = nullptr; // a leaf of some branch
    void save(talvo::io::OStream& s) const override;
    void load(talvo::io::IStream& s) override;
};

struct Branch : talvo::io::Object {
    std::vector<std::string> tags;
    std::set<std::string> names;
    talvo::RefPtr<Leaf> first;
    std::vector<talvo::RefPtr<Leaf>> leaves;
    std::weak_ptr<Root> root;
    Branch* sibling = nullptr; // another branch of the root
    void save(talvo::io::OStream& s) const override;
    void load(talvo::io::IStream& s) override;
};

struct Leaf : talvo::io::Object {
    std::int32_t number = 0;
    double weight = 0;
    std::uint64_t stamp = 0;
    std::u16string text;
    std::weak_ptr<Branch> branch;
    void save(talvo::io::OStream& s) const override;
    void load(talvo::io::IStream& s) override;
};

// Reads the graph the way a saved state is read: the header, the root,
// and a plain pointer to a leaf kept beside it. Plain pointers own nothing;
// a new object that a damaged stream puts in one is destroyed at the end
// when no handle or shared pointer took it.
struct LoadedGraph {
    std::shared_ptr<Root> root;
    Leaf* marked = nullptr;
};
void read_graph(talvo::io::IStream& s, LoadedGraph& graph);

// Writes root and marked (a leaf of the graph or null), after the header
// unless the stream is a legacy one.
void write_graph(talvo::io::OStream& s, const std::shared_ptr<Root>& root, const Leaf* marked, bool header);

// A small graph that uses every kind of field: shared branches, a leaf
// shared by two handles, weak and plain links back.
std::shared_ptr<Root> sample_graph();

} // namespace fuzz
