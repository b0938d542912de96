/*
 * Searches the tracker's tickets for this company and user, lists them in a grid coloured by
 * status, and shows one ticket at a time in a modal details panel. A search fetches every page of
 * the listing, stores each issue into tickets_, sorts them and refills the grid, so grid row n
 * shows tickets_[n]; selectedTicket depends on that order. Opening a ticket re-reads it with its
 * journals and attachments before the panel shows. Adding a note or a file sends a PUT to the
 * issue and then re-reads it, so the grid, the details and the file list follow the tracker's
 * state.
 */
#include "tracker/FPesqRedmine.h"

#include "core/UGlobal.h"
#include "kit/Guard.h"
#include "kit/PanelHostDialog.h"
#include "kit/SupportMenuRegistry.h"
#include "kit/uMDButton.h"
#include "kit/uMDDesignPanel.h"
#include "kit/uPanelForm.h"
#include "tracker/OffGui.h"
#include "tracker/TrackerWidgets.h"
#include "utils/MessageBoxes.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shows the date only. An invalid moment gives an empty cell.
QString dateTimeText(const QDateTime& moment) {
    return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Gives backgrounds for status ids 6, 5, 7 and 3, which StatusItems lists as Rejeitada, Fechada,
// Pendente and Resolvida. Any other id gives an invalid QColor, and fillGrid then keeps the
// default colours.
QColor statusColour(int statusId) {
    switch (statusId) {
    case 6: return QColor(251, 197, 187);
    case 5: return QColor(225, 225, 225);
    case 7: return QColor(255, 255, 196);
    case 3: return QColor(185, 255, 183);
    default: return {};
    }
}

// Blank or non-matching text gives an invalid QDate, which Filter passes on unchanged.
QDate dateOf(const QLineEdit* edit) {
    return QDate::fromString(edit->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// A plain text edit: only the placeholder shows the expected form, with no mask or validator.
QLineEdit* dateField(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    edit->setMinimumWidth(100);
    return edit;
}

} // namespace

// Labels with their tracker status ids, in combo order. 'Todas' with id 0 is index 0, which
// FormShow selects.
const QList<QPair<QString, int>>& TfrmPesqRedmine::StatusItems() {
    static const QList<QPair<QString, int>> items{
        {QStringLiteral("Todas"), 0},     {QStringLiteral("Nova"), 1},      {QStringLiteral("Em andamento"), 2},
        {QStringLiteral("Pendente"), 7},  {QStringLiteral("Resolvida"), 3}, {QStringLiteral("Fechada"), 5},
        {QStringLiteral("Rejeitada"), 6}, {QStringLiteral("Pausada"), 8},
    };
    return items;
}

// The settings come from the global Sistema().
TfrmPesqRedmine::TfrmPesqRedmine(QWidget* owner, const QString& userName, const QString& companyCode)
    : TfrmPesqRedmine(owner, userName, companyCode, TrackerSettings::FromSistema(Sistema())) {}

TfrmPesqRedmine::TfrmPesqRedmine(QWidget* owner, const QString& userName, const QString& companyCode,
                                 TrackerSettings settings)
    : TfMdiChild(owner, QString()), settings_(std::move(settings)), userName_(userName), companyCode_(companyCode) {
    setObjectName(QStringLiteral("frmPesqRedmine"));
    build();
    buildPanels();
}

TfrmPesqRedmine::~TfrmPesqRedmine() = default;

void TfrmPesqRedmine::build() {
    setWindowTitle(QStringLiteral("Consultar Ticket"));
    resize(931, 387);
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QGroupBox(QStringLiteral(" Filtros "), this);
    auto* rows = new QVBoxLayout(filters);
    auto* row = new QHBoxLayout;
    auto* textRow = new QHBoxLayout;
    rows->addLayout(row);
    rows->addLayout(textRow);
    row->addWidget(new QLabel(QStringLiteral("Ticket"), filters));
    ceIdRedmine_ = new QLineEdit(filters);
    ceIdRedmine_->setObjectName(QStringLiteral("ceIdRedmine"));
    // At most nine digits, so toInt cannot overflow: 999999999 is below 2147483647.
    ceIdRedmine_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), ceIdRedmine_));
    ceIdRedmine_->setMaximumWidth(80);
    row->addWidget(ceIdRedmine_);
    row->addWidget(new QLabel(QStringLiteral("Data Criação Inicial"), filters));
    dtInicial_ = dateField(QStringLiteral("dtInicial"), filters);
    row->addWidget(dtInicial_);
    row->addWidget(new QLabel(QStringLiteral("Final"), filters));
    dtFinal_ = dateField(QStringLiteral("dtFinal"), filters);
    row->addWidget(dtFinal_);
    row->addWidget(new QLabel(QStringLiteral("Situação"), filters));
    cbSituacao_ = new QComboBox(filters);
    cbSituacao_->setObjectName(QStringLiteral("cbSituacao"));
    // Each item carries its status id as data, which Filter reads back.
    for (const auto& [text, id] : StatusItems())
        cbSituacao_->addItem(text, id);
    row->addWidget(cbSituacao_);
    rbAssunto_ = new QRadioButton(QStringLiteral("Assunto"), filters);
    rbAssunto_->setObjectName(QStringLiteral("rbAssunto"));
    // Subject search is the default. Both buttons share the filter box as parent, so checking one
    // unchecks the other.
    rbAssunto_->setChecked(true);
    rbDescricao_ = new QRadioButton(QStringLiteral("Descrição"), filters);
    rbDescricao_->setObjectName(QStringLiteral("rbDescricao"));
    row->addStretch(1);
    textRow->addWidget(rbAssunto_);
    textRow->addWidget(rbDescricao_);
    edTexto_ = new QLineEdit(filters);
    edTexto_->setObjectName(QStringLiteral("edTexto"));
    textRow->addWidget(edTexto_, 1);
    btPesq_ = trackerui::button(QStringLiteral("Pesquisar"), QStringLiteral("PESQUISAR"), QStringLiteral("btPesq"), filters);
    textRow->addWidget(btPesq_);
    layout->addWidget(filters);

    // Six columns, filled by fillGrid in the same order as its cell list.
    dbgRedmine_ = new QTableWidget(0, 6, this);
    dbgRedmine_->setObjectName(QStringLiteral("dbgRedmine"));
    dbgRedmine_->setHorizontalHeaderLabels({QStringLiteral("Ticket"), QStringLiteral("Assunto"), QStringLiteral("Status"),
                                            QStringLiteral("Data Criação"), QStringLiteral("Data Atualização"),
                                            QStringLiteral("Sistema")});
    // Read-only with single-row selection, so selectedRow always names at most one ticket.
    dbgRedmine_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgRedmine_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgRedmine_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgRedmine_->verticalHeader()->hide();
    dbgRedmine_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Columns size to their content, except the subject, which takes the spare width.
    dbgRedmine_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    dbgRedmine_->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: rgb(0, 128, 255); "
                                              "selection-color: white; }"));
    layout->addWidget(dbgRedmine_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* open = trackerui::button(QStringLiteral("Abrir Dados Ticket"), QStringLiteral("ABRIR_JANELA"),
                                   QStringLiteral("btAbrirDadosRedmine"), this);
    auto* close = trackerui::button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), QStringLiteral("bitFechar"), this);
    bottom->addWidget(open);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(btPesq_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesqClick(); }); });
    connect(open, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAbrirDadosRedmineClick(); }); });
    // A double-click opens the same details as the button.
    connect(dbgRedmine_, &QTableWidget::cellDoubleClicked, this, [this] { RunGuarded([this] { btAbrirDadosRedmineClick(); }); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmPesqRedmine::buildPanels() {
    // "Dados Ticket"
    pnDadosTicket_ = new TMDDesignPanel(this);
    // Stays a hidden child until pfDadosTicket_ shows it modally.
    pnDadosTicket_->hide();
    pnDadosTicket_->resize(760, 560);
    auto* column = new QVBoxLayout(pnDadosTicket_);
    auto* head = new QHBoxLayout;
    edTicket_ = trackerui::readOnlyField(QStringLiteral("edTicket"), pnDadosTicket_);
    QFont bold = edTicket_->font();
    bold.setBold(true);
    edTicket_->setFont(bold);
    edCriacao_ = trackerui::readOnlyField(QStringLiteral("edCriacao"), pnDadosTicket_);
    edStatus_ = trackerui::readOnlyField(QStringLiteral("edStatus"), pnDadosTicket_);
    edSistema_ = trackerui::readOnlyField(QStringLiteral("edSistema"), pnDadosTicket_);
    edAtualizacao_ = trackerui::readOnlyField(QStringLiteral("edAtualizacao"), pnDadosTicket_);
    // Label and field pairs, laid out in this order along one row.
    for (const auto& [label, edit] : {std::pair{QStringLiteral("Ticket"), edTicket_}, {QStringLiteral("Data Criação"), edCriacao_},
                                      {QStringLiteral("Status"), edStatus_}, {QStringLiteral("Sistema"), edSistema_},
                                      {QStringLiteral("Data Atualização"), edAtualizacao_}}) {
        head->addWidget(new QLabel(label, pnDadosTicket_));
        head->addWidget(edit);
    }
    column->addLayout(head);
    edAssunto_ = trackerui::readOnlyField(QStringLiteral("edAssunto"), pnDadosTicket_);
    column->addWidget(edAssunto_);
    mmDescricao_ = new QPlainTextEdit(pnDadosTicket_);
    mmDescricao_->setObjectName(QStringLiteral("mmDescricao"));
    mmDescricao_->setReadOnly(true);
    column->addWidget(mmDescricao_, 2);
    auto* notes = new QHBoxLayout;
    dbgNotas_ = new QTableWidget(0, 2, pnDadosTicket_);
    dbgNotas_->setObjectName(QStringLiteral("dbgNotas"));
    dbgNotas_->setHorizontalHeaderLabels({QStringLiteral("Usuário"), QStringLiteral("Data Criação")});
    dbgNotas_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgNotas_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgNotas_->verticalHeader()->hide();
    mmNotaSelecionada_ = new QPlainTextEdit(pnDadosTicket_);
    mmNotaSelecionada_->setObjectName(QStringLiteral("mmNotaSelecionada"));
    mmNotaSelecionada_->setReadOnly(true);
    notes->addWidget(dbgNotas_, 1);
    notes->addWidget(mmNotaSelecionada_, 2);
    column->addLayout(notes, 2);
    auto* buttons = new QHBoxLayout;
    auto* addNote = trackerui::button(QStringLiteral("Adicionar Mensagem / Observação"), QStringLiteral("ADD"),
                                      QStringLiteral("btAddNotas"), pnDadosTicket_);
    auto* files = trackerui::button(QStringLiteral("Anexos"), QStringLiteral("ANEXO"), QStringLiteral("btAnexos"), pnDadosTicket_);
    auto* closeData = trackerui::button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"),
                                        QStringLiteral("btFecharDadosTicket"), pnDadosTicket_);
    buttons->addWidget(addNote);
    buttons->addWidget(files);
    buttons->addStretch(1);
    buttons->addWidget(closeData);
    column->addLayout(buttons);
    pfDadosTicket_ = trackerui::panelForm(this, QStringLiteral("pfDadosTicket"), QStringLiteral("Dados Ticket"), pnDadosTicket_);
    // The current row indexes LISTA_NOTAS of the selected ticket. A row outside that list, or no
    // ticket, clears the note text.
    connect(dbgNotas_, &QTableWidget::currentCellChanged, this, [this](int row) {
        const Ticket* ticket = selectedTicket();
        mmNotaSelecionada_->setPlainText(ticket != nullptr && row >= 0 && row < ticket->LISTA_NOTAS.size()
                                             ? ticket->LISTA_NOTAS[row].DESC_NOTA
                                             : QString());
    });
    connect(closeData, &QPushButton::clicked, this, [this] { pfDadosTicket_->HostForm()->close(); });

    // "Adicionar Notas"
    pnAddNotas_ = new TMDDesignPanel(this);
    pnAddNotas_->hide();
    pnAddNotas_->resize(520, 260);
    auto* notesColumn = new QVBoxLayout(pnAddNotas_);
    mmNota_ = new QPlainTextEdit(pnAddNotas_);
    mmNota_->setObjectName(QStringLiteral("mmNota"));
    notesColumn->addWidget(mmNota_, 1);
    auto* notesButtons = new QHBoxLayout;
    auto* saveNote = trackerui::button(QStringLiteral("Gravar Nota"), QStringLiteral("GRAVAR"), QStringLiteral("btGravarNota"), pnAddNotas_);
    auto* closeNote = trackerui::button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), QStringLiteral("btFecharNota"), pnAddNotas_);
    notesButtons->addStretch(1);
    notesButtons->addWidget(saveNote);
    notesButtons->addWidget(closeNote);
    notesColumn->addLayout(notesButtons);
    pfAddNotas_ = trackerui::panelForm(this, QStringLiteral("pfAddNotas"), QStringLiteral("Adicionar Notas"), pnAddNotas_);
    // Each show starts from an empty note.
    pfAddNotas_->Events().OnShow = [this](QObject*) {
        mmNota_->clear();
        mmNota_->setFocus();
    };
    connect(addNote, &QPushButton::clicked, this, [this] { pfAddNotas_->ShowModal(); });
    connect(saveNote, &QPushButton::clicked, this, [this] { RunGuarded([this] { btGravarNotaClick(); }); });
    connect(closeNote, &QPushButton::clicked, this, [this] { pfAddNotas_->HostForm()->close(); });

    // "Anexos"
    pnAnexos_ = new TMDDesignPanel(this);
    pnAnexos_->hide();
    pnAnexos_->resize(460, 300);
    auto* filesColumn = new QVBoxLayout(pnAnexos_);
    lbAnexos_ = new QListWidget(pnAnexos_);
    lbAnexos_->setObjectName(QStringLiteral("lbAnexos"));
    filesColumn->addWidget(lbAnexos_, 1);
    auto* filesButtons = new QHBoxLayout;
    auto* addFile = trackerui::button(QStringLiteral("Adicionar Arquivo"), QStringLiteral("ADD"), QStringLiteral("btAddAnexo"), pnAnexos_);
    auto* download = trackerui::button(QStringLiteral("Download Arquivo"), QStringLiteral("DOWNLOAD"),
                                       QStringLiteral("btBaixarAnexo"), pnAnexos_);
    auto* closeFiles = trackerui::button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), QStringLiteral("btFecharAnexos"), pnAnexos_);
    filesButtons->addWidget(addFile);
    filesButtons->addWidget(download);
    filesButtons->addStretch(1);
    filesButtons->addWidget(closeFiles);
    filesColumn->addLayout(filesButtons);
    pfAnexos_ = trackerui::panelForm(this, QStringLiteral("pfAnexos"), QStringLiteral("Anexos"), pnAnexos_);
    connect(files, &QPushButton::clicked, this, [this] { pfAnexos_->ShowModal(); });
    connect(addFile, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            const QString path = trackerui::chooseFile(pnAnexos_);
            if (!path.isEmpty())
                AddFile(path);
        });
    });
    connect(download, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // Nothing happens without a selected file. The list text is used as the suggested file
            // name.
            if (lbAnexos_->currentRow() < 0)
                return;
            const QString target = QFileDialog::getSaveFileName(pnAnexos_, QStringLiteral("Download Arquivo"),
                                                                lbAnexos_->currentItem()->text());
            // An empty target means the save dialog was cancelled.
            if (target.isEmpty())
                return;
            DownloadSelected(target);
            // The saved file is then opened with the desktop's handler for its type.
            QDesktopServices::openUrl(QUrl::fromLocalFile(target));
        });
    });
    connect(closeFiles, &QPushButton::clicked, this, [this] { pfAnexos_->HostForm()->close(); });
}

