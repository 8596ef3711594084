// at_channel.cpp - the library's one serial connection to the GSM module.
#include "runtime/at_channel.h"

#include "runtime/com_errors.h"
#include "runtime/file_descriptor.h"
#include "runtime/receive_ring.h"
#include "runtime/serial_port.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace vtx::serial {

namespace {

constexpr int16_t kRingCapacity = 32;
constexpr int kReplyWindow = 32;   // reply bytes a wait examines
std::chrono::milliseconds g_pollStep{100};
SendObserver g_sendObserver = nullptr;
constexpr uint8_t kAck = 0x06, kNak = 0x15, kCan = 0x18;

struct Channel {
    PortDevice port;             // not open when no port is open
    char portName[6] = {};
    int32_t baud = 9600;
    std::atomic<int> run{0};
    ReceiveRing *ring = nullptr;
    std::thread reader;
    FileDescriptor wakeRead, wakeWrite;   // written to by close: ends the reader's poll at once
    LineErrorCounters errors;
};

// The channel is never destroyed: a host that ends while one of its threads still waits in a
// command must not find the channel's memory gone. It closes itself at unload (below).
Channel &channel() {
    static Channel *const c = new Channel;
    return *c;
}

std::atomic<ReadObserver> g_readObserver{nullptr};

// One read of the device for fill_circular: runs with the ring's lock held.
long read_device(void *context, uint8_t *buffer, int room) {
    const ssize_t got = read(*static_cast<const int *>(context), buffer, static_cast<size_t>(room));
    if (got > 0)
        if (const ReadObserver observer = g_readObserver.load())
            observer();
    return got;
}

// Copies the bytes of the port into the ring until the run flag drops. Waits in poll, so that
// bytes reach the ring as soon as they arrive; a device that reports a hang-up is polled again
// after 10 ms.
void read_port(int fd, int wakeFd, ReceiveRing *ring) {
    while (channel().run.load()) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int ready = poll(fds, 2, 100);
        if (ready < 0 && errno != EINTR) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (ready <= 0 || fds[1].revents)
            continue;
        const bool delivered = (fds[0].revents & POLLIN) && fill_circular(ring, read_device, &fd) > 0;
        if (!delivered)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The error report after a failed modem-line call: the error, then the cleared error flags.
void com_report_error(int fd, LineErrorCounters &counters, int error) {
    diagnostic("\nError: %d\n", error);
    uint32_t flags = 0;
    if (clear_line_errors(fd, counters, flags)) {
        diagnostic("Cleared Error: %d\n", static_cast<int>(flags));
        diagnostic("%s", com_error_name(flags));
    } else {
        diagnostic("Clear Error failed: %d\n", errno);
    }
}

// Searches the first `length` bytes of `data` for `text`.
bool contains(const uint8_t *data, int length, const char *text) {
    int n = static_cast<int>(std::strlen(text));
    for (int i = 0; i + n <= length; ++i)
        if (std::memcmp(data + i, text, n) == 0)
            return true;
    return false;
}

using Clock = std::chrono::steady_clock;

Clock::time_point deadline_for(int timeout) { return Clock::now() + wait_polls(timeout) * g_pollStep; }

// Collects reply bytes into a 32-byte window; each pass over the ring takes what still fits and
// lets `judge` look at the window (and at whether this pass took anything). Returns what judge
// returns first as nonzero, or 0 at the deadline.
template <typename Judge>
int collect_reply(int timeout, uint8_t (&window)[kReplyWindow], int &length, Judge judge) {
    const auto deadline = deadline_for(timeout);
    length = 0;
    for (;;) {
        uint64_t seen = write_count(channel().ring);
        int taken = kReplyWindow - length;
        if (taken > 0 && read_circular(channel().ring, window + length, &taken) == 0)
            length += taken;
        else
            taken = 0;
        if (int verdict = judge(window, length, taken))
            return verdict;
        if (Clock::now() >= deadline)
            return 0;
        wait_for_write(channel().ring, seen, deadline);
    }
}

// Stops the reader and closes the port; the ring is released too unless `keepRing`.
int32_t shut_down(bool keepRing) {
    Channel &c = channel();
    c.run = 0;
    if (!c.port)
        return 0;
    if (c.wakeWrite) {
        const char stop = 1;
        [[maybe_unused]] ssize_t written = write(c.wakeWrite.get(), &stop, 1);
    }
    if (c.reader.joinable())
        c.reader.join();
    const int32_t result = c.port.close() == 0 ? 0 : 15;
    c.wakeRead.reset();
    c.wakeWrite.reset();
    if (!keepRing)
        free_circular(c.ring);
    return result;
}

// A host that ends (or unloads the library) with the channel open: the reader must be stopped and
// joined before the library's code and objects go.
struct CloseAtUnload {
    ~CloseAtUnload() { shut_down(true); }
} g_closeAtUnload;

} // namespace

bool channel_open() { return static_cast<bool>(channel().port); }

void set_poll_step(std::chrono::milliseconds step) { g_pollStep = step; }

void set_send_observer(SendObserver observer) { g_sendObserver = observer; }

void set_read_observer(ReadObserver observer) { g_readObserver = observer; }

void deliver_received(const uint8_t *bytes, int n) {
    if (channel_open() && bytes && n > 0)
        write_circular(channel().ring, bytes, n);
}

int wait_polls(int timeout) { return timeout >= 1 ? 10 * timeout : 10; }

int32_t open_channel(int port, const char *baudText) {
    if (port < kFirstPort || port > kLastPort || !baudText)
        return 15;
    Channel &c = channel();
    char name[6];
    std::snprintf(name, sizeof name, "COM%d", port);
    const int32_t baud = baud_from_text(baudText);

    // Everything opened here belongs to a local owner until the channel takes it over, so that
    // every failure below gives it all back by returning.
    PortDevice device = open_port_device(port_device_path(port));
    if (!device) {
        diagnostic("\nError %d opening COM port.\n", errno);
        return 15;
    }
    const int fd = device.fd();
    if (channel_open()) {
        // The channel already holds another port: the ring exists.
        diagnostic("\ninit_circular failed.\n");
        return 15;
    }
    bool readFailed = false;
    if (!configure_line(fd, baud, readFailed)) {
        if (readFailed)
            diagnostic("\nGetCommState failed with error %d.\n", errno);
        else
            diagnostic("\nSetCommState failed with error %d.\n", errno);
        return 15;
    }
    LineErrorCounters errors;
    uint32_t ignored = 0;
    clear_line_errors(fd, errors, ignored);   // start counting line errors from now
    if (!raise_modem_lines(fd))
        com_report_error(fd, errors, errno);
    if (tcflush(fd, TCIOFLUSH) != 0) {
        diagnostic("\nPurgeComm failed with error %d.\n", errno);
        return 15;
    }
    struct RingReleaser {
        void operator()(ReceiveRing *ring) const { free_circular(ring); }
    };
    ReceiveRing *created = nullptr;
    const int initialised = init_circular(created, kRingCapacity);
    std::unique_ptr<ReceiveRing, RingReleaser> ring(created);
    int wake[2] = {-1, -1};
    const bool piped = pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0;
    FileDescriptor wakeRead(wake[0]), wakeWrite(wake[1]);
    if (initialised != 0 || !piped) {
        diagnostic("\ninit_circular failed.\n");
        return 15;
    }
    c.run = 1;
    try {
        c.reader = std::thread(read_port, fd, wakeRead.get(), ring.get());
    } catch (...) {
        c.run = 0;
        diagnostic("\ninit_circular failed.\n");
        return 15;
    }
    std::memcpy(c.portName, name, sizeof name);
    c.baud = baud;
    c.errors = errors;
    c.ring = ring.release();
    c.wakeRead = std::move(wakeRead);
    c.wakeWrite = std::move(wakeWrite);
    c.port = std::move(device);
    return 0;
}

int32_t close_channel() { return shut_down(false); }

int32_t probe_port(int port) {
    if (port < kFirstPort || port > kLastPort)
        return 15;
    char name[6];
    std::snprintf(name, sizeof name, "COM%d", port);
    if (!open_port_device(port_device_path(port))) {
        diagnostic("\nError %d opening COM port: %s\n", errno, name);
        return 15;
    }
    return 0;   // the device was closed again as it went
}

int com_send(const void *bytes, int n) {
    Channel &c = channel();
    if (!channel_open() || !bytes || n < 0)
        return 0;
    const int fd = c.port.fd();
    tcflush(fd, TCIOFLUSH);
    flush_circular(c.ring);
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    int left = n;
    int error = 0;
    // The write is synchronous: it returns when every byte has gone to the device (or after a
    // generous time in which a stalled device took nothing).
    const auto give_up = Clock::now() + std::chrono::seconds(2) + std::chrono::milliseconds(n * 10000LL / c.baud);
    while (left > 0) {
        ssize_t done = write(fd, p, left);
        if (done > 0) {
            p += done;
            left -= static_cast<int>(done);
            continue;
        }
        if (done < 0 && errno != EAGAIN && errno != EINTR) {
            error = errno;
            break;
        }
        auto now = Clock::now();
        if (now >= give_up) {
            error = ETIMEDOUT;
            break;
        }
        pollfd out = {fd, POLLOUT, 0};
        poll(&out, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(give_up - now).count()) + 1);
    }
    if (error == 0) {
        tcdrain(fd);
        if (g_sendObserver)
            g_sendObserver(static_cast<const uint8_t *>(bytes), n);
        return 1;
    }
    diagnostic("Error: %d\n", error);
    diagnostic("%s", com_error_name(static_cast<uint32_t>(error)));
    uint32_t flags = 0;
    if (clear_line_errors(fd, c.errors, flags)) {
        diagnostic("Cleared Error\n");
    } else {
        int again = errno;
        diagnostic("Clear Error failed: %d\n", again);
        diagnostic("%s", com_error_name(static_cast<uint32_t>(again)));
    }
    return 0;
}

