// FormatText.cpp - the category list, its stored form, the font names and the formatting of views.
#include "FormatText.h"

#include "Form_VTXMain.h"
#include "Registry.h"
#include "Strings.h"

#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace FormatText {

namespace {

// The one category list that every function in this namespace reads and changes; it is created on
// first use and lasts for the whole run.
QList<FormatCategory> &categoryList() {
    static QList<FormatCategory> list;
    return list;
}

// The family names gathered by EnumFontFamProc; EnumFontFamProcReset empties the list, and
// EnumFontFamProcGet reads it by a 0-based index.
QStringList &fontNames() {
    static QStringList names;
    return names;
}

// Every stored setting of the list goes under the current user's root.
constexpr Registry::Root kRoot = Registry::Root::CurrentUser;

// Packs three 0–255 channels into one value, with red in the low byte; for example rgb(0, 0, 198)
// gives 198 × 65536 = 12976128, and ColourFromValue turns that back into (0, 0, 198).
qint32 rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// The text of the default list: Courier New 10, dark blue on white.
FontInfo defaultText() {
    FontInfo font;
    font.name = QStringLiteral("Courier New");
    font.size = 10;
    font.backColour = rgb(255, 255, 255);
    font.foreColour = rgb(0, 0, 198);
    return font;
}

// The token elements of the default "Source Window": "Text"'s font, colours of their own.
struct TokenDefault {
    // Each entry's fore and back are packed colours made by rgb(); the name becomes an element
    // name as it stands.
    const char *name;
    qint32 fore;
    qint32 back;
};
// This order is the order of TokenElementNames, and the order in which the token elements follow
// "Text" in the default "Source Window".
const TokenDefault kTokenDefaults[] = {
    {"Keyword", rgb(128, 0, 96), rgb(255, 255, 255)},
    {"Comment", rgb(0, 128, 0), rgb(255, 255, 255)},
    {"String", rgb(163, 21, 21), rgb(255, 255, 255)},
    {"IFL Function", rgb(170, 85, 0), rgb(255, 255, 255)},
    {"Type", rgb(0, 120, 140), rgb(255, 255, 255)},
    {"Number", rgb(9, 134, 88), rgb(255, 255, 255)},
    {"Character", rgb(200, 60, 0), rgb(255, 255, 255)},
    {"Debug", rgb(140, 70, 0), rgb(255, 240, 200)},
};

// "Text" always comes first; only "Source Window" gets the eight token elements after it. Any
// other name, known or not, gets "Text" alone, and DefaultFontInfo relies on that to fall back.
FormatCategory defaultCategory(const QString &name) {
    FormatCategory category{name, {{kText, defaultText()}}};
    if (name == kSourceWindow) {
        for (const TokenDefault &token : kTokenDefaults) {
            FontInfo font = defaultText();
            font.foreColour = token.fore;
            font.backColour = token.back;
            category.elements.append({QString::fromLatin1(token.name), font});
        }
    }
    return category;
}

// Returns a pointer into the shared list, so it stays usable only until the list is replaced or
// grows. With duplicate names, the first category wins.
FormatCategory *firstCategory(const QString &name) {
    for (FormatCategory &category : categoryList())
        if (category.name == name)
            return &category;
    return nullptr;
}

// Searches only the first category of that name, even if a later category of the same name holds
// the element.
FormatElement *firstElement(const QString &category, const QString &element) {
    FormatCategory *found = firstCategory(category);
    if (!found)
        return nullptr;
    for (FormatElement &candidate : found->elements)
        if (candidate.name == element)
            return &candidate;
    return nullptr;
}

// A packed colour must fit in 24 bits, so a negative value or one above 0xFFFFFF is treated as no
// colour.
bool isColour(qint32 value) { return value >= 0 && value <= 0xFFFFFF; }

// Builds nested registry keys with a backslash between them. For example, the list key plus
// "Source Window" plus "Keyword" gives the key of that element's seven values.
QString subKey(const QString &key, const QString &name) { return key + QLatin1Char('\\') + name; }

} // namespace

const QStringList &TokenElementNames() {
    // Built once, on the first call, from kTokenDefaults in the same order.
    static const QStringList names = [] {
        QStringList list;
        for (const TokenDefault &token : kTokenDefaults)
            list << QString::fromLatin1(token.name);
        return list;
    }();
    return names;
}

// ---- the list ----

void CreateCategoryList(qint32 n) {
    Strings::Trace(QStringLiteral("CreateCategoryList"));
    // Replaces the whole list with n unnamed categories that have no elements. n is clamped to
    // 0..kMaxCategories, so 100 gives 64 and -3 gives 0.
    categoryList() = QList<FormatCategory>(qBound(0, n, kMaxCategories));
}

