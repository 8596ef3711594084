// Form_Stats.cpp - the statistics window.
#include "Form_Stats.h"

#include "Icons.h"
#include "LocalRun.h"
#include "Strings.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// The chart's rows, top to bottom: label before the number, the figure they show.
struct ChartRow {
    // Text put before the number in the bar set's legend label, for example "Stack Memory: 512
    // bytes".
    const char *label;
    // A pointer to a member, so that ShowStatistics reads each row's figure from m_statistics with
    // one loop.
    qint32 vtxhost::MemoryStatistics::*value;
};
constexpr ChartRow kRows[4] = {
    {"Global Memory: ", &vtxhost::MemoryStatistics::global},
    {"Stack Memory: ", &vtxhost::MemoryStatistics::stack},
    {"Low Memory: ", &vtxhost::MemoryStatistics::low},
    {"Token Memory: ", &vtxhost::MemoryStatistics::token},
};

const QColor kRowColours[4] = {QColor(0x3b, 0x6e, 0xa5), QColor(0x5f, 0xa5, 0x5a), QColor(0xe0, 0x9f, 0x3e),
                               QColor(0xb8, 0x4a, 0x62)};

// A read-only line edit with no frame and a transparent base, so it reads like a bold label. It
// can still take focus and its text can be selected. The caller gives its fixed width in
// ShowStatistics.
QLineEdit *figureBox(const QString &name, const QString &accessibleName, QWidget *parent) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setFocusPolicy(Qt::StrongFocus);   // Tab reaches each figure, so a screen reader can read it
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    box->setPalette(palette);
    return box;
}

// The name of the script a built file came from: test.scir was built from test.sc.
QString sourceName(const QString &builtFile) {
    // Only the file name is kept; the folder is dropped. Chopping two characters turns "test.scir"
    // into "test.sc", and any other name is returned as it is.
    QString name = QFileInfo(builtFile).fileName();
    if (name.endsWith(QLatin1String(".scir")))
        name.chop(2);
    return name;
}

} // namespace

