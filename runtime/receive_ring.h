// receive_ring.h - the receive ring of the AT channel.
//
// The port reader thread writes every byte it receives into a small circular buffer; the waiting
// functions of the channel take the bytes out. The ring keeps the newest bytes: a writer that finds
// too few free cells drops the oldest unread bytes first. One lock guards every operation, and a
// condition variable lets a waiter sleep until the reader has written something new.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vtx::serial {

struct ReceiveRing {
    int16_t capacity = 0;     // number of byte cells; holds at most capacity - 1 unread bytes
    int16_t writeIndex = 0;   // next cell to fill
    int16_t readIndex = 0;    // next cell to take
    std::unique_ptr<uint8_t[]> cells;
    std::mutex lock;
    std::condition_variable written;  // signalled after every write
    uint64_t writeCount = 0;          // number of writes so far; lets a waiter see a new write
};

// Creates the ring in `ring` with the given capacity (at least 2). 0 created, 4 a ring already
// exists, 3 no memory or a bad capacity.
int init_circular(ReceiveRing *&ring, int16_t capacity);

// Stores n bytes, keeping the newest: only the last capacity - 1 bytes of a longer input are
// written, and the oldest unread bytes are dropped to make room. Returns 0 (3 for a missing ring).
int write_circular(ReceiveRing *ring, const uint8_t *bytes, int n);

// Stores what `read` delivers, as write_circular does. `read` runs with the ring's lock held and
// fills up to `room` bytes of `buffer`, returning how many (0 or less: none). A flush takes the
// same lock, so bytes read before a flush are stored before it (and dropped by it): a late reply
// can never survive the flush of the next command. Returns the number of bytes stored.
using ReadFunction = long (*)(void *context, uint8_t *buffer, int room);
int fill_circular(ReceiveRing *ring, ReadFunction read, void *context);

// Takes at most *n unread bytes into destination, stores the number taken in *n and returns 0;
// returns 1 with *n = 0 when the ring is empty and 3 when *n is 0 (or less) on entry.
int read_circular(ReceiveRing *ring, uint8_t *destination, int *n);

// As read_circular, but drops the bytes.
int skip_circular(ReceiveRing *ring, int *n);

// Number of unread bytes.
int count_circular(ReceiveRing *ring);

// Drops every unread byte.
void flush_circular(ReceiveRing *ring);

// Releases the ring and its lock; `ring` becomes null.
void free_circular(ReceiveRing *&ring);

// Number of writes so far (to be passed to wait_for_write).
uint64_t write_count(ReceiveRing *ring);

// Sleeps until a write after `seen` has happened or the deadline passes. True when a write happened.
bool wait_for_write(ReceiveRing *ring, uint64_t seen, std::chrono::steady_clock::time_point deadline);

} // namespace vtx::serial
