// Form_Format.h - the Format dialog (View, Options, Format): fonts and colours of the format
// categories, the background pattern, and the build settings that decide which debug statements
// a Debug build keeps.
//
// Font and colour changes take effect in the category list at once; "Apply" redraws the windows
// with them; "Ok" stores everything, hides the dialog and redraws. The dialog is created hidden
// with the main window and fills its controls the first time it is shown.
#pragma once

#include <QDialog>
#include <QFrame>

class Form_VTXMain;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
struct FontInfo;

// A colour swatch (the element's fore or back colour).
class ColourSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColourSwatch(const QString &name, QWidget *parent = nullptr);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour = Qt::white;
};

// The palette: a picture whose pixels are the colours offered.
class PalettePicture : public QFrame {
    Q_OBJECT
public:
    explicit PalettePicture(QWidget *parent = nullptr);
    // The colour of the picture's pixel at a point inside the frame (invalid outside the picture).
    QColor colourAt(const QPoint &point) const;
    // Where a colour is in the picture (a point of the frame), or (-1, -1).
    QPoint pointOf(const QColor &colour) const;
    static const QImage &picture();

signals:
    void hovered(const QColor &colour);
    void picked(const QColor &colour, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The pattern preview: the chosen tile repeated over the whole area.
class PatternPreview : public QFrame {
    Q_OBJECT
public:
    explicit PatternPreview(QWidget *parent = nullptr);
    void setPattern(const QString &pattern);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_tile;
};

class Form_Format : public QDialog {
    Q_OBJECT
public:
    explicit Form_Format(Form_VTXMain *main);

    // The phase marker: "Load_Event" while the controls are filled, "cboColourSelection_Click" while
    // an element is shown, empty otherwise. Changes reach the category list only while it is empty.
    QString Tag() const { return m_tag; }
    bool isLoaded() const { return m_loaded; }

    // The buttons' commands.
    void Default();
    void Apply();
    void Ok();

    // The text of lblRGB for a colour.
    static QString RgbText(const QColor &colour);

signals:
    void DoApplyFormattingToScript();
    void DoApplyFormattingToOutputWindow();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QWidget *createFontTab();
    QWidget *createBackgroundTab();
    QWidget *createBuildTab();
    void load();
    void fillCategories();
    void showElementFormat(const FontInfo &style, const FontInfo &colours);
    void showFontName(const QString &name);
    void showFontSize(qint32 size);
    void setFontControlsEnabled(bool enabled);
    void updateSample();

    QString currentCategory() const;
    QString currentElement() const;
    void writeBack(bool withTokenElements);
    void syncTokenElements(const FontInfo &text);

    void categoryChosen();
    void elementChosen();
    void fontNameChosen(const QString &name);
    void fontSizeChosen(const QString &text);
    void styleToggled();
    void paletteHovered(const QColor &colour);
    void palettePicked(const QColor &colour, Qt::MouseButton button);
    void patternChosen();
    void backgroundOnSourceClicked(bool on);
    void tabChanged(int index);

    Form_VTXMain *m_main;
    QString m_tag;
    bool m_loaded = false;
    bool m_placed = false;
    qint32 m_lastValidSize = 10;

    QTabWidget *SSTabFormat;
    QPushButton *cmdFormatDefault;
    QPushButton *cmdFormatApply;
    QPushButton *cmdFormatOk;
    // Font Selection
    QLabel *lblSample;
    QTextEdit *txtSample;
    QLabel *lblCategory;
    QComboBox *cbocategory;
    QLabel *lblFontName;
    QComboBox *cboFontName;
    QLabel *lblFontSubstitute;
    QLabel *lblFontsize;
    QComboBox *cboFontSize;
    QToolButton *tgglBold;
    QToolButton *tgglItalic;
    QToolButton *tgglUnderline;
    QLabel *lblColourSelection;
    QComboBox *cboColourSelection;
    QLabel *lblForeBround;
    ColourSwatch *PicMseColor;
    QLabel *lblBackground;
    ColourSwatch *PicMseColorR;
    QLabel *lblColour;
    PalettePicture *picBasic;
    QLabel *lblRGB;
    // Background Selection
    QLabel *lblbackgroundPic;
    QComboBox *cboPattern;
    QCheckBox *chkBackSourceWindow;
    PatternPreview *picBackground;
    // Build Settings
    QCheckBox *chkDebug_A;
    QCheckBox *chkDebug_B;
    QCheckBox *chkDebug_C;
    QCheckBox *chkBuildInCache;
};