qint32 GetCategoryListSize() {
    Strings::Trace(QStringLiteral("GetCategoryListSize"));
    return static_cast<qint32>(categoryList().size());
}

QList<FormatCategory> GetCategoryList() {
    Strings::Trace(QStringLiteral("GetCategoryList"));
    return categoryList();
}

FormatCategory GetCategoryFromList(qint32 i) {
    Strings::Trace(QStringLiteral("GetCategoryFromList"));
    if (i < 1 || i > categoryList().size())
        return {};
    // The index is 1-based, so category 1 is at(0).
    return categoryList().at(i - 1);
}

bool CreateCategory(const QString &name, qint32 i, qint32 m) {
    Strings::Trace(QStringLiteral("CreateCategory"));
    if (i < 1 || i > categoryList().size())
        return false;
    // Overwrites the slot completely, dropping any elements it held, and puts m unnamed slots in
    // their place (m clamped to 0..kMaxElements).
    categoryList()[i - 1] = FormatCategory{name, QList<FormatElement>(qBound(0, m, kMaxElements))};
    return true;
}

bool CreateSubCategory(const QString &category, const QString &element, qint32 j, const FontInfo &font) {
    Strings::Trace(QStringLiteral("CreateSubCategory"));
    // Unlike firstElement, this skips a same-named category that has fewer than j elements and
    // tries the next one. The element argument becomes the slot's new name.
    for (FormatCategory &candidate : categoryList()) {
        if (candidate.name == category && j >= 1 && j <= candidate.elements.size()) {
            candidate.elements[j - 1] = FormatElement{element, font};
            return true;
        }
    }
    return false;
}

bool GetSubCatgory(const QString &category, const QString &element, FontInfo &font) {
    Strings::Trace(QStringLiteral("GetSubCatgory"));
    const FormatElement *found = firstElement(category, element);
    if (!found)
        return false;
    // The font is written only on success; on failure the caller's value is left as it was.
    font = found->font;
    return true;
}

bool UpdateSubCategory(const QString &category, const QString &element, const FontInfo &font) {
    Strings::Trace(QStringLiteral("UpdateSubCategory"));
    // Only changes an element that already exists; a missing element is not added.
    FormatElement *found = firstElement(category, element);
    if (!found)
        return false;
    found->font = font;
    return true;
}

QStringList ElementNames(const QString &category) {
    QStringList names;
    // A missing category gives an empty list.
    if (const FormatCategory *found = firstCategory(category))
        for (const FormatElement &element : found->elements)
            names << element.name;
    return names;
}

void CreateDefaultCategories() {
    Strings::Trace(QStringLiteral("CreateDefaultCategories"));
    // Built through the public calls: three slots, then each category sized to its default count
    // (9 for "Source Window", 1 for the others), then filled slot by slot. CreateSubCategory finds
    // each category by the name CreateCategory has just given it.
    CreateCategoryList(3);
    const QString names[] = {kSourceWindow, kOutputWindow, kDownloadWindow};
    for (int i = 0; i < 3; ++i) {
        const FormatCategory category = defaultCategory(names[i]);
        CreateCategory(category.name, i + 1, static_cast<qint32>(category.elements.size()));
        for (int j = 0; j < category.elements.size(); ++j)
            CreateSubCategory(category.name, category.elements.at(j).name, j + 1, category.elements.at(j).font);
    }
}

FontInfo DefaultFontInfo(const QString &category, const QString &element) {
    // A fresh default category is built on every call, so an unknown category or element gives the
    // "Text" defaults of Courier New 10.
    for (const FormatElement &candidate : defaultCategory(category).elements)
        if (candidate.name == element)
            return candidate.font;
    return defaultText();
}

// ---- stored list ----

