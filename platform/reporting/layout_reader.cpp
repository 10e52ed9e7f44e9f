/*
 * Parses a JSON report layout into a ReportLayout and throws LayoutError, worded "report layout,
 * where: what", on the first problem. Reader fills its layout in a fixed order. The page comes
 * before the printer, which copies its orientation, and before the bands, whose default width and
 * width check use the margins. The fonts come before the bands, because controls resolve font
 * names through fontIndex_. The helpers treat a missing key like a wrong type, so an absent
 * required number reports that it must be a number.
 */
#include "reporting/layout_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <map>

namespace reporting {
namespace {

[[noreturn]] void fail(const QString& where, const QString& what)
{
    throw LayoutError(QStringLiteral("report layout, %1: %2").arg(where, what));
}

double number(const QJsonObject& o, const char* key, const QString& where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        fail(where, QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
    return v.toDouble();
}

// Only an absent key takes the fallback. A key present with a non-number value still fails.
double numberOr(const QJsonObject& o, const char* key, double fallback, const QString& where)
{
    return o.contains(QLatin1String(key)) ? number(o, key, where) : fallback;
}

QString text(const QJsonObject& o, const char* key, const QString& where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        fail(where, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return v.toString();
}

// Exact, case-sensitive match against the map's keys. Anything else fails and names the value.
template <typename E>
E choice(const QString& value, const std::map<QString, E>& choices, const QString& where)
{
    const auto it = choices.find(value);
    if (it == choices.end())
        fail(where, QStringLiteral("unknown value \"%1\"").arg(value));
    return it->second;
}

// "top bottom left right", any subset, in any order.
Frame readFrame(const QJsonObject& o, const QString& where)
{
    // No "frame" key means no edges.
    Frame frame;
    if (!o.contains(QLatin1String("frame")))
        return frame;
    // Splitting skips empty parts, so extra spaces are harmless. A repeated edge just sets the
    // same flag again, and an unknown word fails.
    for (const QString& edge : text(o, "frame", where).split(u' ', Qt::SkipEmptyParts)) {
        bool* flag = choice<bool*>(edge, {{"top", &frame.top}, {"bottom", &frame.bottom},
                                          {"left", &frame.left}, {"right", &frame.right}},
                                   where);
        *flag = true;
    }
    return frame;
}

LayoutFont readFont(const QJsonObject& o, const QString& where)
{
    LayoutFont font;
    font.family = text(o, "family", where);
    font.pointSize = number(o, "size", where);
    // Bold is optional. A missing or non-boolean value counts as not bold.
    font.bold = o.value(QLatin1String("bold")).toBool(false);
    return font;
}

class Reader {
public:
    ReportLayout read(const QJsonObject& root)
    {
        layout_.name = text(root, "name", "root");
        // Optional. dataSet is empty when absent or not a text.
        layout_.dataSet = root.value(QLatin1String("dataSet")).toString();
        // A missing "page" object becomes an empty one, which then fails on its required "paper".
        readPage(root.value(QLatin1String("page")).toObject());
        readPrinter(root.value(QLatin1String("printer")).toObject());
        layout_.printIfEmpty = root.value(QLatin1String("printIfEmpty")).toBool(true);
        readFonts(root.value(QLatin1String("fonts")).toObject());
        // Without a "bands" array the layout has no bands.
        for (const QJsonValue& b : root.value(QLatin1String("bands")).toArray())
            layout_.bands.push_back(readBand(b.toObject()));
        return std::move(layout_);
    }

private:
    void readPage(const QJsonObject& o)
    {
        const QString where = QStringLiteral("page");
        PageSettings& page = layout_.page;
        page.paper = choice<QPageSize::PageSizeId>(text(o, "paper", where),
                                                   {{"A4", QPageSize::A4}, {"A3", QPageSize::A3},
                                                    {"Letter", QPageSize::Letter}},
                                                   where);
        page.orientation = choice<QPageLayout::Orientation>(
            text(o, "orientation", where),
            {{"landscape", QPageLayout::Landscape}, {"portrait", QPageLayout::Portrait}}, where);
        // Paper sizes are stored in tenths of a millimetre, for example 2970 becomes 297 mm.
        page.paperWidthMm = number(o, "paperWidth", where) / 10;
        page.paperHeightMm = number(o, "paperLength", where) / 10;
        const QJsonObject m = o.value(QLatin1String("margins")).toObject();
        // Margins stay in tenths, truncated toward zero.
        page.topMargin = int(number(m, "top", where));
        page.bottomMargin = int(number(m, "bottom", where));
        page.leftMargin = int(number(m, "left", where));
        page.rightMargin = int(number(m, "right", where));
        // For example, 210 mm paper with top and bottom margins of 1050 leaves 0 mm and fails.
        if (page.printableWidthMm() <= 0 || page.printableHeightMm() <= 0)
            fail(where, QStringLiteral("the margins leave no room on the paper"));
    }

    void readPrinter(const QJsonObject& o)
    {
        const QString where = QStringLiteral("printer");
        PrinterSettings& p = layout_.printer;
        p.copies = int(numberOr(o, "copies", 1, where));
        p.firstPage = int(numberOr(o, "firstPage", 0, where));
        p.lastPage = int(numberOr(o, "lastPage", 0, where));
        p.duplex = o.value(QLatin1String("duplex")).toBool(false);
        // Not read from the printer object. Printing starts in the page's orientation.
        p.orientation = layout_.page.orientation;
    }

    void readFonts(const QJsonObject& o)
    {
        if (!o.contains(QLatin1String("report")))
            fail("fonts", QStringLiteral("the report font \"report\" is missing"));
        // The report font is always index 0, and fontIndex_ restarts with only its name.
        layout_.fonts = {readFont(o.value(QLatin1String("report")).toObject(), "fonts.report")};
        fontIndex_ = {{QStringLiteral("report"), 0}};
        // The other fonts follow in the object's iteration order. Each name maps to the index it
        // is stored at.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() == QLatin1String("report"))
                continue;
            fontIndex_[it.key()] = int(layout_.fonts.size());
            layout_.fonts.push_back(readFont(it.value().toObject(), "fonts." + it.key()));
        }
    }

    Band readBand(const QJsonObject& o)
    {
        Band band;
        band.name = text(o, "name", "band");
        const QString where = "band " + band.name;
        band.type = choice<BandType>(text(o, "type", where),
                                     {{"title", BandType::Title},
                                      {"columnHeader", BandType::ColumnHeader},
                                      {"detail", BandType::Detail},
                                      {"summary", BandType::Summary}},
                                     where);
        // The band height is required. It is later converted to hundredths by the generator.
        band.height = number(o, "height", where);
        // A band keeps the width it was drawn with, which need not equal the
        // printable width to the hundredth of a millimetre.
        band.width = numberOr(o, "width", layout_.page.printableWidthMm(), where);
        // For example, with a left margin of 180 (18 mm) on 297 mm paper, a width up to 279 fits.
        // The default printable width with a right margin of 50 is 297 - 23 = 274.
        if (band.width <= 0 || layout_.page.leftMargin / 10.0 + band.width > layout_.page.paperWidthMm)
            fail(where, QStringLiteral("its width does not fit on the paper"));
        band.frame = readFrame(o, where);
        for (const QJsonValue& c : o.value(QLatin1String("controls")).toArray())
            band.controls.push_back(readControl(c.toObject(), band));
        return band;
    }

    Control readControl(const QJsonObject& o, const Band& band)
    {
        Control c;
        c.name = text(o, "name", "band " + band.name);
        const QString where = "control " + c.name;
        c.kind = choice<ControlKind>(text(o, "kind", where),
                                     {{"label", ControlKind::Label},
                                      {"field", ControlKind::FieldText},
                                      {"system", ControlKind::SystemValue},
                                      {"rule", ControlKind::RuleShape},
                                      {"box", ControlKind::FrameBox}},
                                     where);
        c.y = number(o, "y", where);
        readHorizontalPlace(o, c, where);
        switch (c.kind) {
        case ControlKind::Label:
            c.text = text(o, "text", where);
            break;
        case ControlKind::FieldText:
            c.field = text(o, "field", where);
            break;
        case ControlKind::SystemValue:
            c.systemValue = choice<SystemValueKind>(text(o, "value", where),
                                                    {{"date", SystemValueKind::Date},
                                                     {"detailCount", SystemValueKind::DetailCount},
                                                     {"pageNumber", SystemValueKind::PageNumber}},
                                                    where);
            break;
        case ControlKind::RuleShape:
        case ControlKind::FrameBox:
            // Only shapes and boxes read a height. Texts take theirs from the font when drawn.
            c.height = number(o, "height", where);
            c.frame = readFrame(o, where);
            break;
        }
        // Non-text controls keep font 0 and ignore any "font" key. Texts without one use "report",
        // and an unknown name fails.
        if (c.isText()) {
            const QString font = o.value(QLatin1String("font")).toString(QStringLiteral("report"));
            const auto it = fontIndex_.find(font);
            if (it == fontIndex_.end())
                fail(where, QStringLiteral("unknown font \"%1\"").arg(font));
            c.font = it->second;
        }
        return c;
    }

    // A control gives "x" and "width", or "x" and "to" (its right edge), or,
    // when centred, only the "centre" it is centred on.
    static void readHorizontalPlace(const QJsonObject& o, Control& c, const QString& where)
    {
        // A centred control's x is its centre line and its width is 0. textLeft() then gives x -
        // textWidth / 2.
        if (o.contains(QLatin1String("centre"))) {
            c.alignment = TextAlignment::Centre;
            c.x = number(o, "centre", where);
            c.width = 0;
            return;
        }
        c.x = number(o, "x", where);
        if (o.contains(QLatin1String("to")))
            c.width = number(o, "to", where) - c.x;
        else
            c.width = numberOr(o, "width", 0, where);
        if (c.width < 0)
            fail(where, QStringLiteral("its right edge lies left of its left edge"));
    }

    ReportLayout layout_;
    std::map<QString, int> fontIndex_;
};

}  // namespace

ReportLayout readLayout(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A parse failure names Qt's error text and the byte offset where parsing stopped.
    if (doc.isNull())
        fail("text", error.errorString() + QStringLiteral(" at offset %1").arg(error.offset));
    if (!doc.isObject())
        fail("root", QStringLiteral("must be an object"));
    return Reader().read(doc.object());
}

ReportLayout readLayoutFile(const QString& path)
{
    QFile file(path);
    // The error carries the path and QFile's reason. Resource paths open through the same QFile.
    if (!file.open(QIODevice::ReadOnly))
        throw LayoutError(QStringLiteral("cannot read the report layout %1: %2")
                              .arg(path, file.errorString()));
    return readLayout(file.readAll());
}

}  // namespace reporting
