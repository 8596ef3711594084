// line_pacer.cpp - moves bytes no faster than a serial line of a given rate would.
#include "line_pacer.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace modsim {

// With a zero byte time there is no pacing. Otherwise receiveEnd_ carries over between calls, so
// the waits of back-to-back calls add up rather than overlap.
void LinePacer::receive(size_t n) {
    if (byteTime_ == Clock::duration::zero())
        return;
    // Example with a 1 ms byte time and n = 10: if receiveEnd_ is already past, it becomes now +
    // 10 ms; if it is still 5 ms ahead, it becomes now + 15 ms.
    receiveEnd_ = std::max(Clock::now(), receiveEnd_) + byteTime_ * static_cast<long>(n);
    std::this_thread::sleep_until(receiveEnd_);
}

// Retries partial writes, EAGAIN and EINTR, polling up to 50 ms between tries. Returns false on
// any other error or once a second has passed.
static bool write_all(int fd, const char *data, size_t n) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (n > 0) {
        ssize_t done = write(fd, data, n);
        if (done > 0) {
            data += done;
            n -= static_cast<size_t>(done);
            continue;
        }
        if (done < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        pollfd out = {fd, POLLOUT, 0};
        poll(&out, 1, 50);
    }
    return true;
}

void LinePacer::send(int fd, const std::string &bytes) {
    if (byteTime_ == Clock::duration::zero()) {
        write_all(fd, bytes.data(), bytes.size());
        return;
    }
    // After an idle spell the pacing restarts from now, so the time spent idle is not made up in a
    // burst.
    sendNext_ = std::max(Clock::now(), sendNext_);
    for (char c : bytes) {
        std::this_thread::sleep_until(sendNext_);
        // On a failed write the remaining bytes are dropped and sendNext_ keeps its last value.
        if (!write_all(fd, &c, 1))
            return;
        sendNext_ += byteTime_;
    }
}

} // namespace modsim
