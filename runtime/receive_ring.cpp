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
    // A request for no bytes is refused before the ring is looked at, so *n keeps its value and
    // nothing moves.
    if (*n <= 0)
        return 3;
    // Unread bytes wrap around the end, e.g. capacity 8, writeIndex 2, readIndex 6 gives (2 - 6 +
    // 8) % 8 = 4.
    int available = unread(r);
    if (available == 0) {
        *n = 0;
        return 1;
    }
    // Taking more than is unread is not an error: the count is cut to what there is, and *n
    // reports it.
    int count = std::min(*n, available);
    for (int i = 0; i < count; ++i) {
        // A null destination only advances the read index, which is how store drops old bytes and
        // skip_circular drops bytes on request.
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
    // A capacity of 1 would leave capacity - 1 = 0 usable cells, since one cell always stays
    // empty.
    if (capacity < 2)
        return 3;
    ReceiveRing *created = new (std::nothrow) ReceiveRing;
    if (!created)
        return 3;
    // The ring object is freed again if its cells cannot be had, and `ring` is set only after both
    // allocations succeed, so a failed call leaves it null.
    created->cells.reset(new (std::nothrow) uint8_t[capacity]);
    if (!created->cells) {
        delete created;
        return 3;
    }
    created->capacity = capacity;
    ring = created;
    return 0;
}

namespace {

// Stores n bytes (n > 0), keeping the newest; the caller holds the lock.
void store(ReceiveRing &r, const uint8_t *bytes, int n) {
    // One cell stays empty so that writeIndex == readIndex can only mean an empty ring.
    const int room = r.capacity - 1;
    // Only the newest `room` bytes of a long input are kept, e.g. capacity 8 (room 7) and n 10
    // skips the first 3 bytes.
    if (n > room) {
        bytes += n - room;
        n = room;
    }
    // Oldest unread bytes make way for the new ones, e.g. room 7, 5 unread and n 4 drops 2.
    int drop = n - (room - unread(r));
    if (drop > 0)
        take(r, nullptr, &drop);
    for (int i = 0; i < n; ++i) {
        r.cells[r.writeIndex] = bytes[i];
        r.writeIndex = static_cast<int16_t>((r.writeIndex + 1) % r.capacity);
    }
    // Counts calls that stored something, not bytes: one store of 10 bytes adds 1.
    ++r.writeCount;
}

} // namespace

int write_circular(ReceiveRing *ring, const uint8_t *bytes, int n) {
    if (!ring)
        return 3;
    // Nothing to store is success, with no change to writeCount and no wakeup.
    if (n <= 0 || !bytes)
        return 0;
    {
        std::lock_guard<std::mutex> guard(ring->lock);
        store(*ring, bytes, n);
    }
    // Waiters are woken after the lock is released, so they can take it at once.
    ring->written.notify_all();
    return 0;
}

int fill_circular(ReceiveRing *ring, ReadFunction read, void *context) {
    if (!ring)
        return 0;
    // At most 64 bytes are stored per call; a caller that wants more calls again.
    uint8_t buffer[64];
    long got = 0;
    {
        std::lock_guard<std::mutex> guard(ring->lock);
        got = read(context, buffer, static_cast<int>(sizeof buffer));
        if (got > 0)
            store(*ring, buffer, static_cast<int>(got));
    }
    // A read that delivered nothing neither wakes waiters nor counts as a write.
    if (got <= 0)
        return 0;
    ring->written.notify_all();
    return static_cast<int>(got);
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

// Unread bytes are dropped by moving the read index, without touching the cells or writeCount, so
// a waiter is not woken by a flush.
void flush_circular(ReceiveRing *ring) {
    if (!ring)
        return;
    std::lock_guard<std::mutex> guard(ring->lock);
    ring->readIndex = ring->writeIndex;
}

// Takes no lock; deleting null does nothing, and nulling `ring` makes a second call harmless.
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
    // A write made between write_count and this call already makes the predicate true, so it is
    // not missed; at the deadline the result is the predicate's, false when writeCount still
    // equals `seen`.
    return ring->written.wait_until(guard, deadline, [&] { return ring->writeCount != seen; });
}

} // namespace vtx::serial
