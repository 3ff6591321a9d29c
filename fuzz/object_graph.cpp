/*
 * Saves, loads and builds a small graph of linked objects. Each save writes its fields in the
 * order the matching load reads them, so the two must change together. Owned objects go through
 * handles or shared pointers, while plain pointers go through read_plain, which notes new objects
 * in a per-thread list. read_graph sets up that list, reads the root and then the marked leaf, and
 * on leaving destroys the noted objects that nothing came to own. write_graph puts out the same
 * sequence, and sample_graph supplies a graph to write.
 */
#include "object_graph.h"

#include <typeinfo>

#include "talvo/Factory.h"
#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"

namespace fuzz {

namespace object_graph {
namespace {

const talvo::PersistentClass<Root> root_class("class fuzz::Root");
const talvo::PersistentClass<Branch> branch_class("class fuzz::Branch");
const talvo::PersistentClass<Leaf> leaf_class("class fuzz::Leaf");

// New objects read through plain pointers during one read_graph.
struct PlainRead {
    std::uint32_t identity;
    talvo::AbstractFactory* factory;
    void* storage;
};
// Points at the list of the innermost read_graph on this thread and is null outside one;
// read_plain then notes nothing.
thread_local std::vector<PlainRead>* plain_reads = nullptr;

// Frees an object this read created and nothing has taken.
void drop_fresh(talvo::io::IStream& s, const talvo::io::RecordRead& r)
{
    // A block of 0 means no handle or shared pointer holds the object. An object from an earlier
    // record is not fresh and is left alone, since other fields may point to it.
    if (r.fresh && r.factory && s.block_of_(r.identity) == 0) {
        s.forget_(r.identity);
        r.factory->destroy(r.storage);
    }
}

// A plain pointer: normally a reference to an object read before.
template <class T>
void read_plain(talvo::io::IStream& s, T*& pointer)
{
    // Cleared first, so a throw from the record read leaves null and not a stale pointer.
    pointer = nullptr;
    const talvo::io::RecordRead r = s.read_object_record_(nullptr);
    // The stream yields an untyped address, so the dynamic cast checks the real class: a Branch
    // record read into a Leaf pointer gives null here. A null record also gives null, but is
    // accepted.
    T* typed = r.ptr ? dynamic_cast<T*>(static_cast<talvo::io::Object*>(r.ptr)) : nullptr;
    if (r.ptr && !typed) {
        drop_fresh(s, r);
        s.fail_();
        return;
    }
    // Noted, not freed: a later field of the same stream may still take ownership, so the decision
    // waits until read_graph ends.
    if (r.fresh && r.factory && plain_reads)
        plain_reads->push_back({r.identity, r.factory, r.storage});
    pointer = typed;
}

} // namespace
} // namespace object_graph

void Root::save(talvo::io::OStream& s) const
{
    s.write_value(value);
    s.write_string(name);
    s.write_wstring(std::wstring_view(title));
    talvo::io::write_string_map(s, attributes);
    talvo::io::write_sequence(
        s, branches, [](talvo::io::OStream& out, const std::shared_ptr<Branch>& b) { talvo::io::write_shared_ref(out, b); });
    // Comes after branches, so a favourite that sits in some branch has already been written
    // through its owner.
    s.write_object(favourite);
}

void Root::load(talvo::io::IStream& s)
{
    s.read_value(value);
    s.read_string(name);
    s.read_wstring(title);
    talvo::io::read_string_map(s, attributes);
    talvo::io::read_sequence(s, branches, [](talvo::io::IStream& in) {
        std::shared_ptr<Branch> b;
        talvo::io::read_shared_ref(in, b);
        return b;
    });
    object_graph::read_plain(s, favourite);
}

void Branch::save(talvo::io::OStream& s) const
{
    talvo::io::write_strings(s, tags);
    talvo::io::write_string_set(s, names);
    talvo::io::write_ref(s, first);
    talvo::io::write_sequence(
        s, leaves, [](talvo::io::OStream& out, const talvo::RefPtr<Leaf>& leaf) { talvo::io::write_ref(out, leaf); });
    talvo::io::write_weak_ref(s, root);
    // The sibling may come before its owner's entry. In sample_graph, branch 0 is saved while
    // branch 1 is still waiting in the root's list, so on loading read_plain can meet branch 1
    // first and the shared pointer takes it later.
    s.write_object(sibling);
}

void Branch::load(talvo::io::IStream& s)
{
    talvo::io::read_strings(s, tags);
    talvo::io::read_string_set(s, names);
    talvo::io::read_ref(s, first);
    talvo::io::read_sequence(s, leaves, [](talvo::io::IStream& in) {
        talvo::RefPtr<Leaf> leaf;
        talvo::io::read_ref(in, leaf);
        return leaf;
    });
    talvo::io::read_weak_ref(s, root);
    object_graph::read_plain(s, sibling);
}

void Leaf::save(talvo::io::OStream& s) const
{
    s.write_value(number);
    s.write_value(weight);
    s.write_value(stamp);
    s.write_wstring(text);
    talvo::io::write_weak_ref(s, branch);
}

void Leaf::load(talvo::io::IStream& s)
{
    s.read_value(number);
    s.read_value(weight);
    talvo::io::read_qword(s, stamp);
    s.read_wstring(text);
    talvo::io::read_weak_ref(s, branch);
}

void read_graph(talvo::io::IStream& s, LoadedGraph& graph)
{
    using object_graph::PlainRead;
    std::vector<PlainRead> plain;
    // Puts the previous list back on every exit, so a nested read_graph on the same thread does
    // not leave the outer one pointing at a dead vector.
    struct Scope {
        std::vector<PlainRead>*& current;
        std::vector<PlainRead>* outer;
        ~Scope() { current = outer; }
    } scope{object_graph::plain_reads, object_graph::plain_reads};
    object_graph::plain_reads = &plain;
    // The objects nothing took are freed whether the read ends or throws.
    struct Cleanup {
        talvo::io::IStream& s;
        std::vector<PlainRead>& plain;
        ~Cleanup()
        {
            for (const PlainRead& r : plain) {
                // Runs before plain is destroyed, because cleanup is declared after it. Objects
                // with a block belong to their owners by now and are skipped.
                if (s.block_of_(r.identity) == 0) {
                    s.forget_(r.identity);
                    r.factory->destroy(r.storage);
                }
            }
        }
    } cleanup{s, plain};

    s.read_header();
    talvo::io::read_shared_ref(s, graph.root);
    object_graph::read_plain(s, graph.marked);
}

void write_graph(talvo::io::OStream& s, const std::shared_ptr<Root>& root, const Leaf* marked, bool header)
{
    if (header)
        s.write_header();
    talvo::io::write_shared_ref(s, root);
    s.write_object(marked);
}

std::shared_ptr<Root> sample_graph()
{
    auto root = std::make_shared<Root>();
    root->value = -7;
    root->name = "scene";
    root->title = L"Hall \u0436 \U0001F600";
    root->attributes = {{"music", "theme.ogg"}, {"light", "dim"}};
    talvo::RefPtr<Leaf> shared(new Leaf);
    shared->number = 3;
    shared->weight = 0.5;
    // All eight bytes differ, so a swapped byte order on one side would change the value.
    shared->stamp = 0x0102030405060708ull;
    shared->text = u"key";
    for (int i = 0; i < 2; ++i) {
        auto branch = std::make_shared<Branch>();
        // Gives "xxx" for the first branch and "yyy" for the second.
        branch->tags = {"a", "b", std::string(3, char('x' + i))};
        branch->names = {"zeta", "alpha"};
        branch->first = shared;
        talvo::RefPtr<Leaf> own(new Leaf);
        own->number = 10 + i;
        own->branch = branch;
        // The null handle at the end puts an empty entry into the sequence. The shared leaf is now
        // held twice by each branch, as first and here.
        branch->leaves = {own, shared, talvo::RefPtr<Leaf>()};
        branch->root = root;
        root->branches.push_back(branch);
    }
    // Set after the loop because the branch must exist. Both branches hold this leaf, but it links
    // back to branch 0 only.
    shared->branch = root->branches[0];
    root->branches[0]->sibling = root->branches[1].get();
    root->branches[1]->sibling = root->branches[0].get();
    // Stays valid after the local handle is gone, because the branches own the leaf.
    root->favourite = shared.get();
    return root;
}

} // namespace fuzz
