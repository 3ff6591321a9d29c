// Device resources and vertex buffers: the registry, lengths, locks and
// what survives a reset.

#include <cstring>
#include <memory>

#include "framework/d3d/VertexBuffer.h"
#include "support/framework/d3d/d3d_device_fixture.h"

namespace d3d_vertex_buffer_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

bool registered(const Device& device, const Resource* resource) {
  const auto& list = device.data().resources;
  return std::find(list.begin(), list.end(), resource) != list.end();
}

TEST_F(DeviceTest, VertexBufferLengthIsAMultipleOf32) {
  Device& device = create_device();
  VertexBuffer buffer(&device);
  // Lengths are rounded up: 360500 needs 11266 blocks of 32, which is 360512. Zero stays zero, so
  // there is no smallest length.
  const struct {
    std::uint32_t asked, length;
  } cases[] = {{33, 64}, {32, 32}, {1, 32}, {0, 0}, {360500, 360512}};
  for (const auto& c : cases) {
    buffer.init(c.asked, 0, d3d9::pool_managed);
    EXPECT_EQ(buffer.length(), c.length) << c.asked;
    EXPECT_EQ(buffer.write_position(), 0u);
  }
  EXPECT_EQ(buffer.d3d_buffer(), nullptr) << "made at the first use";
}

TEST_F(DeviceTest, VertexBufferIsCreatedAtFirstUseWithItsLogLines) {
  Device& device = create_device();
  VertexBuffer buffer(&device);
  buffer.init(100, d3d9::usage_dynamic | d3d9::usage_write_only, d3d9::pool_default);
  record();
  // Offset 0 with size 0 locks the entire buffer in Direct3D. The lock also creates it, with the
  // 100 bytes asked for already rounded up to 128.
  void* data = buffer.lock(0, 0, d3d9::lock_discard);
  ASSERT_NE(data, nullptr);
  buffer.unlock();
  EXPECT_EQ(calls("create_vertex_buffer",
                  {128, d3d9::usage_dynamic | d3d9::usage_write_only, 0, d3d9::pool_default}),
            1u);
  const std::string t = trace();
  for (const char* line :
       {"--- begin Device::create_vertex_buffer() ---", "calling m_device_p->CreateVertexBuffer()",
        "size  = 128", "usage = 0x000000208", "fvf   = 0x000000000", "pool  = 0x000000000",
        "--- end Device::create_vertex_buffer() ---"})
    EXPECT_NE(t.find(line), std::string::npos) << line;
}

TEST_F(DeviceTest, LockFlagsMoveTheWritePosition) {
  Device& device = create_device();
  VertexBuffer buffer(&device);
  buffer.init(1024, d3d9::usage_dynamic | d3d9::usage_write_only, d3d9::pool_default);
  buffer.lock(0, 64, 0);
  EXPECT_EQ(buffer.write_position(), 0u) << "a plain lock leaves it";
  EXPECT_EQ(buffer.lock_count(), 1u);
  buffer.unlock();
  buffer.lock(128, 64, d3d9::lock_no_overwrite);
  // The position moves to the end of the locked range, 128 + 64 = 192, where the next append can
  // start without touching data still in use.
  EXPECT_EQ(buffer.write_position(), 192u);
  buffer.unlock();
  buffer.lock(0, 32, d3d9::lock_discard);
  // Discarding starts over in fresh memory, so the position is 0 + 32 and does not add to the
  // earlier 192.
  EXPECT_EQ(buffer.write_position(), 32u);
  buffer.unlock();
  EXPECT_EQ(buffer.lock_count(), 0u);
  // Marking the buffer full puts the position at its length, leaving no room behind it for another
  // append.
  buffer.mark_full();
  EXPECT_EQ(buffer.write_position(), 1024u);
}

