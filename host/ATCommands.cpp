// ATCommands.cpp - the AT command layer.
#include "ATCommands.h"

#include "LibraryBinding.h"
#include "runtime/xmodem_packets.h"

#include <algorithm>
#include <cstring>

namespace vtxhost {

namespace {

constexpr int kReplyBuffer = 33;   // the library's 32-character reply window and its terminator

// One probe or set-up command with the shortest timeout; true when the library saw "OK".
bool probe(const char *text) {
    ATCommand command = ATCommandBuild(true, text);
    char reply[kReplyBuffer] = {};
    int16_t capacity = 255;
    return Library().DLL_SI_ATCommandSendGetResponse(0, command.command.text.c_str(), command.command.length, reply,
                                           &capacity) == 0;
}

void cancelTransfer() {
    const char cancel[] = {static_cast<char>(vtx::xmodem::kCan), '\0'};
    char reply[kReplyBuffer] = {};
    int16_t replyCapacity = 32;
    Library().DLL_SI_ATCommandSendGetResponse(0, cancel, 1, reply, &replyCapacity);
}

std::string without_line_ends(const std::string &text) {
    std::string cleaned;
    for (char c : text)
        if (c != '\r' && c != '\n')
            cleaned += c;
    return cleaned;
}

} // namespace

int ATCommandCreate(int16_t port, const std::string &baudRate, const std::string &dataLength,
                    const std::string &parity, const std::string &stopBits) {
    if (ATCommandOpen(port, baudRate, dataLength, parity, stopBits) != 0)
        return 4;
    if (probe("at"))
        return 0;
    // A module that a killed program left receiving a transfer takes every byte as transfer data
    // until its receiver gives up; the transfer's own cancel ends that at once.
    cancelTransfer();
    probe("at");
    if (!probe("at") || !probe("at*e2rs232=0,2")) {
        ATCommandDestroy();
        return 4;
    }
    return 0;
}

int ATCommandOpen(int16_t port, const std::string &baudRate, const std::string &, const std::string &,
                  const std::string &) {
    // A host without a resolved library has no channel to open.
    const auto open = Library().DLL_SI_ATCommandOpen;
    return open != nullptr && open(port, baudRate.c_str()) == 0 ? 0 : 4;
}

int ATCommandDestroy() { return Library().DLL_SI_ATCommandClose() == 0 ? 0 : 5; }

ATCommand ATCommandBuild(bool addCr, const std::string &text) {
    ATCommand command;
    command.command = DataPacketCreate();
    DataPacketSetText(command.command, addCr ? text + '\r' : text);
    DataPacketSetLength(command.command, static_cast<int32_t>(command.command.text.size()));
    DataPacketFillBytes(command.command);
    command.response = DataPacketCreate();
    return command;
}

int ATCommandSendGetResponse(ATCommand &command, int timeout) {
    char reply[kReplyBuffer] = {};
    int16_t capacity = 32;
    const int result = Library().DLL_SI_ATCommandSendGetResponse(timeout, command.command.text.c_str(),
                                                       command.command.length, reply, &capacity);
    reply[kReplyBuffer - 1] = '\0';
    const size_t received = std::strlen(reply);
    std::string response(reply, std::min(received, static_cast<size_t>(capacity > 0 ? capacity : 0)));
    // With echo on the reply starts with the command itself; a failed exchange keeps the raw reply.
    if (result == 0)
        response = ReplyWithoutEcho(response, command.command.text);
    command.response = DataPacketCreate();
    DataPacketSetText(command.response, response);
    DataPacketSetLength(command.response, static_cast<int32_t>(response.size()));
    DataPacketFillBytes(command.response);
    return result == 0 ? 0 : 3;
}

std::string ReplyWithoutEcho(const std::string &reply, const std::string &commandText) {
    const std::string sent = without_line_ends(commandText);
    std::string response = reply;
    const size_t echo = sent.empty() ? std::string::npos : response.find(sent);
    if (echo != std::string::npos)
        response.erase(echo, sent.size());
    return response;
}

ATReply ATCommandExchange(const std::string &text, int timeout) {
    ATReply reply;
    const auto send = Library().VTX_ATCommandSendGetReply;
    if (!send)
        return reply;
    const std::string command = text + '\r';
    char raw[32];
    int32_t length = 0;
    reply.result = send(timeout, command.c_str(), static_cast<int32_t>(command.size()), raw, &length);
    std::string received(raw, static_cast<size_t>(std::clamp<int32_t>(length, 0, sizeof raw)));
    // The ring keeps 31 unread bytes and the window 32: as many without a final line is a cut reply.
    reply.cut = reply.result == 19 && received.size() >= sizeof raw - 1;
    // With echo on, the reply starts with the command as it was sent (only its start when the
    // window was full before the echo ended).
    const size_t echoLength = reply.cut ? std::min(text.size(), received.size()) : text.size();
    const bool echoed = !text.empty() && received.compare(0, echoLength, text, 0, echoLength) == 0;
    if (echoed)
        received.erase(0, echoLength);
    std::string line;
    for (char c : received + '\n') {
        if (c == '\r' || c == '\n') {
            // The echo's start may be lost when the ring overflowed: a first line that ends the
            // command as sent is what is left of the echo.
            const bool echoTail = !echoed && reply.lines.empty() && !line.empty() && line.size() < text.size() &&
                                  text.compare(text.size() - line.size(), line.size(), line) == 0;
            if (!line.empty() && !echoTail)
                reply.lines.push_back(line);
            line.clear();
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            line += c;
        }
    }
    return reply;
}

std::string ATChannelTake(int waitMs) {
    const auto read = Library().VTX_ATChannelRead;
    char buffer[64];
    int32_t count = 0;
    if (!read || read(buffer, sizeof buffer, waitMs, &count) != 0 || count <= 0)
        return "";
    return std::string(buffer, static_cast<size_t>(count));
}

std::string DeviceNotRespondingText(int16_t port) {
    return "Error COM" + std::string(port >= 0 ? " " : "") + std::to_string(port) + " Not Responding";
}

} // namespace vtxhost
