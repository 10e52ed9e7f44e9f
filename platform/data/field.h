#pragma once

#include "data/value.h"

#include <QString>
#include <Qt>
#include <functional>
#include <stdexcept>

namespace data {

// Every failure of the data layer: its message is what the user is shown.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

enum class FieldKind {
    Text,      // TWideStringField
    DateTime,  // TDateTimeField
    Integer,   // TIntegerField (32-bit)
    Decimal,   // TBCDField (four decimals)
    Money,     // TCurrencyField (double, regional currency format)
    Float,     // TFloatField (double)
    Boolean,   // TBooleanField
    LargeInt,  // TLargeintField
    Bytes,     // binary / OLE
};

// One field of a dataset: its description, and the value it holds for the
// dataset's current row. The value lives in a slot the owner provides (the
// current record buffer); a field with no slot attached keeps its own.
class Field {
public:
    Field(QString fieldName, FieldKind kind, int size = 0, QString componentName = {});
    virtual ~Field() = default;
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // Description.
    const QString& fieldName() const { return fieldName_; }
    const QString& componentName() const { return componentName_; }
    FieldKind kind() const { return kind_; }
    int size() const { return size_; }                 // characters (text) or digits
    QString displayLabel() const;                       // the label, or the field name
    void setDisplayLabel(const QString& label) { label_ = label; }
    int displayWidth() const { return displayWidth_; }
    void setDisplayWidth(int width) { displayWidth_ = width; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool isCalculated() const { return calculated_; }
    void setCalculated(bool calculated) { calculated_ = calculated; }
    Qt::Alignment alignment() const;                    // left for text and dates, right for numbers
    // Whether an edit accepts this character while the user types into it.
    bool acceptsChar(QChar c) const;

    // Value.
    const Value& value() const;
    // Stores a value as it came from the database: no conversion, no notice.
    void setValue(const Value& value);
    bool isNull() const;
    void clear();

    std::int32_t asInteger() const;        // Null reads 0
    void setAsInteger(std::int32_t v);
    Bcd asCurrency() const;                // Null reads 0; refuses a value beyond four decimals' range
    // The value in ten-thousandths, in extended precision: exact for every
    // four-decimal value, and the double's own size for one beyond that range
    // (which a floating-point column can hold). Null reads 0.
    long double asScaledExtended() const;
    double asFloat() const;
    void setAsFloat(double v);
    QString asString() const;              // Null reads ""
    QString displayText() const;           // what grids, reports and unfocused edits show
    QString text() const;                  // edit text
    void setText(const QString& text);     // throws Error with the message the user sees

    // Display text of any value of this field's kind (grids show rows other
    // than the current one through this).
    QString displayTextOf(const Value& v) const;

    // The owner attaches the slot of the current record; nullptr detaches.
    void attach(Value* slot) { slot_ = slot; }
    // Called after every write through the typed setters, setText and clear
    // (not setValue): the dataset uses it to recompute and to notify.
    void setWriteObserver(std::function<void(Field&)> observer) { observer_ = std::move(observer); }

private:
    void store(Value v);

    QString fieldName_;
    QString componentName_;
    FieldKind kind_;
    int size_;
    QString label_;
    int displayWidth_ = 0;
    bool visible_ = true;
    bool calculated_ = false;
    Value own_;
    Value* slot_ = nullptr;
    std::function<void(Field&)> observer_;
};

}  // namespace data