void TfrmPesqRedmine::FormShow() {
    TfMdiChild::FormShow();
    // Every show starts the status filter at 'Todas'.
    cbSituacao_->setCurrentIndex(0);
    const QStringList missing = settings_.missingForTickets();
    // Searching stays disabled while any ticket setting is missing, and the missing names are
    // listed.
    btPesq_->setEnabled(missing.isEmpty());
    if (!missing.isEmpty())
        ShowWarning(QStringLiteral("Configuração incompleta para o Redmine. Falta:\n- ") + missing.join(QStringLiteral("\n- ")));
}

TicketFilter TfrmPesqRedmine::Filter() const {
    TicketFilter filter;
    // Empty text gives ticketId 0.
    filter.ticketId = ceIdRedmine_->text().toInt();
    filter.text = edTexto_->text();
    filter.inSubject = rbAssunto_->isChecked();
    filter.from = dateOf(dtInicial_);
    filter.to = dateOf(dtFinal_);
    filter.statusId = cbSituacao_->currentData().toInt();
    return filter;
}

// Builds the issue URL and also asks for journals and attachments, which RefreshIssue needs for
// the details panel.
QString TfrmPesqRedmine::issueUrl(int id) const {
    return UrlWithQuery(settings_.trackerUrl, QStringLiteral("/issues/%1.json").arg(id),
                        {{QStringLiteral("include"), QStringLiteral("journals,attachments")}});
}

