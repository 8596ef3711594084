// PlaceListDock.h - a window listing places in a script, one a row: file, line, column and what is
// there. The Problems window (the errors of the active script) and the References window (the uses
// of a name) are two of these. A double-click or Enter on a row asks for its place to be shown.
#pragma once

#include <QDockWidget>

class QTreeWidget;

struct ListedPlace {
    QString file;
    int line = 0;
    int column = 0;
    QString text;
};

class PlaceListDock : public QDockWidget {
    Q_OBJECT
public:
    // `name` is the object name's stem ("Problems" gives dockProblems and tvProblems).
    PlaceListDock(const QString &title, const QString &name, const QString &textHeader, QWidget *parent = nullptr);

    void showPlaces(const QList<ListedPlace> &places);
    QTreeWidget *tree() const { return m_tree; }
    int count() const;

signals:
    void placeActivated(const QString &file, int line, int column);

private:
    QTreeWidget *m_tree;
};
