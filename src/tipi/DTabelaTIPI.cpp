/*
 * Keeps TABELA_TIPI sections and items in two client datasets, each filled through its own query
 * and provider, and writes item inserts, deletes and edits back through the items provider, which
 * also logs inserted and deleted codes. Description filters and the open section are held as
 * state, and every reopen rebuilds the SQL and its parameters from that state. A refresh run
 * downloads the publisher's files with the download list, then imports the list and tax-unit files
 * that actually arrived, in one transaction, and reopens the sections. Progress and the end of a
 * run go out as signals; problems are reported through the message boxes.
 */
#include "tipi/DTabelaTIPI.h"

#include "access/ChangeLog.h"
#include "core/UGlobal.h"
#include "data/DeltaRecord.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "kit/Guard.h"
#include "tipi/NcmFiles.h"
#include "utils/MessageBoxes.h"
#include "utils/ProgramFolder.h"
#include "utils/QvError.h"
#include "utils/Win1252.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <utility>

namespace {

const QString Table = QStringLiteral("TABELA_TIPI");
constexpr int ProgressEvery = 250; // lines between two progress reports of an import

// Empty when no system context has been created yet, so the change log can still be written
// outside the full program.
QString userName() {
    TSistema* sistema = SistemaIfCreated();
    return sistema ? sistema->UserName() : QString();
}

} // namespace

// Builds one sentence from the two counters and leaves out a file with no unreadable lines. For
// example, 3 list lines and 0 unit lines give "Não foi possível ler 3 linha(s) de <list file>; …".
// With both counters above zero, the two parts are joined by " e ".
QString TipiImportReport::unreadableText() const {
    QStringList parts;
    if (listUnreadable > 0)
        parts << QStringLiteral("%1 linha(s) de %2").arg(listUnreadable).arg(tipi::ListFileName);
    if (unitsUnreadable > 0)
        parts << QStringLiteral("%1 linha(s) de %2").arg(unitsUnreadable).arg(tipi::TaxUnitFileName);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Não foi possível ler %1; essas linhas foram ignoradas.").arg(parts.join(QStringLiteral(" e ")));
}

