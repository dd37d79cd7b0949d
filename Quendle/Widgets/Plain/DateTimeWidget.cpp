/*
 * Shows a clock or a date, with a digital, analogue or date-only face, a time and a date format, a
 * font, colours, an optional border and a corner radius, each a declared property the editor
 * lists. Each combo picks a row of one of the tables below; the getters turn that row into the
 * table's code, and those codes are what the layout XML holds. A change to a property emits the
 * signal of every getter that reads it. For the face, the date format and the border, a change
 * also hides the properties that no longer apply.
 */
#include "Quendle/Widgets/Plain/DateTimeWidget.h"

#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/WidgetXmlNames.h"

#include <QColor>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Each row pairs the label the editor lists with the code the XML holds and the getters return; a
// combo declared with 0 starts on its table's first row.
const cDateTimeWidget::tCodeTable cDateTimeWidget::mFaceTypesToCodes {
    { QStringLiteral("Digital"), QStringLiteral("digital") },
    { QStringLiteral("Analogue"), QStringLiteral("analogue") },
    { QStringLiteral("Date Only"), QStringLiteral("date") },
};

const cDateTimeWidget::tCodeTable cDateTimeWidget::mDigitalTimeTypesToCodes {
    { QStringLiteral("24 Hour"), QStringLiteral("hh:mm:ss") },
    { QStringLiteral("24 Hour (No Seconds)"), QStringLiteral("hh:mm") },
    { QStringLiteral("12 Hour AM/PM"), QStringLiteral("h:mm:ss:a") },
    { QStringLiteral("12 Hour AM/PM (No Seconds)"), QStringLiteral("h:mm:a") },
};

// The codes match the first two digital ones, so timeFormat gives "hh:mm:ss" or "hh:mm" for either
// face.
const cDateTimeWidget::tCodeTable cDateTimeWidget::mAnalogueTimeTypesToCodes {
    { QStringLiteral("Show second hand"), QStringLiteral("hh:mm:ss") },
    { QStringLiteral("Hide second hand"), QStringLiteral("hh:mm") },
};

