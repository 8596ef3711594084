// Form_VTXMain_Layout.cpp - the left column with its splitters, the MDI area, the status bar and the
// background pictures.
#include "Form_VTXMain.h"

#include "FormatText.h"
#include "Form_Script.h"
#include "OutputWindow.h"
#include "Strings.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A title label of the left column: system title-bar colours, bold, three leading spaces.
QLabel *panelTitle(const QString &name, const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    // Takes the system highlight colours, so the title follows the palette of the platform.
    palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // At least the font height plus 6 pixels, leaving room around the bold text.
    label->setMinimumHeight(label->fontMetrics().height() + 6);
    return label;
}

QWidget *panel(const QString &name, QLabel *title, QWidget *content, QWidget *parent) {
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(widget);
    // The title at 120,120 twips and the content at 120,360, with the margins of the design.
    layout->setContentsMargins(8, 8, 9, 7);
    layout->setSpacing(2);
    layout->addWidget(title);
    // Only the content stretches, so the title keeps its height and the content takes the rest.
    layout->addWidget(content, 1);
    return widget;
}

} // namespace

void Form_VTXMain::createLeftColumn() {
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIArea"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Next and previous window follow creation order, the same order scripts() uses.
    m_mdiArea->setActivationOrder(QMdiArea::CreationOrder);
    m_mdiArea->viewport()->setAcceptDrops(true);
    // Drops on the empty area reach this window's event filter.
    m_mdiArea->viewport()->installEventFilter(this);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        // The window is null when no sub-window is active; the edit actions and subscribers are
        // still told, with a null script.
        Form_Script *script = window ? qobject_cast<Form_Script *>(window->widget()) : nullptr;
        if (script)
            scriptActivated(script);
        updateEditActions();
        emit activeScriptChanged(script);
    });

    txtOutputWindow = new OutputWindow(this);
    lblOutput = panelTitle(QStringLiteral("lblOutput"), QStringLiteral("   Output Window"), this);
    picTop = panel(QStringLiteral("picTop"), lblOutput, txtOutputWindow, this);

    tvRes = new QTreeWidget(this);
    tvRes->setObjectName(QStringLiteral("tvRes"));
    tvRes->setAccessibleName(QStringLiteral("WorkSpace"));
    tvRes->setHeaderHidden(true);
    tvRes->setRootIsDecorated(false);
    // Long paths lose their start, so the file name at the end stays visible.
    tvRes->setTextElideMode(Qt::ElideLeft);
    tvRes->setFrameShape(QFrame::NoFrame);
    connect(tvRes, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        Strings::Trace(QStringLiteral("tvRes_NodeClick"));
        // Reads the pointer stored by addWorkspaceEntry; entries without a script do nothing.
        auto *script = qobject_cast<Form_Script *>(item->data(0, Qt::UserRole).value<QObject *>());
        if (script)
            activateScript(script);
    });
    lblRes = panelTitle(QStringLiteral("lblRes"), QStringLiteral("   WorkSpace"), this);
    picBot = panel(QStringLiteral("picBot"), lblRes, tvRes, this);

    m_leftSplitter = new QSplitter(Qt::Vertical, this);
    m_leftSplitter->setObjectName(QStringLiteral("picMain"));
    m_leftSplitter->addWidget(picTop);
    m_leftSplitter->addWidget(picBot);
    // The bar never reaches the top or the bottom of the column.
    m_leftSplitter->setChildrenCollapsible(false);
    // 255 / 15 / 2 is 8 in integer arithmetic, so the handle is 8 pixels wide, with 4 as the
    // floor.
    m_leftSplitter->setHandleWidth(qMax(4, 255 / 15 / 2));
    m_leftSplitter->handle(1)->setObjectName(QStringLiteral("picHBar"));
    // Extra height is shared 3 to 2 between the output panel and the workspace panel.
    m_leftSplitter->setStretchFactor(0, 3);
    m_leftSplitter->setStretchFactor(1, 2);
    picMain = m_leftSplitter;

    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("splitMain"));
    m_mainSplitter->addWidget(m_leftSplitter);
    m_mainSplitter->addWidget(m_mdiArea);
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->handle(1)->setObjectName(QStringLiteral("picVBar"));
    // Only the MDI area takes extra width when the window grows; the left column keeps its width.
    m_mainSplitter->setStretchFactor(1, 1);
    // The column is never narrower than 60 twips.
    m_leftSplitter->setMinimumWidth(5);
    // 3300 / 15 is 220, so the column starts at 220 and the area at 800; the splitter scales both
    // to its real width.
    m_mainSplitter->setSizes({3300 / 15, 800});
    setCentralWidget(m_mainSplitter);
}

