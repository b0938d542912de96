/*
 * Builds and runs the "Novo NCM" dialog: a design panel hosted in a TMDPanelForm. The constructor
 * builds the widgets once. Execute refills the section, empties the new-code and description
 * fields, and shows the form modally; the tax unit keeps its last value. OK passes the joined code
 * and the trimmed texts to the accept function, and the dialog closes accepted only when that
 * function returns true. Fechar rejects it.
 */
#include "tipi/PfNovoNcm.h"

#include "kit/Guard.h"
#include "kit/PanelHostDialog.h"
#include "kit/uMDButton.h"
#include "tipi/TipiButtons.h"
#include "kit/uMDDesignPanel.h"
#include "kit/uPanelForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// Typed letters become capitals as they are typed.
void upperCaseWhileTyping(QLineEdit* edit) {
    // textEdited fires only on user edits, not on setText, so the setText below does not fire the
    // handler again. The cursor is restored because setText moves it to the end. For example,
    // typing "abc" shows "ABC".
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
}


} // namespace

PfNovoNcm::PfNovoNcm(QWidget* screen, Accept accept) : QObject(screen), accept_(std::move(accept)) {
    setObjectName(QStringLiteral("PfNovoNcm"));
    panel_ = new TMDDesignPanel(screen);
    panel_->setObjectName(QStringLiteral("pnNovoNcm"));
    // The panel is a child of screen. Without hide it would appear inside screen before the panel
    // form hosts it.
    panel_->hide();
    auto* grid = new QGridLayout(panel_);
    grid->setContentsMargins(12, 12, 12, 12);
    edSecao_ = new QLineEdit(panel_);
    edSecao_->setObjectName(QStringLiteral("edSecao"));
    edSecao_->setReadOnly(true);
    edSecao_->setMaximumWidth(60);
    edNovoNcm_ = new QLineEdit(panel_);
    edNovoNcm_->setObjectName(QStringLiteral("edNovoNcm"));
    // Four digits follow the section's four to form an 8-digit item code: "0101" + "2100" gives
    // "01012100". The pattern allows 0 to 4 digits so the field can be empty while typing. The
    // count of digits is left to the accept function.
    edNovoNcm_->setMaxLength(4);
    edNovoNcm_->setMaximumWidth(60);
    // Digits only; backspace and editing keys work as usual.
    edNovoNcm_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edNovoNcm_));
    edDescricao_ = new QLineEdit(panel_);
    edDescricao_->setObjectName(QStringLiteral("edDescricao"));
    edDescricao_->setMaxLength(100);
    edDescricao_->setMinimumWidth(380);
    upperCaseWhileTyping(edDescricao_);
    edUnTrib_ = new QLineEdit(panel_);
    edUnTrib_->setObjectName(QStringLiteral("edUnTrib"));
    edUnTrib_->setMaxLength(20);
    edUnTrib_->setMaximumWidth(160);
    upperCaseWhileTyping(edUnTrib_);

    auto* code = new QHBoxLayout;
    code->addWidget(edSecao_);
    code->addWidget(edNovoNcm_);
    code->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Novo NCM"), panel_), 0, 0);
    grid->addLayout(code, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Descrição"), panel_), 1, 0);
    grid->addWidget(edDescricao_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("UN Trib."), panel_), 2, 0);
    grid->addWidget(edUnTrib_, 2, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk_ = MakeTipiButton(QStringLiteral("OK"), QStringLiteral("OK"), panel_, "btnOk");
    // As the default button, OK is triggered by Enter.
    btnOk_->setDefault(true);
    btnFechar_ = MakeTipiButton(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), panel_, "btnFecharNovo");
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnFechar_);
    grid->addLayout(buttons, 3, 0, 1, 2);
    panel_->adjustSize();

    pfNovoNcm_ = new TMDPanelForm(this, QStringLiteral("pfNovoNcm"));
    TFormConfig& config = pfNovoNcm_->FormConfig();
    config.Caption = QStringLiteral("Novo NCM");
    config.BorderIcons = TFormConfig::biSystemMenu;
    config.Position = TFormConfig::poScreenCenter;
    config.BorderStyle = TFormConfig::bsSingle;
    pfNovoNcm_->setPanel(panel_);

    connect(btnOk_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOkClick(); }); });
    // Rejecting the host form ends ShowModal with the reject result.
    connect(btnFechar_, &QPushButton::clicked, this, [this] { pfNovoNcm_->HostForm()->reject(); });
}

PfNovoNcm::~PfNovoNcm() = default;

int PfNovoNcm::Execute(const QString& sectionCode) {
    edSecao_->setText(sectionCode);
    edNovoNcm_->clear();
    edDescricao_->clear();
    // The handler is set again on each call, by assignment, so focus lands on the four-digit field
    // whenever the form is shown.
    pfNovoNcm_->Events().OnShow = [this](QObject*) { edNovoNcm_->setFocus(); };
    return pfNovoNcm_->ShowModal();
}

void PfNovoNcm::btnOkClick() {
    // The code is not trimmed; the description and unit are. When accept returns false the dialog
    // stays open with its fields, so the user can correct them.
    if (accept_(edSecao_->text() + edNovoNcm_->text(), edDescricao_->text().trimmed(), edUnTrib_->text().trimmed()))
        pfNovoNcm_->HostForm()->accept();
}
