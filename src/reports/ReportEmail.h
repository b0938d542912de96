#pragma once

#include <QString>
#include <functional>

class QProcess;
class QWidget;

// What the report's e-mail export hands on: the report exported into the program's "Email"
// folder as PDF and HTML, and the subject and text of the message.
struct ReportEmailExport {
    QString pdfPath;  // <program folder>/Email/export.pdf
    QString htmlPath; // <program folder>/Email/export.html
    QString subject = QStringLiteral("Enviar Relatório");
    QString body = QStringLiteral("Relatório em Anexo...");
};

using StandardEmailSender = std::function<void(const ReportEmailExport& message, QWidget* parent)>;

// The suite's e-mail window sits in a module above the reports; the program registers it
// here at start-up. With "EMAIL_PADRAO" = "S" and a sender registered the report goes to it,
// otherwise to the desktop's mail client.
void SetStandardEmailSender(StandardEmailSender sender);
const StandardEmailSender& StandardEmailSenderRegistered();

// The desktop route: hands the message to the desktop's mail client through xdg-email, the
// PDF attached, the HTML file's text as the body, recipient and subject left for the operator.
// Arguments go to the program as a list, never through a shell. Returns the started process
// (it deletes itself when it ends), or nullptr after showing the standard error box when it
// could not be started; nothing is sent then.
QProcess* StartDesktopEmail(const ReportEmailExport& message);
