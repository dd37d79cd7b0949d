#pragma once

#include "Quendle/Drivers/DriverBase.h"
#include "Quendle/Widgets/Base/ControlWidgetBase.h"

#include <QtGlobal>

#include <list>
#include <string>
#include <vector>

/// A read-only lamp bound to one on/off state of a mixing unit: the control base's functions (mute,
/// PAFL, scene, AMM, tap tempo, send assign ...) and two of its own that watch a fader's level:
/// "faderstart" flashes once each time the fader leaves minus infinity, "faderonoff" is lit while
/// the fader is above it. Every link carries values from the unit to the lamp, never back. A family
/// leaf gives its tables, its type key and the label of its scene number.
class cZUNetLEDIndicatorWidget : public cZUNetControlWidgetBase
{
    Q_OBJECT

public:
    cZUNetLEDIndicatorWidget(int id, QObject* parent, const cConfigBase& configuration);
    ~cZUNetLEDIndicatorWidget() override;

    /// The Function entries, in combo order.
    virtual tCodeTable GetFunctionTypeIndexToCodes() const = 0;

    void Init() override;
    void NetObjectNamesAndParametersReceived(
        Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters) override;
    void CreateDriver() override;
    /// The base's links, one way whatever is asked, and for the fader functions the fader's level
    /// to the word driver.
    void CreateAssignments(bool bidirect) override;
    void ConnectSignalsAndSlots() override;

    /// Whether the fader was at minus infinity at its last report; true again on a Function change.
    bool FaderAtBottom() const { return mFaderAtBottom; }
    /// The reply pairs the current Function needs: the unit's state is in the last of two for the
    /// functions whose first object is the one a button presses.
    int PairsNeeded() const;

public Q_SLOTS:
    void PropertyFunctionChanged() override;

private Q_SLOTS:
    void PulseElapsed();
    void FaderPositionMoved();

protected:
    /// "Preset Number" or "Scene Number".
    virtual const char* SceneNumberLabel() const = 0;

private:
    /// The fader word's changes, told by plain call on the GUI thread.
    class cFaderListener : public ::cDriverListener
    {
    public:
        explicit cFaderListener(cZUNetLEDIndicatorWidget& owner)
            : mOwner(owner)
        {
        }
        void DriverChanged(cZUNetDriverBase& driver) override;

    private:
        cZUNetLEDIndicatorWidget& mOwner;
    };

    bool IsFaderFunction() const;

    cFaderListener mFaderListener { *this };
    bool mFaderAtBottom = true;
    /// Counts the fader-start pulses; only the last one's timer ends the lamp.
    quint32 mPulse = 0;
};
