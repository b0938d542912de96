/*
 * Defines a line edit with a trailing search action. OpenSearch looks up the search window for the
 * lookup kind, presets its hidden edits and runs it. It then writes the chosen key, replacing the
 * text in single-code mode or appending in list mode. Every text change, including one from a
 * choice, reads the description into the linked edit. Leaving the edit checks that the code
 * exists, and returns focus when it does not.
 */
#include "lookup/uMDComboEditPesq.h"

#include "data/SqlQuery.h"
#include "kit/ActionPictures.h"
#include "kit/Guard.h"
#include "lookup/UFind.h"
#include "utils/MessageBoxes.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>

namespace {

const QString InvalidCode =
    QStringLiteral("Código Inválido! Verifique se o código digitado está correto e tente novamente.");

QString missing(const char* property) {
    return QStringLiteral("A propriedade %1 deve ser preenchida!").arg(QLatin1String(property));
}

} // namespace

TMDComboEditPesq::TMDComboEditPesq(QWidget* parent)
    : QLineEdit(parent), sqlDescricao_(new SqlQuery(nullptr, {}, this)) {
    sqlDescricao_->setObjectName(QStringLiteral("sqlDescricao"));
    button_ = addAction(QIcon(QPixmap::fromImage(ActionPicture(QStringLiteral("PESQUISAR")))),
                        QLineEdit::TrailingPosition);
    button_->setObjectName(QStringLiteral("btnPesquisa"));
    connect(button_, &QAction::triggered, this, [this] { RunGuarded([this] { OpenSearch(); }); });
    // textChanged also fires for setText, so a code taken from the search window fills the
    // description too.
    connect(this, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { LookupDescription(); }); });
}

TMDComboEditPesq::~TMDComboEditPesq() = default;

void TMDComboEditPesq::setTabelasGerais(TMDListaTabelas lista) {
    tabelasGerais_ = lista;
    // A data-aware edit gets an empty code for lists past LastListaOfDataAwareEdit.
    codigoTabela_ = dataAware() ? CodigoDaListaDataAware(lista) : CodigoDaLista(lista);
}

void TMDComboEditPesq::setCodigoTabela(const QString& codigo) {
    codigoTabela_ = codigo;
    // A code that matches no list keeps the current list.
    tabelasGerais_ = ListaDoCodigo(codigo, tabelasGerais_, dataAware());
}

::SqlConnection* TMDComboEditPesq::SqlConnection() const {
    return sqlDescricao_->connection();
}

void TMDComboEditPesq::setSqlConnection(::SqlConnection* connection) {
    sqlDescricao_->setConnection(connection);
}

void TMDComboEditPesq::OpenSearch() {
    const TFormPesquisa* r = config_ ? config_->Find(tabelas_) : nullptr;
    if (!r || !r->create)
        return;
    // Replacing the pointer destroys any earlier window. The new one has no parent and lives until
    // the next search.
    searchWindow_.reset(r->create(nullptr));
    TSearchWindow& window = *searchWindow_;
    if (auto* find = qobject_cast<TfrmFind*>(&window); find && SqlConnection())
        find->setConnection(SqlConnection());
    // A window without the registered grid is kept but never shown.
    if (!window.gridNamed(r->gridName))
        return;
    // Set before exec, because TakeSelection reads it during a double-click.
    keyField_ = r->keyField;
    TSearchWindow::Handler own = window.swapDoubleClick([this] { TakeSelection(); });
    presetWindow(window);
    const int result = window.exec();
    if (result == 1)
        TakeSelection();
    // Gives the window back its own double-click handler once the choice is made.
    if (searchWindow_)
        searchWindow_->swapDoubleClick(std::move(own));
}

void TMDComboEditPesq::presetWindow(TSearchWindow& window) {
    auto set = [&window](const char* name, const QString& value) {
        // A window lacking the edit is simply not preset.
        if (QLineEdit* e = window.presetEdit(QLatin1String(name)))
            e->setText(value);
    };
    switch (tabelas_) {
    case tpTabelas:
        set("edtCodTabela", codigoTabela_);
        break;
    case tpPadronizacao:
        set("edtCodigoProdutos", codigoProdutos_);
        break;
    case tpTabelaPreco:
        set("edtPesquisarTodas", QStringLiteral("S"));
        break;
    // The bank-branch and NCM windows of the suite open as MDI children and had to be turned
    // into plain windows here; a search window of this program is always a plain dialog.
    default:
        break;
    }
    // These four kinds were preset in the switch above. Every other kind gets its generic code
    // when one exists.
    if (tabelas_ != tpCondicaoPagamento && tabelas_ != tpPadronizacao && tabelas_ != tpTabelas &&
        tabelas_ != tpTabelaPreco) {
        const QString code = GenericSearchCode(tabelas_);
        if (!code.isEmpty())
            set("edtCodPesquisa", code);
    }
    switch (tabelas_) {
    case tpRepresentante:
        set("edTipoConsulta", QStringLiteral("Representante"));
        break;
    case tpPreposto:
        set("edTipoConsulta", QStringLiteral("Preposto"));
        break;
    case tpGerente:
        set("edTipoConsulta", QStringLiteral("Gerente"));
        break;
    case tpRepresPrepGerente:
        set("edTipoConsulta", QString());
        break;
    case tpFornecedor:
        set("edTipoConsulta", QStringLiteral("Fornecedor"));
        break;
    case tpTransportadora:
        set("edTipoConsulta", QStringLiteral("Transportadora"));
        break;
    case tpFornecTransp:
        set("edTipoConsulta", QStringLiteral("FornecTransp"));
        break;
    default:
        break;
    }
}

