#include "kit/WidgetMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Info:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The button the user pressed (Esc presses No); NoButton when the box was closed without one
// (its close button) or its loop was ended from outside (a termination signal).
QMessageBox::StandardButton run(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    // The suite separates lines with a bare carriage return, which Qt would not break on.
    static const QRegularExpression bareCr(QStringLiteral("\\r(?!\\n)"));
    QString shown = text;
    shown.replace(bareCr, QStringLiteral("\n"));
    QMessageBox box(icon, caption, shown, buttons, QApplication::activeWindow());
    // The operators read Portuguese; Qt's own button texts would come out in English.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("&Sim"));
    if (QAbstractButton* no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("&Não"));
    // Database and server messages may contain '<'; they must read exactly as sent.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    QAbstractButton* pressed = nullptr;
    QObject::connect(&box, &QMessageBox::buttonClicked, &box, [&pressed](QAbstractButton* button) { pressed = button; });
    box.exec();
    return pressed ? box.standardButton(pressed) : QMessageBox::NoButton;
}

} // namespace

void WidgetMessageService::show(MessageKind kind, const QString& caption, const QString& text) {
    run(iconOf(kind), caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool WidgetMessageService::confirm(const QString& caption, const QString& text) {
    return run(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

std::optional<bool> WidgetMessageService::ask(const QString& caption, const QString& text) {
    switch (run(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return true;
    case QMessageBox::No:
        return false;
    default:
        return std::nullopt;
    }
}

void InstallWidgetMessageService() {
    static WidgetMessageService service;
    SetMessageService(&service);
}
