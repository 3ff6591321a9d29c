/*
 * Gives the sample objects their stream format and registers their classes under persistent names.
 * Each load takes its fields by position, in the order the matching save wrote them, so the two
 * must change together. The counters start at zero here and are moved by the constructors and
 * destructors in the header.
 */
#include "support/talvo/stream_fixture.h"

#include <cstdio>

#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"

namespace stream_test {

using talvo::io::IStream;
using talvo::io::OStream;

std::string hex(const std::string& bytes) {
  std::string out;
  char cell[4];
  // Unsigned matters: a negative char would widen and print as eight digits. Bytes 01 and AB give
  // "01 ab".
  for (unsigned char c : bytes) {
    std::snprintf(cell, sizeof cell, "%02x ", c);
    out += cell;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

int Pair::created = 0;
int Node::live = 0;
int Thrower::live = 0;
int Tree::live = 0;

void Pair::save(OStream& s) const {
  s.write_value(a);
  s.write_value(b);
}

void Pair::load(IStream& s) {
  s.read_value(a);
  s.read_value(b);
}

void Node::save(OStream& s) const {
  s.write_value(value);
  s.write_object(link);
}

void Node::load(IStream& s) {
  s.read_value(value);
  link = s.read_object_as<Node>();
}

void Thrower::save(OStream& s) const {
  // Throws before the body has written anything.
  if (fail_save) throw std::runtime_error("save failed");
  s.write_uint32(7);
}

void Thrower::load(IStream& s) {
  std::uint32_t word = 0;
  s.read_uint32(word);
  throw std::runtime_error("load failed");
}

void Tree::save(OStream& s) const {
  s.write_value(value);
  talvo::io::write_sequence(s, children, [](OStream& o, const std::shared_ptr<Tree>& child) {
    talvo::io::write_shared_ref(o, child);
  });
  // Weak, so a child does not keep its parent alive.
  talvo::io::write_weak_ref(s, parent);
}

void Tree::load(IStream& s) {
  s.read_value(value);
  talvo::io::read_sequence(s, children, [](IStream& i) {
    std::shared_ptr<Tree> child;
    talvo::io::read_shared_ref(i, child);
    return child;
  });
  talvo::io::read_weak_ref(s, parent);
}

// Constructing these statics does the registration; Unregistered has no entry.
static const talvo::PersistentClass<Pair> pair_class("class A");
static const talvo::PersistentClass<Node> node_class("class stream_test::Node");
static const talvo::PersistentClass<Thrower> thrower_class("class stream_test::Thrower");
static const talvo::PersistentClass<Tree> tree_class("class stream_test::Tree");
static const talvo::PersistentClass<Leaf> leaf_class("class stream_test::Leaf");

}  // namespace stream_test
