// DebugCallStackDock.h - the debugger's Call Stack window: every frame, innermost first, with its
// function and line. Selecting a frame asks for its variables and its line to be shown.
#pragma once

#include "DebugSession.h"

#include <QDockWidget>

#include <vector>

class QTreeWidget;

class DebugCallStackDock : public QDockWidget {
    Q_OBJECT
public:
    explicit DebugCallStackDock(QWidget *parent = nullptr);

    // Shows the frames and selects the innermost without emitting frameSelected.
    void showFrames(const std::vector<vtxhost::DebugFrameInfo> &frames);
    void clear();
    int selectedFrame() const;
    QTreeWidget *tree() const { return m_tree; }

signals:
    void frameSelected(int frame, int line);

private:
    QTreeWidget *m_tree;
    bool m_filling = false;
};
