// Form_ModulePanel.h - the Module panel: a dock showing the module at a glance (its port, its model
// and its two slots: empty or holding a script, which one is active, whether it runs and whether it
// runs at start-up).
//
// The module names its active slot only. The other slot shows what this program put there (a
// download of this session) or that the module does not tell. The panel is refreshed by its
// Refresh button and, while it is shown, after every device command; the slots' context menu
// activates, runs, stops and deletes.
#pragma once

#include "DeviceCommands.h"

#include <QDockWidget>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Form_ModulePanel : public QDockWidget {
    Q_OBJECT
public:
    explicit Form_ModulePanel(QWidget *parent = nullptr);

    QTreeWidget *tree() const { return tvModule; }
    // The text of a row: "Port", "Model", "Slot 0", "Slot 1".
    QString rowText(const QString &row) const;

    // Shows what the module told; `port` is the port line ("COM 1 (vtx-modsim, /dev/pts/3)").
    void showStatus(const QString &port, const vtxhost::ModuleStatus &status);
    // Remembers what a download of this session put into a slot ("hello.sc").
    void noteDownload(int slot, const QString &script);
    // The slot of the selected row, or -1.
    int selectedSlot() const;

signals:
    void refreshRequested();
    // A slot's context menu: the command and the slot it acts on.
    void commandRequested(vtxhost::EmbeddedCommand command, int slot);

private:
    void showMenu(const QPoint &at);
    QTreeWidgetItem *row(const QString &name) const;

    QLabel *lblModuleState;
    QPushButton *cmdModuleRefresh;
    QTreeWidget *tvModule;
    QString m_downloaded[2];
};