void TfrmPesqRedmine::btPesqClick() {
    TrackerSettings::require(settings_.missingForTickets());
    // The grid is emptied before the request, so a failed search leaves no stale rows.
    tickets_.clear();
    fillGrid();
    const TrackerHttp http(settings_.trackerUrl, settings_.sharedApiKey, settings_.extraCaFile);
    const QueryItems query = BuildSearchQuery(companyCode_, userName_, Filter());
    const int pageSize = pageSize_;
    // The listing carries every column of the list; messages and attachments are read when a
    // ticket is opened, so a search is one request per page instead of one per ticket.
    const auto issues = RunOffGuiValue<std::vector<nlohmann::json>>([&] {
        return http.TrackerGetAll(QStringLiteral("/issues.json"), query, "issues", QStringLiteral("Pesquisa Tickets"),
                                  pageSize);
    });
    // Each listed issue goes into tickets_ through StoreIssue. The grid is filled only after
    // SortByUpdate, so its rows follow the sorted order.
    for (const auto& issue : issues)
        StoreIssue(tickets_, issue);
    SortByUpdate(tickets_);
    fillGrid();
    // The first row is selected when at least one ticket was found.
    if (!tickets_.empty())
        dbgRedmine_->selectRow(0);
}

// Re-reads one ticket, stores it, and redraws the grid and the details. A reply without an 'issue'
// key leaves tickets_ as it was but still redraws.
void TfrmPesqRedmine::RefreshIssue(int id) {
    const TrackerHttp http(settings_.trackerUrl, settings_.sharedApiKey, settings_.extraCaFile);
    const QString url = issueUrl(id);
    const auto json = RunOffGuiValue<nlohmann::json>([&] {
        return http.TrackerGet(url, QStringLiteral("Pesquisa Ticket \"%1\"").arg(id));
    });
    if (json.contains("issue"))
        StoreIssue(tickets_, json["issue"]);
    SortByUpdate(tickets_);
    fillGrid();
    // Sorting can move the ticket, so it is selected again by id before the details are filled
    // from the selection.
    selectTicket(id);
    showDetails();
}

