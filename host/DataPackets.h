// DataPackets.h - a text together with its length and the byte codes of its characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtxhost {

struct DataPacket {
    std::string text;
    int32_t length = 0;
    std::vector<uint8_t> bytes;   // the code of each character of the text, element 0 first
};

// An empty packet: empty text, length 0, no bytes.
DataPacket DataPacketCreate();
void DataPacketSetText(DataPacket &packet, const std::string &text);
void DataPacketSetLength(DataPacket &packet, int32_t length);
// Fills the byte array from the text; an empty text leaves it as it is.
void DataPacketFillBytes(DataPacket &packet);

} // namespace vtxhost
