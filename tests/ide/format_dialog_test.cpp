// Tests of the Format dialog: what it shows first, what Ok stores, the palette, the elements that
// follow "Text", the font size and family it keeps, Default and Apply, the background pattern, and
// the build settings reaching the keep flags of a build.
#include "FormatText.h"
#include "Form_Format.h"
#include "Form_Script.h"
#include "LocalRun.h"
#include "OutputWindow.h"
#include "Registry.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>

using namespace idetest;

namespace {

// Looks up the single Format dialog, which already exists, and then shows it through the menu
// command. Building another helper for the same main window opens the dialog again.
struct Dialog {
    Form_Format *form;

    explicit Dialog(Form_VTXMain *main) : form(main->findChild<Form_Format *>("Form_Format")) {
        main->action("mnuViewOptionsFormat")->trigger();
    }
    // The default type QWidget lets get(name) check common properties such as isEnabled without a
    // cast.
    template <typename T = QWidget> T *get(const char *name) const { return form->findChild<T *>(QLatin1String(name)); }
    QComboBox *combo(const char *name) const { return get<QComboBox>(name); }
    // Chooses an entry of a list as the user does.
    void choose(const char *name, const QString &text) const {
        QComboBox *box = combo(name);
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        // setCurrentIndex by itself emits only the change signals. Qt emits activated and
        // textActivated only for user choices, so the helper emits them too and any handler tied
        // to them runs.
        box->setCurrentIndex(index);
        emit box->activated(index);
        emit box->textActivated(text);
    }
    // Clicks a colour of the palette with a mouse button.
    void pick(const QColor &colour, Qt::MouseButton button) const {
        auto *palette = get<PalettePicture>("picBasic");
        // pointOf gives a negative x for a colour the palette does not hold. The check below fails
        // before any click lands at a wrong point.
        const QPoint at = palette->pointOf(colour);
        QVERIFY(at.x() >= 0);
        // Press and release at the same point. The tests show the left button sets the element's
        // foreground and the right button its background.
        QTest::mousePress(palette, button, {}, at);
        QTest::mouseRelease(palette, button, {}, at);
    }
    void toggle(const char *name) const { get<QToolButton>(name)->click(); }
    // Types into an editable combo (replacing its text).
    void type(const char *name, const QString &text) const {
        QLineEdit *line = combo(name)->lineEdit();
        // Selecting all and pressing Backspace empties the box through key events. The edit
        // signals then fire just as they do when typing the new text.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
    }
    // Reads the element from the category list in memory, not from the settings. A missing element
    // logs a warning and returns a default FontInfo, so the comparisons that follow fail.
    FontInfo element(const QString &category, const QString &name) const {
        FontInfo font;
        if (!FormatText::GetSubCatgory(category, name, font))
            qWarning("no element %s", qPrintable(name));
        return font;
    }
};

// Reads a stored value as text; a missing key gives an empty string.
QString stored(const QString &key) { return QSettings().value(key).toString(); }

} // namespace

