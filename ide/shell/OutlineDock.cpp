// OutlineDock.cpp - the Outline window.
#include "OutlineDock.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {
// The declaration's place, kept in the item.
constexpr int kLineRole = Qt::UserRole;
// The line, column and length in these item roles rebuild the SourceRange that
// declarationActivated sends.
constexpr int kColumnRole = Qt::UserRole + 1;
constexpr int kLengthRole = Qt::UserRole + 2;
} // namespace

// LanguageController turns the object name "dockOutline" into the setting "ShowOutline".
OutlineDock::OutlineDock(QWidget *parent) : QDockWidget(QStringLiteral("Outline"), parent) {
    setObjectName(QStringLiteral("dockOutline"));
    setAccessibleName(QStringLiteral("Outline"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvOutline"));
    m_tree->setAccessibleName(QStringLiteral("Outline"));
    m_tree->setHeaderLabels({QStringLiteral("Declaration"), QStringLiteral("Line")});
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    // The Declaration column takes the spare width; the Line column is only as wide as its
    // numbers.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setWidget(m_tree);
    auto go = [this](QTreeWidgetItem *item) {
        // A null item, when nothing is under the click, emits nothing.
        if (item)
            emit declarationActivated({item->data(0, kLineRole).toInt(), item->data(0, kColumnRole).toInt(),
                                       item->data(0, kLengthRole).toInt()});
    };
    connect(m_tree, &QTreeWidget::itemClicked, this, go);
    connect(m_tree, &QTreeWidget::itemActivated, this, go);
}

void OutlineDock::showModel(const vtxhost::ScriptModel *model) {
    // Keep the row the user is on when the same declaration is listed again.
    const QString current = m_tree->currentItem() ? m_tree->currentItem()->text(0) : QString();
    m_tree->clear();
    if (!model)
        return;
    QList<QTreeWidgetItem *> items;
    QTreeWidgetItem *again = nullptr;
    for (const vtxhost::Symbol &symbol : model->symbols()) {
        // Only functions and globals are listed; symbols of any other kind are skipped.
        if (symbol.kind != vtxhost::SymbolKind::Function && symbol.kind != vtxhost::SymbolKind::Global)
            continue;
        // The declaration text is preferred; the bare name is used when that text is empty.
        const QString text = QString::fromStdString(symbol.declarationText.empty() ? symbol.name : symbol.declarationText);
        auto *item = new QTreeWidgetItem({text, QString::number(symbol.declaration.line)});
        item->setData(0, kLineRole, symbol.declaration.line);
        item->setData(0, kColumnRole, symbol.declaration.column);
        item->setData(0, kLengthRole, symbol.declaration.length);
        item->setToolTip(0, symbol.kind == vtxhost::SymbolKind::Function ? QStringLiteral("function")
                                                                         : QStringLiteral("global"));
        if (text == current)
            again = item;
        items << item;
    }
    // Items are added in one call, in the order the model lists them.
    m_tree->addTopLevelItems(items);
    if (again)
        m_tree->setCurrentItem(again);
}
