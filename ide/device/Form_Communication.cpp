// Form_Communication.cpp - the Communication dialog.
#include "Form_Communication.h"

#include "ComPorts.h"
#include "DeviceWorker.h"
#include "Dialogs.h"
#include "Icons.h"
#include "Strings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace vtxhost;

namespace {

// Converts with QString::fromStdString, so the text is read as UTF-8.
QString qs(const std::string &text) { return QString::fromStdString(text); }

// Builds one of the dialog's combo boxes. Editable boxes use NoInsert, so text the user types
// stays in the edit field and never joins the list; only ScanComPorts adds port items.
QComboBox *listBox(const QString &name, const std::vector<std::string> &items, bool editable, QWidget *parent) {
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(editable);
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string &item : items)
        combo->addItem(qs(item));
    return combo;
}

// AutoDefault is off, so Enter never presses whichever button has focus; only cmdComOk, made the
// default below, answers Enter.
QPushButton *button(const QString &name, const QString &text, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Shared by ok() and linkSelectedDevice(), each showing it when ParseComPort rejects the port
// box's text.
const QString kPortNumberMessage = QStringLiteral("The COM port must be a whole number from 1 to 32.");

} // namespace

// Builds the widgets and connects them but fills nothing. showDialog() loads the settings and
// scans the ports. m_worker runs Find Module and is cancelled from cancel() and findModule().
Form_Communication::Form_Communication(DeviceWorker *worker, QWidget *parent) : QDialog(parent), m_worker(worker) {
    setObjectName(QStringLiteral("Form_Communication"));
    setWindowTitle(QStringLiteral("Communication"));
    // Modal, without a close box: Ok or Cancel ends it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Application-modal: other windows take no input while the dialog is shown, even though
    // showDialog() uses show() rather than exec().
    setWindowModality(Qt::ApplicationModal);

    // The settings frame: the port and the four line lists; only the port and the rate reach the
    // channel, which always runs 8N1, so the other three are shown but not offered.
    auto *settings = new QGroupBox(QStringLiteral("Settings"), this);
    settings->setObjectName(QStringLiteral("frmSettings"));
    // Starts with an empty list; ScanComPorts fills it with the available ports only. Being
    // editable, it also accepts a typed number that is not listed.
    cboComm = listBox(QStringLiteral("cboComm"), {}, true, settings);
    cboBaubRate = listBox(QStringLiteral("cboBaubRate"), BaudRates(), false, settings);
    cboParity = listBox(QStringLiteral("cboParity"), ParityNames(), false, settings);
    cboDataBits = listBox(QStringLiteral("cboDataBits"), DataBitsNames(), false, settings);
    cboStopBits = listBox(QStringLiteral("cboStopBits"), StopBitsNames(), false, settings);
    // Parity, data bits and stop bits are shown for the stored values but cannot be changed; ok()
    // still reads their current text.
    for (QComboBox *fixed : {cboParity, cboDataBits, cboStopBits})
        fixed->setEnabled(false);
    auto *note = new QLabel(QStringLiteral("(only available COM ports are listed)"), settings);
    note->setObjectName(QStringLiteral("lblComNote"));
    lblComDevice = new QLabel(settings);
    lblComDevice->setObjectName(QStringLiteral("lblComDevice"));
    lblComDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *grid = new QGridLayout(settings);
    // Pairs each label text with its combo. The loop puts them in rows 0 to 4, makes the label the
    // combo's buddy and reuses the text as its accessible name.
    const std::pair<const char *, QComboBox *> rows[] = {{"COM Port", cboComm},
                                                         {"Baud Rate", cboBaubRate},
                                                         {"Parity", cboParity},
                                                         {"Data Bits", cboDataBits},
                                                         {"Stop Bits", cboStopBits}};
    int row = 0;
    for (const auto &[text, combo] : rows) {
        auto *label = new QLabel(QLatin1String(text), settings);
        label->setBuddy(combo);
        combo->setAccessibleName(QLatin1String(text));
        combo->setMinimumWidth(110);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        ++row;
    }
    // The note sits beside the port row and the device label beside the baud row. Column 2
    // stretches, so long device descriptions wrap there instead of widening the combos.
    grid->addWidget(note, 0, 2);
    grid->addWidget(lblComDevice, 1, 2, 1, 1);
    lblComDevice->setWordWrap(true);
    grid->setColumnStretch(2, 1);

    // The ports and the devices they stand for.
    auto *ports = new QGroupBox(QStringLiteral("COM Ports"), this);
    ports->setObjectName(QStringLiteral("frmPorts"));
    tvPorts = new QTreeWidget(ports);
    tvPorts->setObjectName(QStringLiteral("tvPorts"));
    tvPorts->setAccessibleName(QStringLiteral("COM Ports"));
    tvPorts->setHeaderLabels({QStringLiteral("Port"), QStringLiteral("Device"), QStringLiteral("State")});
    tvPorts->setRootIsDecorated(false);
    tvPorts->setUniformRowHeights(true);
    tvPorts->setTextElideMode(Qt::ElideMiddle);
    tvPorts->header()->setStretchLastSection(false);
    tvPorts->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tvPorts->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    tvPorts->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    (new QVBoxLayout(ports))->addWidget(tvPorts);

    // Serial devices present, to link to the COM number in the port box.
    auto *devices = new QGroupBox(QStringLiteral("Serial Devices Present"), this);
    devices->setObjectName(QStringLiteral("frmSerialDevices"));
    lstSerialDevices = new QListWidget(devices);
    lstSerialDevices->setObjectName(QStringLiteral("lstSerialDevices"));
    lstSerialDevices->setAccessibleName(QStringLiteral("Serial Devices Present"));
    lstSerialDevices->setTextElideMode(Qt::ElideMiddle);
    lstSerialDevices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstSerialDevices->setUniformItemSizes(true);
    // At least four lines of the list stay visible, plus a small margin.
    lstSerialDevices->setMinimumHeight(lstSerialDevices->fontMetrics().lineSpacing() * 4 + 8);
    cmdLinkDevice = button(QStringLiteral("cmdLinkDevice"), QStringLiteral("&Link to COM Port"), devices);
    cmdLinkDevice->setToolTip(QStringLiteral("Make the COM number in the port box stand for the chosen device"));
    auto *deviceLayout = new QVBoxLayout(devices);
    deviceLayout->addWidget(lstSerialDevices);
    deviceLayout->addWidget(cmdLinkDevice, 0, Qt::AlignRight);

    txtOutput = new QPlainTextEdit(this);
    txtOutput->setObjectName(QStringLiteral("txtOutput"));
    txtOutput->setAccessibleName(QStringLiteral("Port scan"));
    txtOutput->setReadOnly(true);
    txtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOutput->setUndoRedoEnabled(false);
    // The scan log keeps a fixed height of seven lines, so window resizing goes to the lists
    // above.
    txtOutput->setFixedHeight(txtOutput->fontMetrics().lineSpacing() * 7 + 12);

    cmdComOk = button(QStringLiteral("cmdComOk"), QStringLiteral("Ok"), this);
    cmdComOk->setDefault(true);
    cmdComDefault = button(QStringLiteral("cmdComDefault"), QStringLiteral("Default"), this);
    cmdClear = button(QStringLiteral("cmdClear"), QStringLiteral("Clear"), this);
    cmdGetComPorts = button(QStringLiteral("cmdGetComPorts"), QStringLiteral("Get COM Ports"), this);
    cmdFindModule = button(QStringLiteral("cmdFindModule"), QStringLiteral("Find Module"), this);
    cmdFindModule->setIcon(Icons::get(QStringLiteral("ModuleFind")));
    cmdFindModule->setToolTip(QStringLiteral("Send \"at\" on each available port and choose the one that answers"));
    cmdComCancel = button(QStringLiteral("cmdComCancel"), QStringLiteral("Cancel"), this);

    auto *left = new QVBoxLayout;
    left->addWidget(settings);
    left->addWidget(devices, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(ports, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdComDefault, cmdClear, cmdGetComPorts, cmdFindModule})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdComOk);
    buttons->addWidget(cmdComCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(txtOutput);
    layout->addLayout(buttons);
    resize(840, 560);

    // An explicit tab chain: the settings, then the device list and its button, the port tree, the
    // log, and the buttons from left to right.
    setTabOrder(cboComm, cboBaubRate);
    setTabOrder(cboBaubRate, lstSerialDevices);
    setTabOrder(lstSerialDevices, cmdLinkDevice);
    setTabOrder(cmdLinkDevice, tvPorts);
    setTabOrder(tvPorts, txtOutput);
    setTabOrder(txtOutput, cmdComDefault);
    setTabOrder(cmdComDefault, cmdClear);
    setTabOrder(cmdClear, cmdGetComPorts);
    setTabOrder(cmdGetComPorts, cmdFindModule);
    setTabOrder(cmdFindModule, cmdComOk);
    setTabOrder(cmdComOk, cmdComCancel);

    connect(cmdComOk, &QPushButton::clicked, this, &Form_Communication::ok);
    connect(cmdComCancel, &QPushButton::clicked, this, &Form_Communication::cancel);
    connect(cmdClear, &QPushButton::clicked, this, &Form_Communication::clearLog);
    connect(cmdGetComPorts, &QPushButton::clicked, this, &Form_Communication::ScanComPorts);
    connect(cmdComDefault, &QPushButton::clicked, this, &Form_Communication::setDefaults);
    connect(cmdFindModule, &QPushButton::clicked, this, &Form_Communication::findModule);
    connect(cmdLinkDevice, &QPushButton::clicked, this, &Form_Communication::linkSelectedDevice);
    // On an editable combo this fires both for typing and for a changed current item, so the
    // device label follows either.
    connect(cboComm, &QComboBox::editTextChanged, this, &Form_Communication::showPortDevice);
}

