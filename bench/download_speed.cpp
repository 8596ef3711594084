// download_speed.cpp - how close a script download comes to the speed of the serial line.
//
// Starts vtx-modsim pacing its line at 115200 baud, downloads a script of 24 blocks over the AT
// channel and compares the time of DLL_SI_SerialDownload with the time the download's bytes need
// on the line (10 bits per byte: start, 8 data, stop). Usage: download_speed PATH-TO-vtx-modsim
#include "vtx.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: download_speed PATH-TO-vtx-modsim\n");
        return 2;
    }
    char dir[] = "/tmp/vtx-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    setenv("VTX_PORT_DIR", dir, 1);
    const int kBaud = 115200, kBlocks = 24, kRuns = 5;
    const std::string link = std::string(dir) + "/COM7";

    char *args[] = {argv[1], const_cast<char *>("--port"), const_cast<char *>("7"), const_cast<char *>("--pace"),
                    const_cast<char *>("--baud"), const_cast<char *>("115200"), nullptr};
    pid_t modsim = -1;
    if (posix_spawn(&modsim, argv[1], nullptr, nullptr, args, environ) != 0)
        return 1;
    struct stat info;
    for (int i = 0; i < 500 && lstat(link.c_str(), &info) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const std::string script = std::string(dir) + "/bench.scir";
    if (FILE *f = std::fopen(script.c_str(), "wb")) {
        std::string text;
        while (text.size() < kBlocks * 128 - 10)
            text += "main() { prtf(\"line\\n\"); }\n";
        text.resize(kBlocks * 128 - 10);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // Bytes on the line in both directions: the host's echo query, echo switch, start command,
    // 25 packets, EOT and echo restore; the module's echoed replies, CONNECT and C, 25 ACKs, the
    // ACK of the EOT and the final OK lines.
    const int hostBytes = 5 + 5 + 16 + (kBlocks + 1) * 133 + 1 + 5;
    const int moduleBytes = 17 + 11 + 12 + (kBlocks + 1) + 1 + 6 + 6;
    const double lineSeconds = (hostBytes + moduleBytes) * 10.0 / kBaud;

    const int32_t parameters[5] = {1, 1, 100, 1, 1};
    std::vector<double> ratios;
    if (DLL_SI_ATCommandOpen(7, "115200") != 0) {
        std::fprintf(stderr, "cannot open the stand-in's port\n");
        kill(modsim, SIGTERM);
        return 1;
    }
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        int32_t result = DLL_SI_SerialDownload(script.c_str(), "0", 0, parameters, nullptr);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0) {
            std::fprintf(stderr, "download failed\n");
            break;
        }
        ratios.push_back(seconds / lineSeconds);
        std::printf("run %d: %.3f s, line time %.3f s, ratio %.2f\n", run + 1, seconds, lineSeconds, seconds / lineSeconds);
    }
    DLL_SI_ATCommandClose();
    kill(modsim, SIGTERM);
    waitpid(modsim, nullptr, 0);
    unlink(script.c_str());
    rmdir(dir);
    if (ratios.empty())
        return 1;
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("download_speed: %d blocks at %d baud, median ratio %.2f (goal: at most 1.5)\n", kBlocks, kBaud, median);
    return median <= 1.5 ? 0 : 1;
}
