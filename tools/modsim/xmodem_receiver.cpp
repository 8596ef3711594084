// xmodem_receiver.cpp - the module's side of a script download.
#include "xmodem_receiver.h"

#include "runtime/xmodem_packets.h"

namespace modsim {

namespace xm = vtx::xmodem;
using namespace std::chrono_literals;

// The image holds blocks + 1 blocks, header first, prefilled with 0xFF. For blocks = 3 the host
// sends four packets and the image is four blocks long.
void XmodemReceiver::start(int blocks, Clock::time_point now) {
    blocks_ = blocks;
    next_ = 0;
    sendsOfNext_ = 0;
    eotsSeen_ = 0;
    packet_.clear();
    image_.assign(static_cast<size_t>(blocks + 1) * xm::kBlockSize, 0xFF);
    lastByte_ = now;
}

XmodemReceiver::Status XmodemReceiver::feed(uint8_t byte, std::string &out, Clock::time_point now) {
    // Any byte, noise included, restarts both timeouts checked in tick.
    lastByte_ = now;
    // Once SOH has opened a packet, every byte is packet content until the packet is full, so
    // bytes inside the data that equal SOH, EOT or CAN are not treated as control bytes.
    if (!packet_.empty()) {
        packet_.push_back(byte);
        return packet_.size() == xm::kPacketSize ? packet_complete(out) : Status::Receiving;
    }
    switch (byte) {
    case xm::kSoh:
        packet_.push_back(byte);
        return Status::Receiving;
    case xm::kEot:
        return end_of_transfer(out);
    case xm::kCan:
        log_("CAN");
        return Status::Abandoned;
    default:
        return Status::Receiving;   // noise between packets
    }
}

XmodemReceiver::Status XmodemReceiver::tick(std::string &out, Clock::time_point now) {
    // The transfer timeout is checked first: ten seconds without a byte abandons the transfer even
    // while a packet is half received.
    if (now - lastByte_ >= 10s) {
        log_("transfer abandoned: no data");
        return Status::Abandoned;
    }
    if (!packet_.empty() && now - lastByte_ >= 1s) {
        log_("packet incomplete");
        packet_.clear();
        out += static_cast<char>(xm::kNak);
        // Restarting the clock lets the host resend; another NAK follows only after one more quiet
        // second.
        lastByte_ = now;
    }
    return Status::Receiving;
}

XmodemReceiver::Status XmodemReceiver::packet_complete(std::string &out) {
    const uint8_t number = packet_[1];
    const uint8_t complement = packet_[2];
    const uint8_t *data = packet_.data() + 3;
    const uint16_t crc = static_cast<uint16_t>(packet_[131] | (packet_[132] << 8));
    // Both checks must pass. Number plus complement must equal 0xFF modulo 256 (5 and 250, say),
    // and the CRC, read low byte first from bytes 131 and 132, must match the data.
    const bool intact = static_cast<uint8_t>(number + complement) == 0xFF && crc == xm::crc16(data, xm::kBlockSize);
    // Packet numbers wrap at 255: the packet at index 255 is expected as number 0, and index 256
    // as number 1.
    const uint8_t expected = static_cast<uint8_t>(next_ % 255);
    log_("packet " + std::to_string(number));
    std::vector<uint8_t> received(packet_);
    packet_.clear();

    if (!intact) {
        out += static_cast<char>(xm::kNak);
        return Status::Receiving;
    }
    // A copy of the last accepted packet is acknowledged again without being stored. This test
    // comes before the sequence test, which would NAK it.
    if (next_ > 0 && number == static_cast<uint8_t>((next_ - 1) % 255)) {
        out += static_cast<char>(xm::kAck);   // a repeat of the packet acknowledged last
        return Status::Receiving;
    }
    // Also refuses every packet after all blocks + 1 have been accepted.
    if (number != expected || next_ > blocks_) {
        out += static_cast<char>(xm::kNak);
        return Status::Receiving;
    }
    // Counts intact copies of the expected packet. With nakFirst = 2, the first two copies get NAK
    // and the third is stored.
    ++sendsOfNext_;
    if (next_ == faults_.cancelAt) {
        out += static_cast<char>(xm::kCan);
        log_("cancelled at packet " + std::to_string(next_));
        return Status::Abandoned;
    }
    // No answer is sent and next_ stays where it is, so the next copy of this packet is met with
    // the same silence.
    if (next_ == faults_.muteAt)
        return Status::Receiving;
    if (sendsOfNext_ <= faults_.nakFirst) {
        out += static_cast<char>(xm::kNak);
        return Status::Receiving;
    }
    std::copy(data, data + xm::kBlockSize, image_.begin() + static_cast<long>(next_) * xm::kBlockSize);
    ++next_;
    sendsOfNext_ = 0;
    out += static_cast<char>(xm::kAck);
    return Status::Receiving;
}

XmodemReceiver::Status XmodemReceiver::end_of_transfer(std::string &out) {
    log_("EOT");
    // next_ counts accepted packets. With blocks = 3 and only three of the four accepted, next_ is
    // 3 and the transfer is refused.
    if (next_ <= blocks_) {
        // The host ends before every block has arrived: refuse the transfer.
        out += static_cast<char>(xm::kCan);
        out += "\r\nERROR\r\n";
        return Status::Abandoned;
    }
    if (faults_.muteEot)
        return Status::Receiving;
    if (++eotsSeen_ <= faults_.nakEot) {
        out += static_cast<char>(xm::kNak);
        return Status::Receiving;
    }
    // With cancelEot the host gets CAN, yet the transfer still ends as complete.
    out += static_cast<char>(faults_.cancelEot ? xm::kCan : xm::kAck);
    return Status::Complete;
}

} // namespace modsim