void TfrmPesqRedmine::fillGrid() {
    // The row count follows tickets_ and every cell gets a new item, so rows from a previous fill
    // are replaced.
    dbgRedmine_->setRowCount(int(tickets_.size()));
    for (int row = 0; row < int(tickets_.size()); ++row) {
        const Ticket& t = tickets_[row];
        const QStringList cells{QString::number(t.ID_REDMINE), t.TITULO, t.STATUS_DESC, dateTimeText(t.DATA_CRIACAO),
                                dateTimeText(t.DATA_ATUALIZACAO), t.CF_SISTEMA_DESC};
        const QColor colour = statusColour(t.STATUS_ID);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Only known statuses get a colour, together with black text.
            if (colour.isValid()) {
                item->setBackground(colour);
                item->setForeground(Qt::black);
            }
            dbgRedmine_->setItem(row, column, item);
        }
    }
}

// Maps the grid's selected row to tickets_, or returns nullptr without a valid selection. The
// pointer points into tickets_ and holds only until tickets_ next changes, so callers copy
// ID_REDMINE before any refresh.
const Ticket* TfrmPesqRedmine::selectedTicket() const {
    const int row = trackerui::selectedRow(dbgRedmine_);
    return row >= 0 && row < int(tickets_.size()) ? &tickets_[row] : nullptr;
}

