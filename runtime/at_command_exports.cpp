// at_command_exports.cpp - the exports of the AT command channel.
#include "vtx.h"
#include "runtime/at_channel.h"

#include <cstring>

using namespace vtx::serial;

// The port number is narrowed to 16 bits before it reaches open_channel, and the result of
// open_channel is returned unchanged.
extern "C" VTX_API int32_t DLL_SI_ATCommandOpen(int32_t port, const char *baudRate) {
    return open_channel(static_cast<int16_t>(port), baudRate);
}

// On entry *capacity is the room in response. On return it holds the reply length, or 0 when the
// reply is empty or longer than that room. Returns 0 when the wait gives 1, 18 when it gives 2,
// and 19 for any other outcome or a refused argument.
extern "C" VTX_API int32_t DLL_SI_ATCommandSendGetResponse(int32_t timeout, const char *command, int32_t length,
                                                           char *response, int16_t *capacity) {
    // Timeout and length are narrowed to 16 bits before the checks, so the checks see the narrowed
    // values: a length of 65536 becomes 0 and is refused.
    const int16_t seconds = static_cast<int16_t>(timeout);
    const int16_t count = static_cast<int16_t>(length);
    if (!command || !response || !capacity || seconds < 0 || count < 1 || !channel_open())
        return 19;
    if (com_send(command, count) != 1) {
        // Nothing was sent, so no reply can come: the failure is returned at once.
        response[0] = '\0';
        *capacity = 0;
        return 19;
    }
    int result;
    // The strlen below runs whatever the wait returned, so it relies on response being terminated
    // after any outcome.
    switch (com_wait_response(response, seconds)) {
    case 1: result = 0; break;
    case 2: result = 18; break;
    default: result = 19; break;
    }
    // The buffer must hold 33 bytes: the reply window of 32 characters and the terminator.
    const size_t received = std::strlen(response);
    *capacity = (received >= 1 && received <= static_cast<size_t>(*capacity)) ? static_cast<int16_t>(received) : 0;
    return result;
}

extern "C" VTX_API int32_t VTX_ATCommandSendGetReply(int32_t timeout, const char *command, int32_t length,
                                                     char *reply, int32_t *replyLength) {
    // The length is cleared before any check, so every refusal below leaves 0 in it.
    if (replyLength)
        *replyLength = 0;
    const int16_t seconds = static_cast<int16_t>(timeout);
    const int16_t count = static_cast<int16_t>(length);
    if (!command || !reply || !replyLength || seconds < 0 || count < 1 || !channel_open())
        return 19;
    if (com_send(command, count) != 1)
        return 19;
    int received = 0;
    // received is filled by reference and is passed back as the reply length whatever the status,
    // including 18 and 19.
    const int answer = com_wait_reply(reinterpret_cast<uint8_t *>(reply), received, seconds);
    *replyLength = received;
    // This is the same mapping as in DLL_SI_ATCommandSendGetResponse: 1 gives 0, 2 gives 18, and
    // anything else gives 19.
    return answer == 1 ? 0 : answer == 2 ? 18 : 19;
}

// The wait is in milliseconds, not seconds. A read that gets nothing still returns status 0, and
// only *count shows whether bytes came.
extern "C" VTX_API int32_t VTX_ATChannelRead(char *buffer, int32_t capacity, int32_t waitMs, int32_t *count) {
    if (count)
        *count = 0;
    if (!buffer || !count || capacity <= 0 || waitMs < 0 || !channel_open())
        return 19;
    *count = com_read(reinterpret_cast<uint8_t *>(buffer), capacity, std::chrono::milliseconds(waitMs));
    return 0;
}

// The close result is passed through unchanged.
extern "C" VTX_API int32_t DLL_SI_ATCommandClose(void) { return close_channel(); }

// The port is narrowed to 16 bits, as in DLL_SI_ATCommandOpen, and the probe's result is returned
// as is.
extern "C" VTX_API int32_t DLL_SI_COMAvailable(int32_t port) { return probe_port(static_cast<int16_t>(port)); }
