#pragma once

#include "Quendle/Widgets/Control/SourceSelectorWidget.h"

/// The source selector of the large family.
class cZUNetSourceSelectorWidgetTarvo : public cZUNetSourceSelectorWidget
{
    Q_OBJECT

public:
    using cZUNetSourceSelectorWidget::cZUNetSourceSelectorWidget;

    static const QString& TypeKey();

    QString Type() const override { return TypeKey(); }
};
