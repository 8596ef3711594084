// line_pacer.h - moves bytes no faster than a serial line of a given rate would.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace modsim {

class LinePacer {
public:
    using Clock = std::chrono::steady_clock;

    // rate 0 (or below) lets bytes through at once.
    explicit LinePacer(int baud) : byteTime_(baud > 0 ? std::chrono::nanoseconds(10'000'000'000LL / baud) : Clock::duration::zero()) {}

    // Waits until n bytes that began to arrive now (or after the previous ones) are in.
    void receive(size_t n);
    // Writes the bytes to fd one line-time apart (or all at once without a rate). Bytes that the
    // terminal does not take within a second are dropped.
    void send(int fd, const std::string &bytes);

private:
    Clock::duration byteTime_;
    Clock::time_point receiveEnd_{};
    Clock::time_point sendNext_{};
};

} // namespace modsim
