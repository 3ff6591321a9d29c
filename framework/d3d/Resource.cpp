#include "framework/d3d/Resource.h"

#include <algorithm>
#include <mutex>

#include "framework/d3d/Device.h"
#include "platform/d3d9/d3d9.h"

namespace talvo::g::d3d {

Resource::Resource(Device* device) { attach(device); }

Resource::~Resource() { detach(); }

void Resource::attach(Device* device) {
  if (!device) throw_logic_error(TALVO_SOURCE_LOCATION, "d3d::Resource::attach. No device.");
  if (device == m_owner) return;
  if (m_owner) {
    free_video_mem();
    detach();
  }
  m_owner = device;
  m_owner_data = device->shared_data();
  device->add_resource(this);
  attached();
}

void Resource::detach() {
  // The registry, not the device: the device may be gone already.
  if (std::shared_ptr<DeviceData> data = m_owner_data.lock()) {
    std::lock_guard guard(data->lock);
    auto& list = data->resources;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

ResourceD3D::~ResourceD3D() { release_d3d_object(); }

void ResourceD3D::release_d3d_object() {
  if (m_object_p) {
    m_object_p->release();
    m_object_p = nullptr;
  }
}

}  // namespace talvo::g::d3d
