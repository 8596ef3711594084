// at_channel.cpp - the library's one serial connection to the GSM module.
#include "runtime/at_channel.h"

#include "runtime/com_errors.h"
#include "runtime/receive_ring.h"
#include "runtime/serial_port.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
    int fd = -1;
    char portName[6] = {};
    int32_t baud = 9600;
    std::atomic<int> run{0};
    ReceiveRing *ring = nullptr;
    std::thread reader;
    int wake[2] = {-1, -1};      // written to by close: ends the reader's poll at once
    LineErrorCounters errors;
};

Channel g_channel;

// Copies the bytes of the port into the ring until the run flag drops. Waits in poll, so that
// bytes reach the ring as soon as they arrive; a device that reports a hang-up is polled again
// after 10 ms.
void read_port(int fd, int wakeFd, ReceiveRing *ring) {
    uint8_t buffer[64];
    while (g_channel.run.load()) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int ready = poll(fds, 2, 100);
        if (ready < 0 && errno != EINTR) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (ready <= 0 || fds[1].revents)
            continue;
        bool delivered = false;
        if (fds[0].revents & POLLIN) {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0) {
                write_circular(ring, buffer, static_cast<int>(got));
                delivered = true;
            }
        }
        if (!delivered)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void close_wake_pipe(Channel &c) {
    for (int &end : c.wake) {
        if (end >= 0)
            close(end);
        end = -1;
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
        uint64_t seen = write_count(g_channel.ring);
        int taken = kReplyWindow - length;
        if (taken > 0 && read_circular(g_channel.ring, window + length, &taken) == 0)
            length += taken;
        else
            taken = 0;
        if (int verdict = judge(window, length, taken))
            return verdict;
        if (Clock::now() >= deadline)
            return 0;
        wait_for_write(g_channel.ring, seen, deadline);
    }
}

} // namespace

bool channel_open() { return g_channel.fd >= 0; }

void set_poll_step(std::chrono::milliseconds step) { g_pollStep = step; }

void set_send_observer(SendObserver observer) { g_sendObserver = observer; }

void deliver_received(const uint8_t *bytes, int n) {
    if (channel_open() && bytes && n > 0)
        write_circular(g_channel.ring, bytes, n);
}

int wait_polls(int timeout) { return timeout >= 1 ? 10 * timeout : 10; }

