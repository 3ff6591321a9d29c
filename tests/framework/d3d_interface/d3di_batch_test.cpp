// Vertex batches through the shared dynamic buffer (locks, flushes, chunks)
// and polygon clipping.

#include <numeric>

#include "framework/d3d/BatchRenderer.h"
#include "framework/d3d_interface/Clipping.h"
#include "support/framework/d3d_interface/d3di_fixture.h"

namespace d3di_batch_test {

using namespace d3di_test;

namespace {

using Batch = talvo::g::d3d::BatchRenderer<_D3DTLVERTEX>;
using Batch3D = talvo::g::d3d::BatchRenderer<_D3DVERTEX>;
using Kiln::ClipKeep;
using Kiln::TLVertexList;

// Both texture coordinate pairs get the same values, so a test may read either one. The fields not
// set here keep what the vertex type's own construction gives them.
_D3DTLVERTEX V(float x, float y, float tu = 0.0f, float tv = 0.0f, std::uint32_t color = 0xFFFFFFFFu)
{
    _D3DTLVERTEX v;
    v.x = x;
    v.y = y;
    v.tu = v.tu2 = tu;
    v.tv = v.tv2 = tv;
    v.diffuse = color;
    return v;
}

// Each test runs on a started device with a scene already open. A test that ends the scene to
// present has to begin another, as the append and discard test does.
class Batches : public D3diTest {
protected:
    void SetUp() override
    {
        D3diTest::SetUp();
        Start();
        ASSERT_TRUE(started);
        d3d->BeginScene();
    }
    void TearDown() override
    {
        // This also runs when SetUp stopped at its assertion, before any scene was begun, so the
        // interface and the depth are checked before ending one.
        if (d3d && d3d->GetSceneDepth() > 0)
            d3d->EndScene();
        D3diTest::TearDown();
    }

