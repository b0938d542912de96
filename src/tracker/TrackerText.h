#pragma once

#include "tracker/TrackerHttp.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <vector>

inline constexpr char kScreenImageFolder[] = "IMG_TELA";
inline constexpr char kScreenImageName[] = "ImgForm.jpg";
// Ticket descriptions use CR LF, as the tracker's own editor does.
inline constexpr char kLineBreak[] = "\r\n";

// MD5 (lower-case hex) of year (4 digits) + scope + month (2) + salt + day (2) of `day`.
QString DailyToken(const QString& scope, const QString& salt, const QDate& day = QDate::currentDate());

// The file name without folder, on one line of plain ASCII, without blanks:
// "Relatório  Final.pdf" -> "RelatorioFinal.pdf".
QString AttachmentName(const QString& path);
// The content type the tracker is told for a file, by its extension.
QString ContentTypeFor(const QString& fileName);
// The screen image's size: at most 900 wide, the height scaled (whole part) with it.
QSize ScaledImageSize(const QSize& size);

// One row of a ticket window's attachment list.
struct AttachmentRow {
    QString CAMINHO_ARQUIVO; // local path, unique in the list
    QString NOME_ARQ;        // AttachmentName of the path, the name the tracker gets
    QString TOKEN;           // upload token; empty until uploaded
};
// Appends the path unless the list already holds exactly that path; true when appended.
bool AddAttachment(QList<AttachmentRow>& rows, const QString& path);
// {"token", "filename", "content_type"} of one uploaded row.
nlohmann::ordered_json UploadObject(const AttachmentRow& row);

// The ticket of a client site, members in the tracker's expected order.
struct SiteTask {
    int ID_PROJETO = 124;
    int ID_TIPO = 40;
    int ID_SITUACAO = 1;
    int ID_PRIORIDADE = 2;
    QString TITULO;
    QString DESCRICAO;
};
struct SiteRequester {
    QString fullName;
    QString email;
    int trackerId = 0; // 0: no tracker account found
};
QByteArray BuildIssueJson(const SiteTask& task, const QString& description, const SiteRequester& requester,
                          const QList<AttachmentRow>& attachments, const QString& companyCode,
                          const QString& userName);

// What the description of a site ticket is made of.
struct TaskDescriptionParts {
    QString requesterName;
    QString screenPath;  // "&" already removed
    QString formName;    // the calling window's name
    QDateTime programTime; // the executable's file time
    QString programVersion; // empty when the executable carries none
    QString text;
    bool withScreenImage = false;
};
QString BuildTaskDescription(const TaskDescriptionParts& parts);

// The internal task: record, description and body.
struct InternalTask {
    int ID_USUARIO = 0;
    int ID_PROJETO = 83;
    int ID_TIPO = 15;
    int ID_SITUACAO = 1;
    int ID_PRIORIDADE = 2;
    int ID_ATRIBUIDO = 0;
    QString TITULO;
    QString DESCRICAO;
};
inline constexpr int kInternalWatcherId = 17;
QString BuildInternalDescription(const QString& screenPath, const QString& formName, const QString& text,
                                 bool withScreenImage);
QByteArray BuildInternalIssueJson(const InternalTask& task, const QString& description,
                                  const QList<AttachmentRow>& attachments);

// The ticket search's filters.
struct TicketFilter {
    int ticketId = 0;
    QString text;
    bool inSubject = true; // false: in the description
    QDate from;
    QDate to;
    int statusId = 0; // 0: every status
};
// The query of the ticket search: the site's project and custom fields, then the filters.
// An empty user name asks for tickets without one ("!*"): the tracker refuses an empty value.
QueryItems BuildSearchQuery(const QString& companyCode, const QString& userName, const TicketFilter& filter);

// Tracker times are UTC ("2024-03-15T14:30:00Z"); a date alone ("2024-03-15") is a day.
// The result is in local time; invalid for an empty or unreadable text.
QDateTime ParseTrackerDate(const QString& text);

struct TicketNote {
    int ID = 0;
    int USUARIO_ID = 0;
    QString USUARIO_NOME;
    QString DESC_NOTA;
    QDateTime DATA_CRIACAO;
};
struct TicketAttachment {
    int ID = 0;
    QString NOME_ARQ;
    QString URL_IMG;
};
struct Ticket {
    int ID_REDMINE = 0;
    int PROJETO_ID = 0, TIPO_ID = 0, STATUS_ID = 0, PRIORIDADE_ID = 0, AUTOR_ID = 0, ATRIBUIDO_ID = 0;
    QString PROJETO_DESC, TIPO_DESC, STATUS_DESC, PRIORIDADE_DESC, AUTOR_DESC, ATRIBUIDO_DESC;
    QString TITULO;
    QString DESCRICAO;
    QDate DATA_INICIO;
    int CF_CHAVE_ID = 0, CF_USUARIO_ID = 0, CF_EMAIL_ID = 0, CF_SISTEMA_ID = 0;
    QString CF_CHAVE_DESC, CF_USUARIO_DESC, CF_EMAIL_DESC, CF_SISTEMA_DESC;
    QDateTime DATA_CRIACAO;
    QDateTime DATA_ATUALIZACAO;
    QList<TicketNote> LISTA_NOTAS;
    QList<TicketAttachment> LISTA_ANEXOS;
};
// Finds the ticket with the issue's id in the list (or appends it) and fills it from the
// tracker's issue object; messages and attachments are added when not yet listed. Returns its
// position.
int StoreIssue(std::vector<Ticket>& tickets, const nlohmann::json& issue);
// The list by DATA_ATUALIZACAO ascending (ties by ticket number).
void SortByUpdate(std::vector<Ticket>& tickets);