// The constructor builds the figure boxes and chart, then calls ShowStatistics before
// ComputeStatistics. The first call fills the boxes and bars with the starting figures so the
// window is complete at once. The second asks the engine, whose answer may come later or wait
// until the engine is free.
Form_Stats::Form_Stats(LocalRun *engine, const QString &builtFile, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_fileName(builtFile) {
    setObjectName(QStringLiteral("Form_Stats"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Statistics"));
    setWindowIcon(Icons::get(QStringLiteral("Statistics")));

    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    txtConstants = figureBox(QStringLiteral("txtConstants"), QStringLiteral("No. Of Constants"), CoolBar1);
    txtIdentifiers = figureBox(QStringLiteral("txtIdentifiers"), QStringLiteral("No. Of Identifiers"), CoolBar1);
    txtTokens = figureBox(QStringLiteral("txtTokens"), QStringLiteral("No. Of Tokens"), CoolBar1);
    txtKeywords = figureBox(QStringLiteral("txtKeywords"), QStringLiteral("No. Of Keywords"), CoolBar1);
    txtLines = figureBox(QStringLiteral("txtLines"), QStringLiteral("No. Of Lines"), CoolBar1);
    txtTotalMemUse = figureBox(QStringLiteral("txtTotalMemUse"), QStringLiteral("Total Memory Usage"), CoolBar1);
    lblRefresh = new QLabel(CoolBar1);
    lblRefresh->setObjectName(QStringLiteral("lblRefresh"));
    lblRefresh->setAccessibleName(QStringLiteral("Refresh state"));
    lblRefresh->setWordWrap(true);
    lblRefresh->setStyleSheet(QStringLiteral("QLabel { color: #a01010; }"));
    lblRefresh->hide();

    // Five figures in the first row, the total (and a note when the figures are old) in the second.
    auto *rows = new QVBoxLayout(CoolBar1);
    rows->setContentsMargins(8, 6, 8, 4);
    rows->setSpacing(2);
    auto *first = new QHBoxLayout();
    first->setSpacing(18);
    for (QLineEdit *box : {txtConstants, txtIdentifiers, txtTokens, txtKeywords, txtLines})
        first->addWidget(box);
    first->addStretch(1);
    auto *second = new QHBoxLayout();
    second->setSpacing(12);
    second->addWidget(txtTotalMemUse);
    second->addWidget(lblRefresh, 1);
    second->addStretch(0);
    rows->addLayout(first);
    rows->addLayout(second);

    // Four bar sets with one value each share a single category. Each row is therefore a coloured
    // bar and a legend entry of its own, and the legend label carries the number.
    m_chart = new QChart();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignRight);
    auto *series = new QBarSeries(m_chart);
    for (int row = 0; row < 4; ++row) {
        m_rows[row] = new QBarSet(QString(), series);
        m_rows[row]->setColor(kRowColours[row]);
        // Each set gets one value now, so ShowStatistics can replace index 0 without checking.
        m_rows[row]->append(0);
        series->append(m_rows[row]);
    }
    m_chart->addSeries(series);
    auto *categories = new QBarCategoryAxis(m_chart);
    categories->append(QStringLiteral("Interpreter memory"));
    m_chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    m_valueAxis = new QValueAxis(m_chart);
    // Integer tick labels, since the figures are whole byte counts.
    m_valueAxis->setLabelFormat(QStringLiteral("%d"));
    m_valueAxis->setTitleText(QStringLiteral("bytes"));
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    series->attachAxis(m_valueAxis);

    MSChart1 = new QChartView(m_chart, this);
    MSChart1->setObjectName(QStringLiteral("MSChart1"));
    MSChart1->setAccessibleName(QStringLiteral("Memory chart"));
    MSChart1->setRenderHint(QPainter::Antialiasing);
    MSChart1->setFocusPolicy(Qt::ClickFocus);
    MSChart1->setMinimumSize(320, 220);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CoolBar1);
    layout->addWidget(MSChart1, 1);
    setFocusPolicy(Qt::StrongFocus);

    ShowStatistics();
    ComputeStatistics();
}

QString Form_Stats::refreshNote() const { return lblRefresh->isHidden() ? QString() : lblRefresh->text(); }

void Form_Stats::setNote(const QString &text) {
    lblRefresh->setText(text);
    lblRefresh->setToolTip(text);
    lblRefresh->setVisible(!text.isEmpty());
}

// Clears m_refreshed until the engine answers. The callback goes through a QPointer because the
// window deletes itself on close and may be gone by then. If m_engine is null nothing is asked,
// and m_refreshed keeps its old value.
void Form_Stats::ComputeStatistics() {
    Strings::Trace(QStringLiteral("ComputeStatistics"));
    if (!m_engine)
        return;
    m_refreshed = false;
    const QPointer<Form_Stats> self = this;
    const bool started = m_engine->inspect(m_fileName, this, [self](const EngineResult &result) {
        if (self)
            self->computed(result);
    });
    // A false return from inspect means the request was queued behind a running command. The note
    // stays until computed replaces or clears it.
    if (!started)
        setNote(QStringLiteral("Waiting for the running command to end; the figures are read then."));
}

// On success the figures are stored and shown, and the note is cleared. On failure the old figures
// stay on screen. The reason is the engine's script error when there is one, else its failure
// text, else a fixed phrase. m_everComputed picks between "Not refreshed" and "No figures".
void Form_Stats::computed(const EngineResult &result) {
    if (result.haveStatistics) {
        m_parameters = result.parameters;
        m_statistics = result.statistics;
        m_refreshed = true;
        m_everComputed = true;
        setNote(QString());
        ShowStatistics();
        emit statisticsComputed(true);
        return;
    }
    QString reason = result.failure;
    // A script error takes precedence over the failure text and is described against the source
    // name, for example test.sc rather than test.scir.
    if (result.error)
        reason = LocalRun::errorMessage(sourceName(m_fileName), *result.error);
    if (reason.isEmpty())
        reason = QStringLiteral("the engine gave no figures");
    setNote(m_everComputed
                ? QStringLiteral("Not refreshed: %1. The figures shown are from the last refresh.").arg(reason)
                : QStringLiteral("No figures: %1.").arg(reason));
    emit statisticsComputed(false);
}

void Form_Stats::ShowStatistics() {
    m_chart->setTitle(QStringLiteral("Script: ") + QFileInfo(m_fileName).fileName());
    qint32 largest = 0;
    for (int row = 0; row < 4; ++row) {
        const qint32 value = m_statistics.*kRows[row].value;
        m_rows[row]->setLabel(QLatin1String(kRows[row].label) + QString::number(value) + QStringLiteral(" bytes"));
        m_rows[row]->replace(0, value);
        largest = qMax(largest, value);
    }
    // A floor of 10 keeps a usable axis when every figure is zero. applyNiceNumbers then widens
    // the ends to round tick values.
    m_valueAxis->setRange(0, qMax(10, largest));
    m_valueAxis->applyNiceNumbers();

    txtConstants->setText(QStringLiteral("No. Of Constants: ") + QString::number(m_parameters.constants));
    txtIdentifiers->setText(QStringLiteral("No. Of Identifiers: ") + QString::number(m_parameters.identifiers));
    txtKeywords->setText(QStringLiteral("No. Of Keywords: ") + QString::number(m_parameters.keywords));
    txtLines->setText(QStringLiteral("No. Of Lines: ") + QString::number(m_parameters.lines));
    // The Tokens box shows tokenBytes, the size of the token memory, not a count of tokens.
    txtTokens->setText(QStringLiteral("No. Of Tokens: ") + QString::number(m_parameters.tokenBytes));
    txtTotalMemUse->setText(QStringLiteral("Total Memory Usage: ") + QString::number(m_statistics.total));
    // Each box as wide as its text, so that the whole figure shows.
    for (QLineEdit *box : {txtConstants, txtIdentifiers, txtKeywords, txtLines, txtTokens, txtTotalMemUse}) {
        // The 8 pixels leave room for the line edit's inner margins. Resetting the cursor to 0
        // keeps the start of the text in view if it is still clipped.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(box->text()) + 8);
        box->setCursorPosition(0);
    }
}

bool Form_Stats::event(QEvent *event) {
    // F5 is the main window's Start Debugging elsewhere: inside this window the refresh keeps it.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F5 &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        // Accepting the ShortcutOverride makes Qt deliver unmodified F5 to keyPressEvent instead
        // of firing the main window's shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void Form_Stats::keyPressEvent(QKeyEvent *event) {
    // F5 reads the figures again from the same built file, wherever the focus is in the window.
    if (event->key() == Qt::Key_F5) {
        Strings::Trace(QStringLiteral("Form_Stats_KeyDown"));
        ComputeStatistics();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
