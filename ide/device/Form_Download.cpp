// Form_Download.cpp - the download window.
#include "Form_Download.h"

#include "ATCommands.h"
#include "DeviceMessages.h"
#include "DeviceWorker.h"
#include "Dialogs.h"
#include "FormatText.h"
#include "Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>

using namespace vtxhost;

namespace {

// Bytes of script per transferred block after the header; appendBlock uses it to find the bytes a
// block carries, so block 3 starts at offset (3 - 1) * 128 = 256 of the built file.
constexpr int kBlockSize = 128;
// Shown as the blocks available once the module reports its active script; the real count is never
// asked of the module here.
constexpr int kSlotBlocks = 992;   // script blocks a slot holds
// Appended by ShowDownloadStatus when its suffix flag is set, so a step still running reads as
// "Sending..." rather than "Sending".
const QString kSuffix = QStringLiteral("...");

// Creates a parented label with an object name, so the widget can be found by name and the
// parent's layout or destruction takes care of it.
QLabel *label(const QString &name, const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Same pattern as label for check boxes; all three run options of the window are built with it.
QCheckBox *check(const QString &name, const QString &text, QWidget *parent) {
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    // The caption stands before the box.
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

// Blue marks values that came from the module; queryModule applies it only after the module
// answered.
void setBlue(QLabel *l) {
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    l->setPalette(palette);
}

// Used for the percentage and the warning line, the two labels that change during a transfer.
void setBold(QLabel *l) {
    QFont font = l->font();
    font.setBold(true);
    l->setFont(font);
}

// A number with one leading space, as the labels show them (" 24").
QString spaced(int number) { return QString::fromStdString(PortWithLeadingSpace(number)); }

} // namespace

// Builds the whole window: the configuration frame (slot, run options, active script,
// communication settings), then the transfer side (file name, block view, progress, counts) and
// the buttons, then wires the buttons and check boxes. Nothing talks to the module until
// showWindow.
Form_Download::Form_Download(DeviceWorker *worker, QWidget *parent) : QDialog(parent), m_worker(worker) {
    setObjectName(QStringLiteral("Form_Download"));
    setWindowTitle(QStringLiteral("Serial Download"));
    // With CustomizeWindowHint and only WindowTitleHint the title bar has no close button, so the
    // window can only be left through Exit or Escape, both of which pass through exitWindow or
    // reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);

    frameOv = new QFrame(this);
    frameOv->setObjectName(QStringLiteral("frameOv"));
    frameOv->setFrameShape(QFrame::NoFrame);

    frmDownloadSettings = new QGroupBox(QStringLiteral("Download Configuration:"), frameOv);
    frmDownloadSettings->setObjectName(QStringLiteral("frmDownloadSettings"));
    lblScriptNumber = label(QStringLiteral("lblScriptNumber"), QStringLiteral(" Script Number:"), frmDownloadSettings);
    cboScriptSlotNumber = new QComboBox(frmDownloadSettings);
    cboScriptSlotNumber->setObjectName(QStringLiteral("cboScriptSlotNumber"));
    cboScriptSlotNumber->setAccessibleName(QStringLiteral("Script Number:"));
    cboScriptSlotNumber->setMinimumWidth(60);
    lblScriptNumber->setBuddy(cboScriptSlotNumber);
    chkActivateScript = check(QStringLiteral("chkActivateScript"), QStringLiteral("Activate Script:"), frmDownloadSettings);
    optRunSingleShot = check(QStringLiteral("optRunSingleShot"), QStringLiteral("Run Script (Single Shot):"), frmDownloadSettings);
    optRunFromStartup = check(QStringLiteral("optRunFromStartup"), QStringLiteral("Run Script (Startup):"), frmDownloadSettings);
    // Activation is on by default; either run option turns it back on if the user cleared it.
    chkActivateScript->setChecked(true);
    auto *settingsGrid = new QGridLayout(frmDownloadSettings);
    settingsGrid->addWidget(lblScriptNumber, 0, 0);
    settingsGrid->addWidget(cboScriptSlotNumber, 0, 1, Qt::AlignLeft);
    settingsGrid->addWidget(chkActivateScript, 1, 0, 1, 2, Qt::AlignLeft);
    settingsGrid->addWidget(optRunSingleShot, 2, 0, 1, 2, Qt::AlignLeft);
    settingsGrid->addWidget(optRunFromStartup, 3, 0, 1, 2, Qt::AlignLeft);
    settingsGrid->setColumnStretch(1, 1);

    frameActiveScriptInfo = new QGroupBox(QStringLiteral("Active Script Configuration:"), frameOv);
    frameActiveScriptInfo->setObjectName(QStringLiteral("frameActiveScriptInfo"));
    lblActiveScript = label(QStringLiteral("lblActiveScript"), QStringLiteral("Active Script: "), frameActiveScriptInfo);
    lblSctiveScriptSize = label(QStringLiteral("lblSctiveScriptSize"), QStringLiteral("Number Of Blocks Available: "),
                                frameActiveScriptInfo);
    auto *activeLayout = new QVBoxLayout(frameActiveScriptInfo);
    activeLayout->addWidget(lblActiveScript);
    activeLayout->addWidget(lblSctiveScriptSize);

    frameSerialConfiguration = new QGroupBox(QStringLiteral("Communication Settings:"), frameOv);
    frameSerialConfiguration->setObjectName(QStringLiteral("frameSerialConfiguration"));
    lblCommunication = label(QStringLiteral("lblCommunication"), QStringLiteral("Change:"), frameSerialConfiguration);
    cmdCommunication = new QPushButton(QStringLiteral("..."), frameSerialConfiguration);
    cmdCommunication->setObjectName(QStringLiteral("cmdCommunication"));
    cmdCommunication->setAccessibleName(QStringLiteral("Change communication settings"));
    cmdCommunication->setToolTip(QStringLiteral("Change the communication settings"));
    cmdCommunication->setAutoDefault(false);
    // Sized to the text "...." plus 16 pixels of padding, so the narrow button does not stretch
    // with the group box.
    cmdCommunication->setFixedWidth(cmdCommunication->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    lblCommunication->setBuddy(cmdCommunication);
    lblSerSettings = label(QStringLiteral("lblSerSettings"), QString(), frameSerialConfiguration);
    auto *serialLayout = new QHBoxLayout(frameSerialConfiguration);
    serialLayout->addWidget(lblCommunication);
    serialLayout->addWidget(cmdCommunication);
    serialLayout->addSpacing(8);
    serialLayout->addWidget(lblSerSettings, 1);

    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(frameActiveScriptInfo);
    rightColumn->addWidget(frameSerialConfiguration);
    auto *frameLayout = new QHBoxLayout(frameOv);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(frmDownloadSettings);
    frameLayout->addLayout(rightColumn, 1);

    // The transfer's side: outside the frame, so it stays readable while the frame is disabled.
    lblScriptFile = label(QStringLiteral("lblScriptFile"), QStringLiteral("Script File: "), this);
    lblScriptFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Text_BlockData = new QPlainTextEdit(this);
    Text_BlockData->setObjectName(QStringLiteral("Text_BlockData"));
    Text_BlockData->setAccessibleName(QStringLiteral("Blocks sent"));
    Text_BlockData->setReadOnly(true);
    Text_BlockData->setUndoRedoEnabled(false);
    Text_BlockData->setLineWrapMode(QPlainTextEdit::NoWrap);
    prgBarDownload = new QProgressBar(this);
    prgBarDownload->setObjectName(QStringLiteral("prgBarDownload"));
    prgBarDownload->setAccessibleName(QStringLiteral("Blocks sent"));
    prgBarDownload->setTextVisible(false);
    Label_DownloadTotalBlocks = label(QStringLiteral("Label_DownloadTotalBlocks"), QStringLiteral("Total Number of Blocks:"), this);
    Label_BlockNo = label(QStringLiteral("Label_BlockNo"), QStringLiteral("Transmitting Block Number:"), this);
    Label_DownloadPercentage = label(QStringLiteral("Label_DownloadPercentage"), QStringLiteral("% 0"), this);
    setBold(Label_DownloadPercentage);
    // Reserves room for the widest text percentText can produce, so the label does not shift the
    // counts beside it while a transfer runs.
    Label_DownloadPercentage->setMinimumWidth(Label_DownloadPercentage->fontMetrics().horizontalAdvance(QStringLiteral("% 100.0")));
    Label_DownloadPercentage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblWarning = label(QStringLiteral("lblWarning"), QString(), this);
    setBold(lblWarning);
    lblOutputNote = label(QStringLiteral("lblOutputNote"),
                          QStringLiteral("What the script prints on the module goes over the serial line: "
                                         "View > Module Monitor shows it."),
                          this);
    // Keeps the button row from shrinking and growing as the warning text is set and cleared.
    lblWarning->setMinimumHeight(lblWarning->fontMetrics().height() + 4);

    cmdDownload = new QPushButton(QStringLiteral("&Download"), this);
    cmdDownload->setObjectName(QStringLiteral("cmdDownload"));
    // Download is the only default button; Exit and Cancel have autoDefault off, so Enter in the
    // window starts a download rather than leaving.
    cmdDownload->setDefault(true);
    cmdDownloadExit = new QPushButton(QStringLiteral("E&xit"), this);
    cmdDownloadExit->setObjectName(QStringLiteral("cmdDownloadExit"));
    cmdDownloadExit->setAutoDefault(false);
    cmdDownloadCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdDownloadCancel->setObjectName(QStringLiteral("cmdDownloadCancel"));
    cmdDownloadCancel->setToolTip(QStringLiteral("Stop the module exchange or the transfer at its next step"));
    cmdDownloadCancel->setAutoDefault(false);
    // Enabled only by setWorking(true), i.e. while a module exchange or a transfer is running.
    cmdDownloadCancel->setEnabled(false);

    auto *counts = new QHBoxLayout;
    counts->addWidget(Label_DownloadTotalBlocks);
    counts->addSpacing(24);
    counts->addWidget(Label_BlockNo);
    counts->addStretch();
    counts->addWidget(Label_DownloadPercentage);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblWarning, 1);
    buttons->addWidget(cmdDownloadCancel);
    buttons->addWidget(cmdDownload);
    buttons->addWidget(cmdDownloadExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frameOv);
    layout->addWidget(lblScriptFile);
    layout->addWidget(Text_BlockData, 1);
    layout->addWidget(prgBarDownload);
    layout->addLayout(counts);
    layout->addWidget(lblOutputNote);
    layout->addLayout(buttons);
    resize(680, 480);

    setTabOrder(cboScriptSlotNumber, chkActivateScript);
    setTabOrder(chkActivateScript, optRunSingleShot);
    setTabOrder(optRunSingleShot, optRunFromStartup);
    setTabOrder(optRunFromStartup, cmdCommunication);
    setTabOrder(cmdCommunication, Text_BlockData);
    setTabOrder(Text_BlockData, cmdDownloadCancel);
    setTabOrder(cmdDownloadCancel, cmdDownload);
    setTabOrder(cmdDownload, cmdDownloadExit);

    // QComboBox::activated fires only on a user choice, not on setCurrentIndex, so the slot
    // changes made in code do not start a module exchange; m_loading covers the remaining cases.
    connect(cboScriptSlotNumber, &QComboBox::activated, this, &Form_Download::chooseSlot);
    // The two run options exclude each other and each forces activation on; clearing one does not
    // set the other, so neither may be set and download then reports "Not Selected".
    connect(optRunSingleShot, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            optRunFromStartup->setChecked(false);
            chkActivateScript->setChecked(true);
        }
    });
    connect(optRunFromStartup, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            optRunSingleShot->setChecked(false);
            chkActivateScript->setChecked(true);
        }
    });
    connect(cmdCommunication, &QPushButton::clicked, this, &Form_Download::changeSettings);
    connect(cmdDownload, &QPushButton::clicked, this, &Form_Download::download);
    connect(cmdDownloadExit, &QPushButton::clicked, this, &Form_Download::exitWindow);
    connect(cmdDownloadCancel, &QPushButton::clicked, this, &Form_Download::cancel);
    // Also called from showWindow, so a format change made between showings reaches the block
    // view.
    applyFormat();
}