void RegistryOpSaveCategoryList() {
    Strings::Trace(QStringLiteral("RegistryOpSaveCategoryList"));
    const QString key = Registry::CategoryListKey();
    const QList<FormatCategory> &list = categoryList();
    // This object lives until the save returns, so it covers every write below.
    const Registry::Batch pass;
    // Layout: the list key holds categoryListSize and the entries "1".."n" naming the categories.
    // Each category key holds categorySubSize and "1".."m" naming its elements, and each element
    // key holds the seven font values.
    Registry::SaveSettingLong(kRoot, key, QStringLiteral("categoryListSize"), static_cast<qint32>(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const FormatCategory &category = list.at(i);
        Registry::SaveSettingString(kRoot, key, QString::number(i + 1), category.name);
        const QString categoryKey = subKey(key, category.name);
        Registry::SaveSettingLong(kRoot, categoryKey, QStringLiteral("categorySubSize"),
                                  static_cast<qint32>(category.elements.size()));
        for (int j = 0; j < category.elements.size(); ++j) {
            const FormatElement &element = category.elements.at(j);
            Registry::SaveSettingString(kRoot, categoryKey, QString::number(j + 1), element.name);
            const QString elementKey = subKey(categoryKey, element.name);
            const FontInfo &font = element.font;
            // Flags are stored as -1 or 0; a restore reads any nonzero value as true.
            Registry::SaveSettingLong(kRoot, elementKey, QStringLiteral("FontInfoBold"), font.bold ? -1 : 0);
            Registry::SaveSettingLong(kRoot, elementKey, QStringLiteral("FontInfoUnderline"), font.underline ? -1 : 0);
            Registry::SaveSettingLong(kRoot, elementKey, QStringLiteral("FontInfoItalic"), font.italic ? -1 : 0);
            Registry::SaveSettingLong(kRoot, elementKey, QStringLiteral("FontInfoSize"), font.size);
            Registry::SaveSettingString(kRoot, elementKey, QStringLiteral("FontInfoName"), font.name);
            Registry::SaveSettingLong(kRoot, elementKey, QStringLiteral("FontInfoColourBG"), font.backColour);
            Registry::SaveSettingLong(kRoot, elementKey, QStringLiteral("FontInfoColourFG"), font.foreColour);
        }
    }
}

bool RegistryOpRestoreCategoryList() {
    Strings::Trace(QStringLiteral("RegistryOpRestoreCategoryList"));
    const QString key = Registry::CategoryListKey();
    const qint32 count = Registry::GetSettingLong(kRoot, key, QStringLiteral("categoryListSize"), 0);
    QList<FormatCategory> &list = categoryList();
    // The list is cleared first, so a false return leaves it empty.
    list.clear();
    if (count <= 0)
        return false;
    // The stored entries are numbered without gaps: the first missing one ends a list whose count
    // says more.
    for (qint32 i = 1; i <= qMin(count, kMaxCategories) && Registry::HasSetting(kRoot, key, QString::number(i)); ++i) {
        FormatCategory category;
        category.name = Registry::GetSettingString(kRoot, key, QString::number(i));
        if (category.name.isEmpty())
            continue;   // a category without a name cannot be addressed, and its key would be the list's
        const QString categoryKey = subKey(key, category.name);
        const qint32 elements = Registry::GetSettingLong(kRoot, categoryKey, QStringLiteral("categorySubSize"), 0);
        // Elements follow the same rule: the count is capped at kMaxElements and the first missing
        // number ends the list.
        for (qint32 j = 1; j <= qMin(elements, kMaxElements) && Registry::HasSetting(kRoot, categoryKey, QString::number(j));
             ++j) {
            FormatElement element;
            element.name = Registry::GetSettingString(kRoot, categoryKey, QString::number(j));
            const QString elementKey = subKey(categoryKey, element.name);
            FontInfo &font = element.font;
            font.bold = Registry::GetSettingLong(kRoot, elementKey, QStringLiteral("FontInfoBold"), 0) != 0;
            font.underline = Registry::GetSettingLong(kRoot, elementKey, QStringLiteral("FontInfoUnderline"), 0) != 0;
            font.italic = Registry::GetSettingLong(kRoot, elementKey, QStringLiteral("FontInfoItalic"), 0) != 0;
            // A missing size reads as 0, which EffectiveFontInfo later replaces. A missing colour
            // reads as 0, which is black and a valid colour, so it is kept.
            font.size = Registry::GetSettingLong(kRoot, elementKey, QStringLiteral("FontInfoSize"), 0);
            font.foreColour = Registry::GetSettingLong(kRoot, elementKey, QStringLiteral("FontInfoColourFG"), 0);
            font.backColour = Registry::GetSettingLong(kRoot, elementKey, QStringLiteral("FontInfoColourBG"), 0);
            font.name = Registry::GetSettingString(kRoot, elementKey, QStringLiteral("FontInfoName"));
            category.elements.append(element);
        }
        list.append(category);
    }
    // True whenever the count is positive, even if no category was read. The list may then be
    // empty, and RestoreOrCreateCategories fills in the three defaults.
    return true;
}

void RestoreOrCreateCategories() {
    // Nothing stored means the defaults are created and written at once, so the next run restores
    // them.
    if (!RegistryOpRestoreCategoryList()) {
        CreateDefaultCategories();
        RegistryOpSaveCategoryList();
        return;
    }
    bool added = false;
    for (const QString &name : {kSourceWindow, kOutputWindow, kDownloadWindow}) {
        // A stored category that is present but lacks some token elements is kept as it is; only a
        // category missing entirely is added, and only while the list is under kMaxCategories.
        if (!firstCategory(name) && categoryList().size() < kMaxCategories) {
            categoryList().append(defaultCategory(name));
            added = true;
        }
    }
    // The list is written only when a default was added, so an unchanged list causes no writes.
    if (added)
        RegistryOpSaveCategoryList();
}

// ---- font names ----

void EnumFontFamProcReset() {
    Strings::Trace(QStringLiteral("EnumFontFamProc"));
    fontNames().clear();
}

bool EnumFontFamProc(const FontDescription &font, int fontType) {
    Strings::Trace(QStringLiteral("EnumFontFamProc"));
    // Only type kTrueTypeFontType with character set 0 is collected. A face name is cut at its
    // first NUL character, so text after it is dropped.
    if (fontType == kTrueTypeFontType && font.charSet == 0) {
        const qsizetype nul = font.faceName.indexOf(QChar(0));
        fontNames().append(nul >= 0 ? font.faceName.left(nul) : font.faceName);
    }
    return true;
}

qint32 EnumFontFamProcGetSize() {
    Strings::Trace(QStringLiteral("EnumFontFamProcGetSize"));
    return static_cast<qint32>(fontNames().size());
}

QString EnumFontFamProcGet(qint32 i) {
    Strings::Trace(QStringLiteral("EnumFontFamProcGet"));
    // Unlike the category list this index is 0-based; an index out of range gives an empty string.
    return i >= 0 && i < fontNames().size() ? fontNames().at(i) : QString();
}

void EnumerateFontFamilies() {
    EnumFontFamProcReset();
    // Latin families only; outline (scalable, not bitmap) fonts report the TrueType type.
    for (const QString &family : QFontDatabase::families(QFontDatabase::Latin)) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        // A family counts as outline only when it scales smoothly and is not bitmap-scaled. Any
        // other family is passed as type 1, which EnumFontFamProc drops.
        const bool outline = QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isBitmapScalable(family);
        if (!EnumFontFamProc(FontDescription{family, 0}, outline ? kTrueTypeFontType : 1))
            break;
    }
}

