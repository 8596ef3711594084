// ScriptInsight.h - what the script model knows about one editor's text, kept current while the
// user types: the errors underlined where they are, their message (or a name's declaration, or an
// intrinsic's call form) as a tool tip where the mouse rests, and the model for the commands that
// navigate and rename.
//
// The errors come from the engine's check, which needs the engine to itself: it runs only while
// the engine is free (EngineLock.h); a model made while a command held the engine has only the
// scanner's errors and isChecked() is false until the text is analysed again.
//
// The text is analysed on a worker once typing has paused for delay() milliseconds; every change
// bumps a revision, and a result computed for an older revision is dropped, so what is shown never
// belongs to text that has changed since. A command that needs the model of the text as it stands
// (going to a definition, renaming) gets it from currentModel(), which analyses at once when the
// last result is stale: the model costs milliseconds even for long scripts.
#pragma once

#include "ScriptModel.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QTimer;
class QsciScintilla;

class ScriptInsight : public QObject {
    Q_OBJECT
public:
    using Model = std::shared_ptr<const vtxhost::ScriptModel>;

    // Pause after the last change before the text is analysed.
    static constexpr int kDefaultDelayMs = 500;
    // Longer texts are not analysed: four times the largest script a module loads (an interpreter
    // block holds 250,000 bytes), so that a huge file opened by mistake costs no analysis per pause.
    static constexpr long kLargestAnalysed = 1000000;

    explicit ScriptInsight(QsciScintilla *editor);
    ~ScriptInsight() override;

    QsciScintilla *editor() const { return m_editor; }
    int delay() const;
    void setDelay(int milliseconds);

    // The last model analysed, possibly of an older revision of the text; null before the first.
    Model model() const { return m_model; }
    // True while the text has changed since model() was analysed.
    bool isStale() const { return m_modelRevision != m_revision; }
    // False when the engine was in use as model() was made (the check's errors are missing).
    bool isChecked() const { return m_checked; }
    // Whether the engine's library is there to check with (the main window's answer; none: no).
    static void SetCheckAvailable(std::function<bool()> available);
    // The model of the text as it stands now (analysed here when the last one is stale); null for
    // a text longer than kLargestAnalysed.
    Model currentModel();

    // ---- places: the model's 1-based line and byte column against the editor's byte positions ----
    long positionOf(int line, int column) const;
    std::pair<int, int> placeOf(long position) const;
    // Selects a range of the model (the name at a declaration) and shows it.
    void select(const vtxhost::SourceRange &range);

    // The symbol at a byte position of the current text, or -1.
    int symbolAt(const Model &model, long position) const;
    // What the tool tip says at a byte position: the errors there, else the declaration of the
    // name, else the call form and description of an intrinsic or module function; empty for none.
    QString hoverText(long position);
    // The underlined ranges, as byte positions [start, end).
    QList<std::pair<long, long>> underlined() const;

    // The names visible at a byte position (for completion) and a call tip for a function of the
    // script ("int add(int a, int b)"), empty when the script declares no function of that name.
    QStringList namesVisibleAt(long position) const;
    QString functionCallTip(const QString &name) const;

public slots:
    // Starts an analysis now instead of after the pause.
    void analyseNow();

signals:
    // A new model has been applied (underlines drawn).
    void analysed();
    // Ctrl+click on a name: go to its definition.
    void definitionRequested(long position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textChanged();
    struct Result {
        Model model;
        bool checked = false;
    };
    static Result analyse(const QByteArray &text, bool mayCheck);
    static bool checkAvailable();
    void analysisFinished();
    void apply(Result result, quint64 revision);
    void showHover(int position, int x, int y);
    QByteArray editorBytes() const;
    bool tooLong() const;
    void forget();

    QsciScintilla *m_editor;
    QObject *m_viewport;
    QTimer *m_timer;
    QFutureWatcher<Result> *m_watcher;
    quint64 m_revision = 1;           // of the editor's text: one more for each change
    quint64 m_modelRevision = 0;      // of the text m_model was made from
    quint64 m_runningRevision = 0;    // of the analysis on the worker, 0 when none runs
    bool m_again = false;             // the text changed while the worker ran: analyse once more
    Model m_model;
    bool m_checked = false;
};