TEST_F(DeviceTest, FailedLockRaisesNoLockCount) {
  Device& device = create_device();
  VertexBuffer buffer(&device);
  buffer.init(64, 0, d3d9::pool_managed);
  d3d9::fail_next("vertex_buffer.lock", d3d9::err_invalid_call);
  // No unlock follows a lock that threw, so the count must stay at zero; a raised count would
  // never come down again.
  EXPECT_THROW(buffer.lock(0, 0, 0), ExcD3d);
  EXPECT_EQ(buffer.lock_count(), 0u);
  d3d9::fail_next("vertex_buffer.lock", d3d9::err_device_lost);
  // Callers have to test for null, and must not unlock after it.
  EXPECT_EQ(buffer.lock(0, 0, 0), nullptr) << "a lost device locks nothing";
  EXPECT_EQ(buffer.lock_count(), 0u);
}

TEST_F(DeviceTest, ManagedBuffersSurviveFreeingVideoMemory) {
  Device& device = create_device();
  VertexBuffer managed(&device), plain(&device);
  managed.init(64, 0, d3d9::pool_managed);
  plain.init(64, 0, d3d9::pool_default);
  std::memset(managed.lock(0, 0, 0), 0xAB, 64);
  managed.unlock();
  // This lock is here only to have the buffer created; without it there would be nothing in the
  // default pool to free.
  plain.lock(0, 0, 0);
  plain.unlock();
  d3d9::vertex_buffer* kept = managed.d3d_buffer();
  EXPECT_EQ(device.d3d_device()->default_pool_resources(), 1u);

  device.free_all_video_mem();
  EXPECT_EQ(managed.d3d_buffer(), kept);
  // The last of the 64 bytes shows that the content survived as well as the pointer.
  EXPECT_EQ(kept->data()[63], 0xAB);
  EXPECT_EQ(plain.d3d_buffer(), nullptr);
  EXPECT_EQ(device.d3d_device()->default_pool_resources(), 0u) << "a reset may follow";

  record();
  plain.lock(0, 0, 0);
  plain.unlock();
  EXPECT_EQ(calls("create_vertex_buffer"), 1u);
}

TEST_F(DeviceTest, BindSetsStreamZero) {
  Device& device = create_device();
  VertexBuffer buffer(&device);
  buffer.init(256, 0, d3d9::pool_managed);
  // The arguments are the stride and the byte offset; 80 skips two vertices of 40 bytes. No lock
  // came before, so the bind itself has to create the buffer.
  buffer.bind(40, 80);
  EXPECT_NE(buffer.d3d_buffer(), nullptr);
  EXPECT_EQ(device.stream_source(0).buffer, buffer.d3d_buffer());
  EXPECT_EQ(device.stream_source(0).stride, 40u);
  EXPECT_EQ(device.stream_source(0).offset, 80u);
}

TEST_F(DeviceTest, DestroyedResourceLeavesTheRegistry) {
  Device& device = create_device();
  std::vector<std::string> freed;
  auto buffer = std::make_unique<VertexBuffer>(&device);
  // The address is kept for comparison only and is never followed once the buffer is gone.
  const Resource* address = buffer.get();
  EXPECT_TRUE(registered(device, address));
  buffer.reset();
  EXPECT_FALSE(registered(device, address));
  device.free_all_video_mem();  // must not reach the destroyed buffer
}

TEST_F(DeviceTest, AttachMovesAResourceToAnotherDevice) {
  Device& first = create_device();
  // The second device is declared before the buffer, so the buffer is destroyed first and can
  // still leave that device's list.
  Device second;
  second.create(make_mode());
  VertexBuffer buffer(&first);
  buffer.init(64, 0, d3d9::pool_default);
  buffer.lock(0, 0, 0);
  buffer.unlock();
  ASSERT_NE(buffer.d3d_buffer(), nullptr);

  buffer.attach(&first);
  EXPECT_NE(buffer.d3d_buffer(), nullptr) << "the same device: nothing happens";
  buffer.attach(&second);
  EXPECT_EQ(buffer.d3d_buffer(), nullptr) << "its video memory went with the old device";
  EXPECT_EQ(buffer.owner(), &second);
  EXPECT_FALSE(registered(first, &buffer));
  EXPECT_TRUE(registered(second, &buffer));
  // The length and pool given to init survive the move, so the next lock can make the buffer on
  // the new device without another init.
  buffer.lock(0, 0, 0);
  buffer.unlock();
  EXPECT_NE(buffer.d3d_buffer(), nullptr);
}

}  // namespace

}  // namespace d3d_vertex_buffer_test
