// A stand-in for the property window module: records every call it gets
// through the test program's exported recorder "property_wnd_test_record",
// so the records outlive the module. PROPERTY_WND_NO_WINDOW makes its entry
// give none; PROPERTY_WND_NO_ENTRY leaves the entry out.

#include <dlfcn.h>

#include <string>

#include "studio/kiln/properties/PropertyWndInterface.h"

namespace {

using talvo::prop_wnd::PropertiesList;
using talvo::prop_wnd::PropertyWndCallback;
using talvo::prop_wnd::PropertyWndInterface;

// The recorder is looked up by name on every call among the symbols visible to the whole process,
// so the module needs no link to the test program. If the program does not export it, the line is
// dropped silently.
void record(const std::string& line) {
  using Recorder = void (*)(const char*);
  if (auto recorder = reinterpret_cast<Recorder>(::dlsym(RTLD_DEFAULT, "property_wnd_test_record")))
    recorder(line.c_str());
}

// Joins the ids with commas and no spaces: sets a and b give "a,b", an empty list gives an empty
// text.
std::string ids(const PropertiesList& sets) {
  std::string text;
  for (const auto* set : sets) text += (text.empty() ? "" : ",") + set->id();
  return text;
}

// A holder may have no set yet, which is recorded as "unbound"; the holder itself must not be
// null.
std::string set_id(talvo::properties::PropertyHolder* holder) {
  return holder->properties() ? holder->properties()->id() : "unbound";
}

class Window : public PropertyWndInterface {
 public:
  void set_callback(PropertyWndCallback* callback) override {
    record(callback ? "set_callback" : "set_callback null");
  }
  void show_at(const PropertiesList& sets, int x, int y) override {
    record("show_at " + ids(sets) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  PropertiesList* selection() override {
    record("selection");
    // The caller gets the window's own list, not a copy, so later select and clear calls show
    // through the same pointer.
    return &selected_;
  }
  void select(const PropertiesList& sets) override {
    // Replaces the former selection, whereas add_to_selection appends to it and does not look for
    // duplicates.
    selected_ = sets;
    record("select " + ids(sets));
  }
  void add_to_selection(const PropertiesList& sets) override {
    selected_.insert(selected_.end(), sets.begin(), sets.end());
    record("add_to_selection " + ids(sets));
  }
  void clear_selection() override {
    selected_.clear();
    record("clear_selection");
  }
  void show() override { record("show"); }
  void* hide() override {
    record("hide");
    // Any non-null result would do for a caller that only tests it; the window's own address is at
    // hand.
    return this;
  }
  void reload() override { record("reload"); }
  void show_path(const std::string& path) override { record("show_path " + path); }
  void property_changed(talvo::properties::Property* property) override {
    record("property_changed " + property->name() + "=" + property->own_value());
  }
  void properties_added(talvo::properties::Properties* set) override {
    record("properties_added " + set->id());
  }
  void holder_added(talvo::properties::PropertyHolder* holder) override {
    record("holder_added " + set_id(holder));
  }
  void holder_removed(talvo::properties::PropertyHolder* holder) override {
    record("holder_removed " + set_id(holder));
  }
  void add_manager(talvo::properties::PropertyManager*) override { record("add_manager"); }
  void remove_manager(talvo::properties::PropertyManager*) override { record("remove_manager"); }
  void* update_style(const std::string& set_id) override {
    record("update_style " + set_id);
    return this;
  }

 private:
  // Kept for real and not just recorded, because selection() has to hand out a list.
  PropertiesList selected_;
};

#ifndef PROPERTY_WND_NO_WINDOW
// A static object of the module: pointers to it are valid only while the module stays loaded.
Window window;
#endif

// Its constructor runs when the module is loaded and its destructor when it is unloaded or the
// process ends. Being defined after the window, it is built after it and destroyed before it.
struct Lifetime {
  Lifetime() { record("load"); }
  ~Lifetime() { record("unload"); }
} lifetime;

}  // namespace

#ifndef PROPERTY_WND_NO_ENTRY
// C linkage keeps the symbol name unmangled for a lookup by name, and default visibility exports
// it even where the build hides symbols.
extern "C" __attribute__((visibility("default"))) PropertyWndInterface* property_wnd_interface() {
#ifdef PROPERTY_WND_NO_WINDOW
  // The entry is found but yields no window, a different case from having no entry at all.
  return nullptr;
#else
  return &window;
#endif
}
#endif