// MatchFixedString matches without regard to case. When nothing matches, the combo keeps its
// previous choice without any error.
void Form_Communication::selectText(QComboBox *combo, const QString &text) {
    const int index = combo->findText(text, Qt::MatchFixedString);   // letters without regard to case
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// m_current is stored before the scan because ScanComPorts reads m_current.port to preselect the
// stored port. For example, with ports 1, 3 and 5 available and a stored port of 3, the box shows
// "3". If 3 is absent, it shows "1". When any port is listed, that selection replaces the text set
// just above.
void Form_Communication::showDialog(const CommSettings &current) {
    Strings::Trace(QStringLiteral("Form_Communication_Load"));
    m_current = current;
    txtOutput->clear();
    selectText(cboBaubRate, qs(current.baudRate));
    selectText(cboParity, qs(current.parity));
    selectText(cboDataBits, qs(current.dataLength));
    selectText(cboStopBits, qs(current.stopBits));
    cboComm->setEditText(QString::number(current.port));
    fillSerialDevices();
    show();
    raise();
    activateWindow();
    ScanComPorts();
}

// Inserts through a separate cursor at the document's end, so the view's own cursor and selection
// are not moved, then scrolls to the bottom. For example, a heading "Finding Module..." is written
// as "--> Finding Module...".
void Form_Communication::AppendOutputLine(const QString &text, bool heading) {
    QTextCursor cursor(txtOutput->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText((heading ? QStringLiteral("--> ") : QString()) + text + '\n');
    txtOutput->verticalScrollBar()->setValue(txtOutput->verticalScrollBar()->maximum());
}

QString Form_Communication::logText() const { return txtOutput->toPlainText(); }

// Rebuilds the combo and the tree from scratch on every call. Only available ports enter the
// combo, while the tree also lists the unavailable ones among the first kListedComPorts.
void Form_Communication::ScanComPorts() {
    Strings::Trace(QStringLiteral("ScanComPorts"));
    cboComm->clear();
    tvPorts->clear();
    AppendOutputLine(QStringLiteral("Getting Available Com Ports..."), true);
    int remembered = -1;
    for (int port = kFirstComPort; port <= kLastComPort; ++port) {
        const bool available = ComPortAvailable(port);
        // Ports above the first sixteen are listed only when they can be opened.
        if (port > kListedComPorts && !available)
            continue;
        const ComPortDevice device = DescribeComPort(port);
        const QString number = QString::number(port);
        QString state = available ? QStringLiteral("available") : QStringLiteral("not available");
        if (available) {
            // The count taken before addItem is the index the new item is about to get.
            if (port == m_current.port)
                remembered = cboComm->count();
            cboComm->addItem(number);
            // The device description becomes the item's tooltip in the drop-down.
            cboComm->setItemData(cboComm->count() - 1, qs(device.shown()), Qt::ToolTipRole);
            const StandIn standIn = FindStandIn(port);
            if (standIn.found)
                state += QStringLiteral(" (vtx-modsim stand-in)");
        }
        AppendOutputLine(QStringLiteral("Com ") + number + (available ? QStringLiteral(" available") : QStringLiteral(" not available")),
                         false);
        auto *item = new QTreeWidgetItem(tvPorts, {QStringLiteral("COM ") + number, qs(device.shown()), state});
        // The tree item keeps the port number itself under UserRole, apart from its "COM n" text.
        item->setData(0, Qt::UserRole, port);
        if (!available)
            item->setForeground(2, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    // When no port is available the combo stays empty and no index is set.
    if (cboComm->count() > 0)
        cboComm->setCurrentIndex(remembered >= 0 ? remembered : 0);
    // Called explicitly so the label is refreshed even when no current-index change emitted
    // editTextChanged, as with an empty list.
    showPortDevice();
}

// Ignored while the dialog is hidden or a search is running, because the search probes a port list
// taken from the combo at its start. The user's choice is kept by its text, since the rescan would
// otherwise select m_current.port or the first port.
void Form_Communication::portsChanged() {
    if (!isVisible() || m_searching)
        return;
    const QString chosen = cboComm->currentText().trimmed();
    fillSerialDevices();
    ScanComPorts();
    // findText's default flags match exactly and by case, and this compares against the trimmed
    // text taken before the rescan.
    const int index = cboComm->findText(chosen);
    if (index >= 0)
        cboComm->setCurrentIndex(index);
}

// Text that ParseComPort rejects, including an empty box, clears the label rather than describing
// a port.
void Form_Communication::showPortDevice() {
    int16_t port = 0;
    if (!ParseComPort(cboComm->currentText().toStdString(), port)) {
        lblComDevice->clear();
        return;
    }
    const ComPortDevice device = DescribeComPort(port);
    QString text = QStringLiteral("COM %1 is %2").arg(port).arg(qs(device.shown()));
    if (FindStandIn(port).found)
        text += QStringLiteral(" (vtx-modsim)");
    lblComDevice->setText(text);
    lblComDevice->setToolTip(text);
}

// An empty pattern list makes fillSerialDevices list every device SerialDevicesPresent returns.
void Form_Communication::setDevicePatterns(const std::vector<std::string> &patterns) {
    m_devicePatterns = patterns;
    fillSerialDevices();
}

// The list never ends up empty: a placeholder with NoItemFlags stands in when nothing is found. It
// cannot be selected and has no UserRole data, so linkSelectedDevice sees no device for it.
void Form_Communication::fillSerialDevices() {
    lstSerialDevices->clear();
    const std::vector<std::string> present =
        m_devicePatterns.empty() ? SerialDevicesPresent() : SerialDevicesMatching(m_devicePatterns);
    for (const std::string &device : present) {
        auto *item = new QListWidgetItem(qs(device), lstSerialDevices);
        item->setData(Qt::UserRole, qs(device));
    }
    if (lstSerialDevices->count() == 0) {
        auto *none = new QListWidgetItem(QStringLiteral("(no USB or ACM serial devices found)"), lstSerialDevices);
        none->setFlags(Qt::NoItemFlags);
    }
    // Index 0 always exists at this point, so its flags tell whether a real device is listed.
    cmdLinkDevice->setEnabled(lstSerialDevices->item(0)->flags() != Qt::NoItemFlags);
}

void Form_Communication::clearLog() {
    Strings::Trace(QStringLiteral("cmdClear_Click"));
    txtOutput->clear();
}

// The scan runs first so that its own selection does not overwrite the default port written
// afterwards. That text is set even when the default port is not in the list.
void Form_Communication::setDefaults() {
    Strings::Trace(QStringLiteral("cmdComDefault_Click"));
    ScanComPorts();
    const CommSettings defaults = DefaultCommSettings();
    cboComm->setEditText(qs(PortWithLeadingSpace(defaults.port)));
    selectText(cboBaubRate, qs(defaults.baudRate));
    selectText(cboParity, qs(defaults.parity));
    selectText(cboDataBits, qs(defaults.dataLength));
    selectText(cboStopBits, qs(defaults.stopBits));
}

// Does nothing while a search runs. An empty port box still closes the dialog, emitting
// updateSettings false with port 0. Text that ParseComPort rejects keeps the dialog open with a
// warning. An unavailable port still closes it, with available false passed on. Parity goes out in
// lower case.
void Form_Communication::ok() {
    Strings::Trace(QStringLiteral("cmdComOk_Click"));
    if (m_searching)
        return;
    const QString text = cboComm->currentText();
    const bool updateSettings = !text.trimmed().isEmpty();
    int16_t port = 0;
    bool available = false;
    if (updateSettings) {
        if (!ParseComPort(text.toStdString(), port)) {
            Dialogs::Message(this, QMessageBox::Warning, kPortNumberMessage);
            cboComm->setFocus();
            return;
        }
        available = ComPortAvailable(port);
    }
    hide();
    emit ApplyNewSettings(updateSettings, available, port, cboBaubRate->currentText(), cboDataBits->currentText(),
                          cboParity->currentText().toLower(), cboStopBits->currentText());
}

// During a search this only cancels the worker and leaves the dialog open. The completion callback
// then resets the search state.
void Form_Communication::cancel() {
    Strings::Trace(QStringLiteral("cmdComCancel_Click"));
    if (m_searching) {
        m_worker->cancel();
        return;
    }
    hide();
    emit CancelNewSettings();
}

// Escape and closing the dialog take the same path as the Cancel button, so during a search they
// stop the search instead of closing.
void Form_Communication::reject() { cancel(); }

// While searching, every control listed here is disabled, Cancel included, and only the Find
// Module button, relabelled to stop, stays usable. Afterwards the link button is re-enabled by the
// same placeholder test fillSerialDevices uses.
void Form_Communication::setSearching(bool searching) {
    m_searching = searching;
    cmdFindModule->setText(searching ? QStringLiteral("Stop Finding") : QStringLiteral("Find Module"));
    for (QWidget *w : std::initializer_list<QWidget *>{cmdComOk, cmdComDefault, cmdGetComPorts, cmdLinkDevice, cboComm,
                                                       cboBaubRate, cmdComCancel})
        w->setEnabled(!searching);
    if (!searching)
        cmdLinkDevice->setEnabled(lstSerialDevices->count() > 0 && lstSerialDevices->item(0)->flags() != Qt::NoItemFlags);
    setCursor(searching ? Qt::BusyCursor : Qt::ArrowCursor);
}

// A second click while searching cancels. The ports come from the combo's items, so only available
// ones are probed. found is shared by both lambdas and stays 0 unless a port answers. self guards
// the callbacks against the dialog being destroyed first.
void Form_Communication::findModule() {
    Strings::Trace(QStringLiteral("cmdFindModule_Click"));
    if (m_searching) {
        m_worker->cancel();
        return;
    }
    QList<int> ports;
    for (int i = 0; i < cboComm->count(); ++i)
        ports << cboComm->itemText(i).toInt();
    AppendOutputLine(QStringLiteral("Finding Module..."), true);
    if (ports.isEmpty()) {
        AppendOutputLine(QStringLiteral("No COM port is available to look on"), false);
        return;
    }
    // The baud rate is copied to a std::string up front, so the work lambda reads no widget.
    const std::string baud = cboBaubRate->currentText().toStdString();
    auto found = std::make_shared<int>(0);
    QPointer<Form_Communication> self(this);
    const bool started = m_worker->run(
        QStringLiteral("Finding the module"),
        [self, ports, baud, found](DeviceJob &job) {
            // Cancellation is checked before each probe, and the first port that answers ends the
            // loop. For example, with ports 1, 3 and 5 and the module on 3, ports 1 and 3 are
            // probed and found becomes 3.
            for (int port : ports) {
                if (job.cancelled())
                    return;
                // The work lambda reaches the dialog only through job.post, and the posted call
                // checks that the dialog still exists.
                job.post([self, port] {
                    if (self)
                        self->AppendOutputLine(QStringLiteral("Probing Com %1...").arg(port), false);
                });
                if (ProbeModule(port, baud)) {
                    *found = port;
                    return;
                }
            }
        },
        [self, found] {
            // The completion clears the searching state first, so the controls come back whatever
            // the outcome.
            if (!self)
                return;
            self->setSearching(false);
            if (*found > 0) {
                self->cboComm->setCurrentIndex(self->cboComm->findText(QString::number(*found)));
                self->AppendOutputLine(QStringLiteral("Module found on Com %1").arg(*found), false);
            } else {
                // With nothing found, the worker's cancel flag decides between the two endings.
                self->AppendOutputLine(self->m_worker->isCancelled() ? QStringLiteral("Finding stopped")
                                                                     : QStringLiteral("No module answered on the available COM ports"),
                                       false);
            }
        });
    // run() returns false when the worker already has a task. The searching state is then left
    // unchanged and what() names the task in the log.
    if (started)
        setSearching(true);
    else
        AppendOutputLine(QStringLiteral("Busy: ") + m_worker->what(), false);
}

// The first attempt is made with replacing off. ReplaceLiveLink means the port already stands for
// another device that is present. Only a Yes, with No as the default answer, retries with
// replacing on.
void Form_Communication::linkSelectedDevice() {
    Strings::Trace(QStringLiteral("cmdLinkDevice_Click"));
    QListWidgetItem *item = lstSerialDevices->currentItem();
    const QString device = item ? item->data(Qt::UserRole).toString() : QString();
    if (device.isEmpty()) {
        Dialogs::Message(this, QMessageBox::Information, QStringLiteral("Choose a serial device from the list first."));
        return;
    }
    int16_t port = 0;
    if (!ParseComPort(cboComm->currentText().toStdString(), port)) {
        Dialogs::Message(this, QMessageBox::Warning, kPortNumberMessage);
        return;
    }
    std::string error;
    LinkOutcome outcome = LinkComPort(port, device.toStdString(), false, error);
    if (outcome == LinkOutcome::ReplaceLiveLink) {
        const QString question = QStringLiteral("COM %1 stands for %2, which is present.\nLink COM %1 to %3 instead?")
                                     .arg(port)
                                     .arg(qs(DescribeComPort(port).target), device);
        if (Dialogs::Message(this, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) != QMessageBox::Yes)
            return;
        outcome = LinkComPort(port, device.toStdString(), true, error);
    }
    if (outcome == LinkOutcome::Failed) {
        Dialogs::Message(this, QMessageBox::Warning, qs(error));
        return;
    }
    // The port list is rescanned so the tree and the combo show the new link.
    AppendOutputLine(QStringLiteral("Com %1 stands for %2").arg(port).arg(device), true);
    ScanComPorts();
    // The rescan selects m_current.port or the first available port, so the linked port's number
    // is written back into the box.
    cboComm->setEditText(QString::number(port));
}
