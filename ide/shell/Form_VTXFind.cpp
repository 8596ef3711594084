// Form_VTXFind.cpp - the Find dialog.
#include "Form_VTXFind.h"

#include "Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Editable but NoInsert, so pressing Enter never adds to the list. The lists change only through
// AddFindHistory and AddReplaceHistory.
QComboBox *historyCombo(const QString &name, QWidget *parent) {
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(28);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent) {
    auto *push = new QPushButton(text, parent);
    push->setObjectName(name);
    // With auto-default off on every button, only cmdFindNext, made the default below, answers
    // Enter.
    push->setAutoDefault(false);
    return push;
}

} // namespace

Form_VTXFind::Form_VTXFind(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form_VTXFind"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    lblFindWhat = new QLabel(QStringLiteral("Fi&nd what:"), this);
    lblFindWhat->setObjectName(QStringLiteral("lblFindWhat"));
    cboFindWhat = historyCombo(QStringLiteral("cboFindWhat"), this);
    cboFindWhat->setAccessibleName(QStringLiteral("Find what:"));
    lblFindWhat->setBuddy(cboFindWhat);
    lblReplace = new QLabel(QStringLiteral("Replace wi&th:"), this);
    lblReplace->setObjectName(QStringLiteral("lblReplace"));
    cboReplaceWith = historyCombo(QStringLiteral("cboReplaceWith"), this);
    cboReplaceWith->setAccessibleName(QStringLiteral("Replace with:"));
    lblReplace->setBuddy(cboReplaceWith);

    const char *options[3] = {"Matc&h Case", "Find &Whole Words Only", "Find in Se&lection Only"};
    auto *optionBox = new QVBoxLayout;
    optionBox->setSpacing(4);
    for (int i = 0; i < 3; ++i) {
        chkOption[i] = new QCheckBox(QString::fromLatin1(options[i]), this);
        chkOption[i]->setObjectName(QStringLiteral("chkOption(%1)").arg(i));
        optionBox->addWidget(chkOption[i]);
    }
    // clicked fires only on user action, not on setChecked. The setters below update both the
    // field and the box.
    connect(chkOption[0], &QCheckBox::clicked, this, [this](bool on) { m_matchCase = on; });
    connect(chkOption[1], &QCheckBox::clicked, this, [this](bool on) { m_wholeWord = on; });
    connect(chkOption[2], &QCheckBox::clicked, this, [this](bool on) { m_selectionOnly = on; });

    cmdFindNext = button(QStringLiteral("cmdFindNext"), QStringLiteral("&Find Next"), this);
    cmdFindNext->setDefault(true);
    cmdReplace = button(QStringLiteral("cmdReplace"), QStringLiteral("&Replace..."), this);
    cmdReplaceAll = button(QStringLiteral("cmdReplaceAll"), QStringLiteral("Replace &All"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    connect(cmdFindNext, &QPushButton::clicked, this, &Form_VTXFind::FindNext);
    connect(cmdReplace, &QPushButton::clicked, this, &Form_VTXFind::Replace);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &Form_VTXFind::ReplaceAll);
    // Hides instead of closing, so the text, options and history stay for the next time the dialog
    // is shown.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::hide);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(cmdFindNext);
    buttons->addWidget(cmdReplace);
    buttons->addWidget(cmdReplaceAll);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(lblFindWhat, 0, 0);
    grid->addWidget(cboFindWhat, 0, 1);
    grid->addWidget(lblReplace, 1, 0);
    grid->addWidget(cboReplaceWith, 1, 1);
    grid->addLayout(optionBox, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->addLayout(buttons, 0, 2, 4, 1);
    // The dialog's size follows the layout, so it shrinks when applyMode hides the replace row.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(cboFindWhat, cboReplaceWith);
    setTabOrder(cboReplaceWith, chkOption[0]);
    setTabOrder(chkOption[0], chkOption[1]);
    setTabOrder(chkOption[1], chkOption[2]);
    setTabOrder(chkOption[2], cmdFindNext);
    setTabOrder(cmdFindNext, cmdReplace);
    setTabOrder(cmdReplace, cmdReplaceAll);
    setTabOrder(cmdReplaceAll, cmdCancel);
    applyMode();
}

void Form_VTXFind::setMode(qint32 mode) {
    m_mode = mode;
    applyMode();
}

void Form_VTXFind::applyMode() {
    // Only mode 1 shows the Replace row and its buttons. Every other mode hides them.
    const bool replace = m_mode == 1;
    cmdReplace->setText(m_mode != 0 ? QStringLiteral("&Replace") : QStringLiteral("&Replace..."));
    for (QWidget *widget : {static_cast<QWidget *>(lblReplace), static_cast<QWidget *>(cboReplaceWith),
                            static_cast<QWidget *>(cmdReplace), static_cast<QWidget *>(cmdReplaceAll)})
        widget->setVisible(replace);
}

// Takes effect at the next new entry, which trims the list.
void Form_VTXFind::setMaxHistorySize(qint32 size) { m_maxHistorySize = size; }

QString Form_VTXFind::FindHistory(qint32 index) const {
    // Index 1 is the newest entry. 0, negative numbers and indexes past the end give an empty
    // text.
    return index >= 1 && index <= m_findHistory.size() ? m_findHistory.at(index - 1) : QString();
}

// For example, with [a,b,c] and limit 3: adding "a" changes nothing, adding "c" swaps to give
// [c,b,a], and adding "d" gives [d,a,b,c] and then [d,a,b]. Matching is exact and case-sensitive.
// A limit under 1 leaves the list alone.
void Form_VTXFind::AddToHistory(QStringList &history, const QString &text, qint32 limit) {
    if (limit < 1)
        return;
    const qsizetype at = history.indexOf(text);
    if (at == 0)
        return;
    if (at > 0) {
        // The newest entry and the text change places; the entries between keep theirs.
        history.swapItemsAt(0, at);
        return;
    }
    history.prepend(text);
    while (history.size() > limit)
        history.removeLast();
}

void Form_VTXFind::refillFindList() {
    // clear() would wipe the edit text, so the text is saved and restored. Index -1 stops the
    // newest entry from replacing what the user typed.
    const QString shown = cboFindWhat->currentText();
    cboFindWhat->clear();
    cboFindWhat->addItems(m_findHistory);
    cboFindWhat->setCurrentIndex(-1);
    cboFindWhat->setEditText(shown);
}

void Form_VTXFind::AddFindHistory(const QString &sText) {
    Strings::Trace(QStringLiteral("AddFindHistory"));
    AddToHistory(m_findHistory, sText, m_maxHistorySize);
    refillFindList();
}

void Form_VTXFind::AddReplaceHistory(const QString &sText) {
    Strings::Trace(QStringLiteral("AddReplaceHistory"));
    AddToHistory(m_replaceHistory, sText, m_maxHistorySize);
    // Unlike the find list, the replace field is left empty after the list is refilled.
    cboReplaceWith->clear();
    cboReplaceWith->addItems(m_replaceHistory);
    cboReplaceWith->setCurrentIndex(-1);
    cboReplaceWith->setEditText(QString());
}

QString Form_VTXFind::FindWhat() const { return cboFindWhat->currentText(); }
void Form_VTXFind::setFindWhat(const QString &text) { cboFindWhat->setEditText(text); }
QString Form_VTXFind::ReplaceWith() const { return cboReplaceWith->currentText(); }
void Form_VTXFind::setReplaceWith(const QString &text) { cboReplaceWith->setEditText(text); }

void Form_VTXFind::setMatchCase(bool on) {
    m_matchCase = on;
    chkOption[0]->setChecked(on);
}

void Form_VTXFind::setWholeWord(bool on) {
    m_wholeWord = on;
    chkOption[1]->setChecked(on);
}

void Form_VTXFind::setSelectionOnly(bool on) {
    m_selectionOnly = on;
    chkOption[2]->setChecked(on);
}

// Starts at 1, adds 2 for whole words and 4 for match case. Both options give 7, and neither gives
// 1.
qint32 Form_VTXFind::eOptions() const { return 1 + (m_wholeWord ? 2 : 0) + (m_matchCase ? 4 : 0); }

void Form_VTXFind::FindNext() {
    Strings::Trace(QStringLiteral("cmdFindNext_Click"));
    emit DoFind(FindWhat(), eOptions(), true, m_selectionOnly);
}

void Form_VTXFind::Replace() {
    Strings::Trace(QStringLiteral("cmdReplace_Click"));
    // The last argument is the only difference from ReplaceAll.
    emit DoReplace(FindWhat(), ReplaceWith(), eOptions(), true, m_selectionOnly, false);
}

void Form_VTXFind::ReplaceAll() {
    Strings::Trace(QStringLiteral("cmdReplaceAll_Click"));
    emit DoReplace(FindWhat(), ReplaceWith(), eOptions(), true, m_selectionOnly, true);
}

void Form_VTXFind::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_placed)
        return;
    // The first showing centres the dialog on the screen; later ones keep where the user put it.
    m_placed = true;
    // Centred on the parent's screen, or on the primary screen when there is no parent.
    if (QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}
