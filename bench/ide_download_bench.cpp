// ide_download_bench.cpp - a script download through the IDE's device worker against the same
// download with `vtx download`, both into vtx-modsim pacing its line at 115200 baud.
//
// The IDE's way: the download sequence on the DeviceWorker (channel with probe, measuring, echo
// off, transfer with every packet's progress handed to the user-interface thread, echo on). The
// command-line way: the `vtx download` process with the same built file and slot. Each is timed
// several times in turn; the medians and their ratio are printed (goal: at most 1.2).
// Usage: ide_download_bench PATH-TO-vtx-modsim PATH-TO-vtx
#include "DeviceWorker.h"
#include "DownloadBuild.h"
#include "DownloadSequence.h"
#include "LinkedLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int kPort = 7;
constexpr int kBlocks = 100;
constexpr int kRuns = 5;

// The host of the sequence as the download window has it: progress goes to the UI thread.
class Host : public vtxdevice::DownloadHost {
public:
    Host(DeviceJob &job, int &packets) : m_job(job), m_packets(packets) {}
    bool cancelled() const override { return m_job.cancelled(); }
    bool confirm(const std::string &) override { return false; }
    bool wait(int milliseconds) override { return m_job.wait(milliseconds); }
    bool measure(const std::string &file, ScriptParameters &parameters, std::string &error) override {
        return MeasureScriptForDownload(file, parameters, error);
    }
    void status(const std::string &) override {}
    void progress(int32_t, int32_t) override {
        m_job.post([&packets = m_packets] { ++packets; });
    }

private:
    DeviceJob &m_job;
    int &m_packets;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ide_download_bench PATH-TO-vtx-modsim PATH-TO-vtx\n");
        return 2;
    }
    vtxdevice::UseLinkedLibrary();
    DLL_SI_InitVTX(10, 10, 10, 10, 10);   // as the IDE does at start
    QTemporaryDir dir;
    const QByteArray portDir = dir.path().toUtf8();
    setenv("VTX_PORT_DIR", portDir.constData(), 1);
    const std::string link = portDir.toStdString() + "/COM" + std::to_string(kPort);

    char *args[] = {argv[1], const_cast<char *>("--port"), const_cast<char *>("7"), const_cast<char *>("--pace"),
                    const_cast<char *>("--baud"), const_cast<char *>("115200"), nullptr};
    pid_t modsim = -1;
    if (posix_spawn(&modsim, argv[1], nullptr, nullptr, args, environ) != 0)
        return 1;
    struct stat info;
    for (int i = 0; i < 500 && lstat(link.c_str(), &info) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // A built script of kBlocks blocks.
    const std::string script = dir.filePath(QStringLiteral("bench.scir")).toStdString();
    if (FILE *f = std::fopen(script.c_str(), "wb")) {
        std::string text = "main() {\n";
        while (text.size() < kBlocks * 128 - 40)
            text += "  prtf(\"line\\n\");\n";
        text += "}\n";
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    vtxdevice::DownloadRequest request;
    request.settings.port = kPort;
    request.settings.baudRate = "115200";
    request.file = script;
    request.slot = "1";
    std::vector<double> ide, cli;
    bool failed = false;
    DeviceWorker worker;
    for (int run = 0; run < kRuns && !failed; ++run) {
        int packets = 0;
        bool transferred = false, ended = false;
        std::string message;
        QElapsedTimer timer;
        timer.start();
        worker.run(
            QStringLiteral("bench"),
            [&request, &packets, &transferred, &message](DeviceJob &job) {
                Host host(job, packets);
                const vtxdevice::DownloadOutcome outcome = vtxdevice::RunDownloadSequence(request, host);
                transferred = outcome.transferred;
                message = outcome.message;
            },
            [&ended] { ended = true; });
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ide.push_back(timer.nsecsElapsed() / 1e9);
        failed = !transferred || packets < kBlocks;
        if (failed)
            std::fprintf(stderr, "the IDE's download failed: %s\n", message.c_str());

        timer.restart();
        QProcess vtx;
        vtx.start(QString::fromLocal8Bit(argv[2]), {QStringLiteral("download"), QString::fromStdString(script),
                                                    QStringLiteral("-p"), QString::number(kPort), QStringLiteral("-b"),
                                                    QStringLiteral("115200"), QStringLiteral("--slot"), QStringLiteral("1")});
        vtx.waitForFinished(120000);
        cli.push_back(timer.nsecsElapsed() / 1e9);
        failed = failed || vtx.exitCode() != 0;
        std::printf("run %d: IDE worker %.3f s (%d packets seen), vtx download %.3f s\n", run + 1, ide.back(), packets,
                    cli.back());
    }
    kill(modsim, SIGTERM);
    waitpid(modsim, nullptr, 0);
    if (failed) {
        std::fprintf(stderr, "a download failed\n");
        return 1;
    }
    const double ratio = median(ide) / median(cli);
    std::printf("ide_download_bench: %d blocks at 115200 baud, IDE worker %.3f s, vtx download %.3f s, ratio %.2f "
                "(goal: at most 1.2)\n",
                kBlocks, median(ide), median(cli), ratio);
    return ratio <= 1.2 ? 0 : 1;
}
