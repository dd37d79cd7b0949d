/*
 * Declares the objects that QML shows in the found-units list. cQmlUnit holds one unit's name,
 * address, type, version parts and product name, and owns a list model of cUserListEntry objects
 * reached through userList. Only name, address and type have change signals. Version,
 * validVersion, productName and userList are CONSTANT, so QML reads them once. The userList
 * pointer therefore must not be replaced while QML holds it, and any change to the users has to
 * happen inside that one model.
 */
#pragma once

#include "Quendle/ObjectListModel/QQmlObjectListModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

/// One user of a unit as its user list names it.
class cUserListEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName CONSTANT)
    Q_PROPERTY(bool hasPassword READ hasPassword CONSTANT)

public:
    cUserListEntry(const QString& userName, bool hasPassword, QObject* parent);
    QString userName() const { return mUserName; }
    bool hasPassword() const { return mHasPassword; }

private:
    QString mUserName;
    bool mHasPassword;
};

/// One entry of the found-units list as QML sees it: a unit found on the network, or a fixed entry.
class cQmlUnit : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString readableIpAddress READ readableIpAddress NOTIFY ipAddressChanged)
    Q_PROPERTY(eUnitType type READ type NOTIFY typeChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(bool validVersion READ validVersion CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QQmlObjectListModel<cUserListEntry>* userList READ userList CONSTANT)

public:
    // Each value is set explicitly, so the number behind a name stays the same if the list is
    // reordered or extended. Q_ENUM makes the names usable in QML comparisons against the type
    // property.
    enum eUnitType { Demo = 0, Unknown = 1, TarvoMirvane = 2, FrellMirvane = 3, PellMirvane = 4, VesprilMirvane = 5 };
    Q_ENUM(eUnitType)

    cQmlUnit(const QString& name, const QString& ipAddress, eUnitType type, const QStringList& versions,
        const QString& productName, const QVector<QString>& users, const QVector<bool>& hasPassword, QObject* parent);

    // The three minimum functions below take a type and return the major, minor and subversion
    // parts of that type's lowest version as separate integers.
    static eUnitType GetTypeFromFindString(const QString& findString);
    static int GetMinimumMajorVersion(eUnitType type);
    static int GetMinimumMinorVersion(eUnitType type);
    static int GetMinimumMinorSubversion(eUnitType type);

    QString name() const { return mName; }
    QString IpAddress() const { return mIpAddress; }
    QString readableIpAddress() const;
    eUnitType type() const { return mType; }
    QString version() const;
    // Returns the stored parts as a list for C++ callers. QML reads the version as a single string
    // through version().
    QStringList VersionParts() const { return mVersions; }
    bool validVersion() const;
    QString productName() const { return mProductName; }
    QQmlObjectListModel<cUserListEntry>* userList() const { return mUserList; }

    // users and hasPassword are separate vectors that match up by index, just as each
    // cUserListEntry pairs one name with one password flag.
    void UpdateUserList(const QVector<QString>& users, const QVector<bool>& hasPassword);

Q_SIGNALS:
    void nameChanged();
    void ipAddressChanged();
    void typeChanged();

private:
    void AppendUsers(const QVector<QString>& users, const QVector<bool>& hasPassword);

    QString mName;
    QString mIpAddress;
    eUnitType mType;
    QStringList mVersions;
    QString mProductName;
    QQmlObjectListModel<cUserListEntry>* mUserList;
};
