/*
 * Turns ticket-window input into the tracker's JSON bodies and search queries, and turns tracker
 * replies back into Ticket records. The Build functions use ordered_json, so members leave in
 * insertion order, starting with issueHead's four ids. Descriptions are normalised to CR LF and
 * may end with the screen-image line, which StoreIssue strips again when reading. StoreIssue
 * merges an issue into a list keyed by ID_REDMINE, so it can be called repeatedly for the same
 * issue, and SortByUpdate orders the list afterwards.
 */
#include "tracker/TrackerText.h"

#include "utils/Encodings.h"
#include "utils/TextRoutines.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Whatever the editor gave (LF, CR LF, CR), the ticket gets CR LF throughout.
QString withCrLf(const QString& text) {
    // The order matters: CR LF is folded first, otherwise its CR would become a second LF. For
    // example, "a\r\nb\rc\n" passes through "a\nb\nc\n" and ends as "a\r\nb\r\nc\r\n".
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normal.replace(QLatin1Char('\n'), QLatin1String(kLineBreak));
}

// The members every ticket body opens with, in the tracker's order.
nlohmann::ordered_json issueHead(int project, int tracker, int status, int priority) {
    nlohmann::ordered_json issue;
    issue["project_id"] = project;
    issue["tracker_id"] = tracker;
    issue["status_id"] = status;
    issue["priority_id"] = priority;
    return issue;
}

nlohmann::ordered_json uploadsOf(const QList<AttachmentRow>& rows);

QByteArray dump(const nlohmann::ordered_json& json) {
    return QByteArray::fromStdString(json.dump());
}

// Leaves id and name untouched when the member is missing or not an object, so a ticket updated
// from a reply without "assigned_to" keeps its earlier values.
void fillPair(const nlohmann::json& issue, const char* key, int& id, QString& name) {
    if (!issue.contains(key) || !issue[key].is_object())
        return;
    id = JsonInt(issue[key], "id");
    name = JsonText(issue[key], "name");
}

} // namespace

