// Form_Format.cpp - the Format dialog.
#include "Form_Format.h"

#include "FormatText.h"
#include "Form_VTXMain.h"
#include "Registry.h"
#include "Strings.h"

#include <QAction>
#include <QCheckBox>
#include <QStandardPaths>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace FormatText;

namespace {

// While m_tag holds this value, the handlers return early, so what load and Default fill into the
// controls is never written back.
const QString kLoadEvent = QStringLiteral("Load_Event");
// m_tag holds this value while elementChosen fills the controls for a chosen element, so writeBack
// stores nothing during that time.
const QString kElementShown = QStringLiteral("cboColourSelection_Click");
const QString kSampleText = QStringLiteral("AaBbCcDdXxYyZz");
// Sizes typed outside this list are accepted within the validator's limits; they are shown through
// the edit text and not added to the list.
const QStringList kFontSizes = {"8", "9", "10", "11", "12", "14", "16", "18", "20"};

// The debug classes: their boxes' captions and the value a ticked box stores.
struct DebugClass {
    // name is the box's object name, caption its text, and value the string stored for the class
    // when its box is ticked.
    const char *name, *caption, *value;
};
// The entries pair by position with chkDebug_A, chkDebug_B and chkDebug_C in createBuildTab, load
// and Ok, so their order must stay matched with those arrays.
constexpr DebugClass kDebugClasses[] = {{"chkDebug_A", "Disable DEBUG A_:", "4"},
                                        {"chkDebug_B", "Disable DEBUG B_:", "2"},
                                        {"chkDebug_C", "Disable DEBUG C_:", "1"}};

QLabel *label(const QString &name, const QString &text, QWidget *parent) {
    auto *widget = new QLabel(text, parent);
    widget->setObjectName(name);
    return widget;
}

QComboBox *combo(const QString &name, const QString &accessibleName, bool editable, QWidget *parent) {
    auto *widget = new QComboBox(parent);
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    // Editable lists insert nothing, so a name or size the user types changes only the edit text
    // and never grows the list.
    widget->setEditable(editable);
    if (editable)
        widget->setInsertPolicy(QComboBox::NoInsert);
    return widget;
}

// A check box with its text to the left of the box.
QCheckBox *leftTextCheckBox(const QString &name, const QString &text, QWidget *parent) {
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    // With right-to-left direction the box is drawn on the right and its caption on the left; the
    // layouts place these boxes with AlignAbsolute so they still sit at the left edge.
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

QToolButton *toggle(const QString &name, const QString &letter, const QString &accessibleName, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(letter);
    button->setCheckable(true);
    button->setToolTip(accessibleName);
    button->setAccessibleName(accessibleName);
    button->setFixedSize(28, 26);
    QFont font = button->font();
    font.setBold(letter == QLatin1String("B"));
    font.setItalic(letter == QLatin1String("I"));
    font.setUnderline(letter == QLatin1String("U"));
    font.setPointSizeF(font.pointSizeF() + 1);
    button->setFont(font);
    return button;
}

// The palette's layout: columns of hues (30 degrees apart) under a row of greys.
constexpr int kPaletteColumns = 12;
// The picture is 12 × 18 = 216 pixels wide and 6 × 16 = 96 pixels high.
constexpr int kPaletteRows = 6;
constexpr int kCellWidth = 18;
constexpr int kCellHeight = 16;

QColor paletteColour(int column, int row) {
    // Row 0 runs from black to white in equal steps of column × 255 / 11; column 0 gives 0, column
    // 5 gives 115 and column 11 gives 255.
    if (row == 0)
        return QColor::fromRgb(column * 255 / (kPaletteColumns - 1), column * 255 / (kPaletteColumns - 1),
                               column * 255 / (kPaletteColumns - 1));
    // Each column's hue is 30 degrees past the one before, so column 4 has hue 120 and column 11
    // has hue 330.
    const int hue = column * 30;
    const struct {
        int saturation, value;
    } shades[] = {{255, 140}, {255, 255}, {170, 255}, {90, 255}, {35, 255}};
    return QColor::fromHsv(hue, shades[row - 1].saturation, shades[row - 1].value).toRgb();
}

} // namespace

// ---- the swatch, the palette and the preview ----

ColourSwatch::ColourSwatch(const QString &name, QWidget *parent) : QFrame(parent) {
    // The swatch only shows a colour; it has no input handlers, so colours are picked on the
    // palette.
    setObjectName(name);
    setFrameShape(QFrame::Box);
    setFixedSize(72, 22);
}

void ColourSwatch::setColour(const QColor &colour) {
    m_colour = colour;
    // The tooltip shows the same "R G B - value" text that the palette shows on hover.
    setToolTip(Form_Format::RgbText(colour));
    update();
}

void ColourSwatch::paintEvent(QPaintEvent *event) {
    // The frame is drawn first and only the contents rectangle is filled, so the box border stays
    // visible around the colour.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(contentsRect(), m_colour);
}

PalettePicture::PalettePicture(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("picBasic"));
    setAccessibleName(QStringLiteral("Pallete:"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    // Mouse tracking makes mouseMoveEvent fire with no button held, which drives the hover
    // readout.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // The 2 extra pixels make room for the one-pixel box frame on each side of the picture.
    setFixedSize(picture().size() + QSize(2, 2));
}

const QImage &PalettePicture::picture() {
    // The image is built once, on the first call, and all palettes share it; each cell is one
    // solid colour from paletteColour.
    static const QImage image = [] {
        QImage cells(kPaletteColumns * kCellWidth, kPaletteRows * kCellHeight, QImage::Format_RGB32);
        QPainter painter(&cells);
        for (int row = 0; row < kPaletteRows; ++row)
            for (int column = 0; column < kPaletteColumns; ++column)
                painter.fillRect(column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight,
                                 paletteColour(column, row));
        return cells;
    }();
    return image;
}

QColor PalettePicture::colourAt(const QPoint &point) const {
    // Widget coordinates are moved into picture coordinates by taking off the frame's offset, so a
    // point on the border falls outside the picture.
    const QPoint pixel = point - contentsRect().topLeft();
    if (!picture().rect().contains(pixel))
        return {};
    return QColor(picture().pixel(pixel));
}

QPoint PalettePicture::pointOf(const QColor &colour) const {
    const QImage &image = picture();
    // Only the top-left pixel of each cell is compared, which is enough because each cell is
    // filled with a single colour.
    for (int y = 0; y < image.height(); y += kCellHeight)
        for (int x = 0; x < image.width(); x += kCellWidth)
            if (QColor(image.pixel(x, y)) == colour)
                return QPoint(x + kCellWidth / 2, y + kCellHeight / 2) + contentsRect().topLeft();
    // (-1, -1) is returned when no cell holds exactly this colour.
    return {-1, -1};
}

void PalettePicture::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), picture());
}

