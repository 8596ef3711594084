// ExamplesMenu.h - File > Examples: the example scripts that come with the program.
//
// The examples are found where the program's other data is: beside the program in the build tree,
// else in the installed data folder (share/vtx-studio/examples). The list is read each time the
// menu opens. An example opens as a new untitled window holding its text, so that a Save asks for
// a name and the installed file is never written over.
#pragma once

#include <QMenu>
#include <QStringList>

class ExamplesMenu : public QMenu {
    Q_OBJECT
public:
    explicit ExamplesMenu(QWidget *parent = nullptr);

    // The example scripts (*.sc), sorted by name; empty when none is installed.
    static QStringList Files();
    // Fills the menu from Files() (done whenever it is about to be shown).
    void refresh();

signals:
    void exampleChosen(const QString &path);
};
