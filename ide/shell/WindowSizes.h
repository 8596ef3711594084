// WindowSizes.h - window sizes that stay useful: windows cascaded at a size one can work in, MDI
// windows kept inside the visible area, dialogs wide enough for their titles.
#pragma once

#include <QObject>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace WindowSizes {

// Window > Cascade: the windows one below and to the right of the other, each two thirds of the
// area (the MDI area's own cascade shrinks them to their smallest size), the active one in front.
void Cascade(QMdiArea *area);

// Sizes and moves `window` so that it lies inside the area's visible part: at most `wanted`, never
// larger than the area, its top-left corner kept when the window still fits there.
void FitInside(QMdiArea *area, QMdiSubWindow *window, QSize wanted);

// The width a window needs for its title to show whole in a title bar: the title in the title
// bar's font and room for the window manager's buttons.
int TitleWidth(const QWidget *window);

// Keeps every dialog of the program at least TitleWidth wide, whenever one is shown or retitled.
class DialogTitleWidth : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace WindowSizes
