// ScriptInsight.cpp - diagnostics while typing, hover and the model behind the navigation commands.
#include "ScriptInsight.h"

#include "EngineLock.h"
#include "IntrinsicHelp.h"

#include <Qsci/qsciscintilla.h>

#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QtConcurrent/QtConcurrentRun>

#include <string_view>

namespace {

// The squiggle under an error. Indicator 8 is the run's error box (Form_Script).
constexpr int kDiagnosticIndicator = 9;
// How long the mouse rests before the tool tip shows.
constexpr int kDwellMs = 500;

QString qs(const std::string &text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::function<bool()> &checkAvailability() {
    static std::function<bool()> available;
    return available;
}

} // namespace

void ScriptInsight::SetCheckAvailable(std::function<bool()> available) { checkAvailability() = std::move(available); }

bool ScriptInsight::checkAvailable() { return checkAvailability() && checkAvailability()(); }

// On a worker, or here for a command. The check runs only when the engine is free now: a command
// under way, or one that holds the lock, leaves the model with the scanner's errors.
ScriptInsight::Result ScriptInsight::analyse(const QByteArray &text, bool mayCheck) {
    const std::string_view source(text.constData(), static_cast<std::size_t>(text.size()));
    vtxhost::AnalyseOptions options;
    std::unique_lock<std::mutex> engine(EngineLock::Mutex(), std::defer_lock);
    options.check = mayCheck && !EngineLock::CommandUnderWay() && engine.try_lock() && !EngineLock::CommandUnderWay();
    Result result;
    result.checked = options.check;
    result.model = std::make_shared<const vtxhost::ScriptModel>(vtxhost::ScriptModel::analyse(source, options));
    return result;
}

ScriptInsight::ScriptInsight(QsciScintilla *editor) : QObject(editor), m_editor(editor) {
    setObjectName(QStringLiteral("ScriptInsight"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrAnalyse"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDefaultDelayMs);
    connect(m_timer, &QTimer::timeout, this, &ScriptInsight::analyseNow);
    m_watcher = new QFutureWatcher<Result>(this);
    connect(m_watcher, &QFutureWatcher<Result>::finished, this, &ScriptInsight::analysisFinished);

    m_editor->indicatorDefine(QsciScintilla::SquiggleIndicator, kDiagnosticIndicator);
    m_editor->setIndicatorForegroundColor(QColor(0xe0, 0x10, 0x10), kDiagnosticIndicator);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, kDwellMs);
    connect(m_editor, &QsciScintilla::textChanged, this, &ScriptInsight::textChanged);
    connect(m_editor, &QsciScintillaBase::SCN_DWELLSTART, this, &ScriptInsight::showHover);
    connect(m_editor, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
    m_viewport = m_editor->viewport();
    m_viewport->installEventFilter(this);
    // The text the window starts with is analysed too.
    m_timer->start();
}

ScriptInsight::~ScriptInsight() {
    // No analysis outlives its window: one still running uses the engine, which the program's
    // exit unloads (a wait of one analysis at most, tens of milliseconds).
    m_watcher->disconnect(this);
    m_watcher->waitForFinished();
}

int ScriptInsight::delay() const { return m_timer->interval(); }

void ScriptInsight::setDelay(int milliseconds) { m_timer->setInterval(milliseconds); }

void ScriptInsight::textChanged() {
    ++m_revision;
    m_timer->start();
}

QByteArray ScriptInsight::editorBytes() const {
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto *text = reinterpret_cast<const char *>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return text ? QByteArray(text, static_cast<qsizetype>(length)) : QByteArray();
}

bool ScriptInsight::tooLong() const {
    return m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) > kLargestAnalysed;
}

// Drops the model and its underlines (the text has become too long to analyse).
void ScriptInsight::forget() {
    m_model.reset();
    m_checked = false;
    m_modelRevision = m_revision;
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kDiagnosticIndicator);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0L,
                            m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    emit analysed();
}

void ScriptInsight::analyseNow() {
    m_timer->stop();
    if (tooLong()) {
        forget();
        return;
    }
    if (m_runningRevision != 0) {
        m_again = true;   // one analysis at a time; the newest text follows this one
        return;
    }
    m_runningRevision = m_revision;
    m_watcher->setFuture(QtConcurrent::run([text = editorBytes(), check = checkAvailable()] { return analyse(text, check); }));
}

void ScriptInsight::analysisFinished() {
    const quint64 revision = std::exchange(m_runningRevision, 0);
    const bool again = std::exchange(m_again, false);
    if (!m_watcher->future().isValid() || m_watcher->future().resultCount() == 0)
        return;
    Result result = m_watcher->result();
    if (revision == m_revision)
        apply(std::move(result), revision);
    else if (again && !m_timer->isActive())
        analyseNow();   // asked for while this ran; the pause has already passed
}

ScriptInsight::Model ScriptInsight::currentModel() {
    if (tooLong())
        forget();
    else if (!m_model || isStale())
        apply(analyse(editorBytes(), checkAvailable()), m_revision);
    return m_model;
}

void ScriptInsight::apply(Result result, quint64 revision) {
    if (revision < m_modelRevision || (revision == m_modelRevision && m_model && m_checked >= result.checked))
        return;   // a newer one (or as new and as checked) is shown already
    m_model = std::move(result.model);
    m_checked = result.checked;
    m_modelRevision = revision;
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kDiagnosticIndicator);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0L, length);
    const std::vector<vtxhost::Diagnostic> &diagnostics = m_model->diagnostics();
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
        const vtxhost::SourceRange &range = diagnostics[i].range;
        if (range.line < 1 || range.line > m_editor->lines())
            continue;
        const long lineStart = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, range.line - 1);
        const long lineEnd = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, range.line - 1);
        long start = positionOf(range.line, range.column);
        // An error after the last character of its line (a missing ';') underlines that character.
        if (start >= lineEnd)
            start = qMax(lineStart, lineEnd - 1);
        const long end = qMin(lineEnd, start + qMax(1, range.length));
        if (end <= start)
            continue;   // an empty line: listed, nothing to underline
        // The value names the diagnostic, so the tool tip finds it after the text around it moved.
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORVALUE, static_cast<unsigned long>(i + 1));
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, end - start);
    }
    emit analysed();
}

