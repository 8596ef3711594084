// channel_host.cpp - a host program that loads libvtx.so at run time, opens the AT channel and
// ends without closing it, as an IDE or a tool that quits in the middle of a device command would.
//     vtx_channel_host LIBRARY PORT exit|unload|busy
// exit: returns from main; unload: unloads the library first; busy: returns from main while
// another thread waits for a reply (5 s). Exit status 0, or 3 when the channel cannot be opened.
#include "vtx.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char **argv) {
    if (argc != 4)
        return 2;
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto open = reinterpret_cast<decltype(&DLL_SI_ATCommandOpen)>(dlsym(library, "DLL_SI_ATCommandOpen"));
    auto send = reinterpret_cast<decltype(&DLL_SI_ATCommandSendGetResponse)>(
        dlsym(library, "DLL_SI_ATCommandSendGetResponse"));
    if (!open || !send || open(std::atoi(argv[2]), "115200") != 0)
        return 3;
    if (std::strcmp(argv[3], "unload") == 0) {
        dlclose(library);
    } else if (std::strcmp(argv[3], "busy") == 0) {
        std::thread([send] {
            char reply[33];
            int16_t capacity = 32;
            send(5, "AT\r", 3, reply, &capacity);
        }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return 0;
}