QString DailyToken(const QString& scope, const QString& salt, const QDate& day) {
    // The pieces are joined before hashing in the order year, scope, month, salt, day. The year is
    // padded to four digits and month and day to two, so month 3, day 5 contribute "03" and "05".
    return Md5Hex(QString::number(day.year()).rightJustified(4, QLatin1Char('0')) + scope +
                  QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0')) + salt +
                  QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0')));
}

QString AttachmentName(const QString& path) {
    // Runs of spaces are collapsed first and then every remaining blank is removed, so no space
    // survives.
    QString name = CollapseSpaces(ToSingleLineAscii(QFileInfo(path).fileName()));
    name.remove(QLatin1Char(' '));
    return name;
}

QString ContentTypeFor(const QString& fileName) {
    // Static, so the MIME database is built once and shared by every call. MatchExtension decides
    // by the name alone, without opening the file.
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // An unknown extension gives either an invalid type or the default one, and both fall back to
    // application/octet-stream.
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
}

QSize ScaledImageSize(const QSize& size) {
    // Widths up to 900, including zero or negative ones, come back unchanged, so the division
    // below never sees a zero width.
    if (size.width() <= 900)
        return size;
    // The product is taken in 64 bits so large heights cannot overflow before dividing. For
    // example, 1920x1080 gives 1080*900/1920 = 506.25, truncated to 900x506.
    return {900, int(qint64(size.height()) * 900 / size.width())};
}

bool AddAttachment(QList<AttachmentRow>& rows, const QString& path) {
    // The comparison is on the exact path string, so two spellings of the same file are both
    // added.
    for (const AttachmentRow& row : rows)
        if (row.CAMINHO_ARQUIVO == path)
            return false;
    rows.append({path, AttachmentName(path), {}});
    return true;
}

namespace {
nlohmann::ordered_json uploadsOf(const QList<AttachmentRow>& rows) {
    // Every row goes in, in list order, with whatever TOKEN it holds at the time, so tokens must
    // be filled by the uploads first.
    auto uploads = nlohmann::ordered_json::array();
    for (const AttachmentRow& row : rows)
        uploads.push_back(UploadObject(row));
    return uploads;
}
} // namespace

nlohmann::ordered_json UploadObject(const AttachmentRow& row) {
    return {{"token", utf8(row.TOKEN)}, {"filename", utf8(row.NOME_ARQ)}, {"content_type", utf8(ContentTypeFor(row.NOME_ARQ))}};
}

QByteArray BuildIssueJson(const SiteTask& task, const QString& description, const SiteRequester& requester,
                          const QList<AttachmentRow>& attachments, const QString& companyCode,
                          const QString& userName) {
    nlohmann::ordered_json issue = issueHead(task.ID_PROJETO, task.ID_TIPO, task.ID_SITUACAO, task.ID_PRIORIDADE);
    issue["subject"] = utf8(task.TITULO);
    issue["description"] = utf8(description);
    // The watcher member is written only when the requester has a tracker account; with trackerId
    // 0 it is left out entirely.
    if (requester.trackerId > 0)
        issue["watcher_user_ids"] = nlohmann::ordered_json::array({requester.trackerId});
    issue["uploads"] = uploadsOf(attachments);
    // Custom fields 4 to 7 are the same ids that StoreIssue reads back into a Ticket's CF_
    // members.
    issue["custom_fields"] = nlohmann::ordered_json::array({
        {{"id", 4}, {"value", utf8(companyCode)}},
        {{"id", 5}, {"value", utf8(userName)}},
        {{"id", 6}, {"value", utf8(requester.email)}},
        {{"id", 7}, {"value", "ZVK"}},
    });
    nlohmann::ordered_json root;
    root["issue"] = issue;
    return dump(root);
}

QString BuildTaskDescription(const TaskDescriptionParts& parts) {
    const QString br = QString::fromLatin1(kLineBreak);
    QString text = QStringLiteral("Solicitante: ") + parts.requesterName + br + br;
    // The screen block is written only when the path is not blank. Its time uses "dd/MM/yyyy -
    // HH:mm", with " - " and the version appended only when a version is known.
    if (!parts.screenPath.trimmed().isEmpty()) {
        QString version = parts.programTime.toString(QStringLiteral("dd/MM/yyyy - HH:mm"));
        if (!parts.programVersion.isEmpty())
            version += QStringLiteral(" - ") + parts.programVersion;
        text += QStringLiteral("Caminho da Tela: ") + QString(parts.screenPath).remove(QLatin1Char('&')) + br +
                QStringLiteral("Formulário: ") + parts.formName + br + QStringLiteral("Versão Sistema: ") + version +
                br + br;
    }
    text += withCrLf(parts.text) + br + br;
    // Unlike the internal description, the image line here does not depend on the screen path. It
    // is the last text, with no trailing break, matching the line StoreIssue removes.
    if (parts.withScreenImage)
        text += QStringLiteral("Imagem da Tela:") + br + QStringLiteral("![](%1)").arg(QLatin1String(kScreenImageName));
    return text;
}

QString BuildInternalDescription(const QString& screenPath, const QString& formName, const QString& text,
                                 bool withScreenImage) {
    const QString br = QString::fromLatin1(kLineBreak);
    QString description;
    if (!screenPath.trimmed().isEmpty())
        description += QStringLiteral("Caminho da Tela: ") + screenPath + br + QStringLiteral("Formulário: ") +
                       formName + br + br;
    description += withCrLf(text);
    if (withScreenImage && !screenPath.trimmed().isEmpty())
        description += br + br + QStringLiteral("Imagem da Tela:") + br +
                       QStringLiteral("![](%1)").arg(QLatin1String(kScreenImageName));
    return description;
}

QByteArray BuildInternalIssueJson(const InternalTask& task, const QString& description,
                                  const QList<AttachmentRow>& attachments) {
    nlohmann::ordered_json issue = issueHead(task.ID_PROJETO, task.ID_TIPO, task.ID_SITUACAO, task.ID_PRIORIDADE);
    issue["assigned_to_id"] = task.ID_ATRIBUIDO;
    issue["subject"] = utf8(task.TITULO);
    issue["description"] = utf8(description);
    // The fixed watcher is added only when the task's own user is someone else.
    if (task.ID_USUARIO != kInternalWatcherId)
        issue["watcher_user_ids"] = nlohmann::ordered_json::array({kInternalWatcherId});
    issue["uploads"] = uploadsOf(attachments);
    nlohmann::ordered_json root;
    root["issue"] = issue;
    return dump(root);
}

QueryItems BuildSearchQuery(const QString& companyCode, const QString& userName, const TicketFilter& filter) {
    QueryItems query{{QStringLiteral("project_id"), QStringLiteral("124")},
                     {QStringLiteral("cf_4"), companyCode},
                     {QStringLiteral("cf_5"), userName.isEmpty() ? QStringLiteral("!*") : userName}};
    if (filter.ticketId > 0)
        query << qMakePair(QStringLiteral("issue_id"), QString::number(filter.ticketId));
    if (!filter.text.trimmed().isEmpty())
        query << qMakePair(filter.inSubject ? QStringLiteral("subject") : QStringLiteral("description"),
                           QStringLiteral("~") + filter.text);
    // The creation range is sent only when both ends are valid, as "><" + from + "|" + to in
    // yyyy-MM-dd; a single open end drops the filter altogether.
    if (filter.from.isValid() && filter.to.isValid())
        query << qMakePair(QStringLiteral("created_on"), QStringLiteral("><") +
                                                             filter.from.toString(QStringLiteral("yyyy-MM-dd")) +
                                                             QLatin1Char('|') +
                                                             filter.to.toString(QStringLiteral("yyyy-MM-dd")));
    query << qMakePair(QStringLiteral("status_id"),
                       filter.statusId > 0 ? QString::number(filter.statusId) : QStringLiteral("*"));
    return query;
}

QDateTime ParseTrackerDate(const QString& text) {
    // Ten characters or fewer are read as a plain date starting at local midnight. The empty
    // string also takes this branch and gives an invalid result.
    if (text.length() <= 10) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        return day.isValid() ? day.startOfDay() : QDateTime();
    }
    QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        return {};
    return moment.toLocalTime();
}

