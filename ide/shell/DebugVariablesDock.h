// DebugVariablesDock.h - the debugger's Variables window: the globals and the selected frame's
// locals as a tree. Arrays expand into their elements, a char array also shows as text, a value
// that changed since the last stop is drawn in another colour, and a value can be edited.
#pragma once

#include "DebugSession.h"

#include <QDockWidget>
#include <QHash>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

class DebugVariablesDock : public QDockWidget {
    Q_OBJECT
public:
    explicit DebugVariablesDock(QWidget *parent = nullptr);

    // Shows the values of a new stop: changes are against the values shown at the previous one.
    // `frameKey` names the frame the locals belong to, so that a local is only compared with
    // the same frame's.
    void showStop(const std::vector<vtxhost::DebugVariableInfo> &globals,
                  const std::vector<vtxhost::DebugVariableInfo> &locals, const QString &frameKey);
    // Shows another frame's locals (or the same values again) without counting anything as changed
    // except what already was.
    void showFrame(const std::vector<vtxhost::DebugVariableInfo> &locals, const QString &frameKey);
    void clear();

    QTreeWidget *tree() const { return m_tree; }
    static QColor changedColour();

signals:
    // The user entered a new value: `target` is what to assign to ("x", "buf[2]"), `global` whether
    // it is one of the globals.
    void valueEdited(const QString &target, const QString &value, bool global);

private:
    void fill(QTreeWidgetItem *group, const std::vector<vtxhost::DebugVariableInfo> &variables,
              const QString &scope, const QHash<QString, QString> &previous, QHash<QString, QString> &now);
    void itemEdited(QTreeWidgetItem *item, int column);

    QTreeWidget *m_tree;
    QTreeWidgetItem *m_globals;
    QTreeWidgetItem *m_locals;
    bool m_filling = false;
    // Shown values by "scope/name" (and "scope/name[k]"): the last stop's and the one before's.
    QHash<QString, QString> m_current;
    QHash<QString, QString> m_previous;
};