void Form_VTXMain::createStatusBar() {
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    m_settingsPanel = new QLabel(QStringLiteral("Status"), bar);
    m_settingsPanel->setObjectName(QStringLiteral("sbStatusBarSettings"));
    m_settingsPanel->setAccessibleName(QStringLiteral("Communication settings"));
    m_busyLabel = new QLabel(bar);
    m_busyLabel->setObjectName(QStringLiteral("sbStatusBarBusy"));
    m_busyLabel->setAccessibleName(QStringLiteral("Running command"));
    m_busyCancel = new QToolButton(bar);
    m_busyCancel->setObjectName(QStringLiteral("cmdBusyCancel"));
    m_busyCancel->setText(QStringLiteral("Cancel"));
    m_busyCancel->setAccessibleName(QStringLiteral("Cancel"));
    m_busyCancel->setAutoRaise(true);
    // The button is shown only while a cancel function is set, but the handler checks again before
    // calling it.
    connect(m_busyCancel, &QToolButton::clicked, this, [this] {
        if (m_busyCancelFn)
            m_busyCancelFn();
    });
    m_datePanel = new QLabel(bar);
    m_datePanel->setObjectName(QStringLiteral("sbStatusBarDate"));
    m_timePanel = new QLabel(bar);
    m_timePanel->setObjectName(QStringLiteral("sbStatusBarTime"));
    // The settings text stretches on the left. The busy label, Cancel, date and time stay on the
    // right and are not covered by temporary messages.
    bar->addWidget(m_settingsPanel, 1);
    bar->addPermanentWidget(m_busyLabel);
    bar->addPermanentWidget(m_busyCancel);
    bar->addPermanentWidget(m_datePanel);
    bar->addPermanentWidget(m_timePanel);
    updateBusyStatus();
    updateClock();
    auto *clock = new QTimer(this);
    clock->setObjectName(QStringLiteral("tmrClock"));
    connect(clock, &QTimer::timeout, this, [this] {
        updateClock();
        if (m_busy)
            updateBusyStatus();
    });
    // Ticks once a second, keeping the clock and the elapsed time of a busy state current.
    clock->start(1000);
}

void Form_VTXMain::updateClock() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    // The short formats of the default locale are used, so the layout follows the user's region
    // settings.
    m_datePanel->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_timePanel->setText(locale.toString(now.time(), QLocale::ShortFormat));
}

void Form_VTXMain::updateBusyStatus() {
    m_busyLabel->setVisible(m_busy);
    m_busyCancel->setVisible(m_busy && m_busyCancelFn != nullptr);
    if (!m_busy)
        return;
    // Whole seconds: 125 s reads "Saving a.sc — 2:05", the seconds padded to two digits.
    const qint64 seconds = m_busyTime.elapsed() / 1000;
    QString text = QStringLiteral("%1 — %2:%3")
                       .arg(m_busyWhat)
                       .arg(seconds / 60)
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // A close asked for while busy waits for the busy state to end; the label says so.
    if (m_closeRequested)
        text += QStringLiteral(" (closing when it has stopped)");
    m_busyLabel->setText(text);
}

void Form_VTXMain::setSettingsText(const QString &text) { m_settingsPanel->setText(text); }

QString Form_VTXMain::settingsText() const { return m_settingsPanel->text(); }

void Form_VTXMain::setSettingsPanelEnabled(bool enabled) { m_settingsPanel->setEnabled(enabled); }

// ---- backgrounds ----

QString Form_VTXMain::SetWorkspaceBackground(bool show) {
    Strings::Trace(QStringLiteral("SetWorkspaceBackground"));
    // The same numbered picture is used for the MDI area here and for the panel tiles in
    // TilePanelBackground.
    const int number = FormatText::PatternNumber(m_backgroundPattern);
    const QString path = dataPath(QStringLiteral("Res/BackGrounds/%1.bmp").arg(number));
    if (show) {
        const QPixmap picture(path);
        // A missing picture leaves the area in its plain colour.
        m_mdiArea->setBackground(picture.isNull() ? palette().brush(QPalette::Dark) : QBrush(picture));
    }
    // The panels are retiled even when show is false, and the picture path is returned either way.
    TilePanelBackground(picTop);
    TilePanelBackground(picBot);
    return path;
}

