// Form_Communication.h - the Communication dialog: the COM port and line settings of the device
// commands, the ports that exist and the device each stands for, the serial devices present (which
// can be linked to a COM number), and a search for the port the module answers on.
//
// The dialog is modal to the application but shown without a nested event loop. "Ok" and "Cancel"
// raise ApplyNewSettings and CancelNewSettings; the main window takes the settings.
#pragma once

#include "CommSettings.h"

#include <QDialog>

class DeviceWorker;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class Form_Communication : public QDialog {
    Q_OBJECT
public:
    Form_Communication(DeviceWorker *worker, QWidget *parent = nullptr);

    // Fills the lists for the current settings, shows the dialog and scans the ports.
    void showDialog(const vtxhost::CommSettings &current);

    // The buttons, callable directly.
    void ok();
    void cancel();
    void clearLog();
    void ScanComPorts();
    // Ports appeared or went: the lists are read again while the dialog is shown, the port typed
    // or chosen kept.
    void portsChanged();
    void setDefaults();
    void findModule();
    // Links the device selected in the list of serial devices to the COM number in the port box.
    void linkSelectedDevice();

    QString logText() const;
    // Where the list of serial devices looks (file name patterns); the machine's serial devices
    // when not set.
    void setDevicePatterns(const std::vector<std::string> &patterns);

signals:
    void ApplyNewSettings(bool updateSettings, bool comPortAvailable, qint16 ComPort, const QString &BaudRate,
                          const QString &dataLength, const QString &parity, const QString &stopBits);
    void CancelNewSettings();

protected:
    void reject() override;

private:
    void AppendOutputLine(const QString &text, bool heading);
    void fillSerialDevices();
    void showPortDevice();
    void setSearching(bool searching);
    void selectText(QComboBox *combo, const QString &text);

    DeviceWorker *m_worker;
    vtxhost::CommSettings m_current;
    std::vector<std::string> m_devicePatterns;
    bool m_searching = false;

    QComboBox *cboComm;
    QComboBox *cboBaubRate;
    QComboBox *cboParity;
    QComboBox *cboDataBits;
    QComboBox *cboStopBits;
    QLabel *lblComDevice;
    QTreeWidget *tvPorts;
    QListWidget *lstSerialDevices;
    QPushButton *cmdLinkDevice;
    QPlainTextEdit *txtOutput;
    QPushButton *cmdComOk;
    QPushButton *cmdComDefault;
    QPushButton *cmdClear;
    QPushButton *cmdGetComPorts;
    QPushButton *cmdFindModule;
    QPushButton *cmdComCancel;
};
