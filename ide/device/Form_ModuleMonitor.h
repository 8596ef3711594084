// Form_ModuleMonitor.h - the Module Monitor: a dock that shows, live, what the module sends on the
// configured port, as a serial monitor does.
//
// Open takes the port; while a device command runs the monitor gives the port back and takes it
// again afterwards. Lines can carry the time they arrived; Clear empties the view, Save writes it to
// a file, and the send line sends its text followed by a carriage return (as AT commands end). The
// view keeps the newest lines only (kMaxLines), so that a module printing without end costs a
// bounded amount of memory and time.
#pragma once

#include <QDockWidget>

class PortMonitor;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Form_ModuleMonitor : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 20000;

    Form_ModuleMonitor(PortMonitor *monitor, QWidget *parent = nullptr);

    PortMonitor *monitor() const { return m_monitor; }
    QPlainTextEdit *view() const { return txtMonitor; }
    QString statusText() const;

    // What the module sent (bytes as they came): shown line by line.
    void showReceived(const QByteArray &bytes);
    // The buttons' commands.
    void toggleOpen();
    void clear();
    void save();
    void sendLine();

private:
    void updateState();
    void appendText(const QString &text);

    PortMonitor *m_monitor;
    bool m_atLineStart = true;
    QLabel *lblMonitorStatus;
    QPushButton *cmdMonitorOpen;
    QCheckBox *chkTimestamps;
    QPushButton *cmdMonitorClear;
    QPushButton *cmdMonitorSave;
    QPlainTextEdit *txtMonitor;
    QLineEdit *txtMonitorSend;
    QPushButton *cmdMonitorSend;
};
