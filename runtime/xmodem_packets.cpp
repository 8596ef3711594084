// xmodem_packets.cpp - the download image and its XModem packets.
#include "runtime/xmodem_packets.h"

#include <cstring>

namespace vtx::xmodem {

uint16_t crc16(const uint8_t *data, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        // Each byte is folded into the top eight bits of the register, then shifted out one bit at
        // a time, with 0x1021 folded in whenever a set bit leaves the top.
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

// Rounds up: 0 bytes give 0 blocks, 128 give 1, 129 give 2.
int block_count(size_t size) { return static_cast<int>((size + kBlockSize - 1) / kBlockSize); }

void fill_header(uint8_t (&block)[kBlockSize], const int32_t (&parameters)[5], bool oneByteStart) {
    std::memset(block, 0xFF, sizeof block);
    const int width = oneByteStart ? 2 : 4;
    for (int i = 0; i < 5; ++i) {
        // Negative values are stored as their two's-complement bits; in the 2-byte width only the
        // low 16 bits survive.
        uint32_t value = static_cast<uint32_t>(parameters[i]);
        for (int b = 0; b < width; ++b)
            block[i * width + b] = static_cast<uint8_t>(value >> (8 * b));
    }
}

std::vector<uint8_t> build_image(const uint8_t *script, size_t size, const int32_t (&parameters)[5],
                                 bool oneByteStart) {
    std::vector<uint8_t> image((static_cast<size_t>(block_count(size)) + 1) * kBlockSize, 0xFF);
    uint8_t header[kBlockSize];
    fill_header(header, parameters, oneByteStart);
    std::memcpy(image.data(), header, kBlockSize);
    // An empty script copies nothing, so the image is the header block alone.
    if (size)
        std::memcpy(image.data() + kBlockSize, script, size);
    return image;
}

std::vector<uint8_t> build_xmodem_buffer(const std::vector<uint8_t> &image) {
    // build_image always yields whole blocks, so this division leaves no remainder.
    const size_t packets = image.size() / kBlockSize;
    std::vector<uint8_t> buffer(packets * kPacketSize);
    for (size_t i = 0; i < packets; ++i) {
        uint8_t *packet = buffer.data() + i * kPacketSize;
        const uint8_t *block = image.data() + i * kBlockSize;
        // Block 254 is numbered 254 (complement 1), block 255 is numbered 0 (complement 0xFF).
        const uint8_t number = static_cast<uint8_t>(i % 255);
        packet[0] = kSoh;
        packet[1] = number;
        packet[2] = static_cast<uint8_t>(0xFF - number);
        std::memcpy(packet + 3, block, kBlockSize);
        const uint16_t crc = crc16(block, kBlockSize);
        // The 3-byte prefix and 128 data bytes fill offsets 0 to 130, so the CRC takes the last
        // two of the 133 bytes.
        packet[131] = static_cast<uint8_t>(crc & 0xFF);
        packet[132] = static_cast<uint8_t>(crc >> 8);
    }
    return buffer;
}

} // namespace vtx::xmodem