// The backslash is doubled first, so the escapes added for "%" and "_" are not escaped again. For
// example, "50%_a" becomes "%50\%\_A%", which matches only the literal text "50%_A" anywhere in
// the description.
QString TipiLikePattern(const QString& text) {
    QString escaped = text.toUpper();
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The queries, providers and download list are children of this object, and the two datasets are
// plain members. Every download item starts with the "%APP%/tabela_tipi/" destination, which
// StartDownloadRun rewrites from Folder() before each run.
TdmTabelaTIPI::TdmTabelaTIPI(SqlConnection* connection, QObject* parent)
    : QObject(parent), connection_(connection), sqlSecoes_(new SqlQuery(connection, {}, this)),
      dspSecoes_(new Provider(sqlSecoes_, this)), sqlItens_(new SqlQuery(connection, {}, this)),
      dspItens_(new Provider(sqlItens_, this)), dwTabelaTipi_(new TMDDownloadList(this)) {
    setObjectName(QStringLiteral("dmTabelaTIPI"));
    sqlSecoes_->setObjectName(QStringLiteral("sqlSecoes"));
    sqlItens_->setObjectName(QStringLiteral("sqlItens"));
    cdsSecoes_.setObjectName(QStringLiteral("cdsSecoes"));
    cdsItens_.setObjectName(QStringLiteral("cdsItens"));
    dwTabelaTipi_->setObjectName(QStringLiteral("dwTabelaTipi"));
    configureItemsProvider();
    for (const QString& name : tipi::DownloadFileNames())
        dwTabelaTipi_->Add(name, QStringLiteral("%APP%/tabela_tipi/"), tdSempreBaixar);
    dwTabelaTipi_->OnItemDone = [this](const TMDDownloadItem& item, const DownloadOutcome& outcome) {
        itemDone(item, outcome);
    };
    dwTabelaTipi_->OnDownloadComplete = [this](TMDDownloadList*) { downloadComplete(); };
}

TdmTabelaTIPI::~TdmTabelaTIPI() = default;

void TdmTabelaTIPI::configureItemsProvider() {
    // Updates and deletes locate their row by key alone. The flags below make CODIGO_TT the only
    // key and where-field, while every field, the key included, may be written.
    dspItens_->setUpdateMode(Provider::UpdateMode::WhereKey);
    dspItens_->setTableName(Table);
    dspItens_->setBeforeUpdateRecord([](DeltaRecord& delta) {
        for (int i = 0; i < delta.fieldCount(); ++i)
            delta.setProviderFlags(i, delta.fieldName(i).compare(QLatin1String("CODIGO_TT"), Qt::CaseInsensitive) == 0
                                          ? ProviderFlags(InUpdate | InWhere | InKey)
                                          : ProviderFlags(InUpdate));
    });
    // Inserted and deleted codes are logged in the transaction that writes them.
    dspItens_->setAfterWriteRecord([](SqlConnection& connection, const DeltaRecord& delta) {
        // Edits, such as a changed rate, are not logged. An insert takes the code from the new
        // value and a delete from the old value, because a deleted row has no new value.
        if (delta.kind() == DeltaRecord::Kind::Modify)
            return;
        const int codeField = delta.indexOf(QStringLiteral("CODIGO_TT"));
        const QString code = (delta.kind() == DeltaRecord::Kind::Insert ? delta.newValue(codeField) : delta.oldValue(codeField)).toString();
        const QString action = delta.kind() == DeltaRecord::Kind::Insert ? QStringLiteral("INSERIDO")
                                                                         : QStringLiteral("EXCLUIDO");
        // Writes through the connection it is handed rather than connection_. The same action text
        // fills all three action arguments.
        TChangeLogWriter(connection, userName()).WriteLogRecord(code, Table, action, action, action);
    });
}

QString TdmTabelaTIPI::Folder() const {
    return folder_.isEmpty() ? ProgramFolder() + QStringLiteral("/tabela_tipi") : folder_;
}

// Trims the text and adds a trailing "/" when missing, so "srv/dw" becomes "srv/dw/". An empty
// address stays empty, and StartDownloadRun then refuses to run.
void TdmTabelaTIPI::setDownloadUrl(const QString& url) {
    QString base = url.trimmed();
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    dwTabelaTipi_->setUrlServidor(base);
}

// An ini value of "ERRO" counts as absent. Trailing slashes of Downloads are removed before "/dw/"
// is added, so "srv//" becomes "srv/dw/". A missing Downloads value leaves the download address as
// it was, while the API address and credentials are always set, even when empty.
void TdmTabelaTIPI::ConfigureFromSistema() {
    TSistema& sistema = Sistema();
    auto ini = [&sistema](const char* key) {
        const QString value = sistema.ReadIniValue(QStringLiteral("WebServices"), QLatin1String(key)).trimmed();
        return value == QLatin1String("ERRO") ? QString() : value;
    };
    const QString downloads = ini("Downloads");
    if (!downloads.isEmpty()) {
        QString base = downloads;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        setDownloadUrl(base + QStringLiteral("/dw/"));
    }
    setApiBaseUrl(ini("ApiProdutos"));
    setApiCredentials(tipi::ResolveApiNcmCredentials(sistema.GetParam(QStringLiteral("API_NCM"), QStringLiteral("APP_KEY")),
                                                     sistema.GetParam(QStringLiteral("API_NCM"), QStringLiteral("APP_SECRET")),
                                                     &sistema.credentials()));
}

// Shared by the sections and the items. The query's identity selects the provider, and the :COD
// section prefix is bound only for the items query. For example, section "8471" binds "8471%". The
// Aliq. RET display format is applied on every reopen, when that field is present.
void TdmTabelaTIPI::openFiltered(SqlQuery& query, ClientDataSet& dataSet, const QString& base, const QString& filter,
                                 const QString& order) {
    QStringList lines{base};
    query.clearParams();
    if (!filter.isEmpty()) {
        // The typed text is a bound value, matched literally.
        lines << QStringLiteral("and upper(DESC_TT) like :FILTRO escape '\\'");
        query.setParam(QStringLiteral("FILTRO"), TipiLikePattern(filter));
    }
    lines << order;
    query.setSqlLines(lines);
    if (!openSection_.isEmpty() && &query == sqlItens_)
        query.setParam(QStringLiteral("COD"), openSection_ + QLatin1Char('%'));
    Provider* provider = &query == sqlItens_ ? dspItens_ : dspSecoes_;
    provider->fill(dataSet);
    if (Field* field = dataSet.findField(QStringLiteral("ALIQ_RET_TT")))
        field->setDisplayFormat(QStringLiteral("###,##0.00"));
}

// Reopens the sections at once, even when the new text equals the old one.
void TdmTabelaTIPI::SetSectionFilter(const QString& text) {
    sectionFilter_ = text;
    OpenSections();
}

// Without an open section the text is only stored and takes effect at the next reopen of the
// items.
void TdmTabelaTIPI::SetItemFilter(const QString& text) {
    itemFilter_ = text;
    if (!openSection_.isEmpty())
        openFiltered(*sqlItens_, cdsItens_,
                     QStringLiteral("select * from TABELA_TIPI\nwhere CODIGO_TT like :COD\nand TIPO_TT='I'"), itemFilter_,
                     QStringLiteral("order by CODIGO_TT"));
}

void TdmTabelaTIPI::OpenSections() {
    openFiltered(*sqlSecoes_, cdsSecoes_, QStringLiteral("select * from TABELA_TIPI\nwhere TIPO_TT = 'S'"), sectionFilter_,
                 QStringLiteral("order by CODIGO_TT"));
}

// An empty or blank code leaves openSection_ empty, so SetItemFilter reopens nothing and cdsItens_
// keeps its old rows.
void TdmTabelaTIPI::OpenItems(const QString& sectionCode) {
    itemFilter_.clear();
    openSection_ = sectionCode.trimmed();
    SetItemFilter(QString());
}

// Does nothing when the items are closed or have no pending change, so it can be called after
// every edit.
void TdmTabelaTIPI::ApplyItems() {
    if (cdsItens_.isActive() && cdsItens_.changeCount() > 0)
        dspItens_->applyUpdates(cdsItens_);
}

// Checks run in order: eight digits, no duplicate, non-blank description. Each failure warns and
// returns false without touching the data.
bool TdmTabelaTIPI::InsertItem(const QString& code, const QString& description, const QString& unit) {
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    if (!eightDigits.match(code).hasMatch()) {
        ShowWarning(QStringLiteral("Código NCM inválido."));
        return false;
    }
    // Also codes the description filter hides, so the database never meets a duplicate key.
    const bool listed = cdsItens_.isActive() && cdsItens_.locate(QStringLiteral("CODIGO_TT"), code);
    // The database count also covers codes of other sections that cdsItens_ does not hold.
    if (listed || connection_->selectValue(QStringLiteral("select count(*) from TABELA_TIPI where CODIGO_TT = :COD"),
                                           {{QStringLiteral("COD"), code}})
                          .toInt() > 0) {
        ShowWarning(QStringLiteral("O NCM informado já está cadastrado."));
        return false;
    }
    if (description.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Informe a Descrição do NCM."));
        return false;
    }
    // With no items open, the code's first four digits choose the section, for example "84713012"
    // opens "8471".
    if (!cdsItens_.isActive())
        OpenItems(code.left(4));
    cdsItens_.append();
    cdsItens_.setValue(QStringLiteral("CODIGO_TT"), code);
    cdsItens_.setValue(QStringLiteral("DESC_TT"), description);
    cdsItens_.setValue(QStringLiteral("TIPO_TT"), QStringLiteral("I"));
    // An empty unit is stored as null, not as an empty string.
    cdsItens_.setValue(QStringLiteral("UN_TRIB_TT"), unit.isEmpty() ? QVariant() : QVariant(unit));
    try {
        cdsItens_.post();
        dspItens_->applyUpdates(cdsItens_);
    } catch (...) {
        // Drops the unposted or unapplied row, so the dataset does not keep a record the database
        // refused. The error then goes on to the caller.
        cdsItens_.cancelUpdates();
        throw;
    }
    // Reopens the new code's own section, which also clears the item filter, and then moves to the
    // new row so it is shown and current.
    OpenItems(code.left(4));
    cdsItens_.locate(QStringLiteral("CODIGO_TT"), code);
    return true;
}

void TdmTabelaTIPI::DeleteItem() {
    if (!cdsItens_.isActive() || cdsItens_.isEmpty())
        return;
    // Deletion is refused only when both the unit and its description are filled in.
    if (!cdsItens_.value(QStringLiteral("UN_TRIB_TT")).toString().trimmed().isEmpty()
        && !cdsItens_.value(QStringLiteral("DESC_UN_TRIB_TT")).toString().trimmed().isEmpty()) {
        ShowError(QStringLiteral("Não é permitido a exclusão de NCM com Unidade Tributária."));
        return;
    }
    if (!Confirm(QStringLiteral("Confirma a Exclusão do NCM Selecionado?")))
        return;
    cdsItens_.remove();
    try {
        dspItens_->applyUpdates(cdsItens_);
    } catch (...) {
        cdsItens_.cancelUpdates();
        throw;
    }
}

TipiImportReport TdmTabelaTIPI::ImportNcmList() {
    return ImportFiles(true, false);
}

TipiImportReport TdmTabelaTIPI::UpdateTaxUnits() {
    return ImportFiles(false, true);
}

// An exception from either import skips the commit. With both flags false, an empty transaction is
// committed and an empty report is returned.
TipiImportReport TdmTabelaTIPI::ImportFiles(bool list, bool taxUnits) {
    TipiImportReport report;
    TransactionGuard transaction(*connection_);
    if (list)
        importList(report);
    if (taxUnits)
        importTaxUnits(report);
    transaction.commit();
    return report;
}

void TdmTabelaTIPI::importList(TipiImportReport& report) {
    const QString path = QDir(Folder()).filePath(tipi::ListFileName);
    if (!QFileInfo::exists(path))
        return;
    const QStringList lines = tipi::ReadCsvLines(path);
    // Codes already in the table are loaded once up front, so the upsert below only ever adds
    // codes. A repeated code later in the file is skipped after its first insert.
    QSet<QString> known;
    {
        SqlQuery codes(connection_, QStringLiteral("select CODIGO_TT from TABELA_TIPI"));
        for (codes.open(); !codes.eof(); codes.next())
            known.insert(codes.value(0).toString());
    }
    emit progressStarted(QStringLiteral("Inserindo Dados Tabela TIPI - NCM..."), int(lines.size()));
    SqlQuery insert(connection_);
    insert.setSqlLines({QStringLiteral("update or insert into TABELA_TIPI (CODIGO_TT, DESC_COMPLETA_TT, DESC_TT, TIPO_TT)"),
                        QStringLiteral("values (:CODIGO, :DESC_COMPLETA, :DESC, :TIPO)"),
                        QStringLiteral("matching (CODIGO_TT)")});
    tipi::TRegNCM record;
    // The first line is the header.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const tipi::LineVerdict verdict = tipi::ParseNcmListLine(lines.at(i), &record);
        // A line with any other verdict than Taken or Unreadable is skipped without being counted.
        if (verdict == tipi::LineVerdict::Unreadable)
            ++report.listUnreadable;
        if (verdict == tipi::LineVerdict::Taken && !known.contains(record.code)) {
            insert.setParam(QStringLiteral("CODIGO"), record.code);
            insert.setParam(QStringLiteral("DESC_COMPLETA"), record.fullDescription);
            insert.setParam(QStringLiteral("DESC"), record.description);
            insert.setParam(QStringLiteral("TIPO"), record.type);
            insert.execSql();
            known.insert(record.code);
            ++report.inserted;
        }
        // Reports only every 250th line and then the total at the end, so the progress signal is
        // not sent for every line. An empty file starts a progress of 0 and emits 0.
        if (i % ProgressEvery == 0)
            emit progressPosition(int(i));
    }
    emit progressPosition(int(lines.size()));
}