void Form_Download::applyFormat() {
    // The block view's font and colours belong to the format category "Download Window".
    FormatText::ApplyToView(Text_BlockData, FormatText::kDownloadWindow);
}

// Resets the window for a new file and settings, fixes the options for remote mode, shows the
// window and at once starts queryModule; the slot list stays empty until that query answers.
void Form_Download::showWindow(const QString &fileName, bool remote, const CommSettings &settings,
                               const QString &settingsLine) {
    Strings::Trace(QStringLiteral("Form_Download_Load"));
    m_fileName = fileName;
    m_settings = settings;
    m_settingsLine = settingsLine;
    m_closing = false;
    // Remote mode forces the startup option on; the previous mode is kept so that option is
    // cleared only when leaving remote mode, while a local user's own choice survives the next
    // showing.
    const bool wasRemote = m_remote;
    m_remote = remote;
    setWindowTitle(remote ? QStringLiteral("Remote Download") : QStringLiteral("Serial Download"));
    if (remote) {
        optRunSingleShot->setChecked(false);
        chkActivateScript->setChecked(true);
        optRunFromStartup->setChecked(true);
    } else {
        if (wasRemote)
            optRunFromStartup->setChecked(false);
        chkActivateScript->setChecked(true);
    }
    // In remote mode the slot and every run option are fixed, so the controls that could change
    // them are disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{lblScriptNumber, cboScriptSlotNumber, optRunSingleShot})
        w->setEnabled(!remote);
    chkActivateScript->setEnabled(!remote);
    optRunFromStartup->setEnabled(!remote);
    applyFormat();
    // The built name is the script's name followed by "ir".
    const QString shown = QFileInfo(fileName).fileName();
    // The label drops the last two characters of the file name, and the tooltip keeps the full
    // path for the user.
    lblScriptFile->setText(fileName.isEmpty() ? QStringLiteral("Script File: ")
                                              : QStringLiteral("Script File: ") + shown.left(shown.size() - 2));
    lblScriptFile->setToolTip(fileName);
    lblWarning->clear();
    // An empty slot list keeps Download disabled (setWorking checks the count) until the module
    // has answered.
    cboScriptSlotNumber->clear();
    lblActiveScript->setText(QStringLiteral("Active Script: "));
    lblSctiveScriptSize->setText(QStringLiteral("Number Of Blocks Available: "));
    lblSerSettings->clear();
    Text_BlockData->clear();
    // Progress from the previous download would otherwise remain visible.
    resetProgress();
    show();
    raise();
    activateWindow();
    queryModule();
    // Focus is set after queryModule returns, which only starts the exchange, so the slot box has
    // focus while the answer is awaited.
    cboScriptSlotNumber->setFocus();
}

