// DebugVariablesDock.cpp - the Variables window of the debugger.
#include "DebugVariablesDock.h"

#include <QHeaderView>
#include <QShortcut>
#include <QTreeWidget>

namespace {

// TargetRole holds the assignment target, GlobalRole whether the row is under Globals, and
// ShownRole the value as it was filled, which edits are compared with.
enum Column { NameColumn, ValueColumn, TypeColumn };
enum Role { TargetRole = Qt::UserRole, GlobalRole, ShownRole };

QString fromStd(const std::string &text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A char array's bytes up to the first zero, as a quoted text.
QString charArrayText(const vtxhost::DebugVariableInfo &v) {
    QByteArray bytes;
    for (const int32_t element : v.elements) {
        if (element == 0)
            break;
        bytes += static_cast<char>(element);
    }
    return QLatin1Char('"') + QString::fromLatin1(bytes) + QLatin1Char('"');
}

} // namespace

DebugVariablesDock::DebugVariablesDock(QWidget *parent) : QDockWidget(QStringLiteral("Variables"), parent) {
    setObjectName(QStringLiteral("dockDebugVariables"));
    setAccessibleName(QStringLiteral("Variables"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvDebugVariables"));
    m_tree->setAccessibleName(QStringLiteral("Variables"));
    m_tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Type")});
    // Only the value column is edited: a double click or F2 opens the value, never the name.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item->flags() & Qt::ItemIsEditable)
            m_tree->editItem(item, ValueColumn);
    });
    // The F2 shortcut works only while the tree has focus.
    auto *edit = new QShortcut(QKeySequence(Qt::Key_F2), m_tree, nullptr, nullptr, Qt::WidgetShortcut);
    connect(edit, &QShortcut::activated, this, [this] {
        if (QTreeWidgetItem *item = m_tree->currentItem(); item && (item->flags() & Qt::ItemIsEditable))
            m_tree->editItem(item, ValueColumn);
    });
    m_tree->header()->setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(TypeColumn, QHeaderView::ResizeToContents);
    // The two group rows are never deleted; clear and the fills remove only their children.
    m_globals = new QTreeWidgetItem(m_tree, {QStringLiteral("Globals")});
    m_locals = new QTreeWidgetItem(m_tree, {QStringLiteral("Locals")});
    for (QTreeWidgetItem *group : {m_globals, m_locals}) {
        QFont bold = group->font(NameColumn);
        bold.setBold(true);
        group->setFont(NameColumn, bold);
        group->setExpanded(true);
    }
    setWidget(m_tree);
    connect(m_tree, &QTreeWidget::itemChanged, this, &DebugVariablesDock::itemEdited);
}

QColor DebugVariablesDock::changedColour() { return QColor(0xc0, 0x10, 0x10); }

// Forgetting the previous values as well means the next stop colours nothing.
void DebugVariablesDock::clear() {
    m_filling = true;
    qDeleteAll(m_globals->takeChildren());
    qDeleteAll(m_locals->takeChildren());
    m_filling = false;
    m_current.clear();
    m_previous.clear();
}

void DebugVariablesDock::showStop(const std::vector<vtxhost::DebugVariableInfo> &globals,
                                  const std::vector<vtxhost::DebugVariableInfo> &locals, const QString &frameKey) {
    // The last stop's values become the comparison base, and both groups write the new values into
    // m_current.
    m_previous = m_current;
    m_current.clear();
    m_filling = true;
    qDeleteAll(m_globals->takeChildren());
    fill(m_globals, globals, QStringLiteral("global"), m_previous, m_current);
    m_filling = false;
    showFrame(locals, frameKey);
}

// A frame chosen in the Call Stack keeps the same comparison base; its locals are compared only
// with values stored under the same frame key.
void DebugVariablesDock::showFrame(const std::vector<vtxhost::DebugVariableInfo> &locals, const QString &frameKey) {
    m_filling = true;
    qDeleteAll(m_locals->takeChildren());
    fill(m_locals, locals, frameKey, m_previous, m_current);
    m_locals->setText(NameColumn, QStringLiteral("Locals"));
    m_filling = false;
}

// Keys are scope/name, for example "global/count" or "f#2/i"; array elements add their index, as
// in "f#2/a[3]".
void DebugVariablesDock::fill(QTreeWidgetItem *group, const std::vector<vtxhost::DebugVariableInfo> &variables,
                              const QString &scope, const QHash<QString, QString> &previous,
                              QHash<QString, QString> &now) {
    const bool global = group == m_globals;
    // A value is new-coloured when it differs from the value the previous stop showed; one the
    // previous stop did not have (a frame just entered) is not a change.
    auto mark = [&](QTreeWidgetItem *item, const QString &key, const QString &shown) {
        now.insert(key, shown);
        const auto before = previous.constFind(key);
        if (before != previous.constEnd() && *before != shown) {
            item->setForeground(ValueColumn, changedColour());
            item->setForeground(NameColumn, changedColour());
        }
    };
    for (const vtxhost::DebugVariableInfo &v : variables) {
        const QString name = fromStd(v.name);
        auto *item = new QTreeWidgetItem(group);
        item->setText(NameColumn, name);
        item->setText(TypeColumn, fromStd(v.typeName()));
        item->setData(NameColumn, GlobalRole, global);
        const QString key = scope + QLatin1Char('/') + name;
        // The array row itself has no target and cannot be edited; each element is an editable
        // child with the target "name[k]". Elements of a level above 1 are shown with one level
        // less.
        if (v.arrayLength > 0) {
            // In this case the row shows the charArrayText text, while the tooltip and the
            // compared value keep the engine's own text.
            const bool chars = v.type == 1 && v.level == 1;
            item->setText(ValueColumn, chars ? charArrayText(v) : fromStd(v.shown));
            item->setToolTip(ValueColumn, fromStd(v.shown));
            mark(item, key, fromStd(v.shown));
            for (std::size_t k = 0; k < v.elements.size(); ++k) {
                const QString target = QStringLiteral("%1[%2]").arg(name).arg(k);
                const int32_t element = v.elements[k];
                QString shown = v.level > 1 ? fromStd(vtxhost::ShowValue(v.type, v.level - 1, element))
                                            : QString::number(element);
                // Printable ASCII elements get their character added: 65 becomes "65 'A'".
                if (chars && element >= 0x20 && element < 0x7F)
                    shown += QStringLiteral(" '%1'").arg(QChar(element));
                auto *child = new QTreeWidgetItem(item, {QStringLiteral("[%1]").arg(k), shown});
                child->setData(NameColumn, TargetRole, target);
                child->setData(NameColumn, GlobalRole, global);
                child->setData(ValueColumn, ShownRole, shown);
                child->setFlags(child->flags() | Qt::ItemIsEditable);
                mark(child, scope + QLatin1Char('/') + target, shown);
            }
        } else {
            item->setText(ValueColumn, fromStd(v.shown));
            item->setData(NameColumn, TargetRole, name);
            item->setData(ValueColumn, ShownRole, fromStd(v.shown));
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            mark(item, key, fromStd(v.shown));
        }
    }
    group->setExpanded(true);
}

// Changes made while filling, changes in other columns, rows without a target and unchanged text
// are all ignored. The typed text is trimmed before the comparison.
void DebugVariablesDock::itemEdited(QTreeWidgetItem *item, int column) {
    if (m_filling || column != ValueColumn)
        return;
    const QString target = item->data(NameColumn, TargetRole).toString();
    const QString value = item->text(ValueColumn).trimmed();
    if (target.isEmpty() || value == item->data(ValueColumn, ShownRole).toString())
        return;
    // The tree shows the value the engine gives back after the edit, not the typed text.
    m_filling = true;
    // Because m_filling is set, this restore re-enters itemEdited and returns at once.
    item->setText(ValueColumn, item->data(ValueColumn, ShownRole).toString());
    m_filling = false;
    emit valueEdited(target, value, item->data(NameColumn, GlobalRole).toBool());
}
