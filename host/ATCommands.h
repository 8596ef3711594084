// ATCommands.h - the AT command layer: opening the library's AT channel, probing the module,
// building commands, sending them and stripping the echoed command from the reply.
//
// A device command opens the channel (ATCommandCreate, or ATCommandOpen without a probe), sends a
// few commands and closes it again with ATCommandDestroy; the channel is never kept open between
// commands.
#pragma once

#include "DataPackets.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtxhost {

// A command packet (the command as sent, with its CR) and the reply after echo removal.
struct ATCommand {
    DataPacket command;
    DataPacket response;
};

// Opens the channel on `port` at `baudRate` and probes the module with "at" (a late answer to the
// third probe is followed by "at*e2rs232=0,2"). 0 open and answering; 4 failure, channel closed.
// Data length, parity and stop bits are fixed at 8, n and 1 by the library.
int ATCommandCreate(int16_t port, const std::string &baudRate, const std::string &dataLength = "8",
                    const std::string &parity = "n", const std::string &stopBits = "1");

// Opens the channel without a probe: 0 open, 4 the library could not open it.
int ATCommandOpen(int16_t port, const std::string &baudRate, const std::string &dataLength = "8",
                  const std::string &parity = "n", const std::string &stopBits = "1");

// Closes the channel: 0, or 5 when the library reports a failure.
int ATCommandDestroy();

// A new command record: the text, followed by CR when addCr is set; an empty response.
ATCommand ATCommandBuild(bool addCr, const std::string &text);

// Sends the command and waits up to `timeout` seconds (0: the library's minimum of one second)
// for "OK" or "ERROR". 0 = "OK" received, the response holds the reply without the echoed
// command; 3 = "ERROR" or no reply, the response holds the raw reply.
int ATCommandSendGetResponse(ATCommand &command, int timeout = 0);

// A command's reply as the module sent it, in lines. The library keeps the first 32 bytes of a
// reply; a reply longer than that loses the rest, its final line included.
struct ATReply {
    int result = 19;                  // 0 "OK", 18 "ERROR", 19 no final line (no reply, or cut)
    std::vector<std::string> lines;   // without the echoed command and the empty lines; the final
                                      // line ("OK" or "ERROR") is the last one
    bool cut = false;                 // 32 bytes came without a final line: the rest was lost
};
// Sends `text` with a CR and waits up to `timeout` seconds (0: one second) for the final line.
ATReply ATCommandExchange(const std::string &text, int timeout = 0);

// The text the module sent since the last command or take, waiting up to `waitMs` for the first
// byte; "" when nothing came. Line breaks are kept as they came.
std::string ATChannelTake(int waitMs);

// `reply` without the echo of `commandText` (the command as sent; its CR and LF do not count): the
// echo is taken out where the reply holds it, the rest is left as it came.
std::string ReplyWithoutEcho(const std::string &reply, const std::string &commandText);

// The common failure text of the device commands: "Error COM 1 Not Responding" for port 1.
std::string DeviceNotRespondingText(int16_t port);

} // namespace vtxhost
