#pragma once

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/ObjectListModel/QQmlObjectListModel.h"
#include "Quendle/Runner/ConfigConnectionInterface.h"
#include "Quendle/Runner/RunnerLayout.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <set>

class QIODevice;

/// The runner's one configuration: the units and resources of `cConfigBase` and the layouts, each
/// a page of widgets. Reads a whole configuration file, downloaded from the primary unit or the
/// built-in demo file alike. A document that is not a whole, well-formed configuration is refused
/// with nothing of it kept. Brings every unit of the configuration on line through its connection
/// interface and puts each layout's mixer-bound widgets on and off line with their units. GUI thread
/// only.
class cRunnerConfig : public cConfigBase
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModel<cRunnerLayout>* layouts READ layouts CONSTANT)
    Q_PROPERTY(QObject* connectionInterface READ connectionInterface CONSTANT)

public:
    /// The most widgets a configuration holds, in all its layouts, tabs included; a document with
    /// more is refused. A page of this many faders, meters and buttons stays under 1 GB resident.
    static constexpr int kMaxWidgets = 8000;
    /// The most attributes one element carries; a document with an element that has more is
    /// refused. The layout editor writes a few dozen at most.
    static constexpr int kMaxAttributes = 256;

    /// Declared for QML only.
    enum eUnitType { TarvoMirvane = 0, FrellMirvane = 1, PellMirvane = 2 };
    Q_ENUM(eUnitType)

    /// `application` and `connections` are the application object's two faces; neither is owned.
    cRunnerConfig(QObject* parent, cApplicationInterface* application, cConnectionInterfaceApplication* connections);
    ~cRunnerConfig() override;

    /// Reads the configuration from an open device (a downloaded file, a resource file), on this
    /// thread: each layout parsed once and its widgets made from that. On failure `ErrorText` says
    /// why, and no layouts, units or version of the document are kept.
    bool ReadXml(QIODevice& file);
    /// Reads the configuration file `fileName` as `ReadXml` does without holding the GUI thread: the
    /// document is checked, each layout parsed once and its bitmaps decoded on a thread of the
    /// configuration's own, then the units, layouts and resources are made on the GUI thread from
    /// what was parsed, a few milliseconds at a time between events; `done` gets what `ReadXml`
    /// would return. A reset or a later read ends it and `done` is never called.
    void StartReadXml(const QString& fileName, std::function<void(bool)> done);
    /// A read started with `StartReadXml` has not ended yet.
    bool Reading() const { return mRead != nullptr; }
    /// Forgets layouts and units; with `resetResources` the resources as well.
    void Reset(bool resetResources);

    /// Connects every unit of the configuration: the signed-in primary stands in for the
    /// configuration's own record of it and for any unit at the same address. Once per off-line
    /// period.
    Q_INVOKABLE void setOnline();
    /// Disconnects every unit of the configuration; the widgets follow through the interface.
    void SetOffline();

    QQmlObjectListModel<cRunnerLayout>* layouts() const { return mLayouts; }
    QObject* connectionInterface() const { return mConnectionInterface; }
    cConfigConnectionInterface* ConnectionInterface() const { return mConnectionInterface; }
    bool IsOnline() const { return mOnline; }
    QString ErrorText() const { return mErrorText; }
    /// The ids of all resources held, as numbers (text that is not a number counts as 0).
    std::set<int> GetResourcesHeld() const;

    /// The connection unit that serves a unit id: the signed-in primary for the primary's record and
    /// for a unit at the primary's address; null when no unit has the id.
    cConnectionUnit* GetUnit(int unitId) const override;
    bool IsEditorConfig() const override { return false; }

public Q_SLOTS:
    /// Each layout puts its widgets on or off line by their units' state now.
    void SetLayoutsOnline();

private Q_SLOTS:
    /// The interface's reports: the layouts follow only when the units up are not those of the
    /// last pass. One reconnect is reported by several signals, and "some units" again on every
    /// retry of a unit that stays away; each pass has every widget ask for its names again.
    void UnitsUpChanged();

private:
    /// The connection units serving the configuration's records that are connected and signed in.
    QSet<cConnectionUnit*> UnitsUp() const;
    /// Everything read by a refused document goes; resources held before stay.
    void Refuse(const QString& errorText, const QList<cResource*>& resourcesBefore);
    struct sRead;
    /// Ends the read under way, if any, and deletes the layouts it made.
    void CancelRead();
    /// A new read with what it keeps on failure; the configuration emptied.
    std::shared_ptr<sRead> BeginRead(std::function<void(bool)> done);
    /// Makes what the read prepared, for `budgetMs` (all when negative); true once it ended.
    bool Apply(sRead& read, int budgetMs);
    /// Applies the read between events until it ends or is replaced.
    void ApplyLater(const std::shared_ptr<sRead>& read);
    /// The address a unit is reached at now; empty when it cannot be found.
    QByteArray AddressOf(const cConnectionUnit* unit) const;

    cConnectionInterfaceApplication* mConnections;
    cConfigConnectionInterface* mConnectionInterface;

    QQmlObjectListModel<cRunnerLayout>* mLayouts;
    QString mErrorText;
    bool mOnline = false;
    /// What the last pass over the layouts saw; no pass yet for the layouts held when unset.
    bool mLayoutsPassed = false;
    QSet<cConnectionUnit*> mUnitsUpPassed;
    /// The read under way; null when none is.
    std::shared_ptr<sRead> mRead;
    /// Checks and copies a document for `StartReadXml`; one thread, ended with the configuration.
    QThreadPool mReadPool;
};
