/*
 * Stores vertices in one contiguous block: the inline array at first, a heap block once growth has
 * been needed. Data() picks the current block, and element access, iteration and copying go
 * through it. Once on the heap a list stays there, since clearing and assignment keep the
 * capacity. Pointers and iterators taken earlier stop being valid when reserve() moves the
 * vertices.
 */
#pragma once
// A growable vertex array with room for 100 vertices inside the object, so
// that the polygons of clipping (every clipped triangle and quad) need no
// heap allocation.

#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "framework/d3d/Vertices.h"

namespace Kiln {

template <class V>
class VertexList {
    static_assert(std::is_trivially_copyable_v<V>, "vertices are copied as bytes");

public:
    static constexpr int kInlineCapacity = 100;

    VertexList() = default;
    // Copies by count, not capacity: a heap list of 400 holding 50 vertices gives an inline copy.
    VertexList(const VertexList& other) { Assign(other.Data(), other.mCount); }
    VertexList& operator=(const VertexList& other)
    {
        if (this != &other) {
            // Dropping the count first keeps reserve() from moving old vertices that are about to
            // be overwritten.
            mCount = 0;
            Assign(other.Data(), other.mCount);
        }
        return *this;
    }
    ~VertexList() = default;

    // Nothing when n fits; otherwise the vertices move to heap storage of n.
    void reserve(int n)
    {
        if (n <= mCapacity)
            return;
        std::unique_ptr<V[]> grown(new V[static_cast<std::size_t>(n)]);
        if (mCount > 0)
            std::memcpy(grown.get(), Data(), static_cast<std::size_t>(mCount) * sizeof(V));
        // Must follow the copy: this assignment frees the old heap block that Data() was still
        // reading.
        mHeap = std::move(grown);
        mCapacity = n;
    }

    // Doubles the capacity when full.
    void push_back(const V& v)
    {
        if (mCount == mCapacity) {
            // Capacities run 100, 200, 400 and so on; doubling beyond half the int range would
            // overflow.
            if (mCapacity > std::numeric_limits<int>::max() / 2)
                throw std::bad_alloc();
            reserve(mCapacity * 2);
        }
        Data()[mCount++] = v;
    }

    void clear() { mCount = 0; }

    int size() const { return mCount; }
    int capacity() const { return mCapacity; }
    bool empty() const { return mCount == 0; }
    bool on_heap() const { return mHeap != nullptr; }
    V* Data() { return mHeap ? mHeap.get() : mInline; }
    const V* Data() const { return mHeap ? mHeap.get() : mInline; }
    V& operator[](int i) { return Data()[i]; }
    const V& operator[](int i) const { return Data()[i]; }
    V* begin() { return Data(); }
    V* end() { return Data() + mCount; }
    const V* begin() const { return Data(); }
    const V* end() const { return Data() + mCount; }

private:
    void Assign(const V* data, int count)
    {
        reserve(count);
        if (count > 0)
            std::memcpy(Data(), data, static_cast<std::size_t>(count) * sizeof(V));
        mCount = count;
    }

    int mCount = 0;
    int mCapacity = kInlineCapacity;
    std::unique_ptr<V[]> mHeap;
    V mInline[kInlineCapacity];
};

using TLVertexList = VertexList<_D3DTLVERTEX>;
using UntransformedVertexList = VertexList<_D3DVERTEX>;

} // namespace Kiln
