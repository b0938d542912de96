#include "reports/ReportEmail.h"

#include "utils/MessageBoxes.h"
#include "utils/TerminationSignalMask.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace {

StandardEmailSender& registered() {
    static StandardEmailSender sender;
    return sender;
}

// A body travels inside a mailto: address on the command line; past this size the message
// would not start at all, so a longer report goes as the attachment alone.
constexpr qsizetype maxBodyCharacters = 60000;

} // namespace

void SetStandardEmailSender(StandardEmailSender sender) {
    registered() = std::move(sender);
}

const StandardEmailSender& StandardEmailSenderRegistered() {
    return registered();
}

QProcess* StartDesktopEmail(const ReportEmailExport& message) {
    QString body;
    QFile html(message.htmlPath);
    if (html.open(QIODevice::ReadOnly))
        body = QString::fromUtf8(html.readAll());
    if (body.size() > maxBodyCharacters)
        body.clear();
    QStringList args{QStringLiteral("--utf8")};
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    args << QStringLiteral("--attach") << message.pdfPath;
    auto* process = new QProcess(QCoreApplication::instance());
    process->setObjectName(QStringLiteral("xdgEmail"));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // The mail client must end with the session like any program, not inherit our blocked mask.
    UnblockTerminationSignalsInChild(*process);
    process->start(QStringLiteral("xdg-email"), args);
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        delete process;
        ShowError(QStringLiteral("Não foi possível abrir o programa de e-mail (xdg-email): %1").arg(reason));
        return nullptr;
    }
    return process;
}
