#include "kit/uPanelForm.h"

#include "kit/PanelHostDialog.h"
#include "kit/uMDDesignPanel.h"

#include <QLayout>

TMDPanelForm::TMDPanelForm(QObject* owner, const QString& name)
    : QObject(owner), host_(std::make_unique<PanelHostDialog>()) {
    setObjectName(name);
    connect(this, &QObject::objectNameChanged, this, &TMDPanelForm::renamePanel);
}

TMDPanelForm::~TMDPanelForm() {
    freeing_ = true;
    if (panelConnection_)
        disconnect(panelConnection_);
    // The panel sits inside the dialog, so both go now: the screen that owned them is going away
    // and nothing may call its handlers any more.
    host_.reset();
}

void TMDPanelForm::renamePanel() {
    if (panel_)
        panel_->setObjectName(objectName() + QStringLiteral("_Panel"));
}

void TMDPanelForm::setPanel(TMDDesignPanel* panel) {
    if (panel == panel_)
        return;
    if (panel_) {
        disconnect(panelConnection_);
        // The previous panel goes back to the screen, still hidden.
        panel_->hide();
        panel_->setParent(qobject_cast<QWidget*>(parent()));
    }
    panel_ = panel;
    if (!panel)
        return;

    renamePanel();
    panelConnection_ = connect(panel, &QObject::destroyed, this, &TMDPanelForm::panelDestroyed);
    if (panel->width() < 1)
        host_->resize(formWidth_, formHeight_);
    else
        host_->resize(panel->size());
    // Moving it into the hidden dialog takes it off its screen at once: it is never seen there.
    host_->layout()->addWidget(panel);
    panel->setVisible(true);
}

void TMDPanelForm::panelDestroyed() {
    panel_ = nullptr;
    if (freeing_)
        return;
    freeing_ = true;
    // Not at once: the panel is still being torn down inside the dialog this object owns.
    deleteLater();
}

bool TMDPanelForm::KeyPreview() const {
    return host_->KeyPreview();
}

void TMDPanelForm::setKeyPreview(bool preview) {
    host_->setKeyPreview(preview);
}

void TMDPanelForm::ApplyFormConfig() {
    formConfig_.applyTo(host_.get());
    host_->setEvents(events_);
}

int TMDPanelForm::ShowModal() {
    ApplyFormConfig();
    return host_->exec();
}
