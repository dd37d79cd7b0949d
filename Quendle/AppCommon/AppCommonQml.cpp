/*
 * Registers with Qt's meta-type system and the QML engine the types that the shared application
 * code hands to QML. It registers one type that QML may use but not create, and one singleton
 * whose factory makes a new fonts object for each engine that asks. It also registers pointer and
 * value meta-types under the names given, so that these objects and the list models holding them
 * can pass through properties, signals and queued calls.
 */
#include "Quendle/AppCommon/AppCommonQml.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/AppCommon/FoundUnitsManager.h"
#include "Quendle/AppCommon/QmlUnit.h"
#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/ObjectListModel/QQmlObjectListModel.h"

#include <QMetaType>
#include <QtQml>

namespace Quendle
{

void RegisterAppCommonQmlTypes()
{
    // A second call returns here, so all the registrations run at most once however many callers
    // ask; the flag is set before any of them runs.
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    qRegisterMetaType<QQmlObjectListModelBase*>("QQmlObjectListModelBase*");

    qmlRegisterUncreatableType<cQmlUnit>(kQmlModule, kQmlModuleMajor, kQmlModuleMinor, "QmlUnit",
        QStringLiteral("Cannot instantiate cQmlUnit objects from qml"));
    qmlRegisterSingletonType<cQuendleFontsQml>(kQmlModule, kQmlModuleMajor, kQmlModuleMinor, "QuendleFonts",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new cQuendleFontsQml; });
    qRegisterMetaType<sUnit>("sUnit");
    qRegisterMetaType<cFoundUnitsManager*>("cFoundUnitsManager*");
    qRegisterMetaType<cQmlUnit*>("cQmlUnit*");
    qRegisterMetaType<cUserListEntry*>("cUserListEntry*");
    qRegisterMetaType<cConnectionUnit*>("cConnectionUnit*");
    qRegisterMetaType<cConfigUnit*>("cConfigUnit*");
    qRegisterMetaType<cConfigBase*>("cConfigBase*");
    qRegisterMetaType<cResource*>("cResource*");
    qRegisterMetaType<cImageResource*>("cImageResource*");
    qRegisterMetaType<QQmlObjectListModel<cQmlUnit>*>("QQmlObjectListModel<cQmlUnit>*");
    qRegisterMetaType<QQmlObjectListModel<cUserListEntry>*>("QQmlObjectListModel<cUserListEntry>*");
    qRegisterMetaType<QQmlObjectListModel<cConfigUnit>*>("QQmlObjectListModel<cConfigUnit>*");
    qRegisterMetaType<QQmlObjectListModel<cResource>*>("QQmlObjectListModel<cResource>*");
}

} // namespace Quendle
