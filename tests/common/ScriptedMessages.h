#pragma once

#include "utils/MessageBoxes.h"

#include <QList>
#include <QString>
#include <optional>

// Records every box instead of showing it and answers Confirm from a queue (No when empty),
// so no test can hang on a modal box. Installs itself for its lifetime.
class ScriptedMessages final : public MessageService {
public:
    struct Box {
        MessageKind kind;
        QString caption;
        QString text;
    };

    ScriptedMessages();
    ~ScriptedMessages() override;

    void show(MessageKind kind, const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    std::optional<bool> ask(const QString& caption, const QString& text) override;

    void answer(bool yes) { answers_.append(yes); }
    // The next question is closed without an answer (Ask gives nothing, Confirm No).
    void answerNothing() { answers_.append(std::nullopt); }
    const QList<Box>& boxes() const { return boxes_; }
    QString lastText() const { return boxes_.isEmpty() ? QString() : boxes_.last().text; }
    void clear() { boxes_.clear(); }

private:
    QList<Box> boxes_;
    QList<std::optional<bool>> answers_;
    MessageService* previous_ = nullptr;
};
