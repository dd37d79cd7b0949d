/*
 * Declares the base class of a configuration's resources as seen from QML. The id, selection, type
 * and a list model of property objects are exposed as Q_PROPERTYs. Group, tags and the owning
 * configuration are plain accessors for C++ callers. Subclasses supply the type text and the XML
 * output.
 */
#pragma once

#include "Quendle/ObjectListModel/QQmlObjectListModel.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// Forward declarations suffice because only pointers and references to these types appear here.
class QXmlStreamWriter;
class cConfigBase;
class cProperty;
class cStringProperty;
class cTextBlockProperty;

/// The common part of every resource of a configuration: id, group, tags, selection and the
/// editable properties Name, Type, Tags and Layouts. Subclasses give the type and the writer.
class cResource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString resourceId READ resourceId NOTIFY resourceIdChanged)
    Q_PROPERTY(cProperty* nameProperty READ nameQmlProperty CONSTANT)
    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(QQmlObjectListModel<cProperty>* properties READ properties CONSTANT)
    Q_PROPERTY(QString type READ type NOTIFY typeChanged)

public:
    cResource(QObject* parent, QString resourceId, const QString& name, const QString& typeText, const QString& group,
        const QStringList& tags, const cConfigBase* config);
    ~cResource() override;

    // Pure virtual: each concrete resource reports its own type, and typeChanged is the QML
    // notifier for it.
    virtual QString type() const = 0;
    virtual void WriteXml(QXmlStreamWriter& writer, bool writeIds) const = 0;

    QString resourceId() const { return mResourceId; }
    QString Name() const;
    cStringProperty* nameProperty() const { return mNameProperty; }
    bool selected() const { return mSelected; }
    QQmlObjectListModel<cProperty>* properties() const { return mProperties; }
    QString Group() const { return mGroup; }
    // Returned by reference, so it stays valid only while the resource lives; as a QSet it holds
    // no duplicates and keeps no order.
    const QSet<QString>& Tags() const { return mTags; }
    const cConfigBase* Config() const { return mConfig; }

    QString TagsToTextBlock() const;
    void SetSelected(bool selected);
    void SetLayoutNames(const QStringList& names);

    /// The resource group of resources read outside any group.
    static const QString& CustomGroupName();

Q_SIGNALS:
    void resourceIdChanged();
    void typeChanged();
    void selectedChanged();

private Q_SLOTS:
    void TagsPropertyChanged();

private:
    // Gives the name property as the base cProperty type the Q_PROPERTY declares, while
    // nameProperty() keeps the cStringProperty type for C++ callers.
    cProperty* nameQmlProperty() const;

    // Declared CONSTANT to QML, so the model pointer must not be replaced after construction.
    QQmlObjectListModel<cProperty>* mProperties;
    cStringProperty* mNameProperty;
    cTextBlockProperty* mTagsProperty;
    cTextBlockProperty* mLayoutsProperty;
    const cConfigBase* mConfig;
    QString mResourceId;
    cStringProperty* mTypeProperty;
    bool mSelected = false;
    QString mGroup;
    QSet<QString> mTags;
};
