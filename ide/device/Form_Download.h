// Form_Download.h - the download window: where the built script goes (slot, activation, run mode),
// the module's active script, the communication settings, and the transfer's progress.
//
// The window asks the module for its active script when it opens, switches the module to the other
// slot when the user picks the active one, and hangs a remote call up on Exit; those exchanges run
// on the device worker. "&Download" raises DownloadScript: the main window runs the download
// sequence and reports its status, progress and end back (ShowDownloadStatus, downloadCB,
// downloadEnded). A change of the communication settings ends the window with the result Reopen:
// its owner then opens it afresh.
#pragma once

#include "CommSettings.h"
#include "DownloadSequence.h"

#include <QByteArray>
#include <QDialog>

class DeviceWorker;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class Form_Download : public QDialog {
    Q_OBJECT
public:
    // The window's results (QDialog::finished).
    enum Result { Closed = 0, Downloaded = 1, Reopen = 2 };

    Form_Download(DeviceWorker *worker, QWidget *parent = nullptr);

    // Opens the window for the built file, in remote mode or not, with the settings the module is
    // reached with and the settings line to show; then asks the module for its active script.
    void showWindow(const QString &fileName, bool remote, const vtxhost::CommSettings &settings,
                    const QString &settingsLine);
    bool isRemote() const { return m_remote; }
    QString fileName() const { return m_fileName; }
    // The settings line shown (after the settings changed while the window is open).
    void setSettingsLine(const QString &line);

    // The controls' actions, callable directly.
    void download();
    void exitWindow();
    void cancel();
    void chooseSlot(int index);
    void changeSettings();
    // Ends the window so that its owner opens it again (after a settings change).
    void reopen();

    // The main window's side of the download sequence.
    void downloadStarted();
    void ShowDownloadStatus(const QString &text, bool suffix);
    void downloadCB(int total, int current);
    void downloadEnded(const vtxhost::DownloadOutcome &outcome);

    // The slot chosen, digits only ("1"); empty while no slot is listed.
    QString slotText() const;
    // The percentage label's text for a block: "% 12.5"; never more than "% 100".
    static QString percentText(int total, int current);

    // Applies the format of the block view: a fixed-pitch font until the format category
    // "Download Window" (element "Text") is wired in by the format categories.
    void applyFormat();

signals:
    void DownloadScript(const QString &scriptFileName, const QString &scriptActivate, const QString &scriptRunMode);
    void DownloadChangeCommSettings();

protected:
    void reject() override;

private:
    void queryModule();
    void showActiveScript(const QString &slot);
    void selectInactiveSlot();
    void setWorking(bool working);
    void resetProgress();
    void appendBlock(int index);

    DeviceWorker *m_worker;
    vtxhost::CommSettings m_settings;
    QString m_fileName;
    QString m_settingsLine;
    bool m_remote = false;
    bool m_loading = false;
    bool m_closing = false;
    QByteArray m_script;      // the built file, for the block view
    int m_lastBlock = -1;

    QFrame *frameOv;
    QGroupBox *frmDownloadSettings;
    QLabel *lblScriptNumber;
    QComboBox *cboScriptSlotNumber;
    QCheckBox *chkActivateScript;
    QCheckBox *optRunSingleShot;
    QCheckBox *optRunFromStartup;
    QGroupBox *frameActiveScriptInfo;
    QLabel *lblActiveScript;
    QLabel *lblSctiveScriptSize;
    QGroupBox *frameSerialConfiguration;
    QLabel *lblCommunication;
    QPushButton *cmdCommunication;
    QLabel *lblSerSettings;
    QLabel *lblScriptFile;
    QPlainTextEdit *Text_BlockData;
    QProgressBar *prgBarDownload;
    QLabel *Label_DownloadTotalBlocks;
    QLabel *Label_BlockNo;
    QLabel *Label_DownloadPercentage;
    QLabel *lblWarning;
    QLabel *lblOutputNote;
    QPushButton *cmdDownload;
    QPushButton *cmdDownloadExit;
    QPushButton *cmdDownloadCancel;
};
