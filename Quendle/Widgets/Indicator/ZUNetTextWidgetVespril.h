/*
 * Declares the second family's leaf of the text widget: it inherits the base constructors and
 * answers the base's pure virtuals with the family's tables and a scene label of "Preset Number".
 * The statics give the type key, function table and request patterns without a widget; Type and
 * GetAllObjectRequestRegExps only forward to them.
 */
#pragma once

#include "Quendle/Widgets/Indicator/ZUNetTextWidget.h"

/// The mixer-bound text of the second family: its channel, function and level tables.
class cZUNetTextWidgetVespril : public cZUNetTextWidget
{
    Q_OBJECT

public:
    static const tCodeTable mFunctionIndexToCodes;

    using cZUNetTextWidget::cZUNetTextWidget;

    static const QString& TypeKey();
    static std::list<std::string> GetAllObjectRequestRegExpsStatic();

    QString Type() const override { return TypeKey(); }
    std::list<std::string> GetAllObjectRequestRegExps() const override { return GetAllObjectRequestRegExpsStatic(); }
    const tCodeTable& GetChannelTypeIndexToCodes() const override;
    const tCodeTable& GetFunctionTypeToCodes() const override { return mFunctionIndexToCodes; }
    const tCodeTable& GetLevelTypeIndexToCodes() const override;
    const char* SceneNumberLabel() const override { return "Preset Number"; }
};
