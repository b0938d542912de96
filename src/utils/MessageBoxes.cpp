/*
 * Sends every message box through one process-wide MessageService pointer. While none is
 * installed, a static service prints to standard error instead. ShowInfo, ShowWarning, ShowError,
 * Confirm and Ask fill in the caption from captionOf. ShowMessage lets the caller pick the
 * caption.
 */
#include "utils/MessageBoxes.h"

#include <cstdio>

namespace {

class StderrMessageService final : public MessageService {
public:
    // The kind is ignored; the output is one "caption: text" line.
    void show(MessageKind, const QString& caption, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    // Prints the question, then answers No, since nobody can answer it.
    bool confirm(const QString& caption, const QString& text) override {
        show(MessageKind::Question, caption, text);
        return false;
    }
    std::optional<bool> ask(const QString& caption, const QString& text) override {
        show(MessageKind::Question, caption, text);
        return std::nullopt; // nobody is there to answer
    }
};

StderrMessageService& fallbackService() {
    // Function-local static, so it is built on first use.
    static StderrMessageService service;
    return service;
}

MessageService* installed = nullptr;

} // namespace

QString captionOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Info:
        return QStringLiteral("Informação");
    case MessageKind::Warning:
        return QStringLiteral("Alerta");
    case MessageKind::Error:
        return QStringLiteral("Erro");
    case MessageKind::Question:
        return QStringLiteral("Confirmação");
    }
    // Reached only by a value outside the four enumerators, which gets an empty caption.
    return {};
}

MessageService* SetMessageService(MessageService* service) {
    // Returns the previous service so a test can put it back.
    MessageService* previous = installed;
    installed = service;
    return previous;
}

MessageService& CurrentMessageService() { return installed ? *installed : fallbackService(); }

void ShowMessage(MessageKind kind, const QString& caption, const QString& text) {
    CurrentMessageService().show(kind, caption, text);
}

void ShowInfo(const QString& text) { ShowMessage(MessageKind::Info, captionOf(MessageKind::Info), text); }
void ShowWarning(const QString& text) { ShowMessage(MessageKind::Warning, captionOf(MessageKind::Warning), text); }
void ShowError(const QString& text) { ShowMessage(MessageKind::Error, captionOf(MessageKind::Error), text); }

bool Confirm(const QString& text) {
    return CurrentMessageService().confirm(captionOf(MessageKind::Question), text);
}

std::optional<bool> Ask(const QString& text) {
    return CurrentMessageService().ask(captionOf(MessageKind::Question), text);
}
