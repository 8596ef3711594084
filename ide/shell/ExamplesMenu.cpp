// ExamplesMenu.cpp - File > Examples.
#include "ExamplesMenu.h"

#include "Form_VTXMain.h"

#include <QDir>

ExamplesMenu::ExamplesMenu(QWidget *parent) : QMenu(QStringLiteral("&Examples"), parent) {
    setObjectName(QStringLiteral("mnuFileExamples"));
    // The menu is rebuilt on every opening, so example files added or removed while the program
    // runs appear or disappear.
    connect(this, &QMenu::aboutToShow, this, &ExamplesMenu::refresh);
    refresh();
}

QStringList ExamplesMenu::Files() {
    const QDir folder(Form_VTXMain::dataPath(QStringLiteral("examples")));
    QStringList files;
    // Takes only readable regular files named *.sc, sorted by name; a missing folder gives an
    // empty list.
    for (const QString &name : folder.entryList({QStringLiteral("*.sc")}, QDir::Files | QDir::Readable, QDir::Name))
        files << folder.filePath(name);
    return files;
}

void ExamplesMenu::refresh() {
    clear();
    const QStringList files = Files();
    setEnabled(!files.isEmpty());
    int number = 0;
    for (const QString &path : files) {
        ++number;
        // Digits as mnemonics, as the recent files have them; from the tenth on, the name's own.
        const QString name = QFileInfo(path).fileName();
        // For example, the third file "loops.sc" becomes "&3 loops.sc", while the tenth gets "&"
        // before its name, which makes its first letter the mnemonic.
        const QString text = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(name) : QLatin1Char('&') + name;
        QAction *entry = addAction(text);
        entry->setData(path);
        // The path is captured by value, so each entry emits its own file.
        connect(entry, &QAction::triggered, this, [this, path] { emit exampleChosen(path); });
    }
}