int32_t open_channel(int port, const char *baudText) {
    if (port < kFirstPort || port > kLastPort || !baudText)
        return 15;
    Channel &c = g_channel;
    char name[6];
    std::snprintf(name, sizeof name, "COM%d", port);
    const int32_t baud = baud_from_text(baudText);

    int fd = open_port_device(port_device_path(port));
    if (fd < 0) {
        diagnostic("\nError %d opening COM port.\n", errno);
        return 15;
    }
    auto fail = [&] {
        close_port_device(fd);
        return 15;
    };
    if (channel_open()) {
        // The channel already holds another port: the ring exists.
        diagnostic("\ninit_circular failed.\n");
        return fail();
    }
    bool readFailed = false;
    if (!configure_line(fd, baud, readFailed)) {
        if (readFailed)
            diagnostic("\nGetCommState failed with error %d.\n", errno);
        else
            diagnostic("\nSetCommState failed with error %d.\n", errno);
        return fail();
    }
    c.errors = {};
    uint32_t ignored = 0;
    clear_line_errors(fd, c.errors, ignored);   // start counting line errors from now
    if (!raise_modem_lines(fd))
        com_report_error(fd, c.errors, errno);
    if (tcflush(fd, TCIOFLUSH) != 0) {
        diagnostic("\nPurgeComm failed with error %d.\n", errno);
        return fail();
    }
    if (init_circular(c.ring, kRingCapacity) != 0 || pipe2(c.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        diagnostic("\ninit_circular failed.\n");
        free_circular(c.ring);
        close_wake_pipe(c);
        return fail();
    }
    std::memcpy(c.portName, name, sizeof name);
    c.baud = baud;
    c.fd = fd;
    c.run = 1;
    try {
        c.reader = std::thread(read_port, fd, c.wake[0], c.ring);
    } catch (...) {
        c.run = 0;
        c.fd = -1;
        free_circular(c.ring);
        close_wake_pipe(c);
        diagnostic("\ninit_circular failed.\n");
        return fail();
    }
    return 0;
}

int32_t close_channel() {
    Channel &c = g_channel;
    c.run = 0;
    if (!channel_open())
        return 0;
    if (c.wake[1] >= 0) {
        const char stop = 1;
        [[maybe_unused]] ssize_t written = write(c.wake[1], &stop, 1);
    }
    if (c.reader.joinable())
        c.reader.join();
    int result = close_port_device(c.fd) == 0 ? 0 : 15;
    c.fd = -1;
    free_circular(c.ring);
    close_wake_pipe(c);
    return result;
}

int32_t probe_port(int port) {
    if (port < kFirstPort || port > kLastPort)
        return 15;
    char name[6];
    std::snprintf(name, sizeof name, "COM%d", port);
    int fd = open_port_device(port_device_path(port));
    if (fd < 0) {
        diagnostic("\nError %d opening COM port: %s\n", errno, name);
        return 15;
    }
    close_port_device(fd);
    return 0;
}

int com_send(const void *bytes, int n) {
    Channel &c = g_channel;
    if (!channel_open() || !bytes || n < 0)
        return 0;
    tcflush(c.fd, TCIOFLUSH);
    flush_circular(c.ring);
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    int left = n;
    int error = 0;
    // The write is synchronous: it returns when every byte has gone to the device (or after a
    // generous time in which a stalled device took nothing).
    const auto give_up = Clock::now() + std::chrono::seconds(2) + std::chrono::milliseconds(n * 10000LL / c.baud);
    while (left > 0) {
        ssize_t done = write(c.fd, p, left);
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
        pollfd out = {c.fd, POLLOUT, 0};
        poll(&out, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(give_up - now).count()) + 1);
    }
    if (error == 0) {
        tcdrain(c.fd);
        if (g_sendObserver)
            g_sendObserver(static_cast<const uint8_t *>(bytes), n);
        return 1;
    }
    diagnostic("Error: %d\n", error);
    diagnostic("%s", com_error_name(static_cast<uint32_t>(error)));
    uint32_t flags = 0;
    if (clear_line_errors(c.fd, c.errors, flags)) {
        diagnostic("Cleared Error\n");
    } else {
        int again = errno;
        diagnostic("Clear Error failed: %d\n", again);
        diagnostic("%s", com_error_name(static_cast<uint32_t>(again)));
    }
    return 0;
}

int com_wait_response(char *destination, int timeout) {
    if (!channel_open())
        return 0;
    uint8_t window[kReplyWindow];
    int length = 0;
    int result = collect_reply(timeout, window, length, [](const uint8_t *w, int len, int) {
        if (contains(w, len, "OK\r\n"))
            return 1;
        if (contains(w, len, "ERROR\r\n"))
            return 2;
        return 0;
    });
    if (destination) {
        int out = 0;
        for (int i = 0; i < length; ++i)
            if (window[i] >= 0x20 && window[i] <= 0x7E)
                destination[out++] = static_cast<char>(window[i]);
        destination[out] = '\0';
    }
    return result;
}

int com_wait_ack(int timeout) {
    if (!channel_open())
        return 0;
    const auto deadline = deadline_for(timeout);
    for (;;) {
        uint64_t seen = write_count(g_channel.ring);
        uint8_t byte = 0;
        int n = 1;
        while (read_circular(g_channel.ring, &byte, &n) == 0 && n == 1) {
            if (byte == kAck || byte == kNak || byte == kCan)
                return byte;
            n = 1;
        }
        if (Clock::now() >= deadline)
            return 0;
        wait_for_write(g_channel.ring, seen, deadline);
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
