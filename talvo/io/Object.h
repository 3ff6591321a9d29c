#pragma once

// The interface of every class whose objects are written to object streams.

#include <typeinfo>

namespace talvo::io {

class OStream;
class IStream;

class Object {
 public:
  // Writes the object's own fields.
  virtual void save(OStream& stream) const = 0;
  // Reads them back in the same order.
  virtual void load(IStream& stream) = 0;
  virtual ~Object() = default;
};

// dynamic_cast<T*>(object), answered at once when the object is exactly a T
// (as loaded objects of a reader's own class are).
template <class T>
T* object_cast(Object* object) {
  if constexpr (requires { static_cast<T*>(object); }) {
    if (object && typeid(*object) == typeid(T)) return static_cast<T*>(object);
  }
  return dynamic_cast<T*>(object);
}

}  // namespace talvo::io
