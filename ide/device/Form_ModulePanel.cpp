// Form_ModulePanel.cpp - the Module panel dock.
#include "Form_ModulePanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data role holding a row's slot number: 0 or 1 for slot rows, -1 for the others.
constexpr int kSlotRole = Qt::UserRole + 1;
// The rows' labels double as their keys: row() and rowText() look rows up by this exact text.
const char *const kRows[] = {"Port", "Model", "Slot 0", "Slot 1"};
} // namespace

Form_ModulePanel::Form_ModulePanel(QWidget *parent) : QDockWidget(QStringLiteral("Module"), parent) {
    setObjectName(QStringLiteral("Form_ModulePanel"));
    auto *body = new QWidget(this);
    lblModuleState = new QLabel(QStringLiteral("Not read yet: press Refresh."), body);
    lblModuleState->setObjectName(QStringLiteral("lblModuleState"));
    lblModuleState->setWordWrap(true);
    cmdModuleRefresh = new QPushButton(QStringLiteral("&Refresh"), body);
    cmdModuleRefresh->setObjectName(QStringLiteral("cmdModuleRefresh"));
    cmdModuleRefresh->setAccessibleName(QStringLiteral("Refresh"));
    tvModule = new QTreeWidget(body);
    tvModule->setObjectName(QStringLiteral("tvModule"));
    tvModule->setAccessibleName(QStringLiteral("The module"));
    tvModule->setColumnCount(2);
    tvModule->setHeaderHidden(true);
    tvModule->setRootIsDecorated(false);
    tvModule->setContextMenuPolicy(Qt::CustomContextMenu);
    tvModule->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (const char *name : kRows) {
        auto *item = new QTreeWidgetItem(tvModule, {QLatin1String(name), QStringLiteral("?")});
        const QString text = QLatin1String(name);
        // A slot row takes its number from its label's last digit, so "Slot 1" gives 1 and "Port"
        // gives -1.
        item->setData(0, kSlotRole, text.startsWith(QLatin1String("Slot ")) ? text.back().digitValue() : -1);
    }
    auto *top = new QHBoxLayout;
    top->addWidget(lblModuleState, 1);
    top->addWidget(cmdModuleRefresh);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(tvModule, 1);
    setWidget(body);
    connect(cmdModuleRefresh, &QPushButton::clicked, this, &Form_ModulePanel::refreshRequested);
    connect(tvModule, &QWidget::customContextMenuRequested, this, &Form_ModulePanel::showMenu);
}

// Linear search by first-column text; it returns null for a name that is not one of kRows.
QTreeWidgetItem *Form_ModulePanel::row(const QString &name) const {
    for (int i = 0; i < tvModule->topLevelItemCount(); ++i)
        if (tvModule->topLevelItem(i)->text(0) == name)
            return tvModule->topLevelItem(i);
    return nullptr;
}

QString Form_ModulePanel::rowText(const QString &name) const {
    QTreeWidgetItem *item = row(name);
    return item ? item->text(1) : QString();
}

void Form_ModulePanel::noteDownload(int slot, const QString &script) {
    // Any slot other than 0 or 1 is ignored. Names are kept for the session and are not cleared
    // when the module stops answering.
    if (slot == 0 || slot == 1)
        m_downloaded[slot] = script;
}

void Form_ModulePanel::showStatus(const QString &port, const vtxhost::ModuleStatus &status) {
    // The port row is filled in whether or not the module answered.
    row(QStringLiteral("Port"))->setText(1, port);
    row(QStringLiteral("Port"))->setToolTip(1, port);
    // With no answer, the model and both slots go back to "?", but the remembered download names
    // are kept.
    if (!status.answered) {
        lblModuleState->setText(QStringLiteral("The module does not answer."));
        for (const char *name : {"Model", "Slot 0", "Slot 1"})
            row(QLatin1String(name))->setText(1, QStringLiteral("?"));
        return;
    }
    lblModuleState->setText(QStringLiteral("Read at %1.").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    row(QStringLiteral("Model"))->setText(1, status.model.empty() ? QStringLiteral("?") : QString::fromStdString(status.model));
    // Any active-slot text other than "0" or "1" gives -1, so neither slot is shown as active.
    const int active = status.activeSlot == "0" ? 0 : status.activeSlot == "1" ? 1 : -1;
    for (int slot = 0; slot < 2; ++slot) {
        QStringList parts;
        // For example, with active slot "1", a remembered "hello.sc", 12 blocks, running and
        // start-up set, the row reads "hello.sc, 12 blocks, active, running, runs at start-up".
        if (slot == active) {
            parts << (m_downloaded[slot].isEmpty() ? QStringLiteral("a script") : m_downloaded[slot]);
            parts << QStringLiteral("%1 blocks").arg(status.activeBlocks) << QStringLiteral("active");
            parts << (status.running ? QStringLiteral("running") : QStringLiteral("not running"));
            if (status.startup)
                parts << QStringLiteral("runs at start-up");
        } else if (!m_downloaded[slot].isEmpty()) {
            parts << m_downloaded[slot] << QStringLiteral("not active");
        } else {
            parts << QStringLiteral("not active (the module tells the active slot only)");
        }
        QTreeWidgetItem *item = row(QStringLiteral("Slot %1").arg(slot));
        item->setText(1, parts.join(QStringLiteral(", ")));
        // The tooltip repeats the full text, which can be wider than the column.
        item->setToolTip(1, item->text(1));
    }
}

int Form_ModulePanel::selectedSlot() const {
    QTreeWidgetItem *item = tvModule->currentItem();
    // Returns -1 when nothing is selected or the selected row is Port or Model.
    return item ? item->data(0, kSlotRole).toInt() : -1;
}

void Form_ModulePanel::showMenu(const QPoint &at) {
    QTreeWidgetItem *item = tvModule->itemAt(at);
    // Only the two slot rows have a menu.
    if (!item || item->data(0, kSlotRole).toInt() < 0)
        return;
    // Makes the clicked row current, so selectedSlot() agrees with the slot the menu acts on.
    tvModule->setCurrentItem(item);
    const int slot = item->data(0, kSlotRole).toInt();
    QMenu menu(this);
    using vtxhost::EmbeddedCommand;
    const std::pair<const char *, EmbeddedCommand> entries[] = {
        {"&Activate", EmbeddedCommand::Activate}, {"&Run", EmbeddedCommand::Run},
        {"&Stop", EmbeddedCommand::Stop},         {"&Delete", EmbeddedCommand::Delete}};
    for (const auto &[text, command] : entries) {
        QAction *action = menu.addAction(QLatin1String(text));
        // Command and slot are captured by value, so each action emits its own pair.
        connect(action, &QAction::triggered, this, [this, command = command, slot] { emit commandRequested(command, slot); });
    }
    // The click position is in viewport coordinates, so it is mapped from the viewport; exec
    // blocks until the menu closes, before the local menu is destroyed.
    menu.exec(tvModule->viewport()->mapToGlobal(at));
}