void Form_VTXMain::TilePanelBackground(QWidget *panelWidget) {
    if (!panelWidget)
        return;
    // A number of 0 or less, or a picture that does not load, leaves the panel in the
    // application's plain window colour.
    const int number = FormatText::PatternNumber(m_backgroundPattern);
    QPalette palette = panelWidget->palette();
    const QBrush plain = QApplication::palette().brush(QPalette::Window);
    QBrush brush = plain;
    if (number > 0) {
        // The column's tiles are the area's pattern, lightened so that the titles stay readable.
        QPixmap tile(dataPath(QStringLiteral("Res/BackGrounds/%1.bmp").arg(number)));
        if (!tile.isNull()) {
            QPainter painter(&tile);
            // White at alpha 150 of 255 is laid over the tile.
            painter.fillRect(tile.rect(), QColor(255, 255, 255, 150));
            painter.end();
            brush = QBrush(tile);
        }
    }
    palette.setBrush(QPalette::Window, brush);
    panelWidget->setPalette(palette);
}

// Only schedules repaints; no palette or layout changes are made.
void Form_VTXMain::RefreshPanels() {
    Strings::Trace(QStringLiteral("RefreshPanels"));
    for (QWidget *widget : {static_cast<QWidget *>(lblOutput), static_cast<QWidget *>(lblRes),
                            static_cast<QWidget *>(tvRes), picMain, picTop, picBot})
        widget->update();
}

void Form_VTXMain::setBackground(const QString &pattern, bool onSourceWindow) {
    m_backgroundPattern = pattern;
    m_backgroundOnSource = onSourceWindow;
    // Stores both settings first, since the background and the script formatting below read them.
    SetWorkspaceBackground(true);
    Form_FormatObj_DoApplyFormattingToScript();
}

void Form_VTXMain::Form_FormatObj_DoApplyFormattingToScript() {
    Strings::Trace(QStringLiteral("Form_FormatObj_DoApplyFormattingToScript"));
    // Each script window is reformatted, then the area and panel backgrounds are redrawn.
    for (Form_Script *script : scripts())
        script->ApplyFormatting();
    SetWorkspaceBackground(true);
}

void Form_VTXMain::Form_FormatObj_DoApplyFormattingToOutputWindow() {
    Strings::Trace(QStringLiteral("Form_FormatObj_DoApplyFormattingToOutputWindow"));
    FormatText::ApplyToView(txtOutputWindow, FormatText::kOutputWindow);
    SetWorkspaceBackground(true);
    // Subscribers registered with watchFormats are told after the output window and backgrounds
    // are updated.
    emit formatsChanged();
}

// ---- window arrangement ----

void Form_VTXMain::tileSubWindows(Qt::Orientation orientation) {
    QList<QMdiSubWindow *> windows;
    // Minimized and hidden windows keep their place; only the others share the viewport.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (!window->isMinimized() && window->isVisible())
            windows << window;
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = windows.at(i);
        window->showNormal();
        // Tile Horizontal stacks the windows in rows; Tile Vertical sets them side by side.
        if (orientation == Qt::Horizontal) {
            const int height = area.height() / count;
            // The last window takes the remainder: a 500-pixel height and 3 windows give rows of
            // 166, 166 and 168.
            window->setGeometry(0, i * height, area.width(), i == count - 1 ? area.height() - i * height : height);
        } else {
            const int width = area.width() / count;
            window->setGeometry(i * width, 0, i == count - 1 ? area.width() - i * width : width, area.height());
        }
    }
}

void Form_VTXMain::arrangeIcons() {
    const QRect area = m_mdiArea->viewport()->rect();
    int x = 0;
    // Minimized windows are laid out from the bottom-left corner, row by row upwards.
    int y = area.bottom();
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        // A window that would pass the right edge starts a new row, raised by its own height; the
        // first window of a row never wraps.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        // bottom() is height minus 1, so the +1 puts a window's lower edge on the last row of
        // pixels: with height 400 and a 30-pixel window, y is 370.
        window->move(x, y - size.height() + 1);
        x += size.width();
    }
}
