#pragma once

#include <QString>

class QWidget;
class TMDButton;

// A button of the TIPI screens: caption, the shared image list's picture for the action, a
// minimum width that keeps the captions whole.
TMDButton* MakeTipiButton(const QString& caption, const QString& action, QWidget* parent, const char* name);