void Form_Download::resetProgress() {
    // A range of 0 to 1 rather than 0 to 0, so the bar shows empty instead of the busy animation
    // QProgressBar uses when both ends are zero.
    prgBarDownload->setRange(0, 1);
    prgBarDownload->setValue(0);
    Label_DownloadTotalBlocks->setText(QStringLiteral("Total Number of Blocks:"));
    Label_BlockNo->setText(QStringLiteral("Transmitting Block Number:"));
    Label_DownloadPercentage->setText(QStringLiteral("% 0"));
}

// Locks the configuration frame and Exit while the worker runs and unlocks Cancel; Download also
// needs at least one slot in the list, so it stays off after a failed query.
void Form_Download::setWorking(bool working) {
    frameOv->setEnabled(!working);
    cmdDownload->setEnabled(!working && cboScriptSlotNumber->count() > 0);
    cmdDownloadExit->setEnabled(!working);
    cmdDownloadCancel->setEnabled(working);
    if (working)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// Asks the module for its active script through the worker. The job gets a copy of the settings
// and a shared answer, so it holds nothing of the window; the completion reads that answer and
// checks the QPointer first, as the window may be gone by then.
void Form_Download::queryModule() {
    auto answer = std::make_shared<ActiveScriptAnswer>();
    const CommSettings settings = m_settings;
    QPointer<Form_Download> self(this);
    setWorking(true);
    const bool started = m_worker->run(
        QStringLiteral("Reading the module's active script"),
        [answer, settings](DeviceJob &) { *answer = QueryActiveScript(settings); },
        [self, answer] {
            if (!self)
                return;
            self->setWorking(false);
            // Without an open port the slot list stays empty, so Download remains disabled and
            // only Exit or another settings change is left.
            if (!answer->opened) {
                Dialogs::Message(self, QMessageBox::Warning, DeviceMessages::Shown(DeviceNotRespondingText(self->m_settings.port)));
                return;
            }
            setBlue(self->lblActiveScript);
            setBlue(self->lblSctiveScriptSize);
            if (answer->known)
                self->showActiveScript(QString::fromStdString(answer->slot));
            else
                self->lblWarning->setText(QStringLiteral("Warning: Unable to get active script configuration"));
            // chooseSlot returns at once while m_loading is set, so filling and preselecting the
            // list cannot start an activation.
            self->m_loading = true;
            // Slot texts carry a leading space for display; slotText and chooseSlot trim it before
            // comparing.
            self->cboScriptSlotNumber->addItems({QStringLiteral(" 0"), QStringLiteral(" 1")});
            if (answer->known)
                self->selectInactiveSlot();
            self->m_loading = false;
            self->setWorking(false);
            self->lblSerSettings->setText(self->m_settingsLine);
            setBlue(self->lblSerSettings);
        });
    // run reports that no job was started, so the completion will never come; the window is
    // unlocked here instead of staying busy.
    if (!started)
        setWorking(false);
}

// Stores the line for queryModule's completion; the label is updated at once only when it already
// shows settings, i.e. after the module has answered.
void Form_Download::setSettingsLine(const QString &line) {
    m_settingsLine = line;
    if (!lblSerSettings->text().isEmpty())
        lblSerSettings->setText(line);
}

QString Form_Download::slotText() const { return cboScriptSlotNumber->currentText().trimmed(); }

void Form_Download::showActiveScript(const QString &slot) {
    // The module answers 255 for no active script.
    lblActiveScript->setText(QStringLiteral("Active Script: ") + (slot == QLatin1String("255") ? QStringLiteral("none") : slot));
    lblSctiveScriptSize->setText(QStringLiteral("Number Of Blocks Available: ") + spaced(kSlotBlocks));
}

// The slot that is not shown as active: slot 1 when the active script is 0, else slot 0.
void Form_Download::selectInactiveSlot() {
    // Reads the label text, so "Active Script: 0" selects index 1 and "1", "none" or an empty
    // value select index 0.
    const bool activeIsZero = lblActiveScript->text().endsWith('0');
    cboScriptSlotNumber->setCurrentIndex(activeIsZero ? 1 : 0);
}

// Reacts to the user picking a slot. Picking the inactive one needs nothing; picking the active
// one asks the module to activate the other slot, since the active one cannot be written.
void Form_Download::chooseSlot(int index) {
    Strings::Trace(QStringLiteral("cboScriptSlotNumber_Click"));
    if (m_loading || index < 0)
        return;
    const QString chosen = cboScriptSlotNumber->itemText(index).trimmed();
    const QString active = lblActiveScript->text();
    // The active slot cannot be written: the module is switched to the other one first.
    if (chosen.isEmpty() || !active.endsWith(chosen))
        return;
    auto answer = std::make_shared<ActiveScriptAnswer>();
    const CommSettings settings = m_settings;
    // The slot to activate is the opposite of the chosen one: "0" gives "1", anything else gives
    // "0".
    const std::string other = chosen == QLatin1String("0") ? "1" : "0";
    QPointer<Form_Download> self(this);
    setWorking(true);
    const bool started = m_worker->run(
        QStringLiteral("Activating slot ") + QString::fromStdString(other),
        [answer, settings, other](DeviceJob &) { *answer = QueryActiveScript(settings, other); },
        [self, answer] {
            if (!self)
                return;
            // Only a confirmed activation with a known slot updates the label; a failed one leaves
            // the old active slot shown.
            if (answer->activated && answer->known)
                self->showActiveScript(QString::fromStdString(answer->slot));
            // The port opened but activation failed: the selection goes back to the inactive slot,
            // so the next download does not target the active one.
            if (answer->opened && !answer->activated) {
                self->selectInactiveSlot();
                self->lblWarning->setText(QStringLiteral("Warning: Unable to Activate Script (Aborting)..."));
                // The warning shows for a second; the window stays locked meanwhile.
                QTimer::singleShot(1000, self, [self] {
                    if (!self)
                        return;
                    self->lblWarning->clear();
                    self->setWorking(false);
                });
                return;
            }
            // Also reached when the port did not open; then no warning is shown and the window
            // simply unlocks.
            self->setWorking(false);
        });
    if (!started)
        setWorking(false);
}

void Form_Download::changeSettings() {
    Strings::Trace(QStringLiteral("cmdCommunication_Click"));
    emit DownloadChangeCommSettings();
}

// m_closing lets reject pass straight to QDialog should Escape arrive now, and the Reopen result
// code tells whoever opened the window that it is to be shown again.
void Form_Download::reopen() {
    m_closing = true;
    done(Reopen);
}

void Form_Download::download() {
    Strings::Trace(QStringLiteral("cmdDownload_Click"));
    // Ignored with no slots (the module never answered) or while an exchange is running, so a
    // second download cannot start on top of one.
    if (cboScriptSlotNumber->count() == 0 || m_worker->isRunning())
        return;
    const QString runMode = optRunSingleShot->isChecked()    ? QStringLiteral("Single Shot")
                            : optRunFromStartup->isChecked() ? QStringLiteral("At Startup")
                                                             : QStringLiteral("Not Selected");
    const QString activate = chkActivateScript->isChecked() ? QStringLiteral("Yes") : QStringLiteral("Not Selected");
    QFile built(m_fileName);
    // The built file is read only for the block view; if it cannot be opened the view still lists
    // block numbers, just without bytes.
    m_script = built.open(QIODevice::ReadOnly) ? built.readAll() : QByteArray();
    // -1 matches no block, so the first packet is never marked as sent again.
    m_lastBlock = -1;
    Text_BlockData->clear();
    // The window sends nothing itself: it emits DownloadScript with the file and the option texts,
    // and is then driven through downloadStarted, downloadCB and downloadEnded.
    emit DownloadScript(m_fileName, activate, runMode);
}

void Form_Download::downloadStarted() { setWorking(true); }

void Form_Download::ShowDownloadStatus(const QString &text, bool suffix) {
    lblWarning->setText(suffix ? text + kSuffix : text);
}

// Percent of the block after current: total 8, current 3 gives (3 + 1) / 8 * 100 = 50, shown "%
// 50"; total 3, current 0 gives 33.333, times 10 rounded to 333, shown "% 33.3".
QString Form_Download::percentText(int total, int current) {
    if (total <= 0)
        return QStringLiteral("% 0");
    // One decimal, halves to the even digit.
    const double percent = (current + 1.0) / total * 100.0;
    // The rounding mode is global for the thread, so the caller's mode is saved and put back after
    // nearbyint.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(percent * 10.0) / 10.0;
    std::fesetround(previous);
    // Only when current + 1 exceeds total; the text is capped at "% 100".
    if (rounded > 100.0)
        return QStringLiteral("% 100");
    return QStringLiteral("% ") + QString::number(rounded, 'g', 15);
}

// current below zero announces a transfer of total blocks, 0 is the header, total is the last
// call. With total 4, current 1, 2 and 3 show 50, 75 and 100 percent, and current 4 only fills the
// bar.
void Form_Download::downloadCB(int total, int current) {
    if (current < 0) {
        // At least 1, so an announced transfer of zero blocks still gives a range and not the busy
        // bar.
        prgBarDownload->setRange(0, std::max(total, 1));
        prgBarDownload->setValue(0);
        prgBarDownload->show();
        prgBarDownload->raise();
        Label_DownloadTotalBlocks->setText(QStringLiteral("Total Number of Blocks: ") + spaced(0));
        Label_BlockNo->setText(QStringLiteral("Transmitting Block Number: ") + spaced(0));
        Label_DownloadPercentage->setText(QStringLiteral("% 0"));
        return;
    }
    // Every call with a block, header included, adds a line to the block view before the counters
    // change.
    appendBlock(current);
    if (current == 0) {
        prgBarDownload->setValue(total > 0 ? 1 % total : 0);
        Label_DownloadTotalBlocks->setText(QStringLiteral("Total Number of Blocks: ") + spaced(total));
        return;
    }
    Label_BlockNo->setText(QStringLiteral("Transmitting Block Number: ") + spaced(current));
    if (current == total) {
        prgBarDownload->setValue(total);
        return;
    }
    // Here 0 < current < total, so the modulo leaves current unchanged.
    prgBarDownload->setValue(total > 0 ? current % total : 0);
    Label_DownloadPercentage->setText(percentText(total, current));
}

// One line of the block view per packet: its number and the first bytes of the script it carries
// (block 0 is the header with the script's parameters); a repeated packet is marked.
void Form_Download::appendBlock(int index) {
    // The number is right-aligned in four places so the columns line up up to block 9999.
    QString line = QStringLiteral("Block %1  ").arg(index, 4);
    // Consecutive calls with the same index mean the packet was sent again; the check is only
    // against the block just before.
    if (index == m_lastBlock) {
        line += QStringLiteral("sent again");
    } else if (index == 0) {
        line += QStringLiteral("header: the script's parameters");
    } else {
        // Only the first 16 of the block's bytes are shown, as hex and as text, with a middle dot
        // for anything outside printable ASCII.
        const qsizetype offset = static_cast<qsizetype>(index - 1) * kBlockSize;
        const QByteArray bytes = m_script.mid(offset, 16);
        QString hex, text;
        for (char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            hex += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
            text += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(0xB7);
        }
        // The hex column is padded to 16 entries of three characters, so the text column stays
        // aligned for a short last block.
        line += hex.leftJustified(16 * 3) + ' ' + text;
    }
    m_lastBlock = index;
    Text_BlockData->appendPlainText(line);
}

// Unlocks the window and reflects the result: after a transfer with activation the written slot
// becomes the active one, any message is shown, and only a cancelled download keeps the window
// open.
void Form_Download::downloadEnded(const DownloadOutcome &outcome) {
    setWorking(false);
    if (outcome.transferred && outcome.activated) {
        lblActiveScript->setText(QStringLiteral("Active Script: ") + slotText());
        // The available count shown here is the progress bar's value, i.e. the last block count
        // reached, not kSlotBlocks.
        lblSctiveScriptSize->setText(QStringLiteral("Number Of Blocks Available: ") +
                                     QString::number(prgBarDownload->value()));
        m_loading = true;
        // The selection flips to the other slot, now inactive, so the next download does not
        // overwrite the script just activated; m_loading keeps chooseSlot out.
        cboScriptSlotNumber->setCurrentIndex(cboScriptSlotNumber->currentIndex() == 1 ? 0 : 1);
        m_loading = false;
    }
    if (!outcome.message.empty())
        Dialogs::Message(this, QMessageBox::Warning, DeviceMessages::Shown(outcome.message));
    // A cancelled download leaves the window open for another try; otherwise it closes.
    if (outcome.cancelled) {
        lblWarning->setText(outcome.transferred ? QStringLiteral("Stopped after the transfer")
                                                : QStringLiteral("Download cancelled"));
        return;
    }
    exitWindow();
}

// Leaves through the worker: a remote module is hung up, a local port is opened and closed again,
// and the completion closes the window with the Closed result. Ignored while another exchange
// runs.
void Form_Download::exitWindow() {
    Strings::Trace(QStringLiteral("cmdDownloadExit_Click"));
    if (m_worker->isRunning())
        return;
    const bool remote = m_remote;
    const CommSettings settings = m_settings;
    // Starts true, so only a remote hang-up that is not confirmed shows the warning.
    auto confirmed = std::make_shared<bool>(true);
    QPointer<Form_Download> self(this);
    setWorking(true);
    const bool started = m_worker->run(
        remote ? QStringLiteral("Hanging up") : QStringLiteral("Closing the download window"),
        [remote, settings, confirmed](DeviceJob &) {
            if (remote) {
                *confirmed = HangUpRemoteModule(settings);
            } else if (ATCommandCreate(settings.port, settings.baudRate) == 0) {
                ATCommandDestroy();
            }
        },
        [self, remote, confirmed] {
            if (!self)
                return;
            self->setWorking(false);
            if (remote && !*confirmed)
                Dialogs::Message(self, QMessageBox::Warning, QString::fromStdString(HangUpNotConfirmedText()));
            // Set before done so a reject arriving during the close goes straight to QDialog.
            self->m_closing = true;
            self->done(Closed);
        });
    // Without a started job the window stays open and unlocked.
    if (!started)
        setWorking(false);
}

void Form_Download::cancel() {
    Strings::Trace(QStringLiteral("cmdDownloadCancel_Click"));
    // The running job's outcome still arrives through its completion or downloadEnded, which then
    // unlock or close the window.
    m_worker->cancel();
}

// Escape: stops what runs, else leaves as Exit does.
void Form_Download::reject() {
    // Once closing has begun, Escape closes directly instead of starting another exchange.
    if (m_closing)
        return QDialog::reject();
    if (m_worker->isRunning())
        cancel();
    else
        exitWindow();
}