// ---- places ----

long ScriptInsight::positionOf(int line, int column) const {
    const int target = qBound(1, line, qMax(1, m_editor->lines())) - 1;
    const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, target);
    const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, target);
    return qBound(start, start + qMax(0, column - 1), end);
}

std::pair<int, int> ScriptInsight::placeOf(long position) const {
    const long line = m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
    const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    return {static_cast<int>(line) + 1, static_cast<int>(position - start) + 1};
}

void ScriptInsight::select(const vtxhost::SourceRange &range) {
    const long start = positionOf(range.line, range.column);
    const long end = start + qMax(0, range.length);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, end, start);
    m_editor->ensureLineVisible(range.line - 1);
    m_editor->setFocus();
}

int ScriptInsight::symbolAt(const Model &model, long position) const {
    if (!model)
        return -1;
    const auto [line, column] = placeOf(position);
    int symbol = model->symbolAt(line, column);
    // The caret just after a name (where it stands after typing it) counts as on the name.
    if (symbol < 0 && column > 1)
        symbol = model->symbolAt(line, column - 1);
    return symbol;
}

QList<std::pair<long, long>> ScriptInsight::underlined() const {
    QList<std::pair<long, long>> ranges;
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    long at = 0;
    while (at < length) {
        const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, kDiagnosticIndicator, at);
        if (m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kDiagnosticIndicator, at) != 0)
            ranges.append({at, end});
        if (end <= at)
            break;
        at = end;
    }
    return ranges;
}

// ---- hover ----

QString ScriptInsight::hoverText(long position) {
    if (position < 0)
        return {};
    if (m_model) {
        const long value = m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kDiagnosticIndicator, position);
        const std::vector<vtxhost::Diagnostic> &diagnostics = m_model->diagnostics();
        if (value > 0 && static_cast<std::size_t>(value) <= diagnostics.size())
            return qs(diagnostics[static_cast<std::size_t>(value) - 1].message);
    }
    const Model model = currentModel();
    const int symbol = symbolAt(model, position);
    if (symbol >= 0)
        return qs(model->symbols()[static_cast<std::size_t>(symbol)].declarationText);
    const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, position, true);
    const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, position, true);
    if (end <= start)
        return {};
    QByteArray word(static_cast<qsizetype>(end - start), '\0');
    m_editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, word.data());
    if (const IntrinsicEntry *entry = IntrinsicHelp::Find(QString::fromLatin1(word)))
        return IntrinsicHelp::CallTip(*entry);
    return {};
}

void ScriptInsight::showHover(int position, int x, int y) {
    const QString text = hoverText(position);
    if (!text.isEmpty())
        QToolTip::showText(m_editor->viewport()->mapToGlobal(QPoint(x, y)), text, m_editor->viewport());
}

bool ScriptInsight::eventFilter(QObject *watched, QEvent *event) {
    // The type first: events reach the filter while the editor is being destroyed.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_viewport) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
            const QPoint at = mouse->position().toPoint();
            const long position = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE,
                                                          static_cast<unsigned long>(at.x()), static_cast<long>(at.y()));
            // After the editor has placed the caret at the click, which it does once this returns.
            if (position >= 0)
                QMetaObject::invokeMethod(this, [this, position] { emit definitionRequested(position); },
                                          Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- completion ----

QStringList ScriptInsight::namesVisibleAt(long position) const {
    QStringList names;
    if (!m_model)
        return names;
    const auto [line, column] = placeOf(position);
    for (const int symbol : m_model->visibleAt(line, column))
        names << qs(m_model->symbols()[static_cast<std::size_t>(symbol)].name);
    return names;
}

QString ScriptInsight::functionCallTip(const QString &name) const {
    if (!m_model)
        return {};
    const std::string wanted = name.toStdString();
    for (const vtxhost::Symbol &symbol : m_model->symbols())
        if (symbol.kind == vtxhost::SymbolKind::Function && symbol.name == wanted)
            return qs(symbol.declarationText);
    return {};
}
