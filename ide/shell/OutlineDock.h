// OutlineDock.h - the Outline window: the functions (with their parameters) and the globals of the
// active script, in the order they are declared. A click on one asks for its declaration to be shown.
#pragma once

#include "ScriptModel.h"

#include <QDockWidget>

class QTreeWidget;

class OutlineDock : public QDockWidget {
    Q_OBJECT
public:
    explicit OutlineDock(QWidget *parent = nullptr);

    // Lists the model's functions and globals; null empties the window.
    void showModel(const vtxhost::ScriptModel *model);
    QTreeWidget *tree() const { return m_tree; }

signals:
    void declarationActivated(const vtxhost::SourceRange &range);

private:
    QTreeWidget *m_tree;
};