void TdmTabelaTIPI::importTaxUnits(TipiImportReport& report) {
    const QString path = QDir(Folder()).filePath(tipi::TaxUnitFileName);
    if (!QFileInfo::exists(path))
        return;
    const QStringList lines = tipi::ReadCsvLines(path);
    emit progressStarted(QStringLiteral("Atualizando Unidade Tributária..."), int(lines.size()));
    SqlQuery update(connection_);
    update.setSqlLines({QStringLiteral("update TABELA_TIPI"), QStringLiteral("set UN_TRIB_TT = :UN_TRIB,"),
                        QStringLiteral("DESC_UN_TRIB_TT = :DESC_UN"), QStringLiteral("where CODIGO_TT = :NCM")});
    tipi::TaxUnitLine record;
    // This file has no header, so counting starts at the first line. Positions are reported as
    // 1-based, every 250 lines.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const tipi::LineVerdict verdict = tipi::ParseTaxUnitLine(lines.at(i), &record);
        if (verdict == tipi::LineVerdict::Unreadable)
            ++report.unitsUnreadable;
        if (verdict == tipi::LineVerdict::Taken) {
            update.setParam(QStringLiteral("UN_TRIB"), record.unit);
            update.setParam(QStringLiteral("DESC_UN"), record.unitDescription);
            update.setParam(QStringLiteral("NCM"), record.ncm);
            // A line counts only when execSql returns a positive value. A code missing from the
            // table is passed over without being counted as unreadable.
            report.unitsUpdated += update.execSql() > 0 ? 1 : 0;
        }
        if ((i + 1) % ProgressEvery == 0)
            emit progressPosition(int(i + 1));
    }
    emit progressPosition(int(lines.size()));
}