int com_wait_reply(uint8_t *raw, int &length, int timeout) {
    length = 0;
    if (!channel_open())
        return 0;
    uint8_t window[kReplyWindow];
    int result = collect_reply(timeout, window, length, [](const uint8_t *w, int len, int) {
        if (contains(w, len, "OK\r\n"))
            return 1;
        if (contains(w, len, "ERROR\r\n"))
            return 2;
        return 0;
    });
    std::memcpy(raw, window, static_cast<size_t>(length));
    return result;
}

int com_wait_response(char *destination, int timeout) {
    uint8_t window[kReplyWindow];
    int length = 0;
    const int result = com_wait_reply(window, length, timeout);
    if (destination) {
        int out = 0;
        for (int i = 0; i < length; ++i)
            if (window[i] >= 0x20 && window[i] <= 0x7E)
                destination[out++] = static_cast<char>(window[i]);
        destination[out] = '\0';
    }
    return result;
}

int com_read(uint8_t *destination, int capacity, std::chrono::milliseconds wait) {
    if (!channel_open() || !destination || capacity <= 0)
        return 0;
    const auto deadline = Clock::now() + wait;
    for (;;) {
        const uint64_t seen = write_count(channel().ring);
        int taken = capacity;
        if (read_circular(channel().ring, destination, &taken) == 0 && taken > 0)
            return taken;
        if (Clock::now() >= deadline)
            return 0;
        wait_for_write(channel().ring, seen, deadline);
    }
}

int com_wait_ack(int timeout) {
    if (!channel_open())
        return 0;
    const auto deadline = deadline_for(timeout);
    for (;;) {
        uint64_t seen = write_count(channel().ring);
        uint8_t byte = 0;
        int n = 1;
        while (read_circular(channel().ring, &byte, &n) == 0 && n == 1) {
            if (byte == kAck || byte == kNak || byte == kCan)
                return byte;
            n = 1;
        }
        if (Clock::now() >= deadline)
            return 0;
        wait_for_write(channel().ring, seen, deadline);
    }
}

int com_wait_connect(bool oneByteStart, int timeout) {
    if (!channel_open())
        return 0;
    uint8_t window[kReplyWindow];
    int length = 0;
    return collect_reply(timeout, window, length, [oneByteStart](const uint8_t *w, int len, int taken) {
        if (oneByteStart ? (taken > 0 && w[len - 1] == 'C') : contains(w, len, "CONNECT\r\nC"))
            return 1;
        if (contains(w, len, "ERROR\r\n"))
            return 2;
        return 0;
    });
}

} // namespace vtx::serial
