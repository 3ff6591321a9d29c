// Textures released on a loader thread while the main thread uses the
// device.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "framework/d3d/Texture.h"
#include "support/framework/d3d/d3d_device_fixture.h"

namespace d3d_device_threads_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

TEST_F(DeviceTest, TexturesMayBeReleasedOnAnotherThread) {
  Device& device = create_device();
  const std::size_t before = device.data().resources.size();
  const std::array<d3d9::palette_entry, 256> entries{};

  std::vector<std::unique_ptr<Texture>> textures;
  std::vector<d3d9::texture*> raw;
  for (int i = 0; i < 48; ++i) {
    auto t = std::make_unique<Texture>(&device);
    // Odd numbers go to the managed pool and even ones to the default pool, so the loader releases
    // 24 of each kind. The default ones are what the last check counts.
    t->create(16, 16, d3d9::fmt_a8r8g8b8, 1, i % 2 ? d3d9::pool_managed : d3d9::pool_default, 0, 1);
    textures.push_back(std::move(t));
    raw.push_back(
        device.create_direct3d_texture(8, 8, d3d9::fmt_a8r8g8b8, 1, 0, d3d9::pool_managed));
  }

  std::atomic<bool> done{false};
  // Both vectors are complete before the thread starts and are not resized afterwards, so the
  // loader needs no lock to walk them.
  std::thread loader([&] {
    for (std::size_t i = 0; i < textures.size(); ++i) {
      textures[i].reset();
      device.release_object(raw[i]);
      std::this_thread::yield();
    }
    done = true;
  });
  // The main thread goes on drawing frames and freeing video memory.
  int frames = 0;
  // The minimum of four frames makes the main thread work even when the loader finishes first.
  while (!done || frames < 4) {
    device.free_all_video_mem();
    // Giving the slot back at once keeps the palette table from filling up, however many frames
    // run.
    device.pal_remove(device.pal_add(entries.data()));
    device.present();
    ++frames;
  }
  loader.join();
  EXPECT_EQ(device.data().resources.size(), before);
  EXPECT_EQ(device.d3d_device()->default_pool_resources(), 0u);
}

}  // namespace

}  // namespace d3d_device_threads_test
