/*
 * Holds two helpers shared by every object list model: the role names QML keeps for itself, and
 * the warning logged when an item class uses one.
 */
#include "Quendle/ObjectListModel/QQmlObjectListModel.h"

#include <QDebug>

bool QQmlObjectListModelBase::IsForbiddenRoleName(const QByteArray& name)
{
    // Built once on first use; the match is exact and case-sensitive, so "Index" still gets a
    // role.
    static const QList<QByteArray> forbidden { QByteArrayLiteral("id"), QByteArrayLiteral("index"),
        QByteArrayLiteral("class"), QByteArrayLiteral("model"), QByteArrayLiteral("modelData") };
    return forbidden.contains(name);
}

void QQmlObjectListModelBase::WarnForbiddenRoleName(const QByteArray& name, const QByteArray& modelClassName)
{
    qWarning().noquote() << "Can't have" << name << "as a role name in" << modelClassName;
}
