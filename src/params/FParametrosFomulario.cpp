/*
 * Builds the screen-parameters dialog for one screen. It takes the catalogue definitions
 * registered for that screen, loads each current value, and shows one TParamItem row per
 * definition in a scroll area above a bar with save, search and close. Each row writes its
 * editor's text straight into its definition's Valor, so the rows, the search and the save all
 * work on the same TParametro objects. Searching only toggles row visibility. Saving hands the
 * whole definition list to ParametrosGravacao, which picks out the rows whose Valor now differs
 * from the ValorOriginal set when the rows were built.
 */
#include "params/FParametrosFomulario.h"

#include "core/UGlobal.h"
#include "kit/Guard.h"
#include "kit/SupportMenuRegistry.h"
#include "kit/uMDButton.h"
#include "params/ParametrosGravacao.h"
#include "params/UParametro.h"
#include "params/UParametroSistema.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Line edit that upper-cases its text after each key press, so typed search text comes out in
// upper case; matching ignores case anyway.
class UpperCaseLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        // The text is only reset when upper-casing changes it, so navigation keys and input that
        // is already upper case leave it alone.
        if (text() != text().toUpper()) {
            // setText moves the cursor to the end, so the position left by the key is saved here
            // and restored afterwards.
            const int cursor = cursorPosition();
            setText(text().toUpper());
            setCursorPosition(cursor);
        }
    }
};

} // namespace

// Lays out one fixed 85-pixel row with absolute geometry: name and description on the left, the
// editor from x 500. The editor is a combo when the definition has allowed values, otherwise a
// line edit that is masked for secrets.
TParamItem::TParamItem(TParametro* definition, QWidget* parent) : QFrame(parent), definition_(definition) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFixedHeight(85);

    nameLabel_ = new QLabel(definition->Param, this);
    QFont bold = nameLabel_->font();
    bold.setPointSize(16);
    bold.setBold(true);
    nameLabel_->setFont(bold);
    nameLabel_->setGeometry(10, 5, 480, 26);
    // The tooltip carries the group and is read back by referenceText, so changing its wording
    // changes the copied reference.
    nameLabel_->setToolTip(QStringLiteral("Grupo: ") + definition->Grupo);
    // The frame filters the label's events, so a double-click on the name reaches eventFilter and
    // copies the reference.
    nameLabel_->installEventFilter(this);

    descriptionLabel_ = new QLabel(definition->Descricao, this);
    descriptionLabel_->setGeometry(10, 30, 470, 50);
    descriptionLabel_->setWordWrap(true);
    descriptionLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QFont large = font();
    large.setPointSize(16);
    const QString value = definition->Valor;
    if (!definition->hasValues()) {
        edit_ = new QLineEdit(value, this);
        edit_->setFont(large);
        edit_->setGeometry(500, 12, 200, 34);
        // Connected after the edit is created with the loaded value, so building the row does not
        // write Valor; each later change writes straight into the definition that the save reads.
        connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) { definition_->Valor = text; });
        if (definition->Secreto) {
            edit_->setEchoMode(QLineEdit::Password);
            reveal_ = new QCheckBox(QStringLiteral("Mostrar"), this);
            reveal_->setGeometry(500, 50, 200, 24);
            // Only the echo mode changes; the text and Valor stay as they are.
            connect(reveal_, &QCheckBox::toggled, this, [this](bool shown) {
                edit_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
            });
        }
    } else {
        combo_ = new QComboBox(this);
        combo_->setFont(large);
        combo_->setGeometry(500, 12, 200, 34);
        combo_->addItems(definition->Valores);
        // Looks for the stored value among the allowed ones, ignoring case; the last match wins,
        // and -1 (not in the list) leaves the combo blank.
        int selected = -1;
        for (int i = 0; i < definition->Valores.size(); ++i)
            if (definition->Valores.at(i).toUpper() == value.toUpper())
                selected = i;
        // Set before the signal is connected, so neither addItems (which selects index 0 on an
        // empty combo) nor this call reaches the handler.
        combo_->setCurrentIndex(selected);
        // Until the operator chooses, Valor keeps the stored text exactly.
        connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
            // Index -1 comes when the selection is cleared; itemText(-1) would be an empty string,
            // so Valor is left unchanged.
            if (index >= 0)
                definition_->Valor = combo_->itemText(index);
        });
    }
}

