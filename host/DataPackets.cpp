// DataPackets.cpp - a text together with its length and the byte codes of its characters.
#include "DataPackets.h"

namespace vtxhost {

DataPacket DataPacketCreate() { return DataPacket{}; }

void DataPacketSetText(DataPacket &packet, const std::string &text) { packet.text = text; }

void DataPacketSetLength(DataPacket &packet, int32_t length) { packet.length = length; }

void DataPacketFillBytes(DataPacket &packet) {
    if (packet.text.empty())
        return;
    packet.bytes.assign(packet.text.begin(), packet.text.end());
}

} // namespace vtxhost