int StoreIssue(std::vector<Ticket>& tickets, const nlohmann::json& issue) {
    const int id = JsonInt(issue, "id");
    // The issue is looked up by id, so a second call for the same issue updates that entry instead
    // of adding another.
    auto found = std::find_if(tickets.begin(), tickets.end(), [id](const Ticket& t) { return t.ID_REDMINE == id; });
    if (found == tickets.end()) {
        // push_back may reallocate, which is why found is recomputed from end() rather than kept.
        tickets.push_back({});
        found = tickets.end() - 1;
    }
    Ticket& t = *found;
    t.ID_REDMINE = id;
    fillPair(issue, "project", t.PROJETO_ID, t.PROJETO_DESC);
    fillPair(issue, "tracker", t.TIPO_ID, t.TIPO_DESC);
    fillPair(issue, "status", t.STATUS_ID, t.STATUS_DESC);
    fillPair(issue, "priority", t.PRIORIDADE_ID, t.PRIORIDADE_DESC);
    fillPair(issue, "author", t.AUTOR_ID, t.AUTOR_DESC);
    fillPair(issue, "assigned_to", t.ATRIBUIDO_ID, t.ATRIBUIDO_DESC);
    t.TITULO = JsonText(issue, "subject");
    QString description = JsonText(issue, "description");
    const QString imageLine = QStringLiteral("Imagem da Tela:") + QLatin1String(kLineBreak) +
                              QStringLiteral("![](%1)").arg(QLatin1String(kScreenImageName));
    // Only the first occurrence of the exact image line is cut, then the text is trimmed, so the
    // blank lines left before it go too.
    if (const qsizetype at = description.indexOf(imageLine); at >= 0)
        description.remove(at, imageLine.size());
    t.DESCRICAO = description.trimmed();
    t.DATA_INICIO = QDate::fromString(JsonText(issue, "start_date"), QStringLiteral("yyyy-MM-dd"));
    if (issue.contains("custom_fields") && issue["custom_fields"].is_array()) {
        for (const auto& field : issue["custom_fields"]) {
            const int fieldId = JsonInt(field, "id");
            const QString value = JsonText(field, "value");
            // Only ids 4 to 7 are kept, each storing its id alongside the value; other custom
            // fields are ignored.
            switch (fieldId) {
            case 4: t.CF_CHAVE_ID = fieldId; t.CF_CHAVE_DESC = value; break;
            case 5: t.CF_USUARIO_ID = fieldId; t.CF_USUARIO_DESC = value; break;
            case 6: t.CF_EMAIL_ID = fieldId; t.CF_EMAIL_DESC = value; break;
            case 7: t.CF_SISTEMA_ID = fieldId; t.CF_SISTEMA_DESC = value; break;
            default: break;
            }
        }
    }
    t.DATA_CRIACAO = ParseTrackerDate(JsonText(issue, "created_on"));
    t.DATA_ATUALIZACAO = ParseTrackerDate(JsonText(issue, "updated_on"));
    if (issue.contains("journals") && issue["journals"].is_array()) {
        for (const auto& journal : issue["journals"]) {
            const QString notes = JsonText(journal, "notes");
            const int noteId = JsonInt(journal, "id");
            // Journals with blank notes are skipped, and ids already in LISTA_NOTAS are not added
            // twice, so notes only accumulate across calls.
            if (notes.trimmed().isEmpty() ||
                std::any_of(t.LISTA_NOTAS.begin(), t.LISTA_NOTAS.end(), [&](const TicketNote& n) { return n.ID == noteId; }))
                continue;
            TicketNote note;
            note.ID = noteId;
            fillPair(journal, "user", note.USUARIO_ID, note.USUARIO_NOME);
            note.DESC_NOTA = notes;
            note.DATA_CRIACAO = ParseTrackerDate(JsonText(journal, "created_on"));
            t.LISTA_NOTAS.append(note);
        }
    }
    if (issue.contains("attachments") && issue["attachments"].is_array()) {
        for (const auto& attachment : issue["attachments"]) {
            const QString name = JsonText(attachment, "filename");
            const int attachmentId = JsonInt(attachment, "id");
            // The screen image is left out of the attachment list, as are ids that are already
            // listed.
            if (name == QLatin1String(kScreenImageName) ||
                std::any_of(t.LISTA_ANEXOS.begin(), t.LISTA_ANEXOS.end(),
                            [&](const TicketAttachment& a) { return a.ID == attachmentId; }))
                continue;
            t.LISTA_ANEXOS.append({attachmentId, name, JsonText(attachment, "content_url")});
        }
    }
    return int(found - tickets.begin());
}

void SortByUpdate(std::vector<Ticket>& tickets) {
    std::stable_sort(tickets.begin(), tickets.end(), [](const Ticket& a, const Ticket& b) {
        if (a.DATA_ATUALIZACAO != b.DATA_ATUALIZACAO)
            return a.DATA_ATUALIZACAO < b.DATA_ATUALIZACAO;
        return a.ID_REDMINE < b.ID_REDMINE;
    });
}
