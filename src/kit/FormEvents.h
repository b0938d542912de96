#pragma once

#include <QChar>
#include <QObject>
#include <Qt>

#include <functional>

// The window events a panel form keeps and hands to its dialog before every showing. Every
// handler receives the dialog window as its sender.
struct FormEvents {
    enum class CloseAction { None, Hide, Free, Minimize };

    using NotifyEvent = std::function<void(QObject* sender)>;
    // Set `action` to None to keep the window open.
    using CloseEvent = std::function<void(QObject* sender, CloseAction& action)>;
    // Set `canClose` to false to keep the window open.
    using CloseQueryEvent = std::function<void(QObject* sender, bool& canClose)>;
    // Set `key` to 0 to swallow the key.
    using KeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers modifiers)>;
    // Set `key` to a null QChar to swallow the character.
    using KeyPressEvent = std::function<void(QObject* sender, QChar& key)>;

    NotifyEvent OnActivate;
    CloseEvent OnClose;
    CloseQueryEvent OnCloseQuery;
    // Kept for completeness; the dialog already exists when a panel form hands its events over,
    // and it goes away only with its panel form's screen, so these two never run.
    NotifyEvent OnCreate;
    NotifyEvent OnDestroy;
    NotifyEvent OnDeactivate;
    NotifyEvent OnHide;
    NotifyEvent OnShow;
    NotifyEvent OnResize;
};