void PalettePicture::mouseMoveEvent(QMouseEvent *event) {
    const QColor colour = colourAt(event->position().toPoint());
    if (colour.isValid())
        emit hovered(colour);
}

void PalettePicture::mousePressEvent(QMouseEvent *event) {
    const QColor colour = colourAt(event->position().toPoint());
    if (colour.isValid())
        emit picked(colour, event->button());
}

PatternPreview::PatternPreview(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("picBackground"));
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(300, 170);
}

void PatternPreview::setPattern(const QString &pattern) {
    // The tile is loaded from the BMP named by PatternNumber of the pattern's text. A file that
    // does not load leaves a null pixmap, and paintEvent then falls back to the window colour.
    m_tile = QPixmap(Form_VTXMain::dataPath(QStringLiteral("Res/BackGrounds/%1.bmp").arg(PatternNumber(pattern))));
    update();
}

void PatternPreview::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The tile repeated from the top-left corner, as the main window tiles its panels.
    painter.fillRect(contentsRect(), m_tile.isNull() ? palette().brush(QPalette::Window) : QBrush(m_tile));
}

// ---- the dialog ----

Form_Format::Form_Format(Form_VTXMain *main)
    : QDialog(main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_main(main) {
    // The window flags give a title bar with no close button. Together with closeEvent and reject
    // below, this leaves Ok as the only way to hide the dialog.
    setObjectName(QStringLiteral("Form_Format"));
    setWindowTitle(QStringLiteral("Format"));
    setModal(false);

    SSTabFormat = new QTabWidget(this);
    SSTabFormat->setObjectName(QStringLiteral("SSTabFormat"));
    SSTabFormat->addTab(createFontTab(), QStringLiteral("Font Selection"));
    SSTabFormat->addTab(createBackgroundTab(), QStringLiteral("Background Selection"));
    SSTabFormat->addTab(createBuildTab(), QStringLiteral("Build Settings"));
    // The dialog opens on Build Settings. currentChanged is connected only after this call, so
    // tabChanged does not run for it, and Default stays visible as that tab needs.
    SSTabFormat->setCurrentIndex(2);

    cmdFormatDefault = new QPushButton(QStringLiteral("Default"), this);
    cmdFormatDefault->setObjectName(QStringLiteral("cmdFormatDefault"));
    cmdFormatApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdFormatApply->setObjectName(QStringLiteral("cmdFormatApply"));
    cmdFormatOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdFormatOk->setObjectName(QStringLiteral("cmdFormatOk"));
    cmdFormatOk->setDefault(true);
    for (QPushButton *button : {cmdFormatDefault, cmdFormatApply, cmdFormatOk})
        button->setMinimumWidth(88);
    connect(cmdFormatDefault, &QPushButton::clicked, this, &Form_Format::Default);
    connect(cmdFormatApply, &QPushButton::clicked, this, &Form_Format::Apply);
    connect(cmdFormatOk, &QPushButton::clicked, this, &Form_Format::Ok);
    connect(SSTabFormat, &QTabWidget::currentChanged, this, &Form_Format::tabChanged);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdFormatDefault);
    buttons->addStretch(1);
    buttons->addWidget(cmdFormatApply);
    buttons->addWidget(cmdFormatOk);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTabFormat);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Apply and Ok reach the main window only through these two signals.
    connect(this, &Form_Format::DoApplyFormattingToScript, main, &Form_VTXMain::Form_FormatObj_DoApplyFormattingToScript);
    connect(this, &Form_Format::DoApplyFormattingToOutputWindow, main,
            &Form_VTXMain::Form_FormatObj_DoApplyFormattingToOutputWindow);
    // The dialog is built once and reused. The menu action only shows it, brings it to the front
    // and gives it focus, so edits not yet saved stay in place between showings.
    QAction *open = main->action(QStringLiteral("mnuViewOptionsFormat"));
    connect(open, &QAction::triggered, this, [this] {
        Strings::Trace(QStringLiteral("mnuViewOptionsFormat_Click"));
        show();
        raise();
        activateWindow();
    });
    open->setEnabled(true);
}

