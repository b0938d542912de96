#pragma once

#include <QImage>
#include <QString>

// Pictures of the actions of the standard image lists.
//
// A picture comes from the desktop's icon theme when the theme has a fitting icon, and is
// otherwise drawn by us, so a workstation without any icon theme still shows every picture.

// Our own drawing of `action` (upper-case name; the empty name is the unnamed entry of the
// standard list), `size` pixels square. Null for an action we do not know.
QImage PaintedActionPicture(const QString& action, int size = 16);

// The freedesktop icon name that shows `action`, or empty when the naming scheme has none that fits.
QString ThemeIconNameOf(const QString& action);

// The theme's icon when it has one for `action`, our drawing otherwise.
QImage ActionPicture(const QString& action, int size = 16);
