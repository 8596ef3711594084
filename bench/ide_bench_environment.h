// ide_bench_environment.h - what every IDE benchmark row starts with: a folder of its own for the
// settings, the home and the files it writes (removed when it ends), the offscreen platform unless
// another one is set, and the number of runs from the command line.
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

class BenchEnvironment {
public:
    // Before the QApplication: the platform and the settings' place are read when it is made.
    BenchEnvironment() {
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("HOME", m_home.path().toUtf8());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QString file(const QString &name) const { return m_home.filePath(name); }

    // After the QApplication: the names the IDE's settings are kept under.
    static void nameApplication() {
        QApplication::setOrganizationName(QStringLiteral("Helmar"));
        QApplication::setApplicationName(QStringLiteral("Corvex IDE"));
    }

    // The first argument, or 5.
    static int runs(int argc, char **argv) { return argc > 1 ? std::max(1, std::atoi(argv[1])) : 5; }

private:
    QTemporaryDir m_home;
};