bool TdmTabelaTIPI::StartDownloadRun() {
    if (runActive_)
        return false;
    if (dwTabelaTipi_->UrlServidor().isEmpty()) {
        ShowWarning(QStringLiteral("O endereço de download da Tabela TIPI - NCM não está configurado "
                                   "(Parametros.ini, seção [WebServices], chave Downloads)."));
        return false;
    }
    // The download list's app folder becomes Folder()'s parent, and each destination becomes
    // "%APP%/" plus Folder()'s last name. For example, "/opt/q/tipi" gives app folder "/opt/q" and
    // destination "%APP%/tipi/".
    dwTabelaTipi_->setAppFolder(QFileInfo(Folder()).path());
    for (TMDDownloadItem& item : dwTabelaTipi_->Arquivos())
        item.Destino = QStringLiteral("%APP%/") + QFileInfo(Folder()).fileName() + QLatin1Char('/');
    // Set before DownloadAll, so a second call during the run returns false.
    runActive_ = true;
    runStep_ = 0;
    emit progressStarted(QStringLiteral("Baixando Arquivos Tabela TIPI - NCM..."), int(dwTabelaTipi_->Arquivos().size()));
    dwTabelaTipi_->DownloadAll();
    return true;
}

// Advances by one for every finished item, failed or not, up to the number of files given to
// progressStarted.
void TdmTabelaTIPI::itemDone(const TMDDownloadItem&, const DownloadOutcome&) {
    emit progressPosition(++runStep_);
}

