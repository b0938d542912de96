/*
 * Sends a ticket by uploading its attachments, posting the issue and checking the reply. It also
 * holds the check that stops an incomplete site ticket.
 */
#include "tracker/SiteTicket.h"

#include "utils/QvError.h"

CreatedIssue SendIssue(const TrackerHttp& http, QList<AttachmentRow>& rows, int expectedTrackerId,
                       const std::function<QByteArray(const QList<AttachmentRow>&)>& buildBody) {
    // An upload that throws stops the loop but leaves the tokens of earlier rows in place, since
    // rows are written through the reference.
    for (AttachmentRow& row : rows)
        if (row.TOKEN.isEmpty())
            row.TOKEN = http.UploadAttachment(row.CAMINHO_ARQUIVO, row.NOME_ARQ);
    // buildBody runs after the uploads, so it sees every row's token.
    const auto reply = http.TrackerPostJson(http.url(QStringLiteral("/issues.json")), buildBody(rows));
    const auto& issue = reply.contains("issue") ? reply["issue"] : nlohmann::json::object();
    CreatedIssue created;
    created.id = JsonInt(issue, "id");
    if (issue.contains("tracker")) {
        created.trackerId = JsonInt(issue["tracker"], "id");
        created.trackerName = JsonText(issue["tracker"], "name");
    }
    // A reply without issue or id yields 0 and lands here.
    if (created.id <= 0)
        throw QvError(QStringLiteral("Erro na Requisição.\nO Redmine não informou o número do ticket."));
    // A reply without tracker leaves trackerId at 0, which fails this check unless 0 was expected.
    if (created.trackerId != expectedTrackerId)
        throw QvError(QStringLiteral("O Redmine registrou o ticket #%1 com o tipo \"%2\" (%3) em vez do tipo %4. "
                                     "Verifique a configuração do projeto no Redmine.")
                          .arg(created.id)
                          .arg(created.trackerName)
                          .arg(created.trackerId)
                          .arg(expectedTrackerId));
    return created;
}

QString SiteTaskWarning(const SiteRequester& requester, const SiteTask& task) {
    // Fields are checked in this order and only the first missing one is reported; text made only
    // of whitespace counts as missing.
    if (requester.fullName.trimmed().isEmpty())
        return QStringLiteral("Informe o Nome do Solicitante");
    if (requester.email.trimmed().isEmpty())
        return QStringLiteral("Informe o Email do Solicitante");
    if (task.TITULO.trimmed().isEmpty())
        return QStringLiteral("Informe o Título da Tarefa");
    if (task.DESCRICAO.trimmed().isEmpty())
        return QStringLiteral("Informe a Descrição da Tarefa");
    return {};
}
