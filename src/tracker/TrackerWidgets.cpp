/*
 * Builds the recurring pieces of the ticket screens: kit buttons, right-aligned button rows,
 * fixed-border panel forms, pale read-only fields and the attachment grid. attachmentArea puts an
 * attachmentGrid and two buttons into one horizontal layout and returns them, so the caller can
 * place area.layout and connect area.add and area.remove. fillAttachmentGrid reloads a grid from
 * AttachmentRow values and keeps a row selected, using selectedRow to read the selection before
 * the rows change.
 */
#include "tracker/TrackerWidgets.h"

#include "kit/StandardImages.h"
#include "kit/uMDButton.h"
#include "kit/uMDDesignPanel.h"
#include "kit/uPanelForm.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QTableWidget>

namespace trackerui {

TMDButton* button(const QString& caption, const QString& action, const QString& name, QWidget* parent) {
    auto* b = new TMDButton(caption, parent);
    b->setObjectName(name);
    b->setImageList(&imPadrao());
    // An empty action leaves the button without one, so a button can carry only a caption.
    if (!action.isEmpty())
        b->setAction(action);
    return b;
}

QHBoxLayout* buttonRow(const QList<QWidget*>& buttons) {
    auto* row = new QHBoxLayout;
    // The stretch goes in before the buttons so they are pushed against the right edge.
    row->addStretch(1);
    for (QWidget* b : buttons)
        row->addWidget(b);
    return row;
}

TMDPanelForm* panelForm(QObject* owner, const QString& name, const QString& caption, TMDDesignPanel* panel) {
    // The form gets a single fixed border, only the system menu icon, a centred position, and the
    // given panel as its content.
    auto* form = new TMDPanelForm(owner, name);
    form->FormConfig().Caption = caption;
    form->FormConfig().BorderIcons = TFormConfig::biSystemMenu;
    form->FormConfig().Position = TFormConfig::poScreenCenter;
    form->FormConfig().BorderStyle = TFormConfig::bsSingle;
    form->setPanel(panel);
    return form;
}

QLineEdit* readOnlyField(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(254, 255, 221); }"));
    return edit;
}

QTableWidget* attachmentGrid(const QString& name, QWidget* parent) {
    // The grid starts with no rows; fillAttachmentGrid sets the row count.
    auto* grid = new QTableWidget(0, 2, parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels({QStringLiteral("Arquivo"), QStringLiteral("Nome Arquivo")});
    // Cells cannot be edited and only one whole row can be selected, so selectedRow never sees
    // more than one row.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    grid->verticalHeader()->hide();
    return grid;
}

AttachmentArea attachmentArea(QWidget* parent) {
    AttachmentArea area;
    area.layout = new QHBoxLayout;
    // The grid gets stretch 1 so it takes the free width while the button column keeps its own.
    area.grid = attachmentGrid(QStringLiteral("dbgAnexo"), parent);
    area.layout->addWidget(area.grid, 1);
    auto* buttons = new QVBoxLayout;
    area.add = button(QStringLiteral("Adicionar Arquivo"), QStringLiteral("ADD"), QStringLiteral("btAddAnexo"), parent);
    area.remove = button(QStringLiteral("Remover Arquivo"), QStringLiteral("REMOVER"), QStringLiteral("btExcluirAnexo"), parent);
    buttons->addWidget(area.add);
    buttons->addWidget(area.remove);
    // The trailing stretch keeps both buttons at the top of their column.
    buttons->addStretch(1);
    area.layout->addLayout(buttons);
    return area;
}

void fillAttachmentGrid(QTableWidget* grid, const QList<AttachmentRow>& rows) {
    // The selection is read before setRowCount, because shrinking the grid can remove the selected
    // row.
    const int selected = selectedRow(grid);
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        grid->setItem(i, 0, new QTableWidgetItem(rows[i].CAMINHO_ARQUIVO));
        grid->setItem(i, 1, new QTableWidgetItem(rows[i].NOME_ARQ));
    }
    if (!rows.isEmpty())
        grid->selectRow(qBound(0, selected < 0 ? int(rows.size()) - 1 : selected, int(rows.size()) - 1));
}

int selectedRow(const QTableWidget* grid) {
    // A grid with no selection model gives an empty list, and so -1.
    const auto rows = grid->selectionModel() ? grid->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString chooseFile(QWidget* parent) {
    // getOpenFileName returns an empty string when the dialog is cancelled.
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Adicionar Arquivo"));
}

} // namespace trackerui
