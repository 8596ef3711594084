// DebugWatchDock.cpp - the Watch window of the debugger.
#include "DebugWatchDock.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

// Each top-level row of the tree is one watch expression, with its text in column 0 and its value
// in column 1; expressions() and showValues() both rely on this row order.
DebugWatchDock::DebugWatchDock(QWidget *parent) : QDockWidget(QStringLiteral("Watch"), parent) {
    setObjectName(QStringLiteral("dockDebugWatch"));
    setAccessibleName(QStringLiteral("Watch"));
    auto *body = new QWidget(this);
    m_input = new QLineEdit(body);
    m_input->setObjectName(QStringLiteral("txtWatchExpression"));
    m_input->setAccessibleName(QStringLiteral("Watch expression"));
    m_input->setPlaceholderText(QStringLiteral("Add an expression to watch"));
    m_tree = new QTreeWidget(body);
    m_tree->setObjectName(QStringLiteral("tvDebugWatch"));
    m_tree->setAccessibleName(QStringLiteral("Watch"));
    m_tree->setHeaderLabels({QStringLiteral("Expression"), QStringLiteral("Value")});
    m_tree->setRootIsDecorated(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_input);
    layout->addWidget(m_tree);
    setWidget(body);

    // Enter hands the typed text to addExpression, which ignores blank text, and then empties the
    // box for the next expression.
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        addExpression(m_input->text());
        m_input->clear();
    });
    // As a widget shortcut it fires only while the tree has focus, so Delete pressed in the input
    // line still edits the text there.
    auto *remove = new QShortcut(QKeySequence::Delete, m_tree, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        if (QTreeWidgetItem *item = m_tree->currentItem()) {
            // Deleting the item takes it out of the tree; the signal lets the owner compute values
            // again for the shorter list.
            delete item;
            emit expressionsChanged();
        }
    });
}

void DebugWatchDock::addExpression(const QString &expression) {
    const QString text = expression.trimmed();
    if (text.isEmpty())
        return;
    // Nothing checks for duplicates, so the same expression entered twice gets two rows.
    new QTreeWidgetItem(m_tree, {text});
    emit expressionsChanged();
}

QStringList DebugWatchDock::expressions() const {
    QStringList list;
    for (int k = 0; k < m_tree->topLevelItemCount(); ++k)
        list << m_tree->topLevelItem(k)->text(0);
    return list;
}

void DebugWatchDock::showValues(const QStringList &values) {
    // values.value(k) gives an empty string past the end of the list, so fewer values than rows
    // blank the remaining rows; extra values are ignored.
    for (int k = 0; k < m_tree->topLevelItemCount(); ++k)
        m_tree->topLevelItem(k)->setText(1, values.value(k));
}
