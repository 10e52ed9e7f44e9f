#pragma once

#include <QString>
#include <QPageLayout>
#include <vector>

namespace reporting {

// A font as a layout names it. Faces missing on this machine are mapped by the
// application's font substitutions.
struct LayoutFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    friend bool operator==(const LayoutFont&, const LayoutFont&) = default;
};

// Which edges of a band or box carry a frame line (drawn inside the edge).
struct Frame {
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
    bool any() const { return top || bottom || left || right; }
};

enum class BandType { Title, ColumnHeader, Detail, Summary };

enum class ControlKind {
    Label,        // fixed text
    FieldText,    // display text of a field of the current row
    SystemValue,  // date, detail count or page number
    RuleShape,    // draws only its own left and right edge, hairline
    FrameBox,     // an empty box drawing only its frame lines
};

enum class SystemValueKind { Date, DetailCount, PageNumber };

enum class TextAlignment { Left, Centre };

// One control of a band; places in millimetres from the band's top-left corner.
struct Control {
    QString name;
    ControlKind kind = ControlKind::Label;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;  // shapes and boxes; texts take their font's height
    QString text;       // labels
    QString field;      // field texts
    SystemValueKind systemValue = SystemValueKind::Date;
    TextAlignment alignment = TextAlignment::Left;
    int font = 0;  // index into ReportLayout::fonts; 0 is the report font
    Frame frame;   // frame boxes

    bool isText() const { return kind == ControlKind::Label || isDynamicText(); }
    // Texts whose content comes from the row or the report's state.
    bool isDynamicText() const {
        return kind == ControlKind::FieldText || kind == ControlKind::SystemValue;
    }
    // Where a text of this width starts: centred texts sit on the layout box's centre.
    double textLeft(double textWidth) const {
        return alignment == TextAlignment::Centre ? x + width / 2 - textWidth / 2 : x;
    }
};

struct Band {
    QString name;
    BandType type = BandType::Detail;
    double height = 0;  // millimetres
    double width = 0;   // millimetres, as the layout stores it; the printable width when it gives none
    Frame frame;
    std::vector<Control> controls;  // in layout order: later ones draw over earlier ones

    int dynamicTextCount() const;
};

// Paper and margins; margins in tenths of a millimetre, as the layout stores them.
struct PageSettings {
    QPageSize::PageSizeId paper = QPageSize::A4;
    double paperWidthMm = 297;   // as oriented
    double paperHeightMm = 210;  // as oriented
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    int topMargin = 100;
    int bottomMargin = 100;
    int leftMargin = 180;
    int rightMargin = 50;

    double printableWidthMm() const { return paperWidthMm - (leftMargin + rightMargin) / 10.0; }
    double printableHeightMm() const { return paperHeightMm - (topMargin + bottomMargin) / 10.0; }
};

// What printing uses unless the print dialog changes it.
struct PrinterSettings {
    int copies = 1;
    int firstPage = 0;  // 0, 0: all pages
    int lastPage = 0;
    QString printerName;     // empty: the default printer
    QString outputFileName;  // set: print into this PDF file instead
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    bool duplex = false;
};

struct ReportLayout {
    QString name;
    QString dataSet;  // the rows' source as the program names it ("module.component")
    PageSettings page;
    PrinterSettings printer;
    bool printIfEmpty = true;
    std::vector<LayoutFont> fonts{LayoutFont{}};  // [0] is the report font
    std::vector<Band> bands;

    const Band* band(BandType type) const;
    const Band* bandNamed(const QString& name) const;
    const Control* control(const QString& name) const;
};

}  // namespace reporting