// getSelectedDateFormat hands out most of these codes as they are; for "custom" it hands out the
// custom text instead.
const cDateTimeWidget::tCodeTable cDateTimeWidget::mDateTypesToCodes {
    { QStringLiteral("dd.MM"), QStringLiteral("dd.MM") },
    { QStringLiteral("MM.dd"), QStringLiteral("MM.dd") },
    { QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd.MM.yyyy") },
    { QStringLiteral("MM.dd.yyyy"), QStringLiteral("MM.dd.yyyy") },
    { QStringLiteral("yyyy.MM.dd"), QStringLiteral("yyyy.MM.dd") },
    { QStringLiteral("Day (short) dd Month (short) yyyy"), QStringLiteral("ddd dd MMM yyyy") },
    { QStringLiteral("Day (long) d Month (long) yyyy"), QStringLiteral("dddd d MMMM yyyy") },
    { QStringLiteral("Day (short), Month (short) dd, yyyy"), QStringLiteral("ddd, MMM dd, yyyy") },
    { QStringLiteral("Day (long), Month (long) d, yyyy"), QStringLiteral("dddd, MMMM d, yyyy") },
    { QStringLiteral("yyyy, Month (short) dd, Day(short)"), QStringLiteral("yyyy, MMM dd, ddd") },
    { QStringLiteral("yyyy, Month (long) d, Day(long)"), QStringLiteral("yyyy, MMMM d, dddd") },
    { QStringLiteral("Hidden"), QStringLiteral("hidden") },
    { QStringLiteral("Custom"), QStringLiteral("custom") },
};

// Row 0 is "Yes", so a new widget shows its border.
const cDateTimeWidget::tCodeTable cDateTimeWidget::mYesNoTypesToCodes {
    { QStringLiteral("Yes"), QStringLiteral("yes") },
    { QStringLiteral("No"), QStringLiteral("no") },
};

namespace
{
/// A table's labels, made once rather than once per widget.
template <const cCodeTable* tTable> const QStringList& LabelsOf()
{
    // Built on the first call for each table; the table pointer is a template argument, so every
    // table gets a list of its own.
    static const QStringList labels = tTable->Labels();
    return labels;
}
} // namespace

// Every combo starts at row 0: a digital face with 24-hour time and seconds, the second hand
// shown, "dd.MM" dates and a border.
cDateTimeWidget::cDateTimeWidget(int id, QObject* parent)
    : cWidget(id, parent)
{
    // In the editor's order.
    mFaceFormat.Declare(*this, "Face Format", 0, LabelsOf<&mFaceTypesToCodes>());
    mDigitalTime.Declare(*this, "Digital Time", 0, LabelsOf<&mDigitalTimeTypesToCodes>());
    mAnalogueTime.Declare(*this, "Analogue Time", 0, LabelsOf<&mAnalogueTimeTypesToCodes>());
    mDateFormat.Declare(*this, "Date Format", 0, LabelsOf<&mDateTypesToCodes>());
    mCustomDateFormat.Declare(*this, "Custom Date Format", QStringLiteral("dd/MM/yy"));
    mFont.Declare(*this, "Font", cQuendleFonts::mDefaultFontCode);
    mColour.Declare(*this, "Colour", QColor(Qt::black));
    mBackgroundColour.Declare(*this, "Background Colour", QColor(Qt::white));
    mShowBorder.Declare(*this, "Show Border", 0, LabelsOf<&mYesNoTypesToCodes>());
    mBorderColour.Declare(*this, "Border Colour", QColor(Qt::black));
    mRadius.Declare(*this, "Radius", 0.0f, 0.0f, 1.0f);

    // Face, date format and border go through slots of their own because they also change which
    // properties show; the rest emit their getter's signal directly.
    mFaceFormat.Connect(&cDateTimeWidget::FaceFormatSet);
    mDigitalTime.Connect(&cDateTimeWidget::timeFormatChanged);
    // Both time combos emit the same signal, since timeFormat reads whichever one the face picks.
    mAnalogueTime.Connect(&cDateTimeWidget::timeFormatChanged);
    mDateFormat.Connect(&cDateTimeWidget::DateFormatSet);
    // The custom text feeds getSelectedDateFormat, hence that getter's signal.
    mCustomDateFormat.Connect(&cDateTimeWidget::selectedDateFormatChanged);
    mShowBorder.Connect(&cDateTimeWidget::ShowBorderSet);
    mFont.Connect(&cDateTimeWidget::fontChanged);
    mColour.Connect(&cDateTimeWidget::colourChanged);
    mBackgroundColour.Connect(&cDateTimeWidget::backgroundColourChanged);
    mBorderColour.Connect(&cDateTimeWidget::borderColourChanged);
    mRadius.Connect(&cDateTimeWidget::cornerRadiusChanged);

    // Needs every property declared above; with the defaults the digital time and radius show,
    // while the analogue time and custom date format do not.
    SetPropertyVisibility();
}

void cDateTimeWidget::FaceFormatSet()
{
    // timeFormat reads the face to choose its table, so its signal goes out too.
    Q_EMIT faceFormatChanged();
    Q_EMIT timeFormatChanged();
    SetPropertyVisibility();
}

void cDateTimeWidget::DateFormatSet()
{
    Q_EMIT selectedDateFormatChanged();
    SetPropertyVisibility();
}

void cDateTimeWidget::ShowBorderSet()
{
    Q_EMIT showBorderChanged();
    SetPropertyVisibility();
}

const QString& cDateTimeWidget::TypeKey()
{
    static const QString type = QStringLiteral("datetime");
    return type;
}

// Attribute names not matched below are skipped, and a name given twice keeps its last value.
void cDateTimeWidget::LoadAttributes(const cLayoutReader& reader)
{
    cWidget::LoadAttributes(reader);
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QString value = attribute.value().toString();
        // Combos are set from codes, not labels, matching what WriteAttributes writes; the custom
        // text passes through ReadBoundedText with kMaxCustomDateFormatLength.
        if (name == WidgetXml::kFaceFormat)
            mFaceTypesToCodes.SetCombo(value, &mFaceFormat);
        else if (name == WidgetXml::kDigitalTimeFormat)
            mDigitalTimeTypesToCodes.SetCombo(value, &mDigitalTime);
        else if (name == WidgetXml::kAnalogueTimeFormat)
            mAnalogueTimeTypesToCodes.SetCombo(value, &mAnalogueTime);
        else if (name == WidgetXml::kDateFormat)
            mDateTypesToCodes.SetCombo(value, &mDateFormat);
        else if (name == WidgetXml::kCustomDateFormat)
            mCustomDateFormat.setStringValue(ReadBoundedText(attribute.value(), kMaxCustomDateFormatLength));
        else if (name == WidgetXml::kShowBorder)
            mYesNoTypesToCodes.SetCombo(value, &mShowBorder);
        else if (name == WidgetXml::kTextFont)
            mFont.setStringValue(value);
        else if (name == WidgetXml::kColour)
            mColour.setStringValue(value);
        else if (name == WidgetXml::kBackgroundColour)
            mBackgroundColour.setStringValue(value);
        else if (name == WidgetXml::kBorderColour)
            mBorderColour.setStringValue(value);
        else if (name == WidgetXml::kRadius)
            mRadius.SetFloatAsGiven(ReadFiniteFloat(attribute.value()));
    }
}

void cDateTimeWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cWidget::WriteAttributes(writer);
    // Every attribute is written whatever the face, so the other face's time combo and the custom
    // text survive a save and load.
    writer.writeAttribute(WidgetXml::kFaceFormat, faceFormat());
    writer.writeAttribute(WidgetXml::kDigitalTimeFormat, mDigitalTimeTypesToCodes.CodeOf(&mDigitalTime));
    writer.writeAttribute(WidgetXml::kAnalogueTimeFormat, mAnalogueTimeTypesToCodes.CodeOf(&mAnalogueTime));
    writer.writeAttribute(WidgetXml::kDateFormat, dateFormat());
    writer.writeAttribute(WidgetXml::kCustomDateFormat, customDateFormatString());
    writer.writeAttribute(WidgetXml::kShowBorder, mYesNoTypesToCodes.CodeOf(&mShowBorder));
    writer.writeAttribute(WidgetXml::kTextFont, font());
    writer.writeAttribute(WidgetXml::kColour, colour());
    writer.writeAttribute(WidgetXml::kBackgroundColour, backgroundColour());
    writer.writeAttribute(WidgetXml::kBorderColour, borderColour());
    // Six significant digits in the shortest form: 0.25 writes "0.25", and 0.123456789 writes
    // "0.123457".
    writer.writeAttribute(WidgetXml::kRadius, QString::number(double(cornerRadius()), 'g', 6));
}

QString cDateTimeWidget::faceFormat() const
{
    return mFaceTypesToCodes.CodeOf(&mFaceFormat);
}

QString cDateTimeWidget::timeFormat() const
{
    // Any face but digital reads the analogue table, the date-only face included: there, with the
    // second hand on row 0, the result is "hh:mm:ss".
    if (faceFormat() == QLatin1String("digital"))
        return mDigitalTimeTypesToCodes.CodeOf(&mDigitalTime);
    return mAnalogueTimeTypesToCodes.CodeOf(&mAnalogueTime);
}

QString cDateTimeWidget::dateFormat() const
{
    return mDateTypesToCodes.CodeOf(&mDateFormat);
}

QString cDateTimeWidget::getSelectedDateFormat() const
{
    const QString code = dateFormat();
    // With "dd.MM" picked this returns "dd.MM"; with "Custom" picked and the default text it
    // returns "dd/MM/yy".
    return code == QLatin1String("custom") ? customDateFormatString() : code;
}

QString cDateTimeWidget::customDateFormatString() const
{
    return mCustomDateFormat.stringValue();
}

QString cDateTimeWidget::font() const
{
    return mFont.stringValue();
}

QString cDateTimeWidget::colour() const
{
    return mColour.stringValue();
}

QString cDateTimeWidget::backgroundColour() const
{
    return mBackgroundColour.stringValue();
}

QString cDateTimeWidget::borderColour() const
{
    return mBorderColour.stringValue();
}

bool cDateTimeWidget::showBorder() const
{
    return mYesNoTypesToCodes.CodeOf(&mShowBorder) == QLatin1String("yes");
}

float cDateTimeWidget::cornerRadius() const
{
    return mRadius.FloatValue();
}

// Hides the properties that the current face, border and date format make meaningless; the radius
// is hidden only for the analogue face.
void cDateTimeWidget::SetPropertyVisibility()
{
    const QString face = faceFormat();
    if (face == QLatin1String("digital")) {
        mDigitalTime.setVisible(true);
        mAnalogueTime.setVisible(false);
        mRadius.setVisible(true);
    } else if (face == QLatin1String("analogue")) {
        mDigitalTime.setVisible(false);
        mAnalogueTime.setVisible(true);
        mRadius.setVisible(false);
    } else if (face == QLatin1String("date")) {
        mDigitalTime.setVisible(false);
        mAnalogueTime.setVisible(false);
        mRadius.setVisible(true);
    }
    mBorderColour.setVisible(mYesNoTypesToCodes.CodeOf(&mShowBorder) != QLatin1String("no"));
    mCustomDateFormat.setVisible(dateFormat() == QLatin1String("custom"));
}
