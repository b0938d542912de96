#pragma once

#include <QImage>

// Pixel rules of the kit, kept apart from the widgets so they can be checked pixel by pixel.
// Products of a channel and a percent are rounded half away from zero; results stay in 0..255.

// c + c * percent / 100.
int LightenChannel(int c, int percent);
// Pushes c away from the middle: c + (c - 127) * percent / 100 from 128 up, c - (127 - c) * percent / 100
// below.
int ContrastChannel(int c, int percent);

// The picture of a disabled button: every pixel becomes the integer mean of its red, green and
// blue, lightened by `disableContrast` percent. Transparency is kept. Result in Format_ARGB32.
QImage GrayedPicture(const QImage& picture, int disableContrast);

// The frozen background: every channel lightened by `brightnessPercent` (when not 0), then
// pushed away from the middle by `contrastPercent` (when not 0). Result in Format_ARGB32.
QImage AdjustBackground(const QImage& snapshot, int brightnessPercent, int contrastPercent);
