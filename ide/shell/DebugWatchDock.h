// DebugWatchDock.h - the debugger's Watch window: expressions the user enters, each with its
// value at the current stop in the selected frame. Delete removes the selected expression.
#pragma once

#include <QDockWidget>
#include <QStringList>

class QLineEdit;
class QTreeWidget;

class DebugWatchDock : public QDockWidget {
    Q_OBJECT
public:
    explicit DebugWatchDock(QWidget *parent = nullptr);

    void addExpression(const QString &expression);
    QStringList expressions() const;
    // Sets the shown values, one per expression in order.
    void showValues(const QStringList &values);
    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *input() const { return m_input; }

signals:
    // The list of expressions changed: the values want computing again.
    void expressionsChanged();

private:
    QTreeWidget *m_tree;
    QLineEdit *m_input;
};
