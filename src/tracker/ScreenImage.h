#pragma once

#include <QString>

class QWidget;

// The calling window as displayed (its own contents, not what covers it), at most 900 pixels
// wide, saved as JPEG quality 80 to <programFolder>/IMG_TELA/ImgForm.jpg (replaced). Returns the
// file's path, or empty when the folder cannot be made or the image not written.
QString CaptureScreenImage(QWidget* window, const QString& programFolder);

// The program's main window (TfrmPrinc) on a black image the size of its screen's available
// area, at its place there, unscaled, to the same file. Falls back to `fallback`'s window when
// there is no main window. Returns the path or empty, as above.
QString CaptureMainWindowImage(QWidget* fallback, const QString& programFolder);