// ---- applying ----

FontInfo EffectiveFontInfo(const QString &category, const QString &element) {
    // Each field falls back on its own, while bold, italic and underline always keep their stored
    // values. For example, a stored size of 0 becomes 10 and a foreground of -1 becomes the
    // default foreground.
    const FontInfo fallback = DefaultFontInfo(category, element);
    FontInfo font;
    if (!GetSubCatgory(category, element, font))
        return fallback;
    if (font.name.trimmed().isEmpty())
        font.name = fallback.name;
    if (font.size < kMinFontSize || font.size > kMaxFontSize)
        font.size = fallback.size;
    if (!isColour(font.foreColour))
        font.foreColour = fallback.foreColour;
    if (!isColour(font.backColour))
        font.backColour = fallback.backColour;
    return font;
}

QFont FontFromInfo(const FontInfo &info) {
    QFont font(info.name);
    // Clamped here too, because callers may pass a FontInfo that has not been through
    // EffectiveFontInfo; a size of 0 becomes 1.
    font.setPointSize(qBound(kMinFontSize, info.size, kMaxFontSize));
    font.setBold(info.bold);
    font.setItalic(info.italic);
    font.setUnderline(info.underline);
    // A family that is not installed is drawn with a fixed-pitch substitute where one exists.
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    return font;
}

