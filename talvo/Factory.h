#pragma once

// Factories of saved classes, the process-wide factory registry and the
// persistent type names under which classes appear in object streams.
//
// A saved class names itself ONCE, beside its factory, in its library's
// registration function, which the program's composition calls (a registrar
// at namespace scope in a static library is dropped by the linker when
// nothing else in its object file is used):
//
//   void register_persistent_classes() {
//     static const talvo::PersistentClass<X> x_class("class talvo::kiln_game::X");
//   }
//
// The text is the class's persistent type name ("class " or "struct " and the
// qualified name; inside template arguments every class again carries its
// keyword, arguments are separated by "," and "> >" keeps its blank). Level 3
// (PersistentClass<X, 3>) also lets the factory copy objects. The writer of an
// object finds the name from the object's dynamic type (persistent_type_name
// of typeid(object)); the reader finds the factory by the name in the stream.
// Names that earlier builds wrote are added in the same function as plain
// alias factories, which do not touch the type table:
//
//   static talvo::Factory<X> x_alias("class talvo::kelvane::X");
//
// Identities of objects in streams are per-stream counters, never addresses.

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "talvo/Exception.h"
#include "talvo/RefPtr.h"
#include "talvo/io/Object.h"

namespace talvo {

// The hash of the registry: h = h * 5 + c over the name's signed bytes.
struct FactoryNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept {
    std::uint32_t h = 0;
    for (char c : name)
      h = h * 5u +
          static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return h;
  }
};

class AbstractFactory;
using FactoryRegistry =
    std::unordered_map<std::string, AbstractFactory*, FactoryNameHash, std::equal_to<>>;

// Base of all factories. Objects are passed as untyped pointers to the
// class's own type T (the address create_obj returned).
class AbstractFactory {
 public:
  AbstractFactory() noexcept = default;
  AbstractFactory(const AbstractFactory&) = delete;
  AbstractFactory& operator=(const AbstractFactory&) = delete;
  // Unregisters the factory.
  virtual ~AbstractFactory();

  // Uninitialised storage for one object.
  virtual void* allocate() = 0;
  // Destroys an object made by this factory; null is ignored.
  virtual void destroy(void* obj) = 0;
  // A new object made with the default constructor.
  virtual void* create_obj() = 0;
  // Copy-constructs *source (a T) in storage from allocate().
  virtual void uninitialized_copy(void* storage, const void* source) = 0;

  // The object as a serialisable object, or null when the class is not one.
  virtual io::Object* as_object(void* obj) const noexcept {
    (void)obj;
    return nullptr;
  }
  // The type of what create_obj makes (the control-block counts for
  // RefsIoFactory); stream references are checked against it.
  virtual const std::type_info& product_type() const noexcept = 0;
  // For factories of plain shared values: the bytes create_obj's storage
  // holds; 0 for object factories.
  virtual std::size_t value_size() const noexcept { return 0; }
  // Frees storage from create_obj whose value was never handed out.
  virtual void discard(void* obj) { destroy(obj); }

  // Registers under the name; the newest registration of a name wins
  // lookups. A null or empty name registers nothing.
  void register_name(const char* name);
  // Removes the registration (run by the destructor); the name is cleared.
  void unregister();

  const std::string& name() const noexcept { return name_; }
  AbstractFactory* next() const noexcept { return next_; }

  // The process-wide registry, created on first use.
  static FactoryRegistry& registry();

 private:
  std::string name_;
  AbstractFactory* next_ = nullptr;
};

// The factory of a missing or unusable class: "Factory<%s> not found".
class FactoryExc : public Exception {
 public:
  explicit FactoryExc(std::string name, int code = 0) : name_(std::move(name)), code_(code) {}

  void describe(char* buffer) const override;

  const std::string& name() const noexcept { return name_; }
  int code() const noexcept { return code_; }

 private:
  std::string name_;
  int code_;
};

// Reports and throws FactoryExc for the name.
[[noreturn]] void throw_factory_exception(const std::string& name);
[[noreturn]] void throw_factory_exception(const char* name);