QWidget *Form_Format::createFontTab() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabFontSelection"));

    lblCategory = label(QStringLiteral("lblCategory"), QStringLiteral("Category:"), page);
    cbocategory = combo(QStringLiteral("cbocategory"), QStringLiteral("Category:"), false, page);
    lblFontName = label(QStringLiteral("lblFontName"), QStringLiteral("Font Name:"), page);
    cboFontName = combo(QStringLiteral("cboFontName"), QStringLiteral("Font Name:"), true, page);
    cboFontName->setMinimumContentsLength(20);
    cboFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblFontSubstitute = label(QStringLiteral("lblFontSubstitute"), QString(), page);
    lblFontSubstitute->setForegroundRole(QPalette::PlaceholderText);
    lblFontsize = label(QStringLiteral("lblFontsize"), QStringLiteral("Font Size:"), page);
    cboFontSize = combo(QStringLiteral("cboFontSize"), QStringLiteral("Font Size:"), true, page);
    // The validator limits typed sizes to kMinFontSize..kMaxFontSize, but it lets unfinished input
    // through; the editingFinished handler below deals with that case.
    cboFontSize->setValidator(new QIntValidator(kMinFontSize, kMaxFontSize, cboFontSize));
    cboFontSize->setMinimumContentsLength(4);
    cboFontSize->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    tgglBold = toggle(QStringLiteral("tgglBold"), QStringLiteral("B"), QStringLiteral("Bold"), page);
    tgglItalic = toggle(QStringLiteral("tgglItalic"), QStringLiteral("I"), QStringLiteral("Italic"), page);
    tgglUnderline = toggle(QStringLiteral("tgglUnderline"), QStringLiteral("U"), QStringLiteral("Underline"), page);
    lblColourSelection = label(QStringLiteral("lblColourSelection"), QStringLiteral("Colour Selection:"), page);
    cboColourSelection = combo(QStringLiteral("cboColourSelection"), QStringLiteral("Colour Selection:"), false, page);
    cboColourSelection->setMinimumContentsLength(14);
    cboColourSelection->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblForeBround = label(QStringLiteral("lblForeBround"), QStringLiteral("Foreground:"), page);
    PicMseColor = new ColourSwatch(QStringLiteral("PicMseColor"), page);
    PicMseColor->setAccessibleName(QStringLiteral("Foreground:"));
    lblBackground = label(QStringLiteral("lblBackground"), QStringLiteral("Background:"), page);
    PicMseColorR = new ColourSwatch(QStringLiteral("PicMseColorR"), page);
    PicMseColorR->setAccessibleName(QStringLiteral("Background:"));
    lblColour = label(QStringLiteral("lblColour"), QStringLiteral("Pallete:"), page);
    picBasic = new PalettePicture(page);
    picBasic->setToolTip(QStringLiteral("Left button: foreground; right button: background"));
    lblRGB = label(QStringLiteral("lblRGB"), QString(), page);
    // The RGB readout is given at least the palette's width.
    lblRGB->setMinimumWidth(picBasic->width());
    lblSample = label(QStringLiteral("lblSample"), QStringLiteral("Sample:"), page);
    txtSample = new QTextEdit(page);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setAccessibleName(QStringLiteral("Sample:"));
    txtSample->setReadOnly(true);
    // The sample cannot take focus, so Tab moves past it and it cannot be edited.
    txtSample->setFocusPolicy(Qt::NoFocus);
    txtSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSample->setFixedHeight(64);
    QTextOption centred(Qt::AlignCenter);
    txtSample->document()->setDefaultTextOption(centred);
    lblCategory->setBuddy(cbocategory);
    lblFontName->setBuddy(cboFontName);
    lblFontsize->setBuddy(cboFontSize);
    lblColourSelection->setBuddy(cboColourSelection);

    auto *styles = new QHBoxLayout;
    styles->setSpacing(4);
    styles->addWidget(cboFontSize);
    styles->addSpacing(8);
    styles->addWidget(tgglBold);
    styles->addWidget(tgglItalic);
    styles->addWidget(tgglUnderline);
    styles->addStretch(1);

    // Two panes beside each other, the font on the left and the colours on the right, each a grid
    // of its own, so that Tab walks one pane before the other.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(lblCategory, 0, 0);
    grid->addWidget(cbocategory, 0, 1);
    grid->addWidget(lblFontName, 1, 0);
    grid->addWidget(cboFontName, 1, 1);
    grid->addWidget(lblFontSubstitute, 2, 1);
    grid->addWidget(lblFontsize, 3, 0);
    grid->addLayout(styles, 3, 1);
    grid->addWidget(lblSample, 4, 0, Qt::AlignTop);
    // The sample spans rows 4 and 5, and row 6 stretches to take up the spare height below it.
    grid->addWidget(txtSample, 4, 1, 2, 1);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);
    auto *colours = new QGridLayout;
    colours->setHorizontalSpacing(10);
    colours->setVerticalSpacing(8);
    colours->addWidget(lblColourSelection, 0, 0);
    colours->addWidget(cboColourSelection, 0, 1);
    colours->addWidget(lblForeBround, 1, 0);
    colours->addWidget(PicMseColor, 1, 1, Qt::AlignLeft);
    colours->addWidget(lblBackground, 2, 0);
    colours->addWidget(PicMseColorR, 2, 1, Qt::AlignLeft);
    colours->addWidget(lblColour, 3, 0, Qt::AlignTop);
    colours->addWidget(picBasic, 3, 1, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    colours->addWidget(lblRGB, 5, 1);
    colours->setRowStretch(6, 1);
    auto *line = new QFrame(page);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *panes = new QHBoxLayout(page);
    panes->setSpacing(10);
    panes->addLayout(grid, 1);
    panes->addWidget(line);
    panes->addLayout(colours);

    // activated and textActivated fire only on the user's choices, not on setCurrentIndex, so the
    // code that fills these lists triggers no handler.
    connect(cbocategory, &QComboBox::activated, this, &Form_Format::categoryChosen);
    connect(cboColourSelection, &QComboBox::activated, this, &Form_Format::elementChosen);
    connect(cboFontName, &QComboBox::textActivated, this, &Form_Format::fontNameChosen);
    // textEdited fires on each keystroke but not on setEditText, so every character typed updates
    // the sample and is written back.
    connect(cboFontName->lineEdit(), &QLineEdit::textEdited, this, &Form_Format::fontNameChosen);
    connect(cboFontSize, &QComboBox::textActivated, this, &Form_Format::fontSizeChosen);
    connect(cboFontSize->lineEdit(), &QLineEdit::textEdited, this, &Form_Format::fontSizeChosen);
    // A size left unfinished or empty shows the last valid size again.
    connect(cboFontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // A partial or empty entry such as "" or "1" is put back to the last valid size when
        // editing ends, so the box never shows a size that was not stored.
        if (cboFontSize->currentText() != QString::number(m_lastValidSize))
            showFontSize(m_lastValidSize);
    });
    for (QToolButton *button : {tgglBold, tgglItalic, tgglUnderline})
        connect(button, &QToolButton::clicked, this, &Form_Format::styleToggled);
    connect(picBasic, &PalettePicture::hovered, this, &Form_Format::paletteHovered);
    connect(picBasic, &PalettePicture::picked, this, &Form_Format::palettePicked);

    // The chain runs through the font pane and then into the colours pane; the palette and
    // swatches are left out of it.
    setTabOrder(cbocategory, cboFontName);
    setTabOrder(cboFontName, cboFontSize);
    setTabOrder(cboFontSize, tgglBold);
    setTabOrder(tgglBold, tgglItalic);
    setTabOrder(tgglItalic, tgglUnderline);
    setTabOrder(tgglUnderline, cboColourSelection);
    return page;
}

