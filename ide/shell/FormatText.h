// FormatText.h - the category list: the fonts and colours of the IDE's text windows.
//
// One format category per kind of window ("Source Window", "Output Window", "Download Window"),
// each holding named format elements with a font and two colours. The script editor draws its
// text from "Text" and each kind of token from its own element ("Keyword", "Comment", ...); the
// output window and the download window's view use "Text" only. The list lives in memory for the
// whole run and is stored under the CategoryList key (Registry.h).
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// One format, in the stored field order. Colours are red + 256 × green + 65536 × blue.
struct FontInfo {
    QString name;
    qint32 size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qint32 backColour = 0;
    qint32 foreColour = 0;

    bool operator==(const FontInfo &) const = default;
};

struct FormatElement {
    QString name;
    FontInfo font;
};

struct FormatCategory {
    QString name;
    QList<FormatElement> elements;   // element j (1-based) is elements[j - 1]
};

namespace FormatText {

// The names the IDE addresses.
inline const QString kSourceWindow = QStringLiteral("Source Window");
inline const QString kOutputWindow = QStringLiteral("Output Window");
inline const QString kDownloadWindow = QStringLiteral("Download Window");
inline const QString kText = QStringLiteral("Text");

// The elements of "Source Window" that colour one kind of token each. They share the font of
// "Text" (the format dialog keeps them in step) and have colours of their own.
const QStringList &TokenElementNames();

// Limits of a stored list: larger counts are cut to these.
constexpr qint32 kMaxCategories = 64;
constexpr qint32 kMaxElements = 64;
// The font sizes a format may have; others fall back to the default size.
constexpr qint32 kMinFontSize = 1;
constexpr qint32 kMaxFontSize = 200;

// ---- the list ----
void CreateCategoryList(qint32 n);
qint32 GetCategoryListSize();
QList<FormatCategory> GetCategoryList();
// Category i (1-based), or an empty category when i is out of range.
FormatCategory GetCategoryFromList(qint32 i);
// Category i gets the name and m empty elements; false when i is out of range.
bool CreateCategory(const QString &name, qint32 i, qint32 m);
// Element j of the first category of that name holding at least j elements; false when none does.
bool CreateSubCategory(const QString &category, const QString &element, qint32 j, const FontInfo &font);
// The element of the first category of that name; false when the category is missing or that
// first category lacks the element.
bool GetSubCatgory(const QString &category, const QString &element, FontInfo &font);
bool UpdateSubCategory(const QString &category, const QString &element, const FontInfo &font);
// The element names of the first category of that name, in order.
QStringList ElementNames(const QString &category);

// The three default categories: "Source Window" with "Text" and the token elements, "Output Window"
// and "Download Window" with "Text".
void CreateDefaultCategories();
// The default format of an element ("Text"'s for a name the defaults do not hold).
FontInfo DefaultFontInfo(const QString &category, const QString &element);

// ---- stored list ----
void RegistryOpSaveCategoryList();
// Reads the stored list; false when nothing is stored (a count of 0 or less). Counts are cut to the
// limits above and to the entries actually stored; a category without a name is skipped (its key
// would be the list's own).
bool RegistryOpRestoreCategoryList();
// The load step: restores the list, or creates and stores the defaults when nothing is stored;
// a stored list that lacks one of the three named categories gets its default and is stored.
void RestoreOrCreateCategories();

// ---- font names for the format dialog ----
// What the platform reports about a font family.
struct FontDescription {
    QString faceName;
    int charSet = 0;   // 0: the ANSI (Latin) character set
};
constexpr int kTrueTypeFontType = 4;
void EnumFontFamProcReset();
// Collects a scalable Latin family; always asks to continue.
bool EnumFontFamProc(const FontDescription &font, int fontType);
qint32 EnumFontFamProcGetSize();
QString EnumFontFamProcGet(qint32 i);
// Reset, then one EnumFontFamProc call per family the platform offers.
void EnumerateFontFamilies();

// ---- applying ----
// The format an element is drawn with: its stored values, with the default's in place of a missing
// element, an empty font name, a size outside the limits or a colour that is no colour.
FontInfo EffectiveFontInfo(const QString &category, const QString &element = kText);
QFont FontFromInfo(const FontInfo &font);
QColor ColourFromValue(qint32 value);
qint32 ValueFromColour(const QColor &colour);
// The family the platform draws for a font name (differs when that family is not installed).
QString SubstituteFamily(const QString &name);
// Formats a text view (QsciScintilla without a lexer, QPlainTextEdit, QTextEdit or any widget) with
// the category's "Text": font, text colour and background. Text the view holds follows at once.
void ApplyToView(QWidget *view, const QString &category);
void ApplyFontInfo(QWidget *view, const FontInfo &font);

// ---- background patterns ----
// 0 for "None", else the number in the last two characters ("Pattern 7" gives 7); 0 when invalid.
int PatternNumber(const QString &pattern);
// The colour that covers most of a pattern tile; invalid for "None" or a missing tile.
QColor PatternPaperColour(const QString &pattern);

} // namespace FormatText
