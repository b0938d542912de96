#pragma once

#include <QColor>
#include <QFlags>
#include <QString>

class QWidget;

// Appearance of a panel form's dialog window, applied before every showing.
struct TFormConfig {
    enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4, biHelp = 0x8 };
    Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
    enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
    enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
    enum TPosition {
        poDesigned,
        poDefault,
        poDefaultPosOnly,
        poDefaultSizeOnly,
        poScreenCenter,
        poDesktopCenter,
        poMainFormCenter,
        poOwnerFormCenter
    };

    QString Caption = QStringLiteral("MDPanelForm");
    bool AlphaBlend = false;
    int AlphaBlendValue = 255;
    TBorderIcons BorderIcons = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    // Colour keying has no counterpart on our desktops; both values are kept but not applied.
    bool TransparentColor = false;
    QColor TransparentColorValue = buttonFaceColour();
    bool Ctl3D = true;
    TFormStyle FormStyle = fsNormal;
    TPosition Position = poDefaultPosOnly;
    TFormBorderStyle BorderStyle = bsSizeable;

    // Copies caption, opacity, frame, buttons, style and position to `window` (a top-level widget).
    void applyTo(QWidget* window) const;

    static QColor buttonFaceColour();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFormConfig::TBorderIcons)
