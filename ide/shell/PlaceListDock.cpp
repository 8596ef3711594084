// PlaceListDock.cpp - the Problems and References windows.
#include "PlaceListDock.h"

#include <QHeaderView>
#include <QTreeWidget>

// Builds the dock around one tree with four columns: file, line and column, then a last column
// headed by `textHeader`.
PlaceListDock::PlaceListDock(const QString &title, const QString &name, const QString &textHeader, QWidget *parent)
    : QDockWidget(title, parent) {
    setObjectName(QStringLiteral("dock") + name);
    setAccessibleName(title);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tv") + name);
    m_tree->setAccessibleName(title);
    m_tree->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Line"), QStringLiteral("Column"), textHeader});
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setStretchLastSection(true);
    // The first three columns fit their contents, and the stretched last column takes the
    // remaining width.
    for (int column = 0; column < 3; ++column)
        m_tree->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    setWidget(m_tree);
    // itemActivated comes from a double-click or Enter. Line and column are read back from the
    // row's text, so a cell that is not a number gives 0.
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item)
            emit placeActivated(item->text(0), item->text(1).toInt(), item->text(2).toInt());
    });
}

// Replaces every row: it builds all the items first, then adds them in one call. An empty list
// leaves the tree empty.
void PlaceListDock::showPlaces(const QList<ListedPlace> &places) {
    m_tree->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(places.size());
    for (const ListedPlace &place : places)
        items << new QTreeWidgetItem(
            {place.file, QString::number(place.line), QString::number(place.column), place.text});
    m_tree->addTopLevelItems(items);
}

int PlaceListDock::count() const { return m_tree->topLevelItemCount(); }
