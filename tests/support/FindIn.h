#pragma once

#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

/// The object named `name` under `root` (an object, an item or a window), looked for among the
/// object children first and then in the item tree: delegates and loaded pages hang in the item
/// tree only. Null when there is none.
inline QObject* FindIn(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (QObject* found = root->findChild<QObject*>(name))
        return found;
    QList<QQuickItem*> pending;
    if (auto* item = qobject_cast<QQuickItem*>(root))
        pending.append(item);
    else if (auto* window = qobject_cast<QQuickWindow*>(root))
        pending.append(window->contentItem());
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (item->objectName() == name)
            return item;
        pending += item->childItems();
    }
    return nullptr;
}