// Selects the row with this id. No match leaves the selection as it was; with several matches the
// last one stays selected.
void TfrmPesqRedmine::selectTicket(int id) {
    for (int row = 0; row < int(tickets_.size()); ++row)
        if (tickets_[row].ID_REDMINE == id)
            dbgRedmine_->selectRow(row);
}

// Without a selected ticket, the panel keeps its previous content.
void TfrmPesqRedmine::showDetails() {
    const Ticket* t = selectedTicket();
    if (t == nullptr)
        return;
    edTicket_->setText(QString::number(t->ID_REDMINE));
    edCriacao_->setText(dateTimeText(t->DATA_CRIACAO));
    edStatus_->setText(t->STATUS_DESC);
    edSistema_->setText(t->CF_SISTEMA_DESC);
    edAtualizacao_->setText(dateTimeText(t->DATA_ATUALIZACAO));
    edAssunto_->setText(t->TITULO);
    mmDescricao_->setPlainText(t->DESCRICAO);
    dbgNotas_->setRowCount(int(t->LISTA_NOTAS.size()));
    for (int row = 0; row < t->LISTA_NOTAS.size(); ++row) {
        dbgNotas_->setItem(row, 0, new QTableWidgetItem(t->LISTA_NOTAS[row].USUARIO_NOME));
        dbgNotas_->setItem(row, 1, new QTableWidgetItem(t->LISTA_NOTAS[row].DATA_CRIACAO.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
    }
    mmNotaSelecionada_->clear();
    if (!t->LISTA_NOTAS.isEmpty())
        dbgNotas_->selectRow(0);
    // File names are listed in LISTA_ANEXOS order, so a list row is also an index into
    // LISTA_ANEXOS for DownloadSelected.
    lbAnexos_->clear();
    for (const TicketAttachment& a : t->LISTA_ANEXOS)
        lbAnexos_->addItem(a.NOME_ARQ);
    if (lbAnexos_->count() > 0)
        lbAnexos_->setCurrentRow(0);
}

void TfrmPesqRedmine::btAbrirDadosRedmineClick() {
    const Ticket* t = selectedTicket();
    if (t == nullptr)
        return;
    // Re-read before the panel opens; RefreshIssue fills the panel from the reply.
    RefreshIssue(t->ID_REDMINE);
    pfDadosTicket_->ShowModal();
}

void TfrmPesqRedmine::btGravarNotaClick() {
    const Ticket* t = selectedTicket();
    // A missing search and a missing selection get the same warning.
    if (tickets_.empty() || t == nullptr) {
        ShowWarning(QStringLiteral("Pesquise o Ticket antes de Adicionar as Notas."));
        return;
    }
    if (mmNota_->toPlainText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Informe a Descrição da Nota."));
        return;
    }
    // The id is copied before RefreshIssue changes tickets_.
    const int id = t->ID_REDMINE;
    const TrackerHttp http(settings_.trackerUrl, settings_.sharedApiKey, settings_.extraCaFile);
    nlohmann::ordered_json body;
    // The body is {"issue":{"notes":text}}, sent as a PUT to the issue.
    body["issue"]["notes"] = mmNota_->toPlainText().toStdString();
    const QByteArray json = QByteArray::fromStdString(body.dump());
    RunOffGui([&] { http.TrackerPutJson(http.url(QStringLiteral("/issues/%1.json").arg(id)), json); });
    // Re-read so the new note shows in the details, then the note dialog closes.
    RefreshIssue(id);
    pfAddNotas_->HostForm()->close();
}

void TfrmPesqRedmine::AddFile(const QString& path) {
    const Ticket* t = selectedTicket();
    if (t == nullptr)
        return;
    // A name already among the ticket's attachments is refused before any upload.
    const QString name = AttachmentName(path);
    for (const TicketAttachment& a : t->LISTA_ANEXOS)
        if (a.NOME_ARQ == name) {
            ShowWarning(QStringLiteral("Já existe um Anexo com esse Nome de Arquivo."));
            return;
        }
    const int id = t->ID_REDMINE;
    const TrackerHttp http(settings_.trackerUrl, settings_.sharedApiKey, settings_.extraCaFile);
    // Upload and PUT run in one off-GUI call. The upload result goes into an AttachmentRow, and
    // UploadObject turns it into the single entry of issue.uploads.
    RunOffGui([&] {
        AttachmentRow row{path, name, http.UploadAttachment(path, name)};
        nlohmann::ordered_json body;
        body["issue"]["uploads"] = nlohmann::ordered_json::array({UploadObject(row)});
        http.TrackerPutJson(http.url(QStringLiteral("/issues/%1.json").arg(id)), QByteArray::fromStdString(body.dump()));
    });
    // Re-read so the new file appears in the list.
    RefreshIssue(id);
}

void TfrmPesqRedmine::DownloadSelected(const QString& target) {
    const Ticket* t = selectedTicket();
    const int row = lbAnexos_->currentRow();
    // No ticket, no file selected, or a row past LISTA_ANEXOS does nothing.
    if (t == nullptr || row < 0 || row >= t->LISTA_ANEXOS.size())
        return;
    // The download goes to the attachment's URL_IMG and is saved at target.
    const QString url = t->LISTA_ANEXOS[row].URL_IMG;
    const TrackerHttp http(settings_.trackerUrl, settings_.sharedApiKey, settings_.extraCaFile);
    RunOffGui([&] { http.DownloadAttachment(url, target); });
}

void RegisterSearchTicketsWindow() {
    // Arguments by position are user name, then company code. A missing argument becomes an empty
    // string.
    SupportMenuRegistry::registerFactory(SupportWindow::SearchTickets,
                                         [](QWidget* owner, const QStringList& a) -> std::unique_ptr<QWidget> {
                                             return std::make_unique<TfrmPesqRedmine>(owner, a.value(0), a.value(1));
                                         });
}
