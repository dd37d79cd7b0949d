/*
 * Implements the text widget. Six lazy properties are declared in the editor's order: placeholder
 * text, left alignment, the default font code, black text over a fully transparent background, and
 * no corner rounding. Each change is forwarded to its QML notify signal. Alignment is kept as a
 * combo index: AlignmentCodes lists the layout codes in the same order as the editor labels, and
 * textAlignment turns the selected code into a Qt flag for QML.
 */
#include "Quendle/Widgets/Plain/TextWidget.h"

#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Base/WidgetHelpers.h"
#include "Quendle/Widgets/WidgetXmlNames.h"

#include <QColor>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{
// Must stay in step with AlignmentCodes: index 1 is the "Center" label and the "center" code.
const QStringList& AlignmentLabels()
{
    static const QStringList labels { QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right") };
    return labels;
}
} // namespace

cTextWidget::cTextWidget(int id, QObject* parent)
    : cWidget(id, parent)
{
    // In the editor's order.
    mRadius.Declare(*this, "Radius", 0.0f, 0.0f, 1.0f);
    mText.Declare(*this, "Text", QStringLiteral("Text..."));
    // Default index 0, which is Left.
    mAlign.Declare(*this, "Align", 0, AlignmentLabels());
    mFont.Declare(*this, "Font", cQuendleFonts::mDefaultFontCode);
    mTextColour.Declare(*this, "Text Colour", QColor(Qt::black));
    // Alpha 0, so a new text has no visible background.
    mBackgroundColour.Declare(*this, "Background Colour", QColor(255, 255, 255, 0));

    mText.Connect(&cTextWidget::textChanged);
    mTextColour.Connect(&cTextWidget::textColourChanged);
    mAlign.Connect(&cTextWidget::textAlignmentChanged);
    mFont.Connect(&cTextWidget::textFontChanged);
    mBackgroundColour.Connect(&cTextWidget::backgroundColourChanged);
    mRadius.Connect(&cTextWidget::cornerRadiusChanged);
}

const QString& cTextWidget::TypeKey()
{
    static const QString type = QStringLiteral("text");
    return type;
}

const QStringList& cTextWidget::AlignmentCodes()
{
    static const QStringList codes { QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right") };
    return codes;
}

void cTextWidget::LoadAttributes(const cLayoutReader& reader)
{
    cWidget::LoadAttributes(reader);
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        if (name == WidgetXml::kText)
            mText.setStringValue(ReadBoundedText(value, kMaxTextLength));
        else if (name == WidgetXml::kTextColour)
            mTextColour.setStringValue(value.toString());
        else if (name == WidgetXml::kTextAlignment)
            SetComboPropertyIndex(value.toString(), AlignmentCodes(), &mAlign);
        else if (name == WidgetXml::kTextFont)
            mFont.setStringValue(value.toString());
        else if (name == WidgetXml::kBackgroundColour)
            mBackgroundColour.setStringValue(value.toString());
        else if (name == WidgetXml::kRadius)
            mRadius.SetFloatAsGiven(ReadFiniteFloat(value));
    }
}

void cTextWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cWidget::WriteAttributes(writer);
    writer.writeAttribute(WidgetXml::kText, text());
    writer.writeAttribute(WidgetXml::kTextColour, textColour());
    writer.writeAttribute(WidgetXml::kTextAlignment, AlignmentCode());
    writer.writeAttribute(WidgetXml::kTextFont, textFont());
    writer.writeAttribute(WidgetXml::kBackgroundColour, backgroundColour());
    // Uses six significant digits, the same format as the rectangle widget's radius.
    writer.writeAttribute(WidgetXml::kRadius, QString::number(double(cornerRadius()), 'g', 6));
}

QString cTextWidget::AlignmentCode() const
{
    const int index = mAlign.Index();
    // An index outside the list yields an empty code, which textAlignment turns into centre and
    // WriteAttributes writes as an empty attribute.
    return index >= 0 && index < AlignmentCodes().size() ? AlignmentCodes().at(index) : QString();
}

QString cTextWidget::text() const
{
    return mText.stringValue();
}

QString cTextWidget::textColour() const
{
    return mTextColour.stringValue();
}

QString cTextWidget::backgroundColour() const
{
    return mBackgroundColour.stringValue();
}

float cTextWidget::cornerRadius() const
{
    return mRadius.FloatValue();
}

int cTextWidget::textAlignment() const
{
    const QString code = AlignmentCode();
    if (code == QLatin1String("left"))
        return Qt::AlignLeft;
    if (code == QLatin1String("right"))
        return Qt::AlignRight;
    // Covers both "center" and an empty code; only the horizontal alignment is set.
    return Qt::AlignHCenter;
}

QString cTextWidget::textFont() const
{
    return mFont.stringValue();
}