// The registered factory for the name, also found under the short namespace
// forms (normalize_type_name); null when none.
AbstractFactory* find_factory(std::string_view name);
AbstractFactory* find_factory(const char* name);

// Rewrites the long namespace forms ("windows::", "graphics::",
// "mathematics::", "scene_graph::", "direct3d::") to their short forms;
// true when anything changed.
bool normalize_type_name(std::string& name);

// The factory of an ordinary saved class. Level 2 creates and destroys;
// level 3 also copies.
template <class T, int Level = 2>
class Factory : public AbstractFactory {
  static_assert(Level == 2 || Level == 3, "factory level is 2 or 3");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned factory type");

 public:
  Factory() noexcept = default;
  explicit Factory(const char* name) { register_name(name); }

  void* allocate() override { return ::operator new(sizeof(T)); }
  void destroy(void* obj) override { delete static_cast<T*>(obj); }
  void* create_obj() override { return new T(); }
  void uninitialized_copy(void* storage, const void* source) override {
    if constexpr (Level == 3) {
      if (storage) ::new (storage) T(*static_cast<const T*>(source));
    } else {
      (void)storage;
      (void)source;
      throw_factory_exception(
          "tv::Factory::uninitialized_copy(): The factory does not support this method.");
    }
  }
  io::Object* as_object(void* obj) const noexcept override {
    if constexpr (std::is_base_of_v<io::Object, T>) {
      return static_cast<T*>(obj);
    } else {
      (void)obj;
      return nullptr;
    }
  }
  const std::type_info& product_type() const noexcept override { return typeid(T); }
};

// The factory of shared-handle control blocks for loaded objects of type T.
// create_obj makes a block owning the factory's object with both counts 0
// and returns the address of its counts (PtrRefsData), which destroy takes.
template <class T>
class RefsIoFactory : public AbstractFactory {
 public:
  using Block = typename RefPtr<T>::Block;

  explicit RefsIoFactory(T* object = nullptr) noexcept : object_(object) {}

  void* allocate() override { return ::operator new(sizeof(Block)); }
  void* create_obj() override {
    PtrRefs* block = new Block(object_, 0, 0);
    return block->data();
  }
  // Gives back what one handle holds: disposes the object at the last use.
  void destroy(void* counts) override {
    if (counts) to_block(counts)->release();
  }
  // Frees a block that no handle ever held, leaving its object alone.
  void discard(void* counts) override {
    if (counts) to_block(counts)->destroy();
  }
  void uninitialized_copy(void*, const void*) override {
    throw_factory_exception(
        "tv::Factory::uninitialized_copy(): The factory does not support this method.");
  }
  const std::type_info& product_type() const noexcept override { return typeid(PtrRefsData); }
  std::size_t value_size() const noexcept override { return sizeof(std::int32_t); }

  T* object() const noexcept { return object_; }

  static PtrRefs* to_block(void* counts) noexcept {
    return static_cast<PtrRefs*>(static_cast<PtrRefsData*>(counts));
  }

 private:
  T* object_;
};

// The persistent type name registered for a dynamic type, or null.
const std::string* find_persistent_type_name(const std::type_info& type) noexcept;
// The same; a type without a registered name is a programming error and
// throws talvo::Exception.
const std::string& persistent_type_name(const std::type_info& type);

// Type-table entries; PersistentClass keeps them.
void register_persistent_type(const std::type_info& type, const std::string* name);
void unregister_persistent_type(const std::type_info& type, const std::string* name) noexcept;

// Registers the factory of T under its persistent type name and ties the
// name to typeid(T) for writers.
template <class T, int Level = 2>
class PersistentClass {
 public:
  explicit PersistentClass(const char* name) : factory_(name) {
    register_persistent_type(typeid(T), &factory_.name());
  }
  ~PersistentClass() { unregister_persistent_type(typeid(T), &factory_.name()); }
  PersistentClass(const PersistentClass&) = delete;
  PersistentClass& operator=(const PersistentClass&) = delete;

  Factory<T, Level>& factory() noexcept { return factory_; }
  const std::string& name() const noexcept { return factory_.name(); }

 private:
  Factory<T, Level> factory_;
};

}  // namespace talvo