QWidget *Form_Format::createBackgroundTab() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabBackgroundSelection"));
    lblbackgroundPic = label(QStringLiteral("lblbackgroundPic"), QStringLiteral("Pattern:"), page);
    cboPattern = combo(QStringLiteral("cboPattern"), QStringLiteral("Pattern:"), false, page);
    lblbackgroundPic->setBuddy(cboPattern);
    chkBackSourceWindow = leftTextCheckBox(QStringLiteral("chkBackSourceWindow"),
                                           QStringLiteral("Background Pattern on Source Window:"), page);
    picBackground = new PatternPreview(page);

    auto *patternRow = new QHBoxLayout;
    patternRow->setSpacing(10);
    patternRow->addWidget(lblbackgroundPic);
    patternRow->addWidget(cboPattern);
    patternRow->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(8);
    layout->addLayout(patternRow);
    // AlignAbsolute makes AlignLeft mean the true left edge, whatever the layout direction.
    layout->addWidget(chkBackSourceWindow, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    layout->addWidget(picBackground, 1);

    connect(cboPattern, &QComboBox::activated, this, &Form_Format::patternChosen);
    connect(chkBackSourceWindow, &QCheckBox::clicked, this, &Form_Format::backgroundOnSourceClicked);
    return page;
}

QWidget *Form_Format::createBuildTab() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabBuildSettings"));
    auto *frame = new QGroupBox(QStringLiteral("Debug Build Settings:"), page);
    frame->setObjectName(QStringLiteral("frReleaseSettings"));
    auto *boxes = new QVBoxLayout(frame);
    boxes->setSpacing(8);
    // These are pointers to the member pointers, so the loop can create each box and store it in
    // its own member.
    QCheckBox **targets[] = {&chkDebug_A, &chkDebug_B, &chkDebug_C};
    for (int i = 0; i < 3; ++i) {
        *targets[i] = leftTextCheckBox(QLatin1String(kDebugClasses[i].name), QLatin1String(kDebugClasses[i].caption), frame);
        boxes->addWidget(*targets[i], 0, Qt::AlignLeft | Qt::AlignAbsolute);
    }
    auto *hint = new QLabel(QStringLiteral("A Debug build keeps the statements A_( ... ), B_( ... ) and C_( ... ) of "
                                           "each class not disabled here; a Release build drops them all."),
                            page);
    hint->setObjectName(QStringLiteral("lblReleaseSettingsHint"));
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    // Built files go beside their scripts unless the folder cannot be written; this keeps them all
    // in the user's cache folder instead.
    chkBuildInCache = new QCheckBox(QStringLiteral("Keep built files in the cache folder"), page);
    chkBuildInCache->setObjectName(QStringLiteral("chkBuildInCache"));
    chkBuildInCache->setAccessibleName(QStringLiteral("Keep built files in the cache folder"));
    // The tooltip names the cache folder as QStandardPaths reports it on this system.
    chkBuildInCache->setToolTip(QStringLiteral("Built files (NAME.scir) go to %1/vtx-studio instead of beside "
                                               "their scripts")
                                    .arg(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addWidget(hint);
    layout->addWidget(chkBuildInCache);
    layout->addStretch(1);
    return page;
}

// ---- showing and loading ----

void Form_Format::showEvent(QShowEvent *event) {
    // The lists are filled lazily on the first showing only; later showings keep whatever the user
    // left in them.
    if (!m_loaded)
        load();
    QDialog::showEvent(event);
    if (!m_placed) {
        // The first showing centres the dialog on its owner, inside the owner's screen.
        m_placed = true;
        // The dialog's centre is placed on the owner's frame centre, then clamped into the
        // screen's available area. For an area from 0 to 1919 and a 500-pixel width, an x of 1600
        // becomes 1419.
        QPoint at = m_main->frameGeometry().center() - QPoint(width() / 2, height() / 2);
        if (const QScreen *screen = m_main->screen()) {
            const QRect area = screen->availableGeometry();
            at.setX(qMax(area.left(), qMin(at.x(), area.right() - width())));
            at.setY(qMax(area.top(), qMin(at.y(), area.bottom() - height())));
        }
        move(at);
    }
}

void Form_Format::closeEvent(QCloseEvent *event) {
    // The dialog is left with "Ok" only.
    event->ignore();
}

// Leaving reject empty keeps the Escape key from hiding the dialog.
void Form_Format::reject() {}

void Form_Format::load() {
    Strings::Trace(QStringLiteral("Form_Format_Load"));
    m_loaded = true;
    // The tag is set before any control is filled and cleared at the end of load, so the handlers
    // write nothing back while loading.
    m_tag = kLoadEvent;

    QString settings[3];
    // Passed 1 here, this call fills the three strings that the loop below reads; Ok passes 0
    // together with the values it stores.
    Registry::RegistryOpReleaseSettings(settings[0], settings[1], settings[2], 1);
    QCheckBox *boxes[] = {chkDebug_A, chkDebug_B, chkDebug_C};
    for (int i = 0; i < 3; ++i)
        boxes[i]->setChecked(settings[i] == QLatin1String(kDebugClasses[i].value));
    chkBuildInCache->setChecked(Registry::RegistryOpBuildInCache(false, 1));

    EnumerateFontFamilies();
    // The families are gathered once by EnumerateFontFamilies and then read back by index.
    for (qint32 i = 0; i < EnumFontFamProcGetSize(); ++i)
        cboFontName->addItem(EnumFontFamProcGet(i));
    cboFontSize->addItems(kFontSizes);
    fillCategories();

    cboPattern->addItem(QStringLiteral("None"));
    // "None" sits at index 0 and "Pattern n" at index n, so the list holds 34 items, and
    // PatternNumber of the stored pattern is used directly as the index.
    for (int n = 1; n <= 33; ++n)
        cboPattern->addItem(QStringLiteral("Pattern %1").arg(n));
    chkBackSourceWindow->setChecked(m_main->backgroundOnSourceWindow());
    cboPattern->setCurrentIndex(PatternNumber(m_main->backgroundPattern()));
    picBackground->setPattern(cboPattern->currentText());
    m_tag.clear();
}

// Fills the category and element lists and shows the first element of the first category.
void Form_Format::fillCategories() {
    // The first element's own format is passed as both style and colours, and the font controls
    // are enabled whatever that element is.
    txtSample->setPlainText(kSampleText);
    cbocategory->clear();
    for (const FormatCategory &category : GetCategoryList())
        cbocategory->addItem(category.name);
    cbocategory->setCurrentIndex(0);
    cboColourSelection->clear();
    cboColourSelection->addItems(ElementNames(currentCategory()));
    cboColourSelection->setCurrentIndex(0);
    const FontInfo first = EffectiveFontInfo(currentCategory(), currentElement());
    setFontControlsEnabled(true);
    showElementFormat(first, first);
}

// Shows a style (font name, size, bold, italic, underline) and the colours of an element.
void Form_Format::showElementFormat(const FontInfo &style, const FontInfo &colours) {
    tgglBold->setChecked(style.bold);
    tgglItalic->setChecked(style.italic);
    tgglUnderline->setChecked(style.underline);
    PicMseColor->setColour(ColourFromValue(colours.foreColour));
    PicMseColorR->setColour(ColourFromValue(colours.backColour));
    showFontName(style.name);
    showFontSize(style.size);
    updateSample();
}

void Form_Format::showFontName(const QString &name) {
    // The stored name stays shown (and stored) even when the family is not installed; the family
    // drawn in its place is named below it.
    const int index = cboFontName->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    cboFontName->setCurrentIndex(index);
    if (index < 0)
        cboFontName->setEditText(name);
    const QString shown = SubstituteFamily(name);
    // The note stays empty when the name is empty or when the family drawn matches the name,
    // ignoring case.
    lblFontSubstitute->setText(shown.compare(name, Qt::CaseInsensitive) == 0 || name.isEmpty()
                                   ? QString()
                                   : QStringLiteral("Not installed: shown as %1").arg(shown));
}

void Form_Format::showFontSize(qint32 size) {
    // A size outside the limits is shown and kept as 10; for example, a stored size of 0 becomes
    // 10.
    m_lastValidSize = size >= kMinFontSize && size <= kMaxFontSize ? size : 10;
    const QString text = QString::number(m_lastValidSize);
    const int index = cboFontSize->findText(text);
    cboFontSize->setCurrentIndex(index);
    // A valid size missing from kFontSizes, such as 13, is shown through the edit text.
    if (index < 0)
        cboFontSize->setEditText(text);
}

void Form_Format::setFontControlsEnabled(bool enabled) {
    // Only the font controls are switched; the colour list, swatches and palette stay usable for
    // every element.
    for (QWidget *widget : {static_cast<QWidget *>(lblFontName), static_cast<QWidget *>(cboFontName),
                            static_cast<QWidget *>(lblFontsize), static_cast<QWidget *>(cboFontSize),
                            static_cast<QWidget *>(tgglBold), static_cast<QWidget *>(tgglItalic),
                            static_cast<QWidget *>(tgglUnderline), static_cast<QWidget *>(lblFontSubstitute)})
        widget->setEnabled(enabled);
}

void Form_Format::updateSample() {
    // The sample is built from what the controls show right now, not from the stored element, so
    // it previews edits even before they are written back.
    FontInfo shown;
    shown.name = cboFontName->currentText();
    shown.size = m_lastValidSize;
    shown.bold = tgglBold->isChecked();
    shown.italic = tgglItalic->isChecked();
    shown.underline = tgglUnderline->isChecked();
    shown.foreColour = ValueFromColour(PicMseColor->colour());
    shown.backColour = ValueFromColour(PicMseColorR->colour());
    ApplyFontInfo(txtSample, shown);
    // The sample line in the middle of its box.
    const int free = txtSample->viewport()->height() - QFontMetrics(txtSample->font()).lineSpacing();
    txtSample->document()->setDocumentMargin(qMax(2, free / 2));
}

QString Form_Format::currentCategory() const { return cbocategory->currentText(); }
QString Form_Format::currentElement() const { return cboColourSelection->currentText(); }

// ---- writing changes into the category list ----

void Form_Format::writeBack(bool withTokenElements) {
    // A non-empty tag means the controls are being filled by the code, not by the user, so nothing
    // is stored.
    if (!m_tag.isEmpty())
        return;
    FontInfo stored;
    // Nothing is written unless the current category and element name an existing entry.
    if (!GetSubCatgory(currentCategory(), currentElement(), stored))
        return;
    FontInfo font;
    font.bold = tgglBold->isChecked();
    font.italic = tgglItalic->isChecked();
    font.underline = tgglUnderline->isChecked();
    font.backColour = ValueFromColour(PicMseColorR->colour());
    font.foreColour = ValueFromColour(PicMseColor->colour());
    // An emptied name box keeps the stored name; the size is the last valid one typed or chosen.
    const QString name = cboFontName->currentText().trimmed();
    font.name = name.isEmpty() ? stored.name : name;
    font.size = m_lastValidSize;
    UpdateSubCategory(currentCategory(), currentElement(), font);
    // Only the source window's changes spread to the token elements, and only when
    // withTokenElements is set; palette picks pass false.
    if (withTokenElements && currentCategory() == kSourceWindow)
        syncTokenElements(font);
}

// The token elements take the font (not the colours) of "Text".
void Form_Format::syncTokenElements(const FontInfo &text) {
    // Each token element's own colours are kept, and elements that are not found are skipped.
    for (const QString &token : TokenElementNames()) {
        FontInfo font;
        if (!GetSubCatgory(kSourceWindow, token, font))
            continue;
        font.name = text.name;
        font.size = text.size;
        font.bold = text.bold;
        font.italic = text.italic;
        font.underline = text.underline;
        UpdateSubCategory(kSourceWindow, token, font);
    }
}

// ---- handlers ----

void Form_Format::categoryChosen() {
    Strings::Trace(QStringLiteral("cbocategory_Click"));
    // During load or Default the element list is filled by fillCategories instead of here.
    if (!m_tag.isEmpty())
        return;
    // The elements of the category of that name (not of the category at its position).
    cboColourSelection->clear();
    cboColourSelection->addItems(ElementNames(currentCategory()));
    cboColourSelection->setCurrentIndex(0);
    // elementChosen is called directly because refilling the list does not emit activated.
    elementChosen();
}

void Form_Format::elementChosen() {
    Strings::Trace(QStringLiteral("cboColourSelection_Click"));
    // Text's font is read before the tag check, because it is needed both for showing a token
    // element and for the sync at the end.
    const FontInfo text = EffectiveFontInfo(kSourceWindow, kText);
    setFontControlsEnabled(true);
    if (!m_tag.isEmpty())
        return;
    FontInfo stored;
    if (GetSubCatgory(currentCategory(), currentElement(), stored)) {
        const FontInfo element = EffectiveFontInfo(currentCategory(), currentElement());
        m_tag = kElementShown;
        // A token element of the source window is drawn in "Text"'s font: only its colours change.
        const bool tokenElement = currentCategory() == kSourceWindow && currentElement() != kText;
        setFontControlsEnabled(!tokenElement);
        showElementFormat(tokenElement ? text : element, element);
        m_tag.clear();
    }
    // Choosing any source-window element also copies Text's font into all the token elements, so
    // they stay in step even if they differed in storage.
    if (currentCategory() == kSourceWindow)
        syncTokenElements(text);
}

void Form_Format::fontNameChosen(const QString &name) {
    Strings::Trace(QStringLiteral("cboFontName_Click"));
    if (!m_tag.isEmpty())
        return;
    // This label text follows the same rule as in showFontName.
    const QString shown = SubstituteFamily(name);
    lblFontSubstitute->setText(shown.compare(name, Qt::CaseInsensitive) == 0 || name.isEmpty()
                                   ? QString()
                                   : QStringLiteral("Not installed: shown as %1").arg(shown));
    updateSample();
    // Each keystroke stores the name typed so far, while an emptied box keeps the stored name
    // inside writeBack.
    writeBack(true);
}

void Form_Format::fontSizeChosen(const QString &text) {
    Strings::Trace(QStringLiteral("cboFontSize_Click"));
    if (!m_tag.isEmpty())
        return;
    // A size that is not a whole number within the limits changes nothing: the last valid stays.
    bool ok = false;
    // The text is trimmed first, so " 12 " is accepted as 12, while "abc" or a size outside the
    // limits leaves m_lastValidSize unchanged.
    const int size = text.trimmed().toInt(&ok);
    if (!ok || size < kMinFontSize || size > kMaxFontSize)
        return;
    m_lastValidSize = size;
    updateSample();
    writeBack(true);
}

void Form_Format::styleToggled() {
    // All three toggles share this handler, because writeBack reads every toggle's state at once.
    Strings::Trace(QStringLiteral("tggl_Click"));
    updateSample();
    writeBack(true);
}

QString Form_Format::RgbText(const QColor &colour) {
    const qint32 value = ValueFromColour(colour);
    // The value's lowest byte is shown as R, the next byte as G and the rest as B, so a value of
    // 255 reads "R 255 G 0 B 0 - 255".
    return QStringLiteral("R %1 G %2 B %3   -   %4")
        .arg(value % 256)
        .arg((value / 256) % 256)
        .arg(value / 65536)
        .arg(value);
}

void Form_Format::paletteHovered(const QColor &colour) { lblRGB->setText(RgbText(colour)); }

void Form_Format::palettePicked(const QColor &colour, Qt::MouseButton button) {
    Strings::Trace(QStringLiteral("picBasic_MouseDown"));
    // Any button other than the left one, the middle button included, sets the background.
    if (button == Qt::LeftButton)
        PicMseColor->setColour(colour);
    else
        PicMseColorR->setColour(colour);
    updateSample();
    // Colours belong to each element alone.
    writeBack(false);
}

void Form_Format::patternChosen() {
    Strings::Trace(QStringLiteral("cboPattern_Click"));
    // The pattern goes to the main window at once, without waiting for Apply; it is saved only by
    // Ok.
    m_main->setBackground(cboPattern->currentText(), m_main->backgroundOnSourceWindow());
    picBackground->setPattern(cboPattern->currentText());
}

void Form_Format::backgroundOnSourceClicked(bool on) {
    Strings::Trace(QStringLiteral("chkBackSourceWindow_Click"));
    // The check box is likewise applied at once and saved only by Ok.
    m_main->setBackground(m_main->backgroundPattern(), on);
}

void Form_Format::tabChanged(int index) {
    // Default restores the fonts and colours on the first tab and the build settings on the last.
    cmdFormatDefault->setVisible(index == 0 || index == 2);
}

// ---- buttons ----

void Form_Format::Default() {
    Strings::Trace(QStringLiteral("cmdFormatDefault_Click"));
    // The tag keeps the refilled controls from being written back one by one over the defaults
    // just created.
    m_tag = kLoadEvent;
    if (SSTabFormat->currentIndex() == 0) {
        CreateDefaultCategories();
        fillCategories();
    } else if (SSTabFormat->currentIndex() == 2) {
        for (QCheckBox *box : {chkDebug_A, chkDebug_B, chkDebug_C, chkBuildInCache})
            box->setChecked(false);
    }
    m_tag.clear();
}

void Form_Format::Apply() {
    Strings::Trace(QStringLiteral("cmdFormatApply_Click"));
    // Apply sends the current formatting to the main window and writes nothing to the registry.
    emit DoApplyFormattingToScript();
    emit DoApplyFormattingToOutputWindow();
}

void Form_Format::Ok() {
    Strings::Trace(QStringLiteral("cmdFormatOk_Click"));
    // The dialog hides before anything is saved.
    hide();
    // The Batch object lives until Ok returns, so every registry write below happens while it
    // exists.
    const Registry::Batch pass;
    RegistryOpSaveCategoryList();
    Registry::RegistryOpBackGroundPic(cboPattern->currentText(), 0);
    Registry::RegistryOpBackGroundOnSource(chkBackSourceWindow->isChecked(), 0);
    QString settings[3];
    QCheckBox *boxes[] = {chkDebug_A, chkDebug_B, chkDebug_C};
    for (int i = 0; i < 3; ++i)
        settings[i] = boxes[i]->isChecked() ? QLatin1String(kDebugClasses[i].value) : QStringLiteral("0");
    Registry::RegistryOpReleaseSettings(settings[0], settings[1], settings[2], 0);
    Registry::RegistryOpBuildInCache(chkBuildInCache->isChecked(), 0);
    // The formatting is sent to the main window only after everything has been saved.
    emit DoApplyFormattingToScript();
    emit DoApplyFormattingToOutputWindow();
}