void TdmTabelaTIPI::downloadComplete() {
    QStringList failures;
    bool listArrived = false;
    bool unitsArrived = false;
    // Only a Fetched result counts as an arrival. A result that neither failed nor was fetched
    // leaves its file out of the import, as a failure does.
    for (const DownloadOutcome& outcome : dwTabelaTipi_->LastRun()) {
        if (outcome.failed())
            failures << QStringLiteral("%1 (%2)").arg(outcome.arquivo, outcome.reason);
        else if (outcome.result == DownloadOutcome::Result::Fetched) {
            listArrived |= outcome.arquivo == tipi::ListFileName;
            unitsArrived |= outcome.arquivo == tipi::TaxUnitFileName;
        }
    }
    if (!failures.isEmpty())
        ShowWarning(QStringLiteral("Não foi possível baixar %1.\nSó os arquivos recebidos agora serão importados.")
                        .arg(failures.join(QStringLiteral(", "))));
    TipiImportReport report;
    const bool ok = RunGuarded([&] {
        // A file that did not arrive in this run is an old one: it is not imported again.
        report = ImportFiles(listArrived, unitsArrived);
        OpenSections();
    });
    // The unreadable-lines warning is shown only after an import that succeeded.
    if (ok && !report.unreadableText().isEmpty())
        ShowWarning(report.unreadableText());
    // The run counts as ok only when the import succeeded and no file failed to download.
    finishRun(ok && failures.isEmpty());
}

void TdmTabelaTIPI::finishRun(bool ok) {
    // Cleared before the signals, so a handler of downloadRunFinished can start a new run.
    runActive_ = false;
    emit progressClosed();
    emit downloadRunFinished(ok);
}

void TdmTabelaTIPI::BuildNcmListFile() {
    if (!apiCredentials_.complete()) {
        ShowWarning(apiCredentials_.missingText());
        return;
    }
    if (apiBaseUrl_.isEmpty()) {
        ShowWarning(QStringLiteral("O endereço da API de produtos não está configurado "
                                   "(Parametros.ini, seção [WebServices], chave ApiProdutos)."));
        return;
    }
    // Emits progressClosed exactly once: either explicitly before the success message, or from the
    // destructor when the API call or the write throws.
    struct CloseProgress {
        TdmTabelaTIPI* module;
        bool open = true;
        void close() {
            if (std::exchange(open, false))
                emit module->progressClosed();
        }
        ~CloseProgress() { close(); }
    } closeProgress{this};
    emit progressStarted(QStringLiteral("Gerando Arquivo Lista NCM..."), 1);
    tipi::NcmListBuilder builder(apiBaseUrl_, apiCredentials_);
    // The first progress call only knows one step. When page 1 arrives, the progress is restarted
    // with the real page count.
    const QStringList lines = builder.Build([this](int page, int pageCount) {
        if (page == 1)
            emit progressStarted(QStringLiteral("Gerando Arquivo Lista NCM..."), pageCount);
        emit progressPosition(page);
    });
    QDir().mkpath(Folder());
    const QString path = QDir(Folder()).filePath(tipi::ListFileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier list in place. Lines are joined with CRLF, end with a final CRLF,
    // and are encoded as Windows-1252.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ToWin1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0
        || !file.commit())
        throw QvError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    closeProgress.close();
    ShowInfo(QStringLiteral("Arquivo salvo em \"%1\".").arg(QDir::toNativeSeparators(path)));
}
