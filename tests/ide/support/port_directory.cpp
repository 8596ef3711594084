// port_directory.cpp - the COM ports of an IDE device test.
#include "port_directory.h"

#include "DeviceController.h"
#include "DeviceWorker.h"
#include "Form_VTXMain.h"

#include <QFile>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace idetest {

namespace {
QString readText(const QString &path) {
    QFile in(path);
    // A missing or unreadable file reads as empty text.
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}
} // namespace

DeviceController *Devices(Form_VTXMain *main) { return main->findChild<DeviceController *>(); }

bool DevicesIdle(Form_VTXMain *main, int limitMs) {
    // Polls the worker thread until it stops or limitMs passes.
    return QTest::qWaitFor([main] { return !Devices(main)->worker()->isRunning(); }, limitMs);
}

PortDirectory::PortDirectory() {
    // Records whether the variable existed at all, so the destructor can tell an unset variable
    // from one set to an empty value.
    m_hadPrevious = qEnvironmentVariableIsSet("VTX_PORT_DIR");
    m_previous = qgetenv("VTX_PORT_DIR");
    qputenv("VTX_PORT_DIR", m_dir.path().c_str());
    // Whatever serial ports the machine has, the test sees none but its own.
    for (int port = 1; port <= 32; ++port)
        linkMissingDevice(port);
}

PortDirectory::~PortDirectory() {
    // The processes are ended before the environment is restored and before m_dir is removed.
    m_standIns.clear();
    if (m_hadPrevious)
        qputenv("VTX_PORT_DIR", m_previous);
    else
        qunsetenv("VTX_PORT_DIR");
}

void PortDirectory::linkMissingDevice(int port) const {
    const QString link = file(QStringLiteral("COM%1").arg(port));
    // symlink fails when the name already exists, so any old link is removed first. Its result is
    // ignored because no link may exist yet.
    unlink(link.toUtf8().constData());
    const QByteArray target = QStringLiteral("/nonexistent/vtx-test-tty%1").arg(port).toUtf8();
    if (symlink(target.constData(), link.toUtf8().constData()) != 0)
        qFatal("cannot link %s", qPrintable(link));
}

bool PortDirectory::startStandIn(const QStringList &options, int port) {
    std::vector<std::string> args;
    for (const QString &option : options)
        args.push_back(option.toStdString());
    const QString suffix = QString::number(port);
    // Options come first, then --log and --state, each with a path. name + 2 skips the two dashes,
    // so port 1 gets modsim1.log and modsim1.state, and its output goes to modsim1.out.
    for (const char *name : {"--log", "--state"}) {
        args.push_back(name);
        args.push_back(file(QStringLiteral("modsim%1.%2").arg(suffix, QLatin1String(name + 2))).toStdString());
    }
    auto standIn = std::make_unique<vtxtest::Modsim>(port, args, file(QStringLiteral("modsim%1.out").arg(suffix)).toStdString());
    const bool running = standIn->running();
    // The process is stored even when it is not running, and it replaces and destroys any earlier
    // one on the same port.
    m_standIns[port] = std::move(standIn);
    return running;
}

// Erasing destroys the process object; a port with none does nothing.
void PortDirectory::stopStandIn(int port) { m_standIns.erase(port); }

QStringList PortDirectory::log(int port) const {
    QStringList lines = readText(file(QStringLiteral("modsim%1.log").arg(port))).split('\n');
    // The text's final newline leaves an empty last element, which is dropped, so an empty file
    // gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool PortDirectory::waitForLog(const QString &entry, int port) const {
    // 1000 polls of 10 ms, about ten seconds, with events processed during each wait.
    for (int i = 0; i < 1000; ++i) {
        if (log(port).contains(entry))
            return true;
        QTest::qWait(10);
    }
    return false;
}

QString PortDirectory::stateFile(int port) const { return file(QStringLiteral("modsim%1.state").arg(port)); }

QString PortDirectory::state(int port) const { return readText(stateFile(port)); }

QString PortDirectory::output(int port) const { return readText(file(QStringLiteral("modsim%1.out").arg(port))); }

void PortDirectory::writeState(const QList<int> &filled, int active, bool startup, const QByteArray &script,
                               int port) const {
    // The image is one 128-byte block of 0xFF, then the script padded with 0xFF to a multiple of
    // 128, and blocks counts the blocks after the first. A 60-byte script gets 68 bytes of
    // padding, which makes 256 bytes and blocks = 1; an empty script gives 128 bytes and blocks =
    // 0.
    QByteArray image(128, '\xFF');
    image += script;
    image += QByteArray((128 - script.size() % 128) % 128, '\xFF');
    const int blocks = static_cast<int>(image.size() / 128 - 1);
    QByteArray text = "vtx-modsim-state 1\nactive " + QByteArray::number(active) + "\nstartup " +
                      QByteArray(startup ? "1" : "0") + "\n";
    // Every listed slot gets the same line with its block count, followed by the same hex-encoded
    // image.
    for (int slot : filled)
        text += "slot " + QByteArray::number(slot) + ' ' + QByteArray::number(blocks) + '\n' + image.toHex() + '\n';
    QFile out(stateFile(port));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        qFatal("cannot write the stand-in's state");
}

} // namespace idetest
