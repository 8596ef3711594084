// fuzz_download.cpp - the module side of the AT channel and the XModem download: every reply the
// library waits for comes from the input. The channel is opened on a pseudo-terminal; after each
// send the next chunk of the input (a length byte, then that many bytes) is delivered as the
// module's reply, and the waits run on a 0 ms poll step so that a missing reply costs nothing.
#include "fuzz_support.h"
#include "runtime/at_channel.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

const uint8_t *g_data = nullptr;
size_t g_size = 0, g_at = 0;
int g_master = -1;

void reply_to_send(const uint8_t *, int) {
    uint8_t drain[512];
    while (read(g_master, drain, sizeof drain) > 0) {
    }
    if (g_at >= g_size)
        return;
    const size_t wanted = g_data[g_at++];
    const size_t n = std::min(wanted, g_size - g_at);
    vtx::serial::deliver_received(g_data + g_at, static_cast<int>(n));
    g_at += n;
}

int32_t progress(int32_t, int32_t index) { return index > 0 && g_at < g_size && g_data[g_at] == 0x7E; }

bool set_up() {
    g_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (g_master < 0 || grantpt(g_master) != 0 || unlockpt(g_master) != 0)
        return false;
    const std::string folder = vtxfuzz::scratch_file("ports");
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder + "/COM1");
    std::filesystem::create_symlink(ptsname(g_master), folder + "/COM1");
    setenv("VTX_PORT_DIR", folder.c_str(), 1);
    vtx::serial::set_poll_step(std::chrono::milliseconds(0));
    vtx::serial::set_send_observer(reply_to_send);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = set_up();
    static const std::string file = vtxfuzz::scratch_file("download.scir");
    if (!ready || size < 3)
        return 0;
    // Header: mode, script size (in 16-byte units), reply capacity.
    const int32_t mode = data[0] & 1;
    std::string script(static_cast<size_t>(data[1] % 32) * 16 + 1, 'x');
    int16_t capacity = static_cast<int16_t>(data[2]);
    g_data = data + 3;
    g_size = size - 3;
    g_at = 0;
    vtxfuzz::write_bytes(file, reinterpret_cast<const uint8_t *>(script.data()), script.size());

    if (DLL_SI_ATCommandOpen(1, "115200") != 0)
        return 0;
    char response[33];
    DLL_SI_ATCommandSendGetResponse(0, "AT\r", 3, response, &capacity);
    const int32_t params[5] = {1, 2, 3, 4, 5};
    DLL_SI_SerialDownload(file.c_str(), "0", mode, params, progress);
    DLL_SI_ATCommandClose();
    return 0;
}
