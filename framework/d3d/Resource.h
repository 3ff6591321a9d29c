#pragma once

// Device resources: everything a device must release before a reset and
// that re-creates its video memory by itself the next time it is used.

#include <memory>

#include "framework/d3d/D3d.h"

namespace talvo::g::d3d {

class Device;
struct DeviceData;

class Resource {
 public:
  // Joins the device's registry (the device must not be null).
  explicit Resource(Device* device);
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  // Leaves the owner's registry.
  virtual ~Resource();

  // Re-creates the Direct3D object when it is missing.
  virtual void restore_video_mem() {}
  // Releases default-pool video memory.
  virtual void free_video_mem() {}
  // Runs after the resource joined a device.
  virtual void attached() {}
  // A further hook, empty in every class here.
  virtual void reserved() {}

  // Moves the resource to another device: releases its video memory and
  // leaves the old owner's registry first.
  void attach(Device* device);

  Device* owner() const { return m_owner; }

 protected:
  // Leaves the owner's registry. The destructor of every concrete class
  // calls it first, so that a device walking its registry on another thread
  // never reaches a resource that is being destroyed.
  void detach();
  // The registry and lock of the owner; empty once the device is gone.
  std::shared_ptr<DeviceData> owner_data() const { return m_owner_data.lock(); }

 private:
  Device* m_owner = nullptr;
  // Expires with the device, so that a resource outliving its device never
  // reaches it.
  std::weak_ptr<DeviceData> m_owner_data;
};

// A resource over one Direct3D object, released with the resource.
class ResourceD3D : public Resource {
 public:
  explicit ResourceD3D(Device* device) : Resource(device) {}
  ~ResourceD3D() override;

  d3d9::object* d3d_object() const { return m_object_p; }

 protected:
  // Releases the object (when set) and sets the pointer to null.
  void release_d3d_object();

  d3d9::object* m_object_p = nullptr;
};

}  // namespace talvo::g::d3d
