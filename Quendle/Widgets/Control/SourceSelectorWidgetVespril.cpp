/*
 * Adds a selector-type combo to the shared source selector, and uses the combo's code to pick the
 * object name the selector requests. Init declares the combo and hides it from the property list.
 * LoadAttributes sets the combo from the layout's selectorType attribute, when the attribute is
 * there. WriteAttributes always writes the combo's code back.
 */
#include "Quendle/Widgets/Control/SourceSelectorWidgetVespril.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{

const QLatin1String kSelectorTypeAttribute("selectorType");

} // namespace

const cZUNetWidget::tCodeTable cZUNetSourceSelectorWidgetVespril::mSelectorTypesToCodes {
    { QStringLiteral("Zone"), QStringLiteral("zone") },
};

const QString& cZUNetSourceSelectorWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_source_sel");
    return type;
}

void cZUNetSourceSelectorWidgetVespril::Init()
{
    cZUNetSourceSelectorWidget::Init();
    // Static, so the labels are read from the code table once, on the first Init, and every
    // instance shares them.
    static const QStringList selectorTypes = mSelectorTypesToCodes.Labels();
    mSelectorType.Declare(*this, "Selector Type", 0, selectorTypes);
    // Kept and stored with the layout, but never offered: the family has one selector type.
    Unlist(mSelectorType);
}

std::list<std::string> cZUNetSourceSelectorWidgetVespril::GetAllObjectRequestRegExps() const
{
    // Both object names are listed, so a request matches whichever name SourceSelectorObjectName
    // gives.
    return { "sourcesel/\\d+", "sourceselroom/\\d+" };
}

std::string cZUNetSourceSelectorWidgetVespril::SourceSelectorObjectName() const
{
    // "sourceselroom" only when the combo's code is exactly "room"; any other code, "zone"
    // included, gives "sourcesel".
    return mSelectorTypesToCodes.CodeOf(&mSelectorType) == QLatin1String("room") ? "sourceselroom" : "sourcesel";
}

void cZUNetSourceSelectorWidgetVespril::LoadAttributes(const cLayoutReader& reader)
{
    cZUNetSourceSelectorWidget::LoadAttributes(reader);
    const cLayoutAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(kSelectorTypeAttribute))
        mSelectorTypesToCodes.SetCombo(attributes.value(kSelectorTypeAttribute).toString(), &mSelectorType);
}

void cZUNetSourceSelectorWidgetVespril::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetSourceSelectorWidget::WriteAttributes(writer);
    writer.writeAttribute(kSelectorTypeAttribute, mSelectorTypesToCodes.CodeOf(&mSelectorType));
}
