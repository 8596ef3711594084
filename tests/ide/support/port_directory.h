// port_directory.h - the COM ports of an IDE device test: a port directory of its own
// ($VTX_PORT_DIR while it lives) in which every COM number first stands for a device that does not
// exist, and vtx-modsim stand-ins linked as some of them, started and ended by the test.
#pragma once

#include "modsim_process.h"
#include "temp_dir.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>

class DeviceController;
class Form_VTXMain;

namespace idetest {

// The main window's device side.
DeviceController *Devices(Form_VTXMain *main);
// Waits until no device job runs (up to `limitMs`): false when one still runs.
bool DevicesIdle(Form_VTXMain *main, int limitMs = 30000);
// A window's control by its objectName.
template <typename T> T *Child(QWidget *parent, const char *name) { return parent->findChild<T *>(QLatin1String(name)); }

class PortDirectory {
public:
    PortDirectory();
    ~PortDirectory();
    PortDirectory(const PortDirectory &) = delete;
    PortDirectory &operator=(const PortDirectory &) = delete;

    QString path() const { return QString::fromStdString(m_dir.path()); }
    QString file(const QString &name) const { return path() + '/' + name; }

    // Starts vtx-modsim as COM `port` with `options`, its log, state and output files beside it.
    // True once its link is there.
    bool startStandIn(const QStringList &options = {}, int port = 1);
    void stopStandIn(int port = 1);

    // The stand-in's received commands and transfer events, one a line.
    QStringList log(int port = 1) const;
    // Waits up to ten seconds for a log line equal to `entry`.
    bool waitForLog(const QString &entry, int port = 1) const;
    // The stand-in's state file and what its scripts printed.
    QString stateFile(int port = 1) const;
    QString state(int port = 1) const;
    QString output(int port = 1) const;
    // Writes a state file before the stand-in starts: `script` in each listed slot.
    void writeState(const QList<int> &filled, int active, bool startup, const QByteArray &script, int port = 1) const;

    // COM `port` stands for a device that does not exist (it cannot be opened).
    void linkMissingDevice(int port) const;

private:
    vtxtest::TempDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
    std::map<int, std::unique_ptr<vtxtest::Modsim>> m_standIns;
};

// A script that runs until it is stopped, and one that prints a line and ends.
inline const QByteArray kLoopingScript = "main() {\n  int i;\n  i = 0;\n  while (1) { i++; }\n}\n";
inline const QByteArray kPrintingScript = "main() {\n  prtf(\"stored script\\n\");\n}\n";

} // namespace idetest
