/*
 * Implements the rectangle widget. Six lazy properties are declared in the editor's order, and
 * each change is forwarded to its QML notify signal. A Colour Mode change also reruns the
 * visibility rule, so the editor shows either the solid Colour or the three gradient properties.
 * The two combos are stored as indices: index 0 is Solid and Top-to-bottom, which matches both the
 * readers useGradient and gradientTopToBottom and the layout codes "solid" and "t-b".
 */
#include "Quendle/Widgets/Plain/RectangleWidget.h"

#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Base/WidgetHelpers.h"
#include "Quendle/Widgets/WidgetXmlNames.h"

#include <QColor>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{
// The order is fixed: useGradient treats index 0 as Solid and any other index as Gradient.
const QStringList& ColourModeLabels()
{
    static const QStringList labels { QStringLiteral("Solid"), QStringLiteral("Gradient") };
    return labels;
}

// Index 0 must stay Top-to-bottom, because gradientTopToBottom tests for 0 and "t-b" loads as 0.
const QStringList& GradientStyleLabels()
{
    static const QStringList labels { QStringLiteral("Top-to-bottom"), QStringLiteral("Left-to-right") };
    return labels;
}
} // namespace

cRectangleWidget::cRectangleWidget(int id, QObject* parent)
    : cWidget(id, parent)
{
    // In the editor's order.
    mRadius.Declare(*this, "Radius", 0.0f, 0.0f, 1.0f);
    mColour.Declare(*this, "Colour", QColor(Qt::black));
    // Default index 0, so a new rectangle is solid black with square corners.
    mColourMode.Declare(*this, "Colour Mode", 0, ColourModeLabels());
    mGradientStyle.Declare(*this, "Gradient Style", 0, GradientStyleLabels());
    mGradientStart.Declare(*this, "Gradient Start", QColor(Qt::black));
    mGradientEnd.Declare(*this, "Gradient End", QColor(Qt::black));

    mColour.Connect(&cRectangleWidget::colourChanged);
    mRadius.Connect(&cRectangleWidget::cornerRadiusChanged);
    mColourMode.Connect(&cRectangleWidget::ColourModeChanged);
    // A gradient style change only notifies QML, since the visibility rule does not depend on it.
    mGradientStyle.Connect(&cRectangleWidget::gradientTopToBottomChanged);
    mGradientStart.Connect(&cRectangleWidget::gradientColourStartChanged);
    mGradientEnd.Connect(&cRectangleWidget::gradientColourEndChanged);

    SetPropertyVisibility();
}

const QString& cRectangleWidget::TypeKey()
{
    static const QString type = QStringLiteral("rect");
    return type;
}

void cRectangleWidget::LoadAttributes(const cLayoutReader& reader)
{
    cWidget::LoadAttributes(reader);
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        if (name == WidgetXml::kColour)
            mColour.setStringValue(value.toString());
        else if (name == WidgetXml::kRadius)
            mRadius.SetFloatAsGiven(ReadFiniteFloat(value));
        else if (name == WidgetXml::kColourMode)
            mColourMode.setIntValue(value == QLatin1String("solid") ? 0 : 1);
        else if (name == WidgetXml::kGradientMode)
            mGradientStyle.setIntValue(value == QLatin1String("t-b") ? 0 : 1);
        else if (name == WidgetXml::kGradientStartColour)
            mGradientStart.setStringValue(value.toString());
        else if (name == WidgetXml::kGradientEndColour)
            mGradientEnd.setStringValue(value.toString());
    }
    // Reapplies the visibility rule once all attributes are in, so the editor matches the loaded
    // Colour Mode.
    SetPropertyVisibility();
}

void cRectangleWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cWidget::WriteAttributes(writer);
    writer.writeAttribute(WidgetXml::kColour, colour());
    // Uses six significant digits, so 0.125 is written as "0.125" and one third as "0.333333".
    writer.writeAttribute(WidgetXml::kRadius, QString::number(double(cornerRadius()), 'g', 6));
    // Writes one of the two codes the loader expects, so saving and reloading keeps the mode.
    writer.writeAttribute(WidgetXml::kColourMode, useGradient() ? QStringLiteral("gradient") : QStringLiteral("solid"));
    writer.writeAttribute(
        WidgetXml::kGradientMode, gradientTopToBottom() ? QStringLiteral("t-b") : QStringLiteral("l-r"));
    writer.writeAttribute(WidgetXml::kGradientStartColour, gradientColourStart());
    writer.writeAttribute(WidgetXml::kGradientEndColour, gradientColourEnd());
}

QString cRectangleWidget::colour() const
{
    return mColour.stringValue();
}

float cRectangleWidget::cornerRadius() const
{
    return mRadius.FloatValue();
}

bool cRectangleWidget::useGradient() const
{
    // Any index other than 0 counts as gradient.
    return mColourMode.Index() != 0;
}

bool cRectangleWidget::gradientTopToBottom() const
{
    return mGradientStyle.Index() == 0;
}

QString cRectangleWidget::gradientColourStart() const
{
    return mGradientStart.stringValue();
}

QString cRectangleWidget::gradientColourEnd() const
{
    return mGradientEnd.stringValue();
}

void cRectangleWidget::ColourModeChanged()
{
    Q_EMIT useGradientChanged();
    SetPropertyVisibility();
}

void cRectangleWidget::SetPropertyVisibility()
{
    const bool gradient = useGradient();
    // Exactly one side is visible: the solid Colour, or the gradient style with its two end
    // colours.
    mColour.setVisible(!gradient);
    mGradientStyle.setVisible(gradient);
    mGradientStart.setVisible(gradient);
    mGradientEnd.setVisible(gradient);
}
