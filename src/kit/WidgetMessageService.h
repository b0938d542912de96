#pragma once

#include "utils/MessageBoxes.h"

// The message service of the running program: modal QMessageBoxes with the suite's captions
// and icons (Info = information, Warning = exclamation, Error = critical, Confirm = question
// with Yes/No). Texts are shown as plain text, never as markup.
class WidgetMessageService final : public MessageService {
public:
    void show(MessageKind kind, const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    std::optional<bool> ask(const QString& caption, const QString& text) override;
};

// Installs one process-wide WidgetMessageService; called once at start-up.
void InstallWidgetMessageService();
