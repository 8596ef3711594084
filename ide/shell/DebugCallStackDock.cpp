// DebugCallStackDock.cpp - the Call Stack window of the debugger.
#include "DebugCallStackDock.h"

#include <QHeaderView>
#include <QTreeWidget>

DebugCallStackDock::DebugCallStackDock(QWidget *parent) : QDockWidget(QStringLiteral("Call Stack"), parent) {
    setObjectName(QStringLiteral("dockDebugCallStack"));
    setAccessibleName(QStringLiteral("Call Stack"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvDebugCallStack"));
    m_tree->setAccessibleName(QStringLiteral("Call Stack"));
    m_tree->setHeaderLabels({QStringLiteral("Function"), QStringLiteral("Line")});
    m_tree->setRootIsDecorated(false);
    // Only the Function column stretches; the Line column is sized to its numbers, so long
    // function names take the spare width and line numbers stay narrow.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setWidget(m_tree);
    // The signal carries the row index, which is the frame's position in the vector given to
    // showFrames, and the line read back from column 1. m_filling stops it while the tree is
    // rebuilt, because clearing and setCurrentItem also fire currentItemChanged.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_filling && item)
            emit frameSelected(m_tree->indexOfTopLevelItem(item), item->text(1).toInt());
    });
}

// m_filling stays set across the clear, the add and the selection, so selecting the first row
// emits nothing. An empty vector leaves the tree empty with no current item.
void DebugCallStackDock::showFrames(const std::vector<vtxhost::DebugFrameInfo> &frames) {
    m_filling = true;
    m_tree->clear();
    QList<QTreeWidgetItem *> items;
    for (const vtxhost::DebugFrameInfo &frame : frames)
        items << new QTreeWidgetItem({QString::fromStdString(frame.function) + QStringLiteral("()"),
                                      QString::number(frame.line)});
    m_tree->addTopLevelItems(items);
    if (!items.isEmpty())
        m_tree->setCurrentItem(items.first());
    m_filling = false;
}

void DebugCallStackDock::clear() {
    m_filling = true;
    m_tree->clear();
    m_filling = false;
}

// With no current item, as in an empty tree, this returns 0, the same as the first row.
int DebugCallStackDock::selectedFrame() const {
    QTreeWidgetItem *item = m_tree->currentItem();
    return item ? m_tree->indexOfTopLevelItem(item) : 0;
}
