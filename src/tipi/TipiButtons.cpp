/*
 * Builds a TMDButton with the caption, object name and action it is given, the imPadrao image list
 * and a 90-pixel minimum width.
 */
#include "tipi/TipiButtons.h"

#include "kit/StandardImages.h"
#include "kit/uMDButton.h"

TMDButton* MakeTipiButton(const QString& caption, const QString& action, QWidget* parent, const char* name) {
    auto* button = new TMDButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setImageList(&imPadrao());
    button->setAction(action);
    button->setMinimumWidth(90);
    return button;
}