class FormatDialogTest : public QObject {
    Q_OBJECT

private slots:
    void firstShowingShowsTheStoredFormats() {
        Session session;
        auto main = StartMain();
        QCOMPARE(main->findChildren<Form_Format *>().size(), 1);
        Dialog dialog(main.get());
        QVERIFY(dialog.form->isVisible());
        QCOMPARE(dialog.form->windowTitle(), QStringLiteral("Format"));
        auto *tabs = dialog.get<QTabWidget>("SSTabFormat");
        // The dialog opens on tab 2, Build Settings, with all three debug boxes clear.
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Font Selection"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Background Selection"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Build Settings"));
        for (const char *box : {"chkDebug_A", "chkDebug_B", "chkDebug_C"})
            QVERIFY2(!dialog.get<QCheckBox>(box)->isChecked(), box);
        QCOMPARE(dialog.get<QCheckBox>("chkDebug_B")->text(), QStringLiteral("Disable DEBUG B_:"));
        QCOMPARE(dialog.combo("cbocategory")->currentText(), QStringLiteral("Source Window"));
        QCOMPARE(dialog.combo("cboColourSelection")->currentText(), QStringLiteral("Text"));
        QCOMPARE(dialog.combo("cboFontName")->currentText(), QStringLiteral("Courier New"));
        QCOMPARE(dialog.combo("cboFontSize")->currentText(), QStringLiteral("10"));
        // The size list offers nine entries.
        QCOMPARE(dialog.combo("cboFontSize")->count(), 9);
        for (const char *name : {"tgglBold", "tgglItalic", "tgglUnderline"})
            QVERIFY2(!dialog.get<QToolButton>(name)->isChecked(), name);
        // PicMseColor shows the element's foreground, dark blue, and PicMseColorR its background,
        // white.
        QCOMPARE(dialog.get<ColourSwatch>("PicMseColor")->colour(), QColor(0, 0, 198));
        QCOMPARE(dialog.get<ColourSwatch>("PicMseColorR")->colour(), QColor(Qt::white));
        QCOMPARE(dialog.combo("cboPattern")->currentText(), QStringLiteral("None"));
        // The pattern list holds 34 entries, the last at index 33 being "Pattern 33".
        QCOMPARE(dialog.combo("cboPattern")->count(), 34);
        QCOMPARE(dialog.combo("cboPattern")->itemText(33), QStringLiteral("Pattern 33"));
        QCOMPARE(dialog.get<QTextEdit>("txtSample")->toPlainText(), QStringLiteral("AaBbCcDdXxYyZz"));
        QCOMPARE(dialog.get<QLabel>("lblColour")->text(), QStringLiteral("Pallete:"));

        // "Default" serves the fonts and the build settings, not the patterns.
        auto *defaultButton = dialog.get<QPushButton>("cmdFormatDefault");
        // The tabs are visited in the order 2, 1, 0, so the button is seen to hide on tab 1 and to
        // show again on tab 0.
        for (const int tab : {2, 1, 0}) {
            tabs->setCurrentIndex(tab);
            QCOMPARE(defaultButton->isVisible(), tab != 1);
        }
        // The dialog is left with Ok only.
        QTest::keyClick(dialog.form, Qt::Key_Escape);
        QVERIFY(dialog.form->isVisible());
    }

    void keepingBuiltFilesInTheCacheIsStoredWithTheBuildSettings() {
        Session session;
        auto main = StartMain();
        {
            Dialog dialog(main.get());
            auto *box = dialog.get<QCheckBox>("chkBuildInCache");
            QVERIFY(box);
            QVERIFY(!box->isChecked());
            QVERIFY(!box->accessibleName().isEmpty());
            // Ticking the box and pressing Ok stores the setting. True is stored as "-1", the same
            // text used for the bold flag.
            box->click();
            dialog.get<QPushButton>("cmdFormatOk")->click();
        }
        QCOMPARE(stored("WorkSpacePath/BuildInCache"), QStringLiteral("-1"));
        // Reading the stored setting back through the registry layer gives true.
        QVERIFY(Registry::RegistryOpBuildInCache(false, 1));
        QVERIFY(CloseMain(main.get()));
        main = StartMain();
        Dialog again(main.get());
        // After a restart the box is ticked again, shown from the stored value.
        QVERIFY(again.get<QCheckBox>("chkBuildInCache")->isChecked());
    }

