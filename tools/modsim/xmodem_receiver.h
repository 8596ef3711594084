// xmodem_receiver.h - the module's side of a script download.
//
// After AT*E2APD=0,slot,blocks the module receives blocks + 1 packets (the header block first),
// numbered modulo 255, each with a CRC-16 low byte first. A good packet is answered with ACK, a
// bad one with NAK, a repeated copy of the previous packet with ACK again; EOT after the last
// packet completes the transfer. CAN from the host, or ten seconds without a byte, abandon it.
#pragma once

#include "options.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace modsim {

class XmodemReceiver {
public:
    using Clock = std::chrono::steady_clock;
    enum class Status { Receiving, Complete, Abandoned };

    XmodemReceiver(const Faults &faults, std::function<void(const std::string &)> log)
        : faults_(faults), log_(std::move(log)) {}

    void start(int blocks, Clock::time_point now);
    // Takes one byte from the host; answers go to `out`.
    Status feed(uint8_t byte, std::string &out, Clock::time_point now);
    // Checks the timeouts of a packet in progress and of the whole transfer.
    Status tick(std::string &out, Clock::time_point now);

    // The received image (header block and script blocks) once the transfer is complete.
    const std::vector<uint8_t> &image() const { return image_; }
    int blocks() const { return blocks_; }

private:
    Status packet_complete(std::string &out);
    Status end_of_transfer(std::string &out);

    const Faults &faults_;
    std::function<void(const std::string &)> log_;
    int blocks_ = 0;
    int next_ = 0;               // index of the packet expected next
    int sendsOfNext_ = 0;        // transmissions of that packet seen so far
    int eotsSeen_ = 0;
    std::vector<uint8_t> packet_;
    std::vector<uint8_t> image_;
    Clock::time_point lastByte_;
};

} // namespace modsim
