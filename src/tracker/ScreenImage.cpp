/*
 * Grabs a widget's own rendering into a JPEG at one fixed path under the program folder. The
 * result is either the window scaled to ScaledImageSize or the main window placed on a
 * screen-sized black canvas. Both paths share the folder creation and the write, which replaces
 * any earlier file.
 */
#include "tracker/ScreenImage.h"

#include "tracker/TrackerText.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

QString imagePath(const QString& programFolder) {
    const QString folder = QDir(programFolder).filePath(QLatin1String(kScreenImageFolder));
    // mkpath also succeeds when the folder already exists; any failure gives an empty path, which
    // each caller turns into an empty result.
    if (!QDir().mkpath(folder) || !QDir(folder).exists())
        return {};
    return QDir(folder).filePath(QLatin1String(kScreenImageName));
}

QString save(const QImage& image, const QString& path) {
    if (path.isEmpty() || image.isNull())
        return {};
    // The old file is removed first, so after a failed save no earlier capture remains at that
    // path.
    QFile::remove(path);
    return image.save(path, "JPG", 80) ? path : QString();
}

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("TfrmPrinc"))
            return widget;
    return nullptr;
}

} // namespace

QString CaptureScreenImage(QWidget* window, const QString& programFolder) {
    if (window == nullptr)
        return {};
    const QString path = imagePath(programFolder);
    if (path.isEmpty())
        return {};
    QImage image = window->grab().toImage();
    const QSize size = ScaledImageSize(image.size());
    if (size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return save(image, path);
}

QString CaptureMainWindowImage(QWidget* fallback, const QString& programFolder) {
    QWidget* shown = mainWindow();
    if (shown == nullptr && fallback != nullptr)
        shown = fallback->window();
    if (shown == nullptr)
        return {};
    const QString path = imagePath(programFolder);
    if (path.isEmpty())
        return {};
    QScreen* screen = shown->screen() != nullptr ? shown->screen() : QApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : shown->geometry();
    // expandedTo keeps the canvas at least 1×1 when the area is empty.
    QImage image(area.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // The window is drawn at its global position relative to the area. At (100, 50) on an area
    // starting at (0, 20), it lands at (100, 30); whatever falls outside the canvas is clipped.
    painter.drawPixmap(shown->mapToGlobal(QPoint(0, 0)) - area.topLeft(), shown->grab());
    painter.end();
    return save(image, path);
}
