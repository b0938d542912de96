/*
 * Installs itself as the message service for its lifetime and restores the previous one on
 * destruction; boxes are recorded, and each question takes the next queued answer.
 */
#include "common/ScriptedMessages.h"

ScriptedMessages::ScriptedMessages() { previous_ = SetMessageService(this); }

ScriptedMessages::~ScriptedMessages() { SetMessageService(previous_); }

void ScriptedMessages::show(MessageKind kind, const QString& caption, const QString& text) {
    boxes_.append({kind, caption, text});
}

bool ScriptedMessages::confirm(const QString& caption, const QString& text) {
    return ask(caption, text).value_or(false);
}

std::optional<bool> ScriptedMessages::ask(const QString& caption, const QString& text) {
    boxes_.append({MessageKind::Question, caption, text});
    // An empty queue gives false, not nullopt; a queued nullopt reaches confirm, which turns it
    // into false.
    return answers_.isEmpty() ? std::optional<bool>(false) : answers_.takeFirst();
}