    void okStoresTheChangedFormatsAndSettingsAsListed() {
        Session session;
        auto main = StartMain();
        Dialog dialog(main.get());
        dialog.get<QTabWidget>("SSTabFormat")->setCurrentIndex(0);
        dialog.choose("cbocategory", FormatText::kOutputWindow);
        QCOMPARE(dialog.combo("cboColourSelection")->currentText(), QStringLiteral("Text"));
        // The first family on the list is used, whatever it is on this system, so the test does
        // not depend on a particular font being installed.
        const QString family = dialog.combo("cboFontName")->itemText(0);
        dialog.choose("cboFontName", family);
        dialog.choose("cboFontSize", "12");
        dialog.toggle("tgglBold");
        dialog.toggle("tgglUnderline");
        // The left button sets the foreground to red and the right button sets the background to
        // black, both on Output Window / Text.
        dialog.pick(QColor(255, 0, 0), Qt::LeftButton);
        dialog.pick(QColor(Qt::black), Qt::RightButton);
        dialog.choose("cboPattern", "Pattern 7");
        dialog.get<QCheckBox>("chkBackSourceWindow")->click();
        dialog.get<QCheckBox>("chkDebug_A")->click();
        dialog.get<QCheckBox>("chkDebug_C")->click();
        dialog.get<QPushButton>("cmdFormatOk")->click();
        QVERIFY(!dialog.form->isVisible());

        // Booleans are stored as -1 or 0. Red is stored as 255 and black as 0. Source Window's
        // bold stays "0" because only Output Window was changed. Ticking A stores "4", ticking C
        // stores "1", and the unticked B stores "0".
        const std::pair<const char *, QString> expected[] = {
            {"CategoryList/categoryListSize", "3"},
            {"CategoryList/2", "Output Window"},
            {"CategoryList/Output Window/categorySubSize", "1"},
            {"CategoryList/Output Window/1", "Text"},
            {"CategoryList/Output Window/Text/FontInfoBold", "-1"},
            {"CategoryList/Output Window/Text/FontInfoUnderline", "-1"},
            {"CategoryList/Output Window/Text/FontInfoItalic", "0"},
            {"CategoryList/Output Window/Text/FontInfoSize", "12"},
            {"CategoryList/Output Window/Text/FontInfoName", family},
            {"CategoryList/Output Window/Text/FontInfoColourBG", "0"},
            {"CategoryList/Output Window/Text/FontInfoColourFG", "255"},
            {"CategoryList/Source Window/Text/FontInfoBold", "0"},
            {"WorkSpacePath/picBackground", "Pattern 7"},
            {"WorkSpacePath/picBackgroundOnSourceWindow", "-1"},
            {"WorkSpacePath/relSettingA", "4"},
            {"WorkSpacePath/relSettingB", "0"},
            {"WorkSpacePath/relSettingC", "1"},
        };
        for (const auto &[key, value] : expected)
            QCOMPARE(stored(QLatin1String(key)), value);
        // Ok also redraws: the output window shows the new format at once.
        OutputWindow *output = main->outputWindow();
        // Ok applies the new format to the output window straight away, without a restart.
        QCOMPARE(output->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(output->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(output->font().pointSize(), 12);
        QVERIFY(output->font().bold());

        // ... and after a restart, where the dialog shows what was stored.
        QVERIFY(CloseMain(main.get()));
        main = StartMain();
        QCOMPARE(main->outputWindow()->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(main->backgroundPattern(), QStringLiteral("Pattern 7"));
        QVERIFY(main->backgroundOnSourceWindow());
        Dialog again(main.get());
        QCOMPARE(again.combo("cboPattern")->currentText(), QStringLiteral("Pattern 7"));
        QVERIFY(again.get<QCheckBox>("chkBackSourceWindow")->isChecked());
        // The debug boxes are shown from the stored values after the restart: A and C ticked, B
        // clear.
        QVERIFY(again.get<QCheckBox>("chkDebug_A")->isChecked());
        QVERIFY(!again.get<QCheckBox>("chkDebug_B")->isChecked());
        QVERIFY(again.get<QCheckBox>("chkDebug_C")->isChecked());
    }

    void paletteShowsTheColourUnderThePointer() {
        // Each colour with the label text it must produce. The number is the packed value, red in
        // the low byte: blue 255 gives 255*65536 = 16711680, and green 255 gives 255*256 = 65280.
        const struct {
            QColor colour;
            const char *text;
        } cases[] = {
            {QColor(255, 0, 0), "R 255 G 0 B 0   -   255"},
            {QColor(0, 0, 0), "R 0 G 0 B 0   -   0"},
            {QColor(255, 255, 255), "R 255 G 255 B 255   -   16777215"},
            {QColor(0, 0, 255), "R 0 G 0 B 255   -   16711680"},
            {QColor(0, 255, 0), "R 0 G 255 B 0   -   65280"},
        };
        Session session;
        // Under the offscreen platform the pointer's moves reach the palette only beside a small
        // main window; a first start now fills most of the screen, so a small one is stored.
        for (const char *key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
            Registry::SaveAppSettingLong(QLatin1String(key), 2000);
        auto main = StartMain();
        Dialog dialog(main.get());
        dialog.get<QTabWidget>("SSTabFormat")->setCurrentIndex(0);
        auto *palette = dialog.get<PalettePicture>("picBasic");
        for (const auto &c : cases) {
            const QPoint at = palette->pointOf(c.colour);
            QVERIFY2(at.x() >= 0, c.text);
            // colourAt maps the point back to the same colour, so a wrong label cannot come from
            // pointOf.
            QCOMPARE(palette->colourAt(at), c.colour);
            QTest::mouseMove(palette, at);
            // QTRY_COMPARE keeps checking until a timeout, because the label changes only once the
            // move event has been handled.
            QTRY_COMPARE(dialog.get<QLabel>("lblRGB")->text(), QLatin1String(c.text));
        }
    }

    void rightButtonChangesOnlyTheBackground() {
        Session session;
        auto main = StartMain();
        Dialog dialog(main.get());
        const FontInfo before = dialog.element(FormatText::kSourceWindow, "Text");
        // The dialog starts on Source Window / Text. The right button sets only that element's
        // background to 255, red.
        dialog.pick(QColor(255, 0, 0), Qt::RightButton);
        const FontInfo after = dialog.element(FormatText::kSourceWindow, "Text");
        QCOMPARE(after.backColour, 255);
        QCOMPARE(after.foreColour, before.foreColour);
        // The foreground swatch keeps dark blue and only the background swatch turns red.
        QCOMPARE(dialog.get<ColourSwatch>("PicMseColor")->colour(), QColor(0, 0, 198));
        QCOMPARE(dialog.get<ColourSwatch>("PicMseColorR")->colour(), QColor(255, 0, 0));
        // Colours belong to their element: the token elements keep theirs.
        QVERIFY(dialog.element(FormatText::kSourceWindow, "Keyword").backColour != 255);
    }

    void tokenElementsTakeTheFontOfTextAndKeepTheirColours() {
        Session session;
        auto main = StartMain();
        Dialog dialog(main.get());
        const FontInfo keyword = dialog.element(FormatText::kSourceWindow, "Keyword");
        dialog.choose("cboColourSelection", "Keyword");
        // With a token element chosen, the font controls are disabled. The family shown is Text's,
        // since tokens take their font from it.
        for (const char *name : {"cboFontName", "cboFontSize", "tgglBold", "lblFontName"})
            QVERIFY2(!dialog.get(name)->isEnabled(), name);
        QCOMPARE(dialog.combo("cboFontName")->currentText(), QStringLiteral("Courier New"));
        // The foreground swatch shows Keyword's own colour, not Text's.
        QCOMPARE(dialog.get<ColourSwatch>("PicMseColor")->colour(), FormatText::ColourFromValue(keyword.foreColour));

        dialog.choose("cboColourSelection", "Text");
        QVERIFY(dialog.get("cboFontName")->isEnabled());
        const QString family = dialog.combo("cboFontName")->itemText(0);
        dialog.choose("cboFontName", family);
        dialog.choose("cboFontSize", "14");
        dialog.toggle("tgglItalic");
        // A font change on Source Window / Text is copied to every token element: family, size 14
        // and italic.
        for (const QString &name : FormatText::TokenElementNames()) {
            const FontInfo token = dialog.element(FormatText::kSourceWindow, name);
            QCOMPARE(token.name, family);
            QCOMPARE(token.size, 14);
            QVERIFY(token.italic);
        }
        // The copy carries only the font, so Keyword's foreground colour is the same as before.
        QCOMPARE(dialog.element(FormatText::kSourceWindow, "Keyword").foreColour, keyword.foreColour);
        // Another category's "Text" is left alone.
        QCOMPARE(dialog.element(FormatText::kOutputWindow, "Text").size, 10);
    }

    void fontSizeThatIsNoNumberKeepsTheLastValidSize() {
        Session session;
        auto main = StartMain();
        Dialog dialog(main.get());
        dialog.choose("cboFontSize", "12");
        // Emptying the box does not change the size. Toggling bold then writes the element, so the
        // check sees the size the dialog would store.
        dialog.type("cboFontSize", "");
        dialog.toggle("tgglBold");
        QCOMPARE(dialog.element(FormatText::kSourceWindow, "Text").size, 12);
        // A pasted text that is no number changes nothing either.
        QLineEdit *line = dialog.combo("cboFontSize")->lineEdit();
        line->setText("12pt");
        // QLineEdit::setText does not emit textEdited, so the signal is emitted here as an edit by
        // the user would emit it.
        emit line->textEdited("12pt");
        dialog.toggle("tgglBold");
        QCOMPARE(dialog.element(FormatText::kSourceWindow, "Text").size, 12);
        // Leaving the box shows the last valid size again; a typed valid size is taken.
        emit line->editingFinished();
        QCOMPARE(dialog.combo("cboFontSize")->currentText(), QStringLiteral("12"));
        dialog.type("cboFontSize", "13");
        // A size typed key by key is taken as soon as it is a valid number.
        QCOMPARE(dialog.element(FormatText::kSourceWindow, "Text").size, 13);
    }

    void missingFontFamilyKeepsTheStoredName() {
        Session session;
        QVERIFY(CloseMain(StartMain().get()));
        // A first start writes the defaults. Then the Text family is replaced with a name no
        // system offers, before the next start.
        QSettings().setValue("CategoryList/Source Window/Text/FontInfoName", "No Such Family 7");
        auto main = StartMain();
        Dialog dialog(main.get());
        QCOMPARE(dialog.combo("cboFontName")->currentText(), QStringLiteral("No Such Family 7"));
        const QString substitute = dialog.get<QLabel>("lblFontSubstitute")->text();
        // The label names the family that SubstituteFamily gives for the missing name.
        QVERIFY2(substitute.contains(FormatText::SubstituteFamily("No Such Family 7")), qPrintable(substitute));
        // Another edit stores the name the user had, not the first family of the list.
        dialog.toggle("tgglBold");
        QCOMPARE(dialog.element(FormatText::kSourceWindow, "Text").name, QStringLiteral("No Such Family 7"));
        // A family the user chooses is stored.
        const QString chosen = dialog.combo("cboFontName")->itemText(0);
        dialog.choose("cboFontName", chosen);
        QCOMPARE(dialog.element(FormatText::kSourceWindow, "Text").name, chosen);
        // Choosing a listed family clears the substitute label.
        QVERIFY(dialog.get<QLabel>("lblFontSubstitute")->text().isEmpty());
    }

    void defaultRestoresTheDefaultListAndOkLeavesOldEntriesStored() {
        Session session;
        {
            QSettings settings;
            settings.setValue("CategoryList/categoryListSize", "3");
            const char *names[] = {"Source Window", "Output Window", "Download Window"};
            for (int i = 0; i < 3; ++i) {
                settings.setValue(QStringLiteral("CategoryList/%1").arg(i + 1), QLatin1String(names[i]));
                settings.setValue(QStringLiteral("CategoryList/%1/categorySubSize").arg(QLatin1String(names[i])), "1");
                settings.setValue(QStringLiteral("CategoryList/%1/1").arg(QLatin1String(names[i])), "Text");
            }
            // Output Window is stored with two elements, the second being "Extra" with its own
            // size. The default list has only "Text".
            settings.setValue("CategoryList/Output Window/categorySubSize", "2");
            settings.setValue("CategoryList/Output Window/2", "Extra");
            settings.setValue("CategoryList/Output Window/Extra/FontInfoSize", "9");
        }
        auto main = StartMain();
        Dialog dialog(main.get());
        dialog.get<QTabWidget>("SSTabFormat")->setCurrentIndex(0);
        dialog.toggle("tgglBold");
        QVERIFY(dialog.element(FormatText::kSourceWindow, "Text").bold);
        // Default rebuilds the list in memory and resets the controls: the bold button, the
        // sample's font and the element all lose bold.
        dialog.get<QPushButton>("cmdFormatDefault")->click();
        QVERIFY(!dialog.get<QToolButton>("tgglBold")->isChecked());
        QVERIFY(!dialog.get<QTextEdit>("txtSample")->font().bold());
        QVERIFY(!dialog.element(FormatText::kSourceWindow, "Text").bold);
        QCOMPARE(FormatText::ElementNames(FormatText::kOutputWindow), QStringList{"Text"});
        // Nothing is stored before Ok; then the counts are the defaults' and old entries stay.
        QCOMPARE(stored("CategoryList/Output Window/categorySubSize"), QStringLiteral("2"));
        dialog.get<QPushButton>("cmdFormatOk")->click();
        // Ok writes the default list's count of 1 for Output Window but removes no keys, so the
        // "Extra" entries stay stored.
        QCOMPARE(stored("CategoryList/Output Window/categorySubSize"), QStringLiteral("1"));
        QCOMPARE(stored("CategoryList/Output Window/2"), QStringLiteral("Extra"));
        QCOMPARE(stored("CategoryList/Output Window/Extra/FontInfoSize"), QStringLiteral("9"));

        // On the build tab, Default unticks the debug boxes.
        main->action("mnuViewOptionsFormat")->trigger();
        dialog.get<QTabWidget>("SSTabFormat")->setCurrentIndex(2);
        dialog.get<QCheckBox>("chkDebug_B")->click();
        dialog.get<QPushButton>("cmdFormatDefault")->click();
        QVERIFY(!dialog.get<QCheckBox>("chkDebug_B")->isChecked());
    }

    void applyRedrawsEveryViewWithoutStoring() {
        Session session;
        auto main = StartMain();
        // The download window's block view follows its category whenever the formats are applied.
        auto *downloadView = main->findChild<QPlainTextEdit *>("Text_BlockData");
        QVERIFY(downloadView);
        QCOMPARE(downloadView->palette().color(QPalette::Text), QColor(0, 0, 198));
        Dialog dialog(main.get());
        dialog.get<QTabWidget>("SSTabFormat")->setCurrentIndex(0);
        // Green is picked on the category shown first, Source Window / Text. The Download Window
        // is chosen next and gets red and size 16.
        dialog.pick(QColor(0, 255, 0), Qt::LeftButton);   // Source Window / Text
        dialog.choose("cbocategory", FormatText::kDownloadWindow);
        dialog.pick(QColor(255, 0, 0), Qt::LeftButton);
        dialog.choose("cboFontSize", "16");
        dialog.get<QPushButton>("cmdFormatApply")->click();
        QVERIFY(dialog.form->isVisible());
        // Apply keeps the dialog open and redraws the block view at once, with red text at size
        // 16.
        QCOMPARE(downloadView->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(downloadView->font().pointSize(), 16);
        QsciScintilla *editor = main->activeScript()->editor();
        // The editor's style 0 shows the green picked for Source Window, whose packed value is
        // 255*256 = 65280.
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 0UL), 65280L);
        // Apply stored nothing: the stored size is still the default 10.
        QCOMPARE(stored("CategoryList/Download Window/Text/FontInfoSize"), QStringLiteral("10"));
        // Closing the main window stores the list even without Ok.
        main->activeScript()->setModified(false);
        QVERIFY(CloseMain(main.get()));
        // Closing the main window after Apply stores the list, so the size 16 reaches the
        // settings.
        QCOMPARE(stored("CategoryList/Download Window/Text/FontInfoSize"), QStringLiteral("16"));
    }

    void patternOnTheSourceWindowShowsAsItsPaper() {
        Session session;
        auto main = StartMain();
        Dialog dialog(main.get());
        dialog.get<QTabWidget>("SSTabFormat")->setCurrentIndex(1);
        QsciScintilla *editor = main->activeScript()->editor();
        const auto paper = [editor] {
            return static_cast<qint32>(editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 0UL));
        };
        dialog.choose("cboPattern", "Pattern 5");
        QCOMPARE(main->backgroundPattern(), QStringLiteral("Pattern 5"));
        // Choosing a pattern sets it on the main window at once. The editor's paper stays white,
        // 16777215, while the source window box is clear.
        QCOMPARE(paper(), 255 + 256 * 255 + 65536 * 255);   // not on the source window yet
        dialog.get<QCheckBox>("chkBackSourceWindow")->click();
        // With the box ticked, the editor's style 0 background takes the colour that
        // PatternPaperColour gives for the chosen pattern.
        const QColor ground = FormatText::PatternPaperColour("Pattern 5");
        QVERIFY(ground.isValid());
        QCOMPARE(paper(), FormatText::ValueFromColour(ground));
        // Choosing "None" brings the paper back to white.
        dialog.choose("cboPattern", "None");
        QCOMPARE(paper(), 255 + 256 * 255 + 65536 * 255);
    }

    // Ticking A stores "4", B stores "2" and C stores "1". Each ticked class has its calls dropped
    // from a Debug build; unticked classes are kept.
    void buildSettingsReachTheKeepFlagsOfABuild_data() {
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("none ticked") << QList<bool>{false, false, false} << QStringList{"0", "0", "0"}
                                     << QStringList{"a", "b", "c"};
        QTest::newRow("A ticked") << QList<bool>{true, false, false} << QStringList{"4", "0", "0"}
                                  << QStringList{"b", "c"};
        QTest::newRow("B ticked") << QList<bool>{false, true, false} << QStringList{"0", "2", "0"}
                                  << QStringList{"a", "c"};
        QTest::newRow("C ticked") << QList<bool>{false, false, true} << QStringList{"0", "0", "1"}
                                  << QStringList{"a", "b"};
        QTest::newRow("all ticked") << QList<bool>{true, true, true} << QStringList{"4", "2", "1"} << QStringList{};
    }
    void buildSettingsReachTheKeepFlagsOfABuild() {
        QFETCH(QList<bool>, ticked);
        QFETCH(QStringList, values);
        QFETCH(QStringList, kept);
        Session session;
        auto main = StartMain();
        Dialog dialog(main.get());
        const char *boxes[] = {"chkDebug_A", "chkDebug_B", "chkDebug_C"};
        for (int i = 0; i < 3; ++i)
            if (ticked.at(i))
                dialog.get<QCheckBox>(boxes[i])->click();
        dialog.get<QPushButton>("cmdFormatOk")->click();
        QString a, b, c;
        // Reads the three stored build settings back as text, in the order A, B, C.
        Registry::RegistryOpReleaseSettings(a, b, c, 1);
        QCOMPARE((QStringList{a, b, c}), values);

        // The local run's build keeps the classes that are not disabled.
        const QString path = session.write("debug.sc", "main ()\n{\nA_(prtf(\"a\"));\nB_(prtf(\"b\"));\n"
                                                       "C_(prtf(\"c\"));\n}\n");
        Form_Script *script = main->openFile(path);
        auto *run = main->findChild<LocalRun *>();
        QVERIFY(script && run);
        QVERIFY(run->CreateBuildScript(script));
        // The build writes its output next to the script, at the script's path with "ir" added.
        const QByteArray debug = Session::read(path + "ir");
        for (const char *letter : {"a", "b", "c"}) {
            // Each class is identified by its call text. It must appear in the output exactly when
            // that class is kept.
            const QByteArray call = QByteArray("prtf(\"") + letter + "\");";
            QCOMPARE(debug.contains(call), kept.contains(QLatin1String(letter)));
        }
        // A Release build drops every class whatever the settings.
        main->combo("cboBuildSettings")->setCurrentText("Release");
        QVERIFY(run->CreateBuildScript(script));
        const QByteArray release = Session::read(path + "ir");
        // The Release build keeps main but drops every prtf call.
        QVERIFY(!release.contains("prtf") && release.contains("main ()"));
    }
};

VTX_IDE_TEST_MAIN(FormatDialogTest)
#include "format_dialog_test.moc"
