// ide_fixture.cpp - the IDE tests' shared set-up.
#include "ide_fixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstdlib>

namespace idetest {

// Installs both Dialogs handlers for this object's lifetime. The lambdas capture this, so the
// destructor has to reset them before the object goes.
Answers::Answers() {
    Dialogs::SetMessageHandler([this](const Dialogs::MessageRequest &request) {
        messages << request.text;
        // Queued answers are used first, in queue order, and each message uses up at most one. The
        // text is recorded whether or not an answer was queued.
        if (!m_buttons.empty()) {
            const auto button = m_buttons.front();
            m_buttons.pop_front();
            return button;
        }
        // With nothing queued, the offered button with the lowest value wins. StandardButton
        // values are single-bit flags, so scanning bits 0 to 31 upward finds it: for Yes (0x4000)
        // and No (0x10000), Yes is returned.
        for (int bit = 0; bit < 32; ++bit) {
            const auto button = static_cast<QMessageBox::StandardButton>(1u << bit);
            if (request.buttons.testFlag(button))
                return button;
        }
        // Reached only when the request offers no button bit at all.
        return QMessageBox::Ok;
    });
    Dialogs::SetFileHandler([this](const Dialogs::FileRequest &request) {
        fileRequests << request;
        // The request is recorded even when no path is queued; the handler then returns an empty
        // QString.
        if (m_files.empty())
            return QString();
        const QString path = m_files.front();
        m_files.pop_front();
        return path;
    });
}

// Dropping the handlers here keeps any later dialog from calling into a destroyed Answers.
Answers::~Answers() {
    Dialogs::SetMessageHandler({});
    Dialogs::SetFileHandler({});
}

// The old directory is taken in the initializer list, before the working directory is changed
// below.
Session::Session() : m_previousDir(QDir::currentPath()) {
    // Empties the application's settings, and sync writes that empty state out, so each test
    // function starts without stored settings.
    QSettings().clear();
    QSettings().sync();
    // From here on, relative paths resolve inside the temporary working folder.
    QDir::setCurrent(m_work.path());
}

Session::~Session() {
    // Restored before m_work is destroyed after this body, so the process is not left in a removed
    // folder.
    QDir::setCurrent(m_previousDir);
    QSettings().clear();
}

QString Session::write(const QString &name, const QByteArray &bytes) const {
    const QString path = file(name);
    // The name may hold subfolders, such as "sub/two.sc", so they are created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    // A short write counts as a failure, and qFatal ends the whole test program instead of
    // returning a partly written file.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray Session::read(const QString &path) {
    QFile in(path);
    // A missing or unreadable file reads as empty bytes, the same as an empty file.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QStringList BuiltLibrary() { return {QStringLiteral(VTX_BINARY_DIR "/libvtx.so")}; }

std::unique_ptr<Form_VTXMain> StartMain(StartOptions options) {
    // An empty candidate list means the built library; a list the test gives is kept as it is.
    if (options.libraryCandidates.isEmpty())
        options.libraryCandidates = BuiltLibrary();
    auto main = std::make_unique<Form_VTXMain>(options);
    main->show();
    // A window that is never exposed only produces a warning, and it is still returned.
    if (!QTest::qWaitForWindowExposed(main.get()))
        qWarning("the main window was not exposed");
    return main;
}

QString NotRespondingMessage(int port) {
    // %1 occurs three times, and arg replaces every occurrence with the port number.
    return QStringLiteral("Error COM %1 Not Responding\nCheck View > Options > Communication: its port list shows the "
                          "device each COM port stands for, and Find Module looks for the module on every port. "
                          "Without a module, the stand-in answers on COM %1: vtx-modsim --port %1")
        .arg(port);
}

bool CloseMain(Form_VTXMain *main) {
    // The window can ignore the close event, so whether it is still visible afterwards tells the
    // result.
    main->close();
    return !main->isVisible();
}

void PrepareProcess() {
    // Every test program gets a settings folder and home of its own, removed when it ends; the
    // settings file itself is cleared before each test function.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vtx-ide-test-XXXXXX"));
    const QByteArray base = folder.path().toUtf8();
    QDir().mkpath(QString::fromUtf8(base + "/config"));
    QDir().mkpath(QString::fromUtf8(base + "/home/Documents"));
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    // The machine's serial ports stay untouched: every COM number stands for a device that does not
    // exist, unless a test links a stand-in.
    QDir().mkpath(QString::fromUtf8(base + "/ports"));
    // Links COM1 to COM32 to targets under /nonexistent, so opening any of these ports fails
    // unless a test replaces the link.
    for (int port = 1; port <= 32; ++port) {
        const QByteArray link = base + "/ports/COM" + QByteArray::number(port);
        QFile::link(QStringLiteral("/nonexistent/vtx-ide-test-tty%1").arg(port), QString::fromUtf8(link));
    }
    qputenv("VTX_PORT_DIR", base + "/ports");
    qputenv("HOME", base + "/home");
    // A platform set in the environment is kept; only an unset or empty one becomes offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace idetest
