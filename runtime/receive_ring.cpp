// receive_ring.cpp - the receive ring of the AT channel.
#include "runtime/receive_ring.h"

#include <algorithm>
#include <new>

namespace vtx::serial {

namespace {

// Unread bytes; the caller holds the lock.
int unread(const ReceiveRing &r) { return (r.writeIndex - r.readIndex + r.capacity) % r.capacity; }

// Takes up to *n bytes, copying them to destination when it is given; the caller holds the lock.
int take(ReceiveRing &r, uint8_t *destination, int *n) {
    if (*n <= 0)
        return 3;
    int available = unread(r);
    if (available == 0) {
        *n = 0;
        return 1;
    }
    int count = std::min(*n, available);
    for (int i = 0; i < count; ++i) {
        if (destination)
            destination[i] = r.cells[r.readIndex];
        r.readIndex = static_cast<int16_t>((r.readIndex + 1) % r.capacity);
    }
    *n = count;
    return 0;
}

} // namespace

int init_circular(ReceiveRing *&ring, int16_t capacity) {
    if (ring)
        return 4;
    if (capacity < 2)
        return 3;
    ReceiveRing *created = new (std::nothrow) ReceiveRing;
    if (!created)
        return 3;
    created->cells.reset(new (std::nothrow) uint8_t[capacity]);
    if (!created->cells) {
        delete created;
        return 3;
    }
    created->capacity = capacity;
    ring = created;
    return 0;
}

int write_circular(ReceiveRing *ring, const uint8_t *bytes, int n) {
    if (!ring)
        return 3;
    if (n <= 0 || !bytes)
        return 0;
    {
        std::lock_guard<std::mutex> guard(ring->lock);
        const int room = ring->capacity - 1;
        if (n > room) {
            bytes += n - room;
            n = room;
        }
        int drop = n - (room - unread(*ring));
        if (drop > 0)
            take(*ring, nullptr, &drop);
        for (int i = 0; i < n; ++i) {
            ring->cells[ring->writeIndex] = bytes[i];
            ring->writeIndex = static_cast<int16_t>((ring->writeIndex + 1) % ring->capacity);
        }
        ++ring->writeCount;
    }
    ring->written.notify_all();
    return 0;
}

int read_circular(ReceiveRing *ring, uint8_t *destination, int *n) {
    if (!ring || !n)
        return 3;
    std::lock_guard<std::mutex> guard(ring->lock);
    return take(*ring, destination, n);
}

int skip_circular(ReceiveRing *ring, int *n) {
    if (!ring || !n)
        return 3;
    std::lock_guard<std::mutex> guard(ring->lock);
    return take(*ring, nullptr, n);
}

int count_circular(ReceiveRing *ring) {
    if (!ring)
        return 0;
    std::lock_guard<std::mutex> guard(ring->lock);
    return unread(*ring);
}

void flush_circular(ReceiveRing *ring) {
    if (!ring)
        return;
    std::lock_guard<std::mutex> guard(ring->lock);
    ring->readIndex = ring->writeIndex;
}

void free_circular(ReceiveRing *&ring) {
    delete ring;
    ring = nullptr;
}

uint64_t write_count(ReceiveRing *ring) {
    if (!ring)
        return 0;
    std::lock_guard<std::mutex> guard(ring->lock);
    return ring->writeCount;
}

bool wait_for_write(ReceiveRing *ring, uint64_t seen, std::chrono::steady_clock::time_point deadline) {
    if (!ring)
        return false;
    std::unique_lock<std::mutex> guard(ring->lock);
    return ring->written.wait_until(guard, deadline, [&] { return ring->writeCount != seen; });
}

} // namespace vtx::serial
