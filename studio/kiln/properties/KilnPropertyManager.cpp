/*
 * Reads property sets from XML files, writes them back, and keeps a registry of the managers that
 * hold them. Loading walks the element tree and turns each path into an id; saving splits each id
 * back into steps and rebuilds elements so that the counters come out the same on the next read. A
 * save goes through a temporary file and renames, and a failed one is logged and shown to the
 * user. The registry shares ownership of its managers with its entries and hands the property
 * window raw pointers, so the order in which things are dropped matters. The free functions at the
 * end look managers up through the current registry instance.
 */
#include "studio/kiln/properties/KilnPropertyManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/posix/file.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/PugiXmlNodeReader.h"
#include "studio/kiln/XmlText.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/PropertyWnd.h"
#include "talvo/File.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

using properties::Properties;
using properties::Property;
using properties::PropertyManager;

PropertyManagerSelecter* selecter_instance = nullptr;

LogChannel& properties_log() {
  static LogChannel channel("KilnWrapper.Properties", log_error_flag | log_warning_flag);
  return channel;
}

// The library may hand over the document in several chunks, so each write appends instead of
// replacing.
class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, std::size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
  std::string text;
};

// The counter suffix of a counted element: five digits at least.
std::string counter_text(int counter) {
  char buffer[16];
  // The width pads and never cuts: 3 gives "00003" and 123456 stays "123456". The longest int has
  // 11 characters, so 16 bytes are enough.
  std::snprintf(buffer, sizeof buffer, "%05d", counter);
  return buffer;
}

// Each element with attributes becomes one set, and each attribute one property, in file order.
// Elements without attributes make no set, but they still give their path to their children and
// still count.
void read_elements(PropertyManager& manager, const pugi::xml_node& top) {
  // A node still to be visited, with the id of its parent; the node's own name is added when it is
  // taken off the stack.
  struct Level {
    pugi::xml_node node;
    std::string path;
  };
  // Keyed by the path up to and including the trailing dot, so the third "scene." below
  // "root/scenes" gets 3 even when those elements sit under two separate "scenes" elements.
  std::map<std::string, int> counters;
  // Depth-first in document order without recursion: deep files must not
  // exhaust the stack.
  std::vector<Level> pending;
  // Children are pushed last to first, so that the first one is popped first and the counters
  // follow document order.
  for (pugi::xml_node child = top.last_child(); child; child = child.previous_sibling())
    if (child.type() == pugi::node_element) pending.push_back({child, {}});
  while (!pending.empty()) {
    // Taken out by value before the pop, because pushing the children below may move the vector's
    // storage.
    Level level = std::move(pending.back());
    pending.pop_back();
    const pugi::xml_node node = level.node;
    std::string path = level.path;
    if (!path.empty()) path += '/';
    path += detail::narrow_from_utf8(node.name());
    // The counter goes up before the attributes are looked at, so an empty element uses up a
    // number. That is what lets the writer hold a position with an empty element.
    if (!path.empty() && path.back() == '.') path += counter_text(++counters[path]);
    // The first element with attributes wins an id. A later one of the same path adds nothing, not
    // even attributes the first one lacks.
    if (node.first_attribute() && !manager.find(path)) {
      Properties* set = manager.create(path);
      for (const pugi::xml_attribute attribute : node.attributes()) {
        set->add_property(std::make_shared<Property>(detail::narrow_from_utf8(attribute.name()),
                                                     detail::narrow_from_utf8(attribute.value())));
      }
    }
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      if (child.type() == pugi::node_element) pending.push_back({child, path});
  }
}

// Whether a name (UTF-8) reads back as the same element or attribute name:
// a letter, '_', ':' or a non-ASCII byte first, then also digits, '-' and
// '.'.
bool xml_name_ok(const std::string& name) {
  if (name.empty()) return false;
  const auto start = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
  };
  const auto next = [&](unsigned char c) {
    return start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  };
  if (!start(static_cast<unsigned char>(name[0]))) return false;
  // Every byte of a multi-byte UTF-8 character is 0x80 or above, so testing byte by byte accepts
  // such characters whole.
  return std::all_of(name.begin() + 1, name.end(),
                     [&](char c) { return next(static_cast<unsigned char>(c)); });
}

