// serial_download.cpp - moving a built script into a module slot with XModem.
//
// The download runs over the open AT channel: it switches the module's echo off when it is on,
// asks the module with AT*E2APD=0,slot,blocks to receive the script, sends the header block and
// the script blocks as XModem packets, ends with EOT, waits for the final "OK" and restores the
// echo. The progress callback sees every packet before it is sent and may cancel.
#include "vtx.h"
#include "runtime/at_channel.h"
#include "runtime/com_errors.h"
#include "runtime/xmodem_packets.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace vtx::serial;
using vtx::diagnostic;
namespace xm = vtx::xmodem;

namespace {

constexpr int kShortWait = 0;        // the shortest wait: 10 polls of 100 ms
constexpr int kMaxRepeats = 10;      // repeats of one NAKed packet (or EOT) before giving up
constexpr size_t kMaxFileName = 260;

struct Download {
    const std::vector<uint8_t> &script;
    const char *slot;
    int32_t parameters[5];
    bool oneByteStart;
    VtxProgressCallback progress;
};

int32_t report(VtxProgressCallback progress, int count, int index) { return progress ? progress(count, index) : 0; }

bool send_byte(uint8_t byte) { return com_send(&byte, 1) == 1; }

// Echo check: true when the module answered; echoWasOn tells whether it had to be switched off.
bool switch_echo_off(bool &echoWasOn) {
    echoWasOn = false;
    char reply[33];
    com_send("ATE?\r", 5);
    int answer = com_wait_response(reply, kShortWait);
    if (answer == 0) {
        diagnostic("\nCOM port not responding\n");
        return false;
    }
    const char *state = answer == 1 ? std::strstr(reply, "E: ") : nullptr;
    if (!state) {
        diagnostic("\nAT command error\n");
        return false;
    }
    if (state[3] == '1') {
        com_send("ATE0\r", 5);
        if (com_wait_response(nullptr, kShortWait) != 1) {
            diagnostic("\nAT command error\n");
            return false;
        }
        echoWasOn = true;
    }
    return true;
}

bool xmodem_download(const Download &d) {
    if (!channel_open()) {
        diagnostic("\nNo serial connection\n");
        return false;
    }
    std::vector<uint8_t> image, packets;
    try {
        image = xm::build_image(d.script.data(), d.script.size(), d.parameters, d.oneByteStart);
    } catch (const std::bad_alloc &) {
        diagnostic("Script buffer malloc failed\n");
        diagnostic("\nLoadScript Failed\n");
        return false;
    }
    try {
        packets = xm::build_xmodem_buffer(image);
    } catch (const std::bad_alloc &) {
        diagnostic("Xmodem buffer malloc failed\n");
        diagnostic("\nLoadScript Failed\n");
        return false;
    }
    const int blocks = xm::block_count(d.script.size());
    report(d.progress, blocks, -1);

    bool echoWasOn = false;
    if (!switch_echo_off(echoWasOn))
        return false;

    char start[32];
    std::snprintf(start, sizeof start, "AT*E2APD=0,%s,%d\r", d.slot, blocks);   // cut at 31 characters
    com_send(start, static_cast<int>(std::strlen(start)));
    if (com_wait_connect(d.oneByteStart, kShortWait) != 1) {
        diagnostic("\nError initiating download\n");
        return false;
    }

    int repeats = 0;
    for (int i = 0; i <= blocks;) {
        if (report(d.progress, blocks, i) != 0) {
            send_byte(xm::kCan);
            diagnostic("\nDownload cancelled on block %d\n", i);
            return false;
        }
        com_send(packets.data() + static_cast<size_t>(i) * xm::kPacketSize, xm::kPacketSize);
        int answer = com_wait_ack(kShortWait);
        if (answer == xm::kAck) {
            ++i;
            repeats = 0;
        } else if (answer == xm::kNak && ++repeats <= kMaxRepeats) {
            continue;
        } else if (answer == xm::kCan) {
            diagnostic("\nDownload cancelled on block %d\n", i);
            return false;
        } else {
            send_byte(xm::kCan);
            if (answer == xm::kNak)
                diagnostic("\nBlock %d refused %d times\n", i, repeats);
            diagnostic("\nDownload timed out on block %d\n", i);
            return false;
        }
    }

    for (int sent = 0;; ++sent) {
        send_byte(xm::kEot);
        int answer = com_wait_ack(kShortWait);
        if (answer == xm::kAck)
            break;
        if (answer == xm::kCan) {
            // A cancelled download is a failure, whatever the module says afterwards.
            diagnostic("\nDownload cancelled on EOT\n");
            return false;
        }
        if (answer == xm::kNak && sent < kMaxRepeats)
            continue;
        send_byte(xm::kCan);
        diagnostic("\nDownload timed out on EOT\n");
        return false;
    }
    if (com_wait_response(nullptr, kShortWait) != 1) {
        diagnostic("\nDownload error\n");
        return false;
    }
    if (echoWasOn) {
        com_send("ATE1\r", 5);
        com_wait_response(nullptr, kShortWait);
    }
    return true;
}

// Reads the whole file; false when it cannot be opened or read, or is empty.
bool read_script_file(const char *fileName, std::vector<uint8_t> &bytes) {
    FILE *file = std::fopen(fileName, "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && size < INT_MAX && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        try {
            bytes.resize(static_cast<size_t>(size));
            ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        } catch (const std::bad_alloc &) {
            ok = false;
        }
    }
    std::fclose(file);
    return ok;
}

} // namespace

extern "C" VTX_API int32_t DLL_SI_SerialDownload(const char *fileName, const char *slot, int32_t mode,
                                                 const int32_t *parameters, VtxProgressCallback progress) {
    if (!fileName || !slot || !parameters || !slot[0] || !fileName[0] || std::strlen(fileName) > kMaxFileName)
        return 17;
    std::vector<uint8_t> script;
    if (!read_script_file(fileName, script))
        return 17;
    Download d{script, slot, {}, static_cast<int16_t>(mode) == 1, progress};
    std::memcpy(d.parameters, parameters, sizeof d.parameters);
    return xmodem_download(d) ? 0 : 17;
}
