#pragma once

#include "kit/FormEvents.h"
#include "kit/uFormConfig.h"

#include <QObject>
#include <QPointer>

#include <memory>

class PanelHostDialog;
class TMDDesignPanel;

// A dialog whose contents are designed on the screen itself: the screen lays the controls out
// on a TMDDesignPanel, its own handlers serve them, and the panel form shows that panel modally
// in a dialog window of its own (HostForm).
//
// Lifetime: the panel form is a child of its screen. The panel moves into the dialog when it is
// assigned and stays there between showings with everything typed into it, so a dialog that
// wants a clean start clears its fields in OnShow. The dialog lives as long as the panel form;
// the panel form frees itself (later, from the event loop) when its panel is destroyed.
class TMDPanelForm : public QObject {
    Q_OBJECT

public:
    explicit TMDPanelForm(QObject* owner = nullptr, const QString& name = {});
    ~TMDPanelForm() override;

    // Client size of the dialog, used only when the panel has no width.
    int FormWidth() const { return formWidth_; }
    void setFormWidth(int width) { formWidth_ = width; }
    int FormHeight() const { return formHeight_; }
    void setFormHeight(int height) { formHeight_ = height; }

    // Renames the panel "<name>_Panel", sizes the dialog (the panel's size, or FormWidth x
    // FormHeight when the panel's width is below 1) and moves the panel into it, filling it.
    TMDDesignPanel* Panel() const { return panel_; }
    void setPanel(TMDDesignPanel* panel);

    TFormConfig& FormConfig() { return formConfig_; }
    const TFormConfig& FormConfig() const { return formConfig_; }

    // OnShow and the other window events; handed to the dialog before every showing.
    FormEvents& Events() { return events_; }
    const FormEvents& Events() const { return events_; }

    // KeyPreview and the key events live on the dialog itself.
    bool KeyPreview() const;
    void setKeyPreview(bool preview);

    // The dialog window; handlers close it with HostForm()->close().
    PanelHostDialog* HostForm() const { return host_.get(); }

    // Applies FormConfig and the events, shows the dialog modally and returns its result
    // (QDialog::Rejected when it was closed).
    int ShowModal();
    void ApplyFormConfig();

private:
    void renamePanel();
    void panelDestroyed();

    std::unique_ptr<PanelHostDialog> host_;
    QPointer<TMDDesignPanel> panel_;
    QMetaObject::Connection panelConnection_;
    TFormConfig formConfig_;
    FormEvents events_;
    int formWidth_ = 0;
    int formHeight_ = 0;
    bool freeing_ = false;
};
