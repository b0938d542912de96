#pragma once

#include <QString>
#include <optional>

// The four standard boxes of the suite. They all go through one replaceable service so that
// the data layer never links Widgets and tests can script the answers.
enum class MessageKind { Info, Warning, Error, Question };

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows a box with OK; returns when the user has closed it.
    virtual void show(MessageKind kind, const QString& caption, const QString& text) = 0;
    // Shows a Yes/No box; true for Yes.
    virtual bool confirm(const QString& caption, const QString& text) = 0;
    // As confirm, but tells "no answer" (the box closed without a button, or its loop ended by a
    // termination signal) from No.
    virtual std::optional<bool> ask(const QString& caption, const QString& text) { return confirm(caption, text); }
};

// Captions used by the suite's boxes.
QString captionOf(MessageKind kind);

// Installs the service (nullptr restores the default, which writes to standard error and
// answers No). The caller keeps ownership. Returns the previous service.
MessageService* SetMessageService(MessageService* service);
MessageService& CurrentMessageService();

void ShowInfo(const QString& text);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
bool Confirm(const QString& text);
// A Yes/No question where not answering must not count as No: empty when nobody answered.
std::optional<bool> Ask(const QString& text);
// A box with a caption of the caller's choosing (e.g. "Falha ao conectar." at start-up).
void ShowMessage(MessageKind kind, const QString& caption, const QString& text);