// One step of a set's element path: an element name and, for a counted
// element, its 1-based position among the elements of that name.
struct PathStep {
  // UTF-8, and for a counted element it keeps the trailing dot, as in the file.
  std::string name;
  unsigned long position = 0;  // 0: a plain step
};

// The steps of an id; false when it cannot be written (an empty component,
// or a name the file could not read back).
bool split_id(const std::string& id, std::vector<PathStep>& steps) {
  // "root/scenes/scene.00003" gives "root", "scenes" and "scene." at position 3. The vector is
  // cleared first so that callers can reuse it; after a false return it may hold the steps found
  // so far.
  steps.clear();
  const bool counted_id = id.find('.') != std::string::npos;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = id.find('/', start);
    std::string part = id.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Catches an empty id as well as a leading, trailing or doubled slash.
    if (part.empty()) return false;
    PathStep step;
    const std::size_t dot = part.rfind('.');
    if (counted_id && dot != std::string::npos && part.size() - dot - 1 == 5) {
      const std::string digits = part.substr(dot + 1);
      const bool all_digits =
          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
      // Five digits always fit, so the conversion cannot throw. "scene.00000" gives 0 and stays a
      // plain name, since counting starts at 1.
      const unsigned long value = all_digits ? std::stoul(digits) : 0;
      // Only counters the reader makes; anything else stays a plain name.
      if (value > 0) {
        // Only the digits go; the dot is part of the element's name.
        part.erase(dot + 1);
        step.position = value;
      }
    }
    step.name = detail::utf8_from_narrow(part);
    if (!xml_name_ok(step.name)) return false;
    steps.push_back(std::move(step));
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// The element of a set: plain steps take the first element of the name
// (the last plain step of a plain path always appends one); counted steps
// take the element at their position, appending empty ones before it.
pugi::xml_node element_for(pugi::xml_document& document, const std::vector<PathStep>& steps) {
  // One counted step anywhere changes how the last plain step is treated: it then reuses an
  // existing element, so that the position chosen higher up stays the one that is filled.
  const bool counted = std::any_of(steps.begin(), steps.end(),
                                   [](const PathStep& step) { return step.position > 0; });
  pugi::xml_node current = document;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PathStep& step = steps[i];
    const char* name = step.name.c_str();
    if (step.position == 0) {
      const bool last = i + 1 == steps.size();
      // An empty node forces the append. An element made earlier only as a parent has no
      // attributes and so does not claim the id when read back.
      pugi::xml_node next = (!counted && last) ? pugi::xml_node() : current.child(name);
      current = next ? next : current.append_child(name);
      continue;
    }
    unsigned long seen = 0;
    pugi::xml_node found;
    for (pugi::xml_node child = current.child(name); child; child = child.next_sibling(name)) {
      if (++seen == step.position) {
        found = child;
        break;
      }
    }
    // Counting goes on from the elements already there. For position 3 with one present, two are
    // appended and the second of them is the result; the other stays as an empty placeholder.
    while (!found) {
      pugi::xml_node added = current.append_child(name);
      if (++seen == step.position) found = added;
    }
    current = found;
  }
  return current;
}

// A name that would not read back as an attribute drops just this property; the rest of its set is
// still written.
bool write_property(const Property& property) {
  return !property.is_changed() && !property.has_saved_link() &&
         xml_name_ok(detail::utf8_from_narrow(property.name()));
}

// Makes the missing folders from the outermost inwards: "/a/b/c.xml" gives "/a", then "/a/b". The
// search starts at 1 so that a leading slash is not taken for a folder with an empty name. Results
// are not checked here.
void make_folders_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return;
  for (std::size_t at = path.find('/', 1); at != std::string::npos && at <= slash;
       at = path.find('/', at + 1)) {
    const std::string folder = path.substr(0, at);
    if (!platform::is_folder(folder.c_str())) platform::make_folder(folder.c_str());
  }
}