void TMDComboEditPesq::TakeSelection() {
    TSearchWindow* window = searchWindow_.get();
    if (!window || !window->hasRows())
        return;
    const QString value = window->currentValue(keyField_);
    // In list mode the value is appended instead: "12" plus "7" gives "12,7", and a repeated "7"
    // changes nothing.
    if (apenasUmCodigo_) {
        setText(value);
        // A double-click in the grid closes the window with the choice.
        if (window->isVisible())
            window->done(1);
        return;
    }
    setText(LookupAddCode(text(), value));
}

bool TMDComboEditPesq::checkSettings(bool needsReturnField) {
    struct Check {
        bool ok;
        const char* property;
    };
    const Check checks[] = {
        {SqlConnection() != nullptr, "Descricao_SqlConnection"},
        {!needsReturnField || !descricaoCampoRetorno_.isEmpty(), "Descricao_CampoRetorno"},
        {!descricaoTabela_.isEmpty(), "Descricao_Tabela"},
        {!descricaoCampoPesquisa_.isEmpty(), "Descricao_CampoPesquisa"},
    };
    // Only the first missing property is reported, in the order of the table above.
    for (const Check& c : checks) {
        if (!c.ok) {
            ShowError(missing(c.property));
            return false;
        }
    }
    return true;
}

DescriptionSource TMDComboEditPesq::descriptionSource() const {
    DescriptionSource s;
    s.table = descricaoTabela_;
    s.searchField = descricaoCampoPesquisa_;
    s.returnField = descricaoCampoRetorno_;
    s.codigoTabela = codigoTabela_;
    s.codigoProdutos = codigoProdutos_;
    s.variants = tabelas_ == tpPadronizacao;
    return s;
}

void TMDComboEditPesq::LookupDescription() {
    if (!descricaoAtivar_)
        return;
    if (!SqlConnection()) {
        ShowError(missing("Descricao_SqlConnection"));
        return;
    }
    if (!descricaoEdit_) {
        ShowError(missing("Descricao_Edit"));
        return;
    }
    if (!checkSettings(true))
        return;
    // A description belongs to one code.
    apenasUmCodigo_ = true;
    if (text().isEmpty()) {
        // An empty code clears the description without querying.
        descricaoEdit_->clear();
        return;
    }
    descricaoEdit_->setText(LookupDescriptionOf(*SqlConnection(), descriptionSource(), text()));
}

bool TMDComboEditPesq::CheckCode() {
    // An empty code is always accepted.
    if (!validarCodigo_ || text().trimmed().isEmpty())
        return true;
    if (descricaoTabela_.isEmpty() || descricaoCampoPesquisa_.isEmpty() || !SqlConnection()) {
        ShowError(missing(descricaoTabela_.isEmpty()          ? "Descricao_Tabela"
                          : descricaoCampoPesquisa_.isEmpty() ? "Descricao_CampoPesquisa"
                                                              : "Descricao_SqlConnection"));
        // Missing settings are reported but do not hold the operator in the edit.
        return true;
    }
    // Only a count of zero refuses the code.
    if (LookupCountOf(*SqlConnection(), descriptionSource(), text()) > 0)
        return true;
    ShowError(InvalidCode);
    return false;
}

void TMDComboEditPesq::keyPressEvent(QKeyEvent* event) {
    if (apenasNumeros_ && !LookupKeyPasses(event->text(), apenasUmCodigo_)) {
        // The key is accepted so it goes no further, and QLineEdit never sees it.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TMDComboEditPesq::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window taking over (the search window, a message box) is not leaving the edit:
    // the operator comes back to it, typically with the code just chosen.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    bool valid = true;
    // Focus comes back both for an unknown code and when the check did not complete. It is
    // deferred to the event loop so that the focus change in progress finishes first.
    if (!RunGuarded([&] { valid = CheckCode(); }) || !valid)
        QTimer::singleShot(0, this, [this] { setFocus(); });
}
