// xmodem_packets.h - the download image and its XModem packets.
//
// The image is a 128-byte header block holding the script's five parameters followed by the script
// file's bytes, padded with 0xFF to whole 128-byte blocks. Packet i carries image block i: SOH, the
// packet number i mod 255, its complement, the 128 bytes and their CRC-16 (polynomial 0x1021,
// initial value 0xFFFF) low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtx::xmodem {

constexpr int kBlockSize = 128;
constexpr int kPacketSize = 133;
constexpr uint8_t kSoh = 0x01, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18;

// CRC-16 with polynomial 0x1021, initial value 0xFFFF, no reflection, no final exclusive or.
uint16_t crc16(const uint8_t *data, size_t length);

// Number of script blocks (the block count) for a file of `size` bytes: ceil(size / 128).
int block_count(size_t size);

// The header block: the five values as 16-bit little-endian numbers in the one-byte start mode,
// as 32-bit little-endian numbers otherwise; the rest 0xFF.
void fill_header(uint8_t (&block)[kBlockSize], const int32_t (&parameters)[5], bool oneByteStart);

// The download image (header block, script bytes, 0xFF padding): (block count + 1) * 128 bytes.
// Throws std::bad_alloc when memory is short.
std::vector<uint8_t> build_image(const uint8_t *script, size_t size, const int32_t (&parameters)[5],
                                 bool oneByteStart);

// Every packet of the image, one after the other. Throws std::bad_alloc when memory is short.
std::vector<uint8_t> build_xmodem_buffer(const std::vector<uint8_t> &image);

} // namespace vtx::xmodem
