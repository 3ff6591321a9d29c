#pragma once

// The interface of every class whose objects are written to object streams.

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

}  // namespace talvo::io
