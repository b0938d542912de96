/*
 * Binds the lookup edit to a dataset field and sends the looked-up description either to a
 * data-aware edit's field or to a plain edit.
 */
#include "lookup/uMDDBComboEditPesq.h"

#include "lookup/DBEdit.h"
#include "lookup/FieldLink.h"
#include "utils/MessageBoxes.h"

TMDDBComboEditPesq::TMDDBComboEditPesq(QWidget* parent)
    : TMDComboEditPesq(parent), link_(new FieldLink(this)) {
    setPermitirApenasUmCodigo(true);
}

void TMDDBComboEditPesq::setDataField(ClientDataSet* dataSet, const QString& fieldName) {
    link_->setDataField(dataSet, fieldName);
}

// The data-aware edit takes precedence when both are set, and it writes through its field link.
void TMDDBComboEditPesq::showDescription(const QString& description) {
    if (descricaoDBEdit_)
        descricaoDBEdit_->link().write(description);
    else if (Descricao_Edit())
        Descricao_Edit()->setText(description);
}

void TMDDBComboEditPesq::LookupDescription() {
    // While a form is being built the edit's text is its own name; there is nothing to look up.
    if (!Descricao_Ativar() || text() == objectName())
        return;
    // Empty text clears the description without a query or any check of the settings.
    if (text().isEmpty()) {
        showDescription(QString());
        return;
    }
    if (!SqlConnection()) {
        ShowError(QStringLiteral("A propriedade Descricao_SqlConnection deve ser preenchida!"));
        return;
    }
    // Exactly one target must be set; having none and having both are each refused with a message.
    if (!Descricao_Edit() && !descricaoDBEdit_) {
        ShowError(QStringLiteral("A propriedade Descricao_Edit ou Descricao_DBEdit deve ser preenchida!"));
        return;
    }
    if (Descricao_Edit() && descricaoDBEdit_) {
        ShowError(QStringLiteral(
            "Não é possível preencher a Descricao_Edit e Descricao_DBEdit no mesmo Componente!"));
        return;
    }
    // Runs only after the connection and target checks pass; passing true also demands a return
    // field.
    if (!checkSettings(true))
        return;
    showDescription(LookupDescriptionOf(*SqlConnection(), descriptionSource(), text()));
}
