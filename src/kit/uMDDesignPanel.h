#pragma once

#include <QFrame>

// The borderless panel a screen lays a dialog's controls out on. A TMDPanelForm moves it into
// its dialog window and names it after itself ("pfPesq_Panel" for pfPesq). Give it the dialog's
// design size with resize(); a width of 0 lets the panel form's FormWidth/FormHeight decide.
class TMDDesignPanel : public QFrame {
    Q_OBJECT

public:
    explicit TMDDesignPanel(QWidget* parent = nullptr);
};
