// Tests of the download image and its XModem packets.
#include "runtime/xmodem_packets.h"

#include <gtest/gtest.h>
#include <string>

namespace xm = vtx::xmodem;

namespace {

// Header values whose bytes are easy to spot in the expected layouts.
const int32_t kValues[5] = {1, 2, 3, 4, 5};

TEST(XmodemPackets, CrcIsCcittFalse) {
    const std::string check = "123456789";
    // 0x29B1 is the published check value of CRC-16/CCITT-FALSE for the string "123456789".
    EXPECT_EQ(xm::crc16(reinterpret_cast<const uint8_t *>(check.data()), check.size()), 0x29B1);
}

TEST(XmodemPackets, BlockCounts) {
    // Lengths are rounded up to whole 128-byte blocks: 128 bytes need 1, 129 need 2.
    EXPECT_EQ(xm::block_count(1), 1);
    EXPECT_EQ(xm::block_count(128), 1);
    EXPECT_EQ(xm::block_count(129), 2);
}

TEST(XmodemPackets, HeaderBlockInBothStartModes) {
    uint8_t block[128];
    // In the true mode each value is written as two little-endian bytes, 10 bytes in all, and the
    // rest of the block is 0xFF.
    xm::fill_header(block, kValues, true);
    const uint8_t shortValues[10] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
    EXPECT_EQ(0, memcmp(block, shortValues, 10));
    for (int i = 10; i < 128; ++i)
        ASSERT_EQ(block[i], 0xFF) << i;

    const int32_t wide[5] = {0x01020304, -1, 3, 4, 0x7FFF0005};
    xm::fill_header(block, wide, false);
    // In the false mode each value takes four little-endian bytes: -1 gives FF FF FF FF and
    // 0x7FFF0005 gives 05 00 FF 7F.
    const uint8_t longValues[20] = {4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0xFF, 0x7F};
    EXPECT_EQ(0, memcmp(block, longValues, 20));
    for (int i = 20; i < 128; ++i)
        ASSERT_EQ(block[i], 0xFF) << i;
}

TEST(XmodemPackets, OneByteScriptMakesTwoPackets) {
    const uint8_t script[1] = {'x'};
    auto image = xm::build_image(script, 1, kValues, false);
    auto packets = xm::build_xmodem_buffer(image);
    // Each 133-byte packet is SOH, number, its complement, 128 data bytes and two CRC bytes; a
    // one-byte script gives header plus one block.
    ASSERT_EQ(packets.size(), 2u * 133);
    const uint8_t *p1 = packets.data() + 133;
    EXPECT_EQ(p1[0], 0x01);
    EXPECT_EQ(p1[1], 1);
    EXPECT_EQ(p1[2], 0xFE);
    EXPECT_EQ(p1[3], 'x');
    for (int i = 4; i < 131; ++i)
        ASSERT_EQ(p1[i], 0xFF);
    // The CRC covers the 128 data bytes only, not the number bytes.
    const uint16_t crc = xm::crc16(p1 + 3, 128);
    EXPECT_EQ(p1[131], crc & 0xFF);   // low byte first
    EXPECT_EQ(p1[132], crc >> 8);
}

TEST(XmodemPackets, NumbersRunModulo255) {
    // 255 script blocks plus the header make 256 packets.
    std::vector<uint8_t> script(255 * 128, 'a');   // 256 packets: 0..255
    auto packets = xm::build_xmodem_buffer(xm::build_image(script.data(), script.size(), kValues, false));
    ASSERT_EQ(packets.size(), 256u * 133);
    EXPECT_EQ(packets[254 * 133 + 1], 254);
    EXPECT_EQ(packets[254 * 133 + 2], 1);
    // Packet 255 wraps to number 0, with complement 0xFF.
    EXPECT_EQ(packets[255 * 133 + 1], 0);
    EXPECT_EQ(packets[255 * 133 + 2], 0xFF);
}

} // namespace
