// Tests of the category list: the defaults written at the first start, the stored layout, the
// formats the windows are drawn with when the stored values are damaged, bounded counts, and the
// list operations.
#include "FormatText.h"
#include "Form_Script.h"
#include "OutputWindow.h"
#include "Strings.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QSettings>

using namespace idetest;

namespace {

// Colour values hold red in the low byte, green in the next and blue in the third. White is 255 +
// 255*256 + 255*65536 = 16777215.
const qint32 kWhite = 255 + 256 * 255 + 65536 * 255;
// Blue 198 with no red or green gives 198*65536 = 12976128. The windows show it as QColor(0, 0,
// 198).
const qint32 kDarkBlue = 65536 * 198;

// The stored layout of one element, as text, in the order the values are written.
QStringList storedElement(const QString &category, const QString &element) {
    QSettings settings;
    QStringList values;
    // Keys follow CategoryList/<category>/<element>/<value name>. A missing key gives an empty
    // string, so an absent element yields seven empty entries rather than a failure.
    for (const char *name : {"FontInfoBold", "FontInfoUnderline", "FontInfoItalic", "FontInfoSize", "FontInfoName",
                             "FontInfoColourBG", "FontInfoColourFG"})
        values << settings.value(QStringLiteral("CategoryList/%1/%2/%3").arg(category, element, QLatin1String(name)))
                      .toString();
    return values;
}

// Sends a style query with the style number as the first parameter and narrows the result to
// qint32. It is used for fore colour, back colour and size.
qint32 styleColour(QsciScintilla *editor, unsigned int message, int style) {
    return static_cast<qint32>(editor->SendScintilla(message, static_cast<unsigned long>(style)));
}

} // namespace

class FormatCategoriesTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartStoresTheDefaultsBeforeTheFirstWindowOpens() {
        Session session;
        QStringList trace;
        // The sink collects the names of traced steps during startup. It is cleared right after,
        // so later tracing no longer writes into this local list through the reference the lambda
        // captured.
        Strings::SetTraceSink([&trace](const QString &text) { trace << text; });
        auto main = StartMain();
        Strings::SetTraceSink({});
        QVERIFY(trace.indexOf("RegistryOpSaveCategoryList") >= 0);
        // The first check matters because a missing save would give -1, which is less than any
        // position. The order then shows the defaults are stored before the first script window is
        // made.
        QVERIFY(trace.indexOf("RegistryOpSaveCategoryList") < trace.indexOf("NewScriptWindow"));

        QSettings settings;
        // The stored layout holds a category count, the category names at 1-based positions, and
        // for each category an element count and element names. The Source Window's element count
        // is checked below because it depends on the token list.
        const std::pair<const char *, const char *> list[] = {
            {"CategoryList/categoryListSize", "3"},          {"CategoryList/1", "Source Window"},
            {"CategoryList/2", "Output Window"},             {"CategoryList/3", "Download Window"},
            {"CategoryList/Source Window/1", "Text"},        {"CategoryList/Output Window/categorySubSize", "1"},
            {"CategoryList/Output Window/1", "Text"},        {"CategoryList/Download Window/categorySubSize", "1"},
            {"CategoryList/Download Window/1", "Text"},
        };
        for (const auto &[key, value] : list)
            QCOMPARE(settings.value(QLatin1String(key)).toString(), QLatin1String(value));
        // Seven values in the order storedElement reads them: bold, underline and italic as "0",
        // size 10, the family, white background and dark blue foreground.
        const QStringList text = {"0", "0", "0", "10", "Courier New", QString::number(kWhite), QString::number(kDarkBlue)};
        for (const QString &category : {FormatText::kSourceWindow, FormatText::kOutputWindow, FormatText::kDownloadWindow})
            QCOMPARE(storedElement(category, "Text"), text);
        // The source window's token elements follow "Text" and share its font.
        QCOMPARE(settings.value("CategoryList/Source Window/categorySubSize").toString(),
                 QString::number(1 + FormatText::TokenElementNames().size()));
        // Token names follow "Text" from position 2. Only the first five values, the font part,
        // are compared with Text's, since each token keeps its own colours.
        for (int j = 0; j < FormatText::TokenElementNames().size(); ++j) {
            const QString name = FormatText::TokenElementNames().at(j);
            QCOMPARE(settings.value(QStringLiteral("CategoryList/Source Window/%1").arg(j + 2)).toString(), name);
            QCOMPARE(storedElement(FormatText::kSourceWindow, name).mid(0, 5), text.mid(0, 5));
        }

        // The windows show Courier New 10 in dark blue on white.
        const QPalette output = main->outputWindow()->palette();
        QCOMPARE(output.color(QPalette::Text), QColor(0, 0, 198));
        QCOMPARE(output.color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(main->outputWindow()->font().pointSize(), 10);
        QCOMPARE(main->outputWindow()->font().family(), QStringLiteral("Courier New"));
        QsciScintilla *editor = main->activeScript()->editor();
        // Style 0 of the editor carries the Source Window's Text colours and size.
        QCOMPARE(styleColour(editor, QsciScintillaBase::SCI_STYLEGETFORE, 0), kDarkBlue);
        QCOMPARE(styleColour(editor, QsciScintillaBase::SCI_STYLEGETBACK, 0), kWhite);
        QCOMPARE(styleColour(editor, QsciScintillaBase::SCI_STYLEGETSIZE, 0), 10);
    }