    struct Lock {
        std::uint64_t offset, size, flags;
    };
    // Successful locks only, in call order, so a test that makes locks fail does not count them as
    // ranges handed out.
    static std::vector<Lock> Locks()
    {
        std::vector<Lock> locks;
        for (const auto& e : Journal().entries())
            if (std::string(e.call) == "vertex_buffer.lock" && e.result == d3d9::ok)
                locks.push_back({e.args[0], e.args[1], e.args[2]});
        return locks;
    }
    // Primitive counts of the draw_primitive calls.
    static std::vector<std::uint64_t> Draws()
    {
        std::vector<std::uint64_t> draws;
        for (const auto& e : Journal().entries())
            if (std::string(e.call) == "draw_primitive")
                draws.push_back(e.args[2]);
        return draws;
    }
    // Positions run along rows of 640: vertex 639 is (639, 0) and vertex 640 is (0, 1). The
    // division is done in integers before the cast, so y stays whole.
    static std::vector<_D3DTLVERTEX> Triangles(int count)
    {
        std::vector<_D3DTLVERTEX> v;
        for (int i = 0; i < count * 3; ++i)
            v.push_back(V(static_cast<float>(i % 640), static_cast<float>(i / 640)));
        return v;
    }
};

TEST_F(Batches, CapacityIsThreeVerticesPerTriangleUpTo65534)
{
    // 21844 x 3 = 65532 stays under the limit. 21845 x 3 = 65535 passes it and falls back to
    // 60000, itself a multiple of three. Zero triangles still leave room for one.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{100, 300}, {21844, 65532}, {21845, 60000}, {0, 3}};
    for (const auto& [triangles, capacity] : cases) {
        Batch batch;
        batch.set_primitive_type(d3d9::pt_triangle_list);
        batch.create(Device(), triangles);
        EXPECT_EQ(batch.capacity(), capacity) << triangles;
        EXPECT_LE(std::uint64_t(batch.capacity()) * sizeof(_D3DTLVERTEX), batch.buffer()->length());
        batch.finish();
    }
}

TEST_F(Batches, LocksAppendBehindTheLastVertexAndDiscardAfterAPresent)
{
    // Recording starts before create, because create takes the first lock itself. With the
    // explicit lock further down that makes the two locks checked after the block.
    Record();
    {
        Batch batch;
        batch.set_primitive_type(d3d9::pt_triangle_list);
        batch.create(Device(), 100);
        EXPECT_TRUE(batch.locked());
        EXPECT_EQ(Device().fvf(), _D3DTLVERTEX::fvf);
        EXPECT_EQ(Device().stream_source(0).buffer, batch.buffer()->d3d_buffer());
        EXPECT_EQ(Device().stream_source(0).stride, 40u);
        // A fresh buffer: the lock starts one vertex in.
        EXPECT_EQ(batch.lock_offset(), 40u);
        // The draw call counts in vertices, not bytes: offset 40 over stride 40 is vertex 1.
        EXPECT_EQ(batch.start_vertex(), 1u);

        const auto v = Triangles(2);
        batch.add(v.data(), 6);
        // Direct3D 9 does not draw from a vertex buffer that is still locked, so the unlock comes
        // before the flush.
        batch.unlock();
        batch.flush();
        batch.lock();
        // The write position is 40 + 300 x 40: the next whole vertex after it.
        EXPECT_EQ(batch.lock_offset(), 40u + 300u * 40u + 40u);
        // 12080 / 40 = 302. The batch moves past all 300 locked vertices although only six were
        // written; it does not reuse the unwritten rest.
        EXPECT_EQ(batch.start_vertex(), 302u);
        batch.finish();
    }
    const auto locks = Locks();
    ASSERT_EQ(locks.size(), 2u);
    // The no-overwrite flag promises that vertices handed to earlier draws are left alone, which
    // holds because each lock lies behind the one before.
    EXPECT_EQ(locks[0].flags, d3d9::lock_no_overwrite);
    EXPECT_EQ(locks[0].size, 300u * 40u);
    ASSERT_EQ(Journal().count("draw_primitive"), 1u);
    // The arguments are the type, the start vertex and the primitive count: six vertices from
    // vertex 1 make two triangles.
    EXPECT_EQ(Journal().count("draw_primitive", {d3d9::pt_triangle_list, 1, 2}), 1u);

    // Every present moves the write position to the end: the first lock of
    // the next frame discards.
    d3d->EndScene();
    Device().present();
    d3d->BeginScene();
    Journal().clear();
    Batch next;
    next.set_primitive_type(d3d9::pt_triangle_list);
    next.create(Device(), 100);
    // A discarding lock begins at byte 0, without the one-vertex gap seen on the fresh buffer
    // above.
    EXPECT_EQ(next.lock_offset(), 0u);
    EXPECT_EQ(next.start_vertex(), 0u);
    ASSERT_EQ(Locks().size(), 1u);
    EXPECT_EQ(Locks()[0].flags, d3d9::lock_discard);
}

TEST_F(Batches, PrimitiveCountsFollowTheType)
{
    using B = Batch;
    // Lists divide and drop the remainder: 7 / 3 = 2 and 7 / 2 = 3. Strips and fans need two
    // vertices before the first triangle, so 7 gives 5 and 2 gives 0.
    EXPECT_EQ(B::primitive_count(d3d9::pt_triangle_list, 7), 2u);
    EXPECT_EQ(B::primitive_count(d3d9::pt_line_list, 7), 3u);
    EXPECT_EQ(B::primitive_count(d3d9::pt_triangle_strip, 7), 5u);
    EXPECT_EQ(B::primitive_count(d3d9::pt_triangle_fan, 2), 0u);
    EXPECT_EQ(B::primitive_count(d3d9::pt_point_list, 7), 7u);

    Batch batch;
    batch.set_primitive_type(d3d9::pt_triangle_list);
    batch.create(Device(), 10);
    const auto v = Triangles(3);
    batch.add(v.data(), 6);
    Record();
    // Seven vertices in the range draw two triangles.
    batch.add(v.data(), 3);
    batch.unlock();
    batch.flush();
    // The second add appends to the first: 6 + 3 = 9 vertices leave in one draw of three
    // triangles.
    EXPECT_EQ(Draws(), std::vector<std::uint64_t>{3});
}

TEST_F(Batches, VerticesLandInTheLockedRange)
{
    Batch batch;
    batch.set_primitive_type(d3d9::pt_triangle_list);
    batch.create(Device(), 100);
    const auto v = Triangles(4);
    batch.add(v.data(), 12);
    // The offset belongs to the current lock, so it is read before finish ends that lock.
    const std::uint32_t offset = batch.lock_offset();
    batch.finish();
    const std::uint8_t* data = batch.buffer()->d3d_buffer()->data() + offset;
    for (int i = 0; i < 12; ++i) {
        _D3DTLVERTEX out;
        std::memcpy(&out, data + i * 40, sizeof out);
        EXPECT_EQ(out.x, v[static_cast<std::size_t>(i)].x) << i;
    }
}

TEST_F(Batches, MoreTrianglesThanFitAreFedInChunks)
{
    Record();
    std::uint32_t length = 0;
    {
        Batch batch;
        batch.set_primitive_type(d3d9::pt_triangle_list);
        batch.create(Device(), 100);
        // The length is kept for the checks below, which run after the batch has gone out of
        // scope.
        length = batch.buffer()->length();
        const auto v = Triangles(1000);
        batch.add(v.data(), static_cast<std::uint32_t>(v.size()));
        // Single triangles follow the bulk add through the same range. No finish is called: the
        // total of 1050 below also requires the end of the scope to draw what is still pending.
        for (int i = 0; i < 50; ++i)
            batch.add_triangle(v[0], v[1], v[2]);
    }
    const auto draws = Draws();
    EXPECT_EQ(std::accumulate(draws.begin(), draws.end(), std::uint64_t{0}), 1050u);
    for (std::uint64_t d : draws)
        EXPECT_LE(d, 100u);
    for (const Lock& l : Locks()) {
        // Each lock asks for the full 300 vertices, even when fewer are left to write.
        EXPECT_EQ(l.size, 300u * 40u);
        EXPECT_LE(l.offset + l.size, length);
    }
}

TEST_F(Batches, ARaisedCapacityStaysInsideTheBufferAndRelocks)
{
    Batch batch;
    batch.set_primitive_type(d3d9::pt_triangle_list);
    batch.create(Device(), 100);
    const std::uint32_t vertices = batch.buffer()->length() / 40;

    // Nothing pending: the range locked for 300 vertices is given up and a
    // range of the new size locked, so the bucket is never written past it.
    Record();
    // The argument counts vertices, whereas create counts triangles: 3000 here becomes a capacity
    // of 3000, not 9000.
    batch.reserve(3000);
    EXPECT_EQ(batch.capacity(), 3000u);
    ASSERT_EQ(Locks().size(), 1u);
    EXPECT_EQ(Locks()[0].size, 3000u * 40u);
    EXPECT_EQ(Journal().count("vertex_buffer.unlock"), 1u);
    EXPECT_EQ(Journal().count("draw_primitive"), 0u);

    // A bucket larger than the whole buffer: the capacity stops at the
    // buffer and the bucket goes in chunks.
    const std::uint32_t triangles = vertices; // three buffers' worth of vertices
    const auto v = Triangles(static_cast<int>(triangles));
    batch.reserve(static_cast<std::uint32_t>(v.size()));
    EXPECT_LE(batch.capacity(), vertices);
    Journal().clear();
    batch.add(v.data(), static_cast<std::uint32_t>(v.size()));
    batch.finish();
    const auto draws = Draws();
    // One chunk holds at most a buffer of vertices and the bucket is three buffers long, so fewer
    // than three draws could not carry it. The sum below shows that no triangle is lost or cut
    // between chunks.
    EXPECT_GE(draws.size(), 3u);
    EXPECT_EQ(std::accumulate(draws.begin(), draws.end(), std::uint64_t{0}), triangles);
    for (const Lock& l : Locks())
        EXPECT_LE(l.offset + l.size, batch.buffer()->length());
}

TEST_F(Batches, StripsAndPartialPrimitivesCannotBeSplit)
{
    Batch strip;
    strip.set_primitive_type(d3d9::pt_triangle_strip);
    // Room for one triangle, which the first three vertices fill. Six more would need a second
    // chunk, and a strip cut there would lose the triangles that share vertices across the cut.
    strip.create(Device(), 1);
    const auto v = Triangles(2);
    strip.add(v.data(), 3);
    EXPECT_THROW(strip.add(v.data(), 6), std::logic_error);
    strip.finish();

    Batch list;
    list.set_primitive_type(d3d9::pt_triangle_list);
    list.create(Device(), 10);
    // Four vertices would fit the 30 reserved, but they are not whole triangles, so the count
    // alone is refused. A batch that was never created refuses even a whole triangle.
    EXPECT_THROW(list.add(v.data(), 4), std::logic_error);
    Batch unmade;
    EXPECT_THROW(unmade.add(v.data(), 3), std::logic_error);
}

TEST_F(Batches, ALostBufferDropsVerticesWithoutWriting)
{
    Batch batch;
    batch.set_primitive_type(d3d9::pt_triangle_list);
    batch.create(Device(), 10);
    // Finishing gives up the range that create locked, so the add below has to lock again and
    // meets the failure.
    batch.finish();
    // The count is well above the number of locks this batch needs, so a retry cannot slip through
    // and succeed.
    d3d9::fail_next("vertex_buffer.lock", d3d9::err_device_lost, 100);
    Record();
    const auto v = Triangles(20);
    batch.add(v.data(), static_cast<std::uint32_t>(v.size()));
    EXPECT_FALSE(batch.locked());
    batch.finish();
    EXPECT_EQ(Journal().count("draw_primitive"), 0u);
    // A failed lock leaves nothing to unlock, so an unlock here would be unbalanced.
    EXPECT_EQ(Journal().count("vertex_buffer.unlock"), 0u);
    // Failures not used up would otherwise hit the locks of later tests.
    d3d9::clear_failures();
}

TEST_F(Batches, UntransformedBatchesUseTheirOwnFormat)
{
    Batch3D batch;
    batch.set_primitive_type(d3d9::pt_triangle_list);
    batch.create(Device(), 10);
    EXPECT_EQ(Device().fvf(), _D3DVERTEX::fvf);
    EXPECT_EQ(Device().stream_source(0).stride, 36u);
    _D3DVERTEX v[3];
    Record();
    batch.add(v, 3);
    batch.finish();
    EXPECT_EQ(Journal().count("draw_primitive"), 1u);
}

TEST(VertexClipping, InterpolationMixesChannelsByTruncation)
{
    const _D3DTLVERTEX blue = V(0, 0, 0, 0, 0xFF0000FFu);
    const _D3DTLVERTEX green = V(10, 20, 1, 2, 0xFF00FF00u);
    const _D3DTLVERTEX half = Kiln::InterpolateVertex(blue, green, 0.5f);
    // Each channel is mixed by itself: 255 x 0.5 = 127.5 is cut to 127, or 0x7F, in both blue and
    // green. Alpha is 255 at both ends and stays there.
    EXPECT_EQ(half.diffuse, 0xFF007F7Fu);
    EXPECT_FLOAT_EQ(half.x, 5.0f);
    EXPECT_FLOAT_EQ(half.y, 10.0f);
    EXPECT_FLOAT_EQ(half.tv2, 1.0f);
    // Equal channels must come back exactly; truncation may not turn 255 into 254 at a fraction
    // such as 0.3.
    EXPECT_EQ(Kiln::InterpolateVertex(blue, V(4, 4, 0, 0, 0xFF0000FFu), 0.3f).diffuse, 0xFF0000FFu);

    _D3DVERTEX a, b;
    a.z = 1.0f;
    b.z = 3.0f;
    a.diffuse = 0x00000000u;
    b.diffuse = 0xFFFFFFFFu;
    const _D3DVERTEX m = Kiln::InterpolateVertex(a, b, 0.25f);
    EXPECT_FLOAT_EQ(m.z, 1.5f);
    // 255 x 0.25 = 63.75 is cut to 63, or 0x3F, alpha included.
    EXPECT_EQ(m.diffuse, 0x3F3F3F3Fu);
}

TEST(VertexClipping, APointOnThePlaneIsInsideOnlyForTheAtOrAboveForm)
{
    const _D3DTLVERTEX on = V(5, 0);
    const _D3DTLVERTEX above = V(9, 0);
    TLVertexList out;
    // One call handles the edge from the first vertex to the second. It appends the intersection
    // if the edge crosses the plane, then the second vertex if that is inside. The first vertex is
    // never appended as such; in a closed polygon the preceding edge supplies it.
    Kiln::ClipEdge(ClipKeep::AtOrAbove, Kiln::kClipX, 5.0f, on, above, out);
    ASSERT_EQ(out.size(), 1); // neither below: b only
    EXPECT_FLOAT_EQ(out[0].x, 9.0f);

    out.clear();
    Kiln::ClipEdge(ClipKeep::Below, Kiln::kClipX, 5.0f, V(1, 0), on, out);
    ASSERT_EQ(out.size(), 1); // the on-plane end is outside: only the intersection
    EXPECT_FLOAT_EQ(out[0].x, 5.0f);

    out.clear();
    Kiln::ClipEdge(ClipKeep::Below, Kiln::kClipX, 5.0f, on, V(1, 0), out);
    ASSERT_EQ(out.size(), 2); // intersection, then b
    EXPECT_FLOAT_EQ(out[1].x, 1.0f);

    out.clear();
    // Both ends read 0, which is below 5, so the edge counts as wholly inside and only its second
    // vertex is appended.
    Kiln::ClipEdge(ClipKeep::Below, 9, 5.0f, V(1, 0), V(2, 0), out); // unknown axis reads 0
    EXPECT_EQ(out.size(), 1);
}

TEST(VertexClipping, TheTextureSquareCutsTexturesToOnePiece)
{
    TLVertexList list;
    // The triangle leaves the square on three sides: tu runs from -0.5 to 1.5 and tv up to 1.5.
    list.push_back(V(0, 0, -0.5f, 0.5f));
    list.push_back(V(10, 0, 1.5f, 0.5f));
    list.push_back(V(10, 10, 1.5f, 1.5f));
    Kiln::ClipToTextureSquare(list);
    ASSERT_GE(list.size(), 3);
    for (const auto& v : list) {
        EXPECT_GE(v.tu, 0.0f);
        EXPECT_LE(v.tu, 1.0f);
        EXPECT_GE(v.tv, 0.0f);
        EXPECT_LE(v.tv, 1.0f);
    }

    TLVertexList tiny;
    tiny.push_back(V(0, 0));
    TLVertexList out;
    // The vertex lies on the plane and would count as inside, so the empty result comes from there
    // being too few vertices for a polygon.
    Kiln::ClipPolygon(ClipKeep::AtOrAbove, Kiln::kClipX, 0.0f, tiny, out);
    EXPECT_TRUE(out.empty());
}

TEST(VertexClipping, VertexListsGrowOntoTheHeapBeyond100)
{
    Kiln::VertexList<_D3DVERTEX> list;
    EXPECT_EQ(list.capacity(), 100);
    for (int i = 0; i < 250; ++i) {
        _D3DVERTEX v;
        v.x = static_cast<float>(i);
        list.push_back(v);
    }
    EXPECT_TRUE(list.on_heap());
    // Two doublings of the initial 100 make room for 250 entries: 100, 200, 400.
    EXPECT_EQ(list.capacity(), 400);
    EXPECT_FLOAT_EQ(list[249].x, 249.0f);
    Kiln::VertexList<_D3DVERTEX> copy(list);
    EXPECT_EQ(copy.size(), 250);
    // Index 100 is the first entry beyond the initial capacity, so the copy must bring over more
    // than the first 100.
    EXPECT_FLOAT_EQ(copy[100].x, 100.0f);
    list.clear();
    EXPECT_TRUE(list.empty());
    list.reserve(10);
    // Neither clear nor a smaller reserve shrinks the list, so a reused list keeps its storage.
    EXPECT_EQ(list.capacity(), 400);
}

TEST_F(Batches, ClippedPolygonsAreDrawnAsFansOfWhatRemains)
{
    const Kiln::IntRect rect(10, 10, 100, 100);
    Record();
    // Wholly inside: the same three vertices in their order.
    const _D3DTLVERTEX inside[] = {V(20, 20), V(50, 20), V(20, 60)};
    TLVertexList a, b;
    for (const auto& v : inside)
        a.push_back(v);
    Kiln::ClipPolygon(ClipKeep::AtOrAbove, Kiln::kClipX, 10.0f, a, b);
    ASSERT_EQ(b.size(), 3);
    // Edges append their second vertex, so keeping the order means the walk starts with the
    // closing edge, from the last vertex to the first. Starting at the first edge would put x = 50
    // in front.
    EXPECT_FLOAT_EQ(b[0].x, 20.0f);
    EXPECT_FLOAT_EQ(b[1].x, 50.0f);
    EXPECT_FLOAT_EQ(b[2].y, 60.0f);
    Kiln::DrawClippedPolygon(rect, inside, 3, Device());
    EXPECT_EQ(Journal().count("draw_primitive_up", {d3d9::pt_triangle_fan, 1}), 1u);

    // Crossing the right edge: a quad cut to a pentagon-free rectangle.
    const _D3DTLVERTEX crossing[] = {V(50, 20), V(50, 60), V(150, 60), V(150, 20)};
    Kiln::DrawClippedPolygon(rect, crossing, 4, Device());
    // The two corners at x = 150 move to x = 100 and the left ones stay, so four vertices remain
    // and a fan of four is two triangles.
    EXPECT_EQ(Journal().count("draw_primitive_up", {d3d9::pt_triangle_fan, 2}), 1u);
    EXPECT_EQ(Device().fvf(), _D3DTLVERTEX::fvf);

    // Wholly outside: nothing.
    const _D3DTLVERTEX outside[] = {V(200, 200), V(250, 200), V(200, 250)};
    Kiln::DrawClippedPolygon(rect, outside, 3, Device());
    // The count is still the two draws from above: an empty polygon makes no draw call at all, not
    // one with zero primitives.
    EXPECT_EQ(Journal().count("draw_primitive_up"), 2u);
}

} // namespace

} // namespace d3di_batch_test
