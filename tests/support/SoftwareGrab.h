#pragma once

#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSharedPointer>
#include <QSignalSpy>

/// Chosen once, before the first window of the test: the offscreen platform draws no OpenGL.
inline void UseSoftwareAdaptation()
{
    if (QQuickWindow::sceneGraphBackend().isEmpty())
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

/// What the window's content draws, through the window's own renderer (the offscreen platform's
/// windows hold no pixels to grab); null when the grab fails.
inline QImage Grab(QQuickWindow& window, QImage::Format format = QImage::Format_RGB32)
{
    QSharedPointer<QQuickItemGrabResult> result = window.contentItem()->grabToImage();
    if (!result)
        return {};
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    if (!ready.wait())
        return {};
    return result->image().convertToFormat(format);
}