    // Before each row's damage, the stored fore colour is red (255) and the size is 14. A missing
    // Text element falls back whole: size 10 and dark blue. Any other damaged value falls back
    // alone. A bad size gives 10 but keeps red, and 16777216 or -5 give dark blue but keep size
    // 14.
    void damagedValuesFallBackToTheDefaultElement_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint32>("size");
        QTest::addColumn<qint32>("fore");
        QTest::addColumn<QString>("family");
        const QString text = QStringLiteral("CategoryList/Output Window/Text/");
        // Each row damages one stored value of "Output Window"/"Text", whose stored fore colour is red.
        QTest::newRow("no Text element") << "CategoryList/Output Window/1" << "Other" << 10 << kDarkBlue << "Courier New";
        QTest::newRow("size 0") << text + "FontInfoSize" << "0" << 10 << 255 << "Courier New";
        QTest::newRow("size not a number") << text + "FontInfoSize" << "big" << 10 << 255 << "Courier New";
        QTest::newRow("size too large") << text + "FontInfoSize" << "5000" << 10 << 255 << "Courier New";
        QTest::newRow("empty font name") << text + "FontInfoName" << "" << 14 << 255 << "Courier New";
        QTest::newRow("colour beyond 24 bits") << text + "FontInfoColourFG" << "16777216" << 14 << kDarkBlue
                                               << "Courier New";
        QTest::newRow("negative colour") << text + "FontInfoColourFG" << "-5" << 14 << kDarkBlue << "Courier New";
    }
    void damagedValuesFallBackToTheDefaultElement() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(qint32, size);
        QFETCH(qint32, fore);
        QFETCH(QString, family);
        Session session;
        // A first start and close writes the full default layout. The row's keys then overwrite
        // parts of a complete list.
        QVERIFY(CloseMain(StartMain().get()));
        QSettings settings;
        settings.setValue("CategoryList/Output Window/Text/FontInfoColourFG", "255");
        settings.setValue("CategoryList/Output Window/Text/FontInfoSize", "14");
        settings.setValue(key, value);
        // sync makes sure the values are written before the next start reads them.
        settings.sync();
        auto main = StartMain();
        const FontInfo applied = FormatText::EffectiveFontInfo(FormatText::kOutputWindow);
        QCOMPARE(applied.size, size);
        QCOMPARE(applied.foreColour, fore);
        QCOMPARE(applied.name, family);
        // What the output window shows: never an empty format (black on black).
        QCOMPARE(main->outputWindow()->font().pointSize(), size);
        // ColourFromValue unpacks the stored value. For 255 that is red, and the background stays
        // white, so the window never ends up with both colours empty.
        QCOMPARE(main->outputWindow()->palette().color(QPalette::Text), FormatText::ColourFromValue(fore));
        QCOMPARE(main->outputWindow()->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void storedCountsAreBoundedAndTheNamedCategoriesEnsured() {
        Session session;
        {
            QSettings settings;
            // A count of two billion categories and one of 999999999 elements are stored. Startup
            // must bound these rather than try to read that many entries.
            settings.setValue("CategoryList/categoryListSize", "2000000000");
            settings.setValue("CategoryList/1", "Output Window");
            settings.setValue("CategoryList/Output Window/categorySubSize", "999999999");
            settings.setValue("CategoryList/Output Window/1", "Text");
            settings.setValue("CategoryList/Output Window/Text/FontInfoName", "DejaVu Sans");
            settings.setValue("CategoryList/Output Window/Text/FontInfoSize", "12");
            settings.setValue("CategoryList/Output Window/Text/FontInfoColourFG", "255");
        }
        auto main = StartMain();
        QStringList names;
        for (const FormatCategory &category : FormatText::GetCategoryList())
            names << category.name;
        // The stored category keeps first place. The two missing named categories follow in the
        // order Source Window, Download Window, and the count is written back as 3.
        QCOMPARE(names, (QStringList{"Output Window", "Source Window", "Download Window"}));
        QCOMPARE(FormatText::ElementNames(FormatText::kOutputWindow), QStringList{"Text"});
        QCOMPARE(QSettings().value("CategoryList/categoryListSize").toString(), QStringLiteral("3"));
        // The stored category keeps its format; the missing ones are the defaults.
        QCOMPARE(FormatText::EffectiveFontInfo(FormatText::kOutputWindow).foreColour, 255);
        QCOMPARE(main->outputWindow()->font().pointSize(), 12);
        QCOMPARE(FormatText::EffectiveFontInfo(FormatText::kDownloadWindow).foreColour, kDarkBlue);
        QVERIFY(CloseMain(main.get()));

        // A stored count of 0 counts as nothing stored: the defaults are written again.
        QSettings().setValue("CategoryList/categoryListSize", "0");
        main = StartMain();
        // After the defaults are rewritten, position 2 holds Output Window again, as in the
        // first-start layout.
        QCOMPARE(QSettings().value("CategoryList/2").toString(), QStringLiteral("Output Window"));
        QCOMPARE(QSettings().value("CategoryList/categoryListSize").toString(), QStringLiteral("3"));
    }

    void listOperationsAddressTheFirstCategoryOfAName() {
        Session session;
        FontInfo first, second, found;
        first.name = QStringLiteral("one");
        second.name = QStringLiteral("two");
        FormatText::CreateCategoryList(2);
        // Two categories share the name "A". The first was made with 1 as its last argument and,
        // as noted below, holds one element. Position 3 lies beyond the two slots made above, so
        // "B" is refused.
        QVERIFY(FormatText::CreateCategory("A", 1, 1));
        QVERIFY(FormatText::CreateCategory("A", 2, 2));
        QVERIFY(!FormatText::CreateCategory("B", 3, 1));
        QCOMPARE(FormatText::GetCategoryListSize(), 2);
        QVERIFY(FormatText::CreateSubCategory("A", "x", 1, first));
        // The first "A" holds one element only: element 2 goes to the second "A".
        QVERIFY(FormatText::CreateSubCategory("A", "y", 2, second));
        // Element 3 fits neither "A", so the call fails.
        QVERIFY(!FormatText::CreateSubCategory("A", "z", 3, second));
        QVERIFY(FormatText::GetSubCatgory("A", "x", found));
        QCOMPARE(found.name, QStringLiteral("one"));
        // Lookup by name stops at the first "A". The "y" stored in the second "A" is therefore not
        // found, and updating it fails the same way.
        QVERIFY(!FormatText::GetSubCatgory("A", "y", found));   // later categories are not searched
        QVERIFY(!FormatText::UpdateSubCategory("A", "y", first));
        QVERIFY(FormatText::UpdateSubCategory("A", "x", second));
        QVERIFY(FormatText::GetSubCatgory("A", "x", found));
        QCOMPARE(found.name, QStringLiteral("two"));
        // The calls number elements from 1, but the element list is indexed from 0, so "y" sits at
        // index 1.
        QCOMPARE(FormatText::GetCategoryFromList(2).elements.at(1).name, QStringLiteral("y"));
        // Positions 3 and 0 are out of range and give an empty category rather than failing.
        QVERIFY(FormatText::GetCategoryFromList(3).name.isEmpty());
        QVERIFY(FormatText::GetCategoryFromList(0).elements.isEmpty());

        // Saved and restored, the list comes back as it was.
        FormatText::RegistryOpSaveCategoryList();
        const QList<FormatCategory> saved = FormatText::GetCategoryList();
        // Rebuilding the defaults replaces the list in memory. The restore must then bring back
        // the two "A" categories from storage.
        FormatText::CreateDefaultCategories();
        QVERIFY(FormatText::RegistryOpRestoreCategoryList());
        QCOMPARE(FormatText::GetCategoryListSize(), 2);
        QCOMPARE(FormatText::GetCategoryFromList(2).elements.at(1).font, saved.at(1).elements.at(1).font);
        QCOMPARE(QSettings().value("CategoryList/2").toString(), QStringLiteral("A"));
    }

    void fontNamesHoldOutlineLatinFamiliesOnly() {
        // The reset empties the collected list, so the size checks below count only these four
        // calls.
        FormatText::EnumFontFamProcReset();
        const FormatText::FontDescription outline{QStringLiteral("Outline"), 0};
        // Every call returns true. A family is kept only with the TrueType type and 0 in its
        // second field: "Bitmap" (type 1) and "Greek" (161) are left out.
        QVERIFY(FormatText::EnumFontFamProc(outline, FormatText::kTrueTypeFontType));
        QVERIFY(FormatText::EnumFontFamProc({QStringLiteral("Bitmap"), 0}, 1));
        QVERIFY(FormatText::EnumFontFamProc({QStringLiteral("Greek"), 161}, FormatText::kTrueTypeFontType));
        // A name with an embedded NUL is cut at the NUL and kept as "Cut".
        QVERIFY(FormatText::EnumFontFamProc({QStringLiteral("Cut") + QChar(0) + QStringLiteral("rest"), 0},
                                            FormatText::kTrueTypeFontType));
        QCOMPARE(FormatText::EnumFontFamProcGetSize(), 2);
        QCOMPARE(FormatText::EnumFontFamProcGet(0), QStringLiteral("Outline"));
        QCOMPARE(FormatText::EnumFontFamProcGet(1), QStringLiteral("Cut"));
        // An index past the end gives an empty string.
        QCOMPARE(FormatText::EnumFontFamProcGet(2), QString());
        // Enumerating the system's families fills the list again; the platform must offer at least
        // one that passes these rules.
        FormatText::EnumerateFontFamilies();
        QVERIFY(FormatText::EnumFontFamProcGetSize() > 0);
    }
};

VTX_IDE_TEST_MAIN(FormatCategoriesTest)
#include "format_categories_test.moc"
