/*
 * A QFrame with its frame shape switched off.
 */
#include "kit/uMDDesignPanel.h"

TMDDesignPanel::TMDDesignPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
}
