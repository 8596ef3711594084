// WindowSizes.cpp - window sizes that stay useful.
#include "WindowSizes.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QBoxLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QVariant>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

namespace WindowSizes {

void Cascade(QMdiArea *area) {
    QList<QMdiSubWindow *> windows;
    QMdiSubWindow *active = area->activeSubWindow();
    for (QMdiSubWindow *window : area->subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && !window->isMinimized() && window != active)
            windows << window;
    if (active && active->isVisible() && !active->isMinimized())
        windows << active;   // placed last: in front
    if (windows.isEmpty())
        return;
    const QSize room = area->viewport()->size();
    const int step = qMax(16, area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first()));
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *window = windows.at(i);
        window->showNormal();
        const QSize size(qMax(room.width() * 2 / 3, qMin(window->minimumSizeHint().width(), room.width())),
                         qMax(room.height() * 2 / 3, qMin(window->minimumSizeHint().height(), room.height())));
        // As many steps as fit below and to the right of the first window; then from the top again.
        const int fit = qMax(1, qMin((room.width() - size.width()) / step, (room.height() - size.height()) / step) + 1);
        const int offset = (i % fit) * step;
        window->setGeometry(offset, offset, size.width(), size.height());
        window->raise();
    }
    if (active)
        area->setActiveSubWindow(active);
}

void FitInside(QMdiArea *area, QMdiSubWindow *window, QSize wanted) {
    const QSize room = area->viewport()->size();
    const QSize size = wanted.boundedTo(room).expandedTo(QSize(1, 1));
    QPoint corner = window->pos();
    corner.setX(qBound(0, corner.x(), qMax(0, room.width() - size.width())));
    corner.setY(qBound(0, corner.y(), qMax(0, room.height() - size.height())));
    window->setGeometry(QRect(corner, size));
}

int TitleWidth(const QWidget *window) {
    // The window manager's title font is not known here: the application's bold font stands for
    // it, with room for the icon and three buttons of a title bar's height each.
    QFont font = window->font();
    font.setBold(true);
    const int bar = qMax(24, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 4 * bar + 24;
}

namespace {

// A dialog whose layout fixes its size takes its width from the layout alone: a strut in the layout,
// as wide as the title needs and no higher than nothing, widens it. Other dialogs get a minimum width.
void keepTitleWhole(QDialog *dialog) {
    const int width = TitleWidth(dialog);
    QLayout *layout = dialog->layout();
    if (!layout || layout->sizeConstraint() != QLayout::SetFixedSize) {
        if (dialog->maximumWidth() >= width && dialog->minimumWidth() < width)
            dialog->setMinimumWidth(width);
        return;
    }
    auto *strut = reinterpret_cast<QSpacerItem *>(dialog->property("titleStrut").value<quintptr>());
    if (!strut) {
        strut = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (auto *grid = qobject_cast<QGridLayout *>(layout))
            grid->addItem(strut, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
        else if (auto *box = qobject_cast<QBoxLayout *>(layout))
            box->addSpacerItem(strut);
        else {
            delete strut;
            return;
        }
        dialog->setProperty("titleStrut", QVariant::fromValue(reinterpret_cast<quintptr>(strut)));
    } else if (strut->sizeHint().width() == width) {
        return;
    }
    strut->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->invalidate();
    layout->activate();
}

} // namespace

bool DialogTitleWidth::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow() && !qobject_cast<QMessageBox *>(dialog))
            keepTitleWhole(dialog);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace WindowSizes