// Built from the widgets, not the definition: group VENDAS, name DESCONTO and description "limita
// o desconto" give "Parâmetro Grupo: VENDAS Param: DESCONTO que limita o desconto".
QString TParamItem::referenceText() const {
    return QStringLiteral("Parâmetro ") + nameLabel_->toolTip() + QStringLiteral(" Param: ") + nameLabel_->text() +
           QStringLiteral(" que ") + descriptionLabel_->text();
}

// Besides copying, marks the row by turning the name blue; nothing here resets copied_ or the
// colour.
void TParamItem::CopyParamReference() {
    QApplication::clipboard()->setText(referenceText());
    QPalette blue = nameLabel_->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    nameLabel_->setPalette(blue);
    copied_ = true;
}

bool TParamItem::eventFilter(QObject* watched, QEvent* event) {
    // Only a double-click on the name label is consumed; every other event goes on to the default
    // filtering.
    if (watched == nameLabel_ && event->type() == QEvent::MouseButtonDblClick) {
        CopyParamReference();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// Uses the program-wide context from Sistema(); the other constructor takes the context
// explicitly.
TfrmParametrosFormulario::TfrmParametrosFormulario(QWidget* owner, const QString& formName)
    : TfrmParametrosFormulario(owner, formName, Sistema()) {}

TfrmParametrosFormulario::TfrmParametrosFormulario(QWidget* owner, const QString& formName, TSistema& sistema)
    : TfMdiChild(owner, QStringLiteral("/Parametros")), sistema_(sistema), nomeFormulario_(formName.toUpper()) {
    setObjectName(QStringLiteral("frmParametrosFormulario"));
    setWindowTitle(QStringLiteral("Parametros do Fomulário"));
    setFixedSize(741, 446);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    scParametros_ = new QScrollArea(this);
    scParametros_->setObjectName(QStringLiteral("scParametros"));
    scParametros_->setWidgetResizable(true);
    scParametros_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(scParametros_);
    rows->setAutoFillBackground(true);
    QPalette yellow = rows->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 223));
    rows->setPalette(yellow);
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // The stretch stays the last item; BuildRows inserts rows before it, so a few rows pack at the
    // top.
    rowsLayout_->addStretch(1);
    scParametros_->setWidget(rows);
    layout->addWidget(scParametros_, 1);

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(41);
    auto* bar = new QHBoxLayout(panel1);
    bar->setContentsMargins(4, 4, 4, 4);
    btnGravar_ = new TMDButton(QStringLiteral("&Gravar"), panel1);
    btnGravar_->setObjectName(QStringLiteral("btnGravar"));
    btnGravar_->setAction(QStringLiteral("GRAVAR"));
    bar->addWidget(btnGravar_);
    cbTipoPesq_ = new QComboBox(panel1);
    cbTipoPesq_->setObjectName(QStringLiteral("cbTipoPesq"));
    cbTipoPesq_->addItems({QStringLiteral("Nome / Descrição Parâmetro"), QStringLiteral("Nome Parâmetro"),
                           QStringLiteral("Descrição Parâmetro")});
    // The item order must follow SearchKind, because the current index is passed to MatchesSearch
    // as the kind.
    cbTipoPesq_->setCurrentIndex(0);
    bar->addWidget(cbTipoPesq_);
    edPesq_ = new UpperCaseLineEdit(panel1);
    edPesq_->setObjectName(QStringLiteral("edPesq"));
    edPesq_->setProperty(kOwnEnterProperty, true);
    bar->addWidget(edPesq_, 1);
    btPesquisar_ = new TMDButton(QStringLiteral("Pesquisar"), panel1);
    btPesquisar_->setObjectName(QStringLiteral("btPesquisar"));
    btPesquisar_->setAction(QStringLiteral("PESQUISAR"));
    bar->addWidget(btPesquisar_);
    mdButton1_ = new TMDButton(QStringLiteral("Fechar"), panel1);
    mdButton1_->setObjectName(QStringLiteral("MDButton1"));
    mdButton1_->setAction(QStringLiteral("FECHAR"));
    bar->addWidget(mdButton1_);
    layout->addWidget(panel1);

    connect(btnGravar_, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { btnGravarClick(); }); });
    connect(btPesquisar_, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    // Enter in the search box runs the same search as the Pesquisar button.
    connect(edPesq_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(mdButton1_, &QAbstractButton::clicked, this, &QWidget::close);

    BuildRows();
}

// Fills listaParametros_ from the catalogue only while it is still empty, then loads every value
// and adds one row per definition.
void TfrmParametrosFormulario::BuildRows() {
    if (listaParametros_.isEmpty()) {
        // ParamsOfForm gives names descending, later registrations first: shown ascending, one
        // row per (group, name) pair, the first registration of a pair kept.
        const QList<TParametro*> found = ParametrosSistema().ParamsOfForm(nomeFormulario_);
        // Example: ParamsOfForm returns B2, B1, A for B1 and B2 registered in that order under one
        // group. Walking backwards gives A, B1, B2, and B2 is dropped because its pair was already
        // seen. The same name in different groups keeps both rows.
        QSet<QString> seen;
        for (qsizetype i = found.size() - 1; i >= 0; --i) {
            // A newline joins group and name into the key, so "AB"+"C" and "A"+"BC" stay distinct
            // as long as names hold no newline.
            const QString pair = found.at(i)->Grupo + QLatin1Char('\n') + found.at(i)->Param;
            if (!seen.contains(pair)) {
                seen.insert(pair);
                listaParametros_ << found.at(i);
            }
        }
    }
    setUpdatesEnabled(false);
    try {
        for (TParametro* definition : std::as_const(listaParametros_)) {
            // Valor and ValorOriginal get the same loaded value, so a row only counts as changed
            // after the operator edits it.
            definition->ValorOriginal = definition->LoadValue(sistema_);
            auto* item = new TParamItem(definition, scParametros_->widget());
            // count() - 1 is the stretch's index, so each row goes just above it and the list
            // order is kept.
            rowsLayout_->insertWidget(rowsLayout_->count() - 1, item);
            listaItens_ << item;
        }
    } catch (...) {
        // Updates are turned back on before the exception is rethrown, so a failure does not leave
        // painting disabled.
        setUpdatesEnabled(true);
        throw;
    }
    setUpdatesEnabled(true);
    scParametros_->verticalScrollBar()->setValue(0);
}

// A substring test in every branch. The default branch serves NameAndDescription and any other
// index, such as -1, by searching name and description joined.
bool TfrmParametrosFormulario::MatchesSearch(const TParametro& definition, const QString& searchText, int searchKind) {
    // Case folded for every letter, accented ones too ("ção" finds "AÇÃO").
    switch (searchKind) {
    case NameOnly:
        return definition.Param.contains(searchText, Qt::CaseInsensitive);
    case DescriptionOnly:
        return definition.Descricao.contains(searchText, Qt::CaseInsensitive);
    default:
        return (definition.Param + definition.Descricao).contains(searchText, Qt::CaseInsensitive);
    }
}

void TfrmParametrosFormulario::btPesquisarClick() {
    setUpdatesEnabled(false);
    const QString text = edPesq_->text();
    // An empty search shows every row, and FiltroAtivo then reports false.
    filtroAtivo_ = !text.isEmpty();
    // Rows are only hidden, never rebuilt, so edits in hidden rows are still passed to the save.
    for (TParamItem* item : std::as_const(listaItens_))
        item->setVisible(!filtroAtivo_ || MatchesSearch(*item->definition(), text, cbTipoPesq_->currentIndex()));
    setUpdatesEnabled(true);
    scParametros_->verticalScrollBar()->setValue(0);
}

// Throws before saving when there is no main connection. Save gets every definition, not only the
// visible ones, and picks the changed ones itself. The dialog reports mrOk and closes only after
// Save returns, so a thrown error leaves it open with all edits.
void TfrmParametrosFormulario::btnGravarClick() {
    SqlConnection* connection = sistema_.MainConnection();
    if (connection == nullptr)
        throw QvError(QStringLiteral("As conexões com o banco de dados ainda não foram criadas."));
    ParametrosGravacao::Save(*connection, sistema_.UserName(), listaParametros_);
    setModalResult(mrOk);
    close();
}

// The factory takes the screen name from the first argument; with no arguments value(0) gives an
// empty name.
void RegisterScreenParametersWindow() {
    SupportMenuRegistry::registerFactory(SupportWindow::ScreenParameters,
                                         [](QWidget* owner, const QStringList& arguments) -> std::unique_ptr<QWidget> {
                                             return std::make_unique<TfrmParametrosFormulario>(owner, arguments.value(0));
                                         });
}