QColor ColourFromValue(qint32 value) {
    // Only the low 24 bits are used; the top byte is ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

qint32 ValueFromColour(const QColor &colour) { return rgb(colour.red(), colour.green(), colour.blue()); }

QString SubstituteFamily(const QString &name) {
    QFont font(name);
    // Uses the same hint as FontFromInfo, so the family it reports matches the one the views draw.
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    return QFontInfo(font).family();
}

void ApplyFontInfo(QWidget *view, const FontInfo &info) {
    if (!view)
        return;
    const QFont font = FontFromInfo(info);
    const QColor fore = ColourFromValue(info.foreColour);
    const QColor back = ColourFromValue(info.backColour);
    // A QsciScintilla is formatted through its styles and returns early; its palette is not
    // touched.
    if (auto *editor = qobject_cast<QsciScintilla *>(view)) {
        // The default style, copied to every style: the view shows plain text in one format.
        editor->SendScintilla(QsciScintillaBase::SCI_STYLERESETDEFAULT);
        editor->SendScintilla(QsciScintillaBase::SCI_STYLESETFONT, QsciScintillaBase::STYLE_DEFAULT,
                              font.family().toUtf8().constData());
        editor->SendScintilla(QsciScintillaBase::SCI_STYLESETSIZE, QsciScintillaBase::STYLE_DEFAULT,
                              static_cast<long>(qBound(kMinFontSize, info.size, kMaxFontSize)));
        editor->SendScintilla(QsciScintillaBase::SCI_STYLESETBOLD, QsciScintillaBase::STYLE_DEFAULT, info.bold);
        editor->SendScintilla(QsciScintillaBase::SCI_STYLESETITALIC, QsciScintillaBase::STYLE_DEFAULT, info.italic);
        editor->SendScintilla(QsciScintillaBase::SCI_STYLESETUNDERLINE, QsciScintillaBase::STYLE_DEFAULT,
                              info.underline);
        editor->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, QsciScintillaBase::STYLE_DEFAULT, fore);
        editor->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, QsciScintillaBase::STYLE_DEFAULT, back);
        editor->SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
        // The caret takes the text colour so it stays visible against the chosen background.
        editor->SendScintilla(QsciScintillaBase::SCI_SETCARETFORE, fore);
        return;
    }
    view->setFont(font);
    QPalette palette = view->palette();
    // Dimmed text (notes, a disabled view) halfway between the text and its ground.
    const QColor dim((fore.red() + back.red()) / 2, (fore.green() + back.green()) / 2, (fore.blue() + back.blue()) / 2);
    // All three groups get the same background; only Disabled uses the dimmed text colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? dim : fore;
        palette.setColor(group, QPalette::Base, back);
        palette.setColor(group, QPalette::Window, back);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::WindowText, text);
    }
    view->setPalette(palette);
    // Text without formats of its own follows the document's font.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(view))
        plain->document()->setDefaultFont(font);
    else if (auto *rich = qobject_cast<QTextEdit *>(view))
        rich->document()->setDefaultFont(font);
}

void ApplyToView(QWidget *view, const QString &category) {
    Strings::Trace(QStringLiteral("ApplyToView: ") + category);
    // Only "Text" is applied here; the token elements' colours are not used by this call.
    ApplyFontInfo(view, EffectiveFontInfo(category, kText));
}

// ---- background patterns ----

int PatternNumber(const QString &pattern) {
    if (pattern == QLatin1String("None"))
        return 0;
    bool ok = false;
    // The last two characters are trimmed and parsed, so "Pattern 12" gives 12. "Pattern 40" gives
    // 0 because it is above 33, and "Pattern7" gives 0 because "n7" is not a number.
    const int number = pattern.right(2).trimmed().toInt(&ok);
    return ok && number >= 1 && number <= 33 ? number : 0;
}

QColor PatternPaperColour(const QString &pattern) {
    const int number = PatternNumber(pattern);
    if (number == 0)
        return {};
    // The tile file is named by the number alone; for example, 7 reads "Res/BackGrounds/7.bmp"
    // under the data path.
    const QImage tile(Form_VTXMain::dataPath(QStringLiteral("Res/BackGrounds/%1.bmp").arg(number)));
    if (tile.isNull())
        return {};
    // Colours counted in coarse bins (4 bits a channel); the answer is the mean of the fullest bin,
    // so that a softly shaded ground counts as one colour.
    struct Bin {
        int count = 0;
        // The sums are 64-bit so that large tiles cannot overflow them.
        qint64 red = 0, green = 0, blue = 0;
    };
    QHash<int, Bin> bins;
    // After the conversion every scanline can be read as QRgb values, whatever the file's own
    // format.
    const QImage image = tile.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // A 12-bit key made of the top four bits of each channel. For example, (200, 100, 30)
            // gives 12 << 8 | 6 << 4 | 1 = 3169.
            Bin &bin = bins[(qRed(pixel) >> 4) << 8 | (qGreen(pixel) >> 4) << 4 | (qBlue(pixel) >> 4)];
            ++bin.count;
            bin.red += qRed(pixel);
            bin.green += qGreen(pixel);
            bin.blue += qBlue(pixel);
        }
    }
    const Bin *best = nullptr;
    // Only a strictly larger count replaces the current best, so among equal counts the first bin
    // in the hash's iteration order wins.
    for (const Bin &bin : std::as_const(bins))
        if (!best || bin.count > best->count)
            best = &bin;
    if (!best || best->count == 0)
        return {};
    // The answer is the mean of the pixels that fell into the bin, not the centre of the bin.
    return QColor(static_cast<int>(best->red / best->count), static_cast<int>(best->green / best->count),
                  static_cast<int>(best->blue / best->count));
}

} // namespace FormatText
