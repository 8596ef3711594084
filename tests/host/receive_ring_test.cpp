// Tests of the receive ring: counts, wrap-around, return codes and keeping the newest bytes.
#include "runtime/receive_ring.h"

#include <gtest/gtest.h>
#include <numeric>
#include <thread>
#include <vector>

using namespace vtx::serial;

namespace {

// Each test gets its own 32-cell ring, made in the constructor and released in the destructor.
// take(n) returns what read_circular actually copied, which can be fewer than n bytes.
struct Ring {
    ReceiveRing *ring = nullptr;
    Ring() { EXPECT_EQ(init_circular(ring, 32), 0); }
    ~Ring() { free_circular(ring); }
    std::vector<uint8_t> take(int n) {
        // The buffer has at least one cell, so data() points somewhere even for n of zero.
        // read_circular lowers n to the number of bytes it copied, and resize trims the vector to
        // that count.
        std::vector<uint8_t> out(n > 0 ? n : 1);
        read_circular(ring, out.data(), &n);
        out.resize(n);
        return out;
    }
};

std::vector<uint8_t> bytes(int from, int count) {
    std::vector<uint8_t> v(count);
    // The counter is a uint8_t, so the values wrap after 255. bytes(200, 20) gives 200 to 219.
    std::iota(v.begin(), v.end(), static_cast<uint8_t>(from));
    return v;
}

TEST(ReceiveRing, CreationAndRelease) {
    ReceiveRing *ring = nullptr;
    EXPECT_EQ(init_circular(ring, 32), 0);
    // The refused second call leaves the first ring in place, as the capacity check after it
    // shows.
    EXPECT_EQ(init_circular(ring, 32), 4);   // a ring already exists
    EXPECT_EQ(ring->capacity, 32);
    free_circular(ring);
    // free_circular takes the pointer by reference and sets it back to null.
    EXPECT_EQ(ring, nullptr);
}

TEST(ReceiveRing, ReadReturnCodes) {
    Ring r;
    uint8_t out[4];
    int n = 4;
    EXPECT_EQ(read_circular(r.ring, out, &n), 1);   // empty
    EXPECT_EQ(n, 0);
    n = 0;
    EXPECT_EQ(read_circular(r.ring, out, &n), 3);   // nothing asked for
    // A skip of zero bytes is refused with the same code 3 as a read of zero.
    EXPECT_EQ(skip_circular(r.ring, &n), 3);
    const uint8_t three[] = {1, 2, 3};
    write_circular(r.ring, three, 3);
    n = 4;
    EXPECT_EQ(read_circular(r.ring, out, &n), 0);
    EXPECT_EQ(n, 3);   // takes what there is
    EXPECT_EQ(out[2], 3);
}

TEST(ReceiveRing, WrapsAroundTheEndOfTheCells) {
    Ring r;
    for (int round = 0; round < 5; ++round) {   // 5 x 20 bytes pass through 32 cells
        auto in = bytes(round * 20, 20);
        // Each round writes 20, skips 5 and reads 15, so both positions move on by 20. Round one
        // already runs past cell 31 and back to cell 0.
        write_circular(r.ring, in.data(), 20);
        EXPECT_EQ(count_circular(r.ring), 20);
        int n = 5;
        EXPECT_EQ(skip_circular(r.ring, &n), 0);
        EXPECT_EQ(n, 5);
        EXPECT_EQ(r.take(15), std::vector<uint8_t>(in.begin() + 5, in.end()));
        EXPECT_EQ(count_circular(r.ring), 0);
    }
}

TEST(ReceiveRing, KeepsTheNewest31Bytes) {
    Ring r;
    auto forty = bytes(0, 40);
    // Only 31 of the 32 cells hold data, so the 40 bytes keep values 9 to 39 and the 9 oldest are
    // lost.
    write_circular(r.ring, forty.data(), 40);   // one write longer than the ring
    EXPECT_EQ(count_circular(r.ring), 31);
    EXPECT_EQ(r.take(40), std::vector<uint8_t>(forty.begin() + 9, forty.end()));

    for (uint8_t b : forty)                      // forty writes of one byte while nobody reads
        write_circular(r.ring, &b, 1);
    // The overflow keeps the same newest bytes whether it comes in one write or in many small
    // ones.
    EXPECT_EQ(r.take(40), std::vector<uint8_t>(forty.begin() + 9, forty.end()));

    auto first = bytes(100, 20), second = bytes(200, 20);
    write_circular(r.ring, first.data(), 20);
    // 20 unread plus 20 new is 40, which is 9 more than the 31 the ring keeps.
    write_circular(r.ring, second.data(), 20);  // drops the 9 oldest unread bytes
    std::vector<uint8_t> expected(first.begin() + 9, first.end());
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(r.take(40), expected);
}

TEST(ReceiveRing, FlushDropsEverythingUnread) {
    Ring r;
    auto in = bytes(1, 10);
    write_circular(r.ring, in.data(), 10);
    flush_circular(r.ring);
    EXPECT_EQ(count_circular(r.ring), 0);
    int n = 1;
    // A skip on an empty ring returns 1, the same code as a read on an empty ring.
    EXPECT_EQ(skip_circular(r.ring, &n), 1);
}

TEST(ReceiveRing, WaitWakesOnWriteAndTimesOut) {
    Ring r;
    // The count taken before any write is the baseline. wait_for_write returns true once the write
    // count moves past it, and false when the deadline passes first.
    const uint64_t seen = write_count(r.ring);
    EXPECT_FALSE(wait_for_write(r.ring, seen, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const uint8_t b = 7;
        write_circular(r.ring, &b, 1);
    });
    // The writer sends its byte after about 20 ms; the 30-second deadline only bounds a hang.
    EXPECT_TRUE(wait_for_write(r.ring, seen, std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    writer.join();
    EXPECT_EQ(count_circular(r.ring), 1);
}

} // namespace
