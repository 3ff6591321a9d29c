#pragma once

// Property managers bound to XML files, and the process-wide registry of
// managers by id.
//
// File form: every element with attributes is one property set, its id the
// element names from the top element down joined by "/"; an element whose
// name ends in "." is counted among the elements of the same path
// ("root/scenes/scene.00003" is the third scene. element). Each attribute is
// a property. Writing puts empty elements where counted ones are missing, so
// that a written file reads back to the same ids.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "talvo/properties/PropertySet.h"

namespace talvo::kiln {

class KilnPropertyHolder;

inline constexpr const char* common_property_manager_id = "common_property_manager_id";
inline constexpr const char* lang_property_manager_id = "lang_property_manager_id";

class KilnPropertyManager : public properties::PropertyManager {
 public:
  // Writes the file when it changed and the manager is not closed.
  ~KilnPropertyManager() override;

  // Reads the file (archives first, then the disk). A missing file leaves
  // the manager empty; a malformed one throws the XML reader's
  // std::runtime_error "Error loading ..." and closes the manager, so that
  // it never writes over that file.
  void load_file(const char* file_name) override;
  // Writes the file through "<file>.tmp" and keeps the previous one as
  // "<file>.bak"; the file is replaced only by a complete new one. A
  // failure leaves the file as it was, keeps the manager changed (the next
  // save tries again) and shows "Properties was not saved: <file>".
  void save_file(const char* file_name) override;
};

// The bytes save_file writes for the manager's sets: UTF-8 with a
// byte-order mark, two-space indentation.
std::string property_file_text(const properties::PropertyManager& manager);

class PropertyManagerSelecter {
 public:
  PropertyManagerSelecter();
  // Drops the holders, then the managers in registration order; each
  // writes its file when changed and not closed.
  ~PropertyManagerSelecter();
  PropertyManagerSelecter(const PropertyManagerSelecter&) = delete;
  PropertyManagerSelecter& operator=(const PropertyManagerSelecter&) = delete;

  // The process-wide instance, or null; the caller keeps ownership.
  static PropertyManagerSelecter* instance();
  static void set_instance(PropertyManagerSelecter* selecter);

  // Creates and loads a manager and registers it under the id, replacing
  // the one the id had (which stays alive among the managers). Closed at
  // once when the selecter is closed. A malformed file throws, and nothing
  // is registered.
  void register_property_manager(const std::string& id, const std::string& file_name);
  // Forgets the id's holders and manager; the manager writes its file when
  // its last user lets it go. Nothing for an unknown id.
  void unregister_property_manager(const std::string& id);
  // The manager of the id, or null.
  KilnPropertyManager* find_property_manager(const std::string& id) const;
  // A cached holder for the path in the manager of the id; empty when no
  // manager has the id.
  std::shared_ptr<KilnPropertyHolder> property_holder(const std::string& path,
                                                      const std::string& id);
  // Closes every manager, now and when registered later: none writes its
  // file again.
  void close_all();
  bool is_closed() const { return closed_; }

  const std::vector<std::shared_ptr<KilnPropertyManager>>& managers() const { return managers_; }
  // The registered ids, in ascending order.
  std::vector<std::string> ids() const;

 private:
  struct Entry {
    std::shared_ptr<KilnPropertyManager> manager;
    std::map<std::string, std::shared_ptr<KilnPropertyHolder>> holders;
  };

  std::vector<std::shared_ptr<KilnPropertyManager>> managers_;
  std::map<std::string, Entry> entries_;
  bool closed_ = false;
};

// The managers of the standard ids; null without a selecter instance or
// such a manager.
properties::PropertyManager* common_property_manager();
properties::PropertyManager* lang_property_manager();
properties::PropertyManager* property_manager_by_id(const std::string& id);
properties::PropertyManager* common_or_lang_property_manager(bool common);

// Moves one property between the two standard managers: from the language
// manager's set of the id into the common manager's (to_common) or back.
// The target keeps a property it already has; the source set goes when it
// is left empty. Nothing unless both managers exist.
void move_property_between_managers(const std::string& id, const std::string& name, bool to_common);

}  // namespace talvo::kiln
