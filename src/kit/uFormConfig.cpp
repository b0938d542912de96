/*
 * Applies a TFormConfig to a top-level widget: title, opacity, window flags, size limits and
 * position, in that order inside applyTo. flagsFor builds the flags from the border style, border
 * icons and form style. isSizeable decides whether the size is freed or fixed at its current
 * value. centreOn does the placing for the centring positions.
 */
#include "kit/uFormConfig.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

bool isSizeable(TFormConfig::TFormBorderStyle style) {
    return style == TFormConfig::bsSizeable || style == TFormConfig::bsSizeToolWin;
}

Qt::WindowFlags flagsFor(const TFormConfig& config, Qt::WindowFlags current) {
    const bool tool =
        config.BorderStyle == TFormConfig::bsToolWindow || config.BorderStyle == TFormConfig::bsSizeToolWin;
    // Tool styles replace the window type with Qt::Tool. Other styles keep only the current type
    // bits (such as Qt::Dialog) and drop the old hints, which are rebuilt below.
    Qt::WindowFlags flags = tool ? Qt::Tool : (current & Qt::WindowType_Mask);
    if (config.BorderStyle == TFormConfig::bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint suppresses the platform's default buttons, so only the hints added
        // here appear. Without biSystemMenu the frame keeps its title but gets no close button.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (config.BorderIcons.testFlag(TFormConfig::biSystemMenu)) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            // As on the suite's original platform, only normal frames carry minimise/maximise
            // buttons, and the help button only a dialog frame.
            const bool normalFrame =
                config.BorderStyle == TFormConfig::bsSingle || config.BorderStyle == TFormConfig::bsSizeable;
            if (normalFrame && config.BorderIcons.testFlag(TFormConfig::biMinimize))
                flags |= Qt::WindowMinimizeButtonHint;
            if (normalFrame && config.BorderIcons.testFlag(TFormConfig::biMaximize))
                flags |= Qt::WindowMaximizeButtonHint;
            // Example: bsDialog with every icon set gives close and help buttons, but no minimise
            // or maximise button.
            if (config.BorderStyle == TFormConfig::bsDialog &&
                config.BorderIcons.testFlag(TFormConfig::biHelp))
                flags |= Qt::WindowContextHelpButtonHint;
        }
    }
    if (config.FormStyle == TFormConfig::fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

void centreOn(QWidget* window, const QRect& area) {
    // Example: an area of 1920x1080 at 0,0 has its centre at (959,539); a 400x300 window's rect
    // centre is (199,149), so it moves to (760,390). An invalid area leaves the window where it
    // is.
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

} // namespace

QColor TFormConfig::buttonFaceColour() {
    // Without a running application the palette cannot be read, so a fixed light grey is used.
    return qGuiApp ? QGuiApplication::palette().color(QPalette::Button) : QColor(240, 240, 240);
}

void TFormConfig::applyTo(QWidget* window) const {
    window->setWindowTitle(Caption);
    // Example: 128 gives an opacity of about 0.502; out-of-range values are clamped first, so 300
    // becomes fully opaque.
    window->setWindowOpacity(AlphaBlend ? std::clamp(AlphaBlendValue, 0, 255) / 255.0 : 1.0);

    const Qt::WindowFlags flags = flagsFor(*this, window->windowFlags());
    // setWindowFlags hides a shown window, so it is only called when the flags actually change.
    if (flags != window->windowFlags())
        window->setWindowFlags(flags);

    if (isSizeable(BorderStyle)) {
        // Lifts a fixed size left behind by an earlier non-sizeable apply.
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // Fixes the size the window has now, so any resize must happen before applyTo.
        window->setFixedSize(window->size());
    }

    switch (Position) {
    case poScreenCenter:
    case poDesktopCenter: {
        // Both screen and desktop centring use the window's own screen, or the primary screen when
        // it has none.
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen)
            centreOn(window, screen->availableGeometry());
        break;
    }
    case poMainFormCenter:
    case poOwnerFormCenter: {
        // The dialog has no owner window of its own; the window the user is working in stands for it.
        const QWidget* active = QApplication::activeWindow();
        // The window itself is skipped so it never centres on its own geometry.
        if (active && active != window)
            centreOn(window, active->geometry());
        break;
    }
    default:
        // The designed or system-chosen position: nothing to do.
        break;
    }
}