void report_not_saved(const std::string& file_name, const std::string& reason) {
  properties_log() << "error: Properties was not saved: " << file_name << ": " << reason
                   << std::endl;
  const std::u16string text =
      platform::utf16_from_utf8(detail::utf8_from_narrow("Properties was not saved: " + file_name));
  platform::message_box(nullptr, text, u"Error", platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace

// KilnPropertyManager -----------------------------------------------------

KilnPropertyManager::~KilnPropertyManager() { save(); }

void KilnPropertyManager::load_file(const char* file_name) {
  xml::PugiXmlNodeReader reader;
  try {
    reader.load(file_name);
  } catch (...) {
    // Never write over a file that could not be read.
    set_read_only();
    throw;
  }
  // Reached only once the whole file has parsed, so a malformed file leaves no partial sets
  // behind.
  read_elements(*this, reader);
}

std::string property_file_text(const PropertyManager& manager) {
  pugi::xml_document document;
  std::vector<PathStep> steps;
  for (const auto& [id, set] : manager.sets()) {
    if (set->is_changed() || set->order().empty()) continue;
    // An id that cannot be written is left out without a message, and the other sets still go into
    // the file.
    if (!split_id(id, steps)) continue;
    pugi::xml_node element = element_for(document, steps);
    for (const Property* property : set->order()) {
      if (!write_property(*property)) continue;
      element.append_attribute(detail::utf8_from_narrow(property->name()).c_str())
          .set_value(detail::utf8_from_narrow(property->value()).c_str());
    }
  }
  // A document without an element does not parse: a manager with nothing
  // to write writes an empty top element.
  if (!document.document_element()) document.append_child("root");
  StringWriter writer;
  document.save(writer, "  ", pugi::format_indent | pugi::format_write_bom, pugi::encoding_utf8);
  // The text is a member of a local object, which a plain return would copy.
  return std::move(writer.text);
}

void KilnPropertyManager::save_file(const char* file_name) {
  const std::string name = file_name;
  // Resolved once, so that the temporary file and the backup lie in the target's own folder and
  // the renames stay within it. The name as given is kept for the message.
  const std::string target = platform::resolve_path(name);
  const std::string temporary = target + ".tmp";
  const std::string backup = target + ".bak";
  std::string error;
  try {
    std::error_code ignored;
    const auto status = std::filesystem::status(target, ignored);
    const bool had_file = std::filesystem::exists(status);
    if (had_file && (status.permissions() & std::filesystem::perms::owner_write) ==
                        std::filesystem::perms::none) {
      // Adds the owner's write bit and leaves the other permissions alone.
      std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ignored);
    }
    // An interrupted save may have left this file behind.
    platform::remove_file(temporary.c_str());
    make_folders_of(target);
    if (save_file_replacing(temporary, property_file_text(*this), error)) {
      // The file keeps its name throughout: a second name (or a copy) of
      // it waits beside it while the complete new file is renamed over it,
      // and takes the backup's name only then. A failure on the way leaves
      // the file and the backup as they were.
      const std::string next_backup = backup + ".new";
      bool backed_up = true;
      if (had_file) {
        // A hard link cannot be made over an existing name, so a leftover from an earlier attempt
        // has to go first.
        platform::remove_file(next_backup.c_str());
        std::error_code failure;
        std::filesystem::create_hard_link(target, next_backup, failure);
        if (failure) {
          failure.clear();
          // The copy serves file systems that have no hard links.
          std::filesystem::copy_file(target, next_backup, failure);
        }
        backed_up = !failure;
        if (!backed_up) error = "cannot keep the backup " + backup + ": " + failure.message();
      }
      if (backed_up) {
        // The rename puts the new file under the target's name, while the second name made above
        // still leads to the old contents.
        if (platform::rename_file(temporary.c_str(), target.c_str())) {
          // The new file is in place by now, so a backup that cannot be renamed is only a warning
          // and the save still counts as done.
          if (had_file && !platform::rename_file(next_backup.c_str(), backup.c_str()))
            properties_log() << "warning: the backup " << backup << " keeps the earlier file"
                             << std::endl;
          // The only way out on success; every other path falls through to the cleanup and the
          // report.
          return;
        }
        error = "cannot replace " + target;
      }
      platform::remove_file(next_backup.c_str());
    }
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  platform::remove_file(temporary.c_str());
  // Still changed: the next save tries again.
  set_changed();
  report_not_saved(name, error);
}

// PropertyManagerSelecter -------------------------------------------------

PropertyManagerSelecter::PropertyManagerSelecter() = default;

PropertyManagerSelecter::~PropertyManagerSelecter() {
  ProfileBlock block("~PropertyManagerSelecter");
  // Holders go before the managers they are bound to. Clearing the entries also drops their
  // shares, so the resets below decide when a manager that nobody else holds is destroyed.
  entries_.clear();
  // Released one by one in registration order.
  for (auto& manager : managers_) manager.reset();
  managers_.clear();
}

PropertyManagerSelecter* PropertyManagerSelecter::instance() { return selecter_instance; }

void PropertyManagerSelecter::set_instance(PropertyManagerSelecter* selecter) {
  selecter_instance = selecter;
}

void PropertyManagerSelecter::register_property_manager(const std::string& id,
                                                        const std::string& file_name) {
  ProfileBlock block("PropertyManagerSelecter::register_property_manager");
  auto manager = std::make_shared<KilnPropertyManager>();
  try {
    manager->load(file_name);
  } catch (...) {
    // Dropped without writing the file it could not read.
    manager->set_read_only();
    throw;
  }
  // close_all only reaches managers that were listed when it ran, so one registered afterwards is
  // closed here.
  if (closed_) manager->set_read_only();
  // The registry is touched only after a successful load, so a throw above leaves the id's earlier
  // manager and holders in place.
  Entry& entry = entries_[id];
  // These cached holders were made for the manager that is being replaced.
  entry.holders.clear();
  entry.manager = manager;
  managers_.push_back(manager);
  PropertyWnd::instance()->add_manager(manager.get());
}

void PropertyManagerSelecter::unregister_property_manager(const std::string& id) {
  ProfileBlock block("PropertyManagerSelecter::unregister_property_manager");
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;
  found->second.holders.clear();
  // The window was given a raw pointer, so it is told while the entry still keeps the manager
  // alive.
  PropertyWnd::instance()->remove_manager(found->second.manager.get());
  const auto listed = std::find(managers_.begin(), managers_.end(), found->second.manager);
  if (listed != managers_.end()) managers_.erase(listed);
  entries_.erase(found);
}

std::vector<std::string> PropertyManagerSelecter::ids() const {
  std::vector<std::string> ids;
  for (const auto& entry : entries_) ids.push_back(entry.first);
  return ids;
}

KilnPropertyManager* PropertyManagerSelecter::find_property_manager(const std::string& id) const {
  const auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : found->second.manager.get();
}

std::shared_ptr<KilnPropertyHolder> PropertyManagerSelecter::property_holder(
    const std::string& path, const std::string& id) {
  const auto found = entries_.find(id);
  if (found == entries_.end() || !found->second.manager) return {};
  // A reference into the map, so that filling it in below is also what caches the holder for later
  // calls.
  std::shared_ptr<KilnPropertyHolder>& holder = found->second.holders[path];
  if (!holder) holder = std::make_shared<KilnPropertyHolder>(path, id);
  return holder;
}

void PropertyManagerSelecter::close_all() {
  closed_ = true;
  // The list also holds managers whose id was taken over by another, so they are closed too.
  for (const auto& manager : managers_) manager->set_read_only();
}

// Free functions ------------------------------------------------------------

PropertyManager* property_manager_by_id(const std::string& id) {
  PropertyManagerSelecter* selecter = PropertyManagerSelecter::instance();
  return selecter ? selecter->find_property_manager(id) : nullptr;
}

PropertyManager* common_property_manager() {
  return property_manager_by_id(common_property_manager_id);
}

PropertyManager* lang_property_manager() {
  return property_manager_by_id(lang_property_manager_id);
}

PropertyManager* common_or_lang_property_manager(bool common) {
  return common ? common_property_manager() : lang_property_manager();
}

void move_property_between_managers(const std::string& id, const std::string& name,
                                    bool to_common) {
  PropertyManager* source = common_or_lang_property_manager(!to_common);
  PropertyManager* target = common_or_lang_property_manager(to_common);
  if (!source || !target || source == target) return;
  Properties* from = source->find(id);
  if (!from) return;
  Property* property = from->property(name);
  if (!property) return;
  // Copied before the removal, after which the property pointer must not be used.
  const std::string value = property->value();
  from->remove_property(name);
  // The set pointer must not be used past this point either.
  if (from->properties().empty()) source->remove(id);
  Properties* to = target->find(id);
  if (!to) to = target->create(id);
  // The value is already gone from the source here, so when the target has the property, the
  // target's value is the one that survives.
  if (!to->property(name)) to->add_property(std::make_shared<Property>(name, value));
}

}  // namespace talvo::kiln
