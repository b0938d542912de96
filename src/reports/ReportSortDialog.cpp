/*
 * Drives the sort page's controls, found by object name. Wire connects double clicks and the
 * up/down buttons. Fill loads both lists and the descending box from an order string. OrderOf
 * reads them back into one string. Any control that is not found is skipped.
 */
#include "reports/ReportSortDialog.h"

#include "data/ClientDataSet.h"
#include "reports/ReportSortOrder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>

namespace ReportSortDialog {

namespace {

void moveTo(QListWidget* from, QListWidget* to, QListWidgetItem* item) {
    if (!from || !to || !item)
        return;
    // takeItem removes the item from the source list, and the same item object is then appended at
    // the end of the target.
    to->addItem(from->takeItem(from->row(item)));
}

void shift(QListWidget* list, int step) {
    if (!list)
        return;
    const int row = list->currentRow();
    const int target = row + step;
    // Nothing moves when there is no current row or the step would leave the list; for example,
    // row 0 with step -1 gives target -1 and returns.
    if (row < 0 || target < 0 || target >= list->count())
        return;
    list->insertItem(target, list->takeItem(row));
    // Reselecting the moved row lets repeated clicks keep moving the same entry.
    list->setCurrentRow(target);
}

} // namespace

void Wire(QDialog& dialog) {
    auto* disp = dialog.findChild<QListWidget*>(QStringLiteral("listDisp"));
    auto* selec = dialog.findChild<QListWidget*>(QStringLiteral("listSelec"));
    if (disp)
        QObject::connect(disp, &QListWidget::itemDoubleClicked, disp,
                         [disp, selec](QListWidgetItem* item) { moveTo(disp, selec, item); });
    if (selec)
        QObject::connect(selec, &QListWidget::itemDoubleClicked, selec,
                         [disp, selec](QListWidgetItem* item) { moveTo(selec, disp, item); });
    if (auto* up = dialog.findChild<QAbstractButton*>(QStringLiteral("sbUp")))
        QObject::connect(up, &QAbstractButton::clicked, up, [selec] { shift(selec, -1); });
    if (auto* down = dialog.findChild<QAbstractButton*>(QStringLiteral("sbDown")))
        QObject::connect(down, &QAbstractButton::clicked, down, [selec] { shift(selec, 1); });
}

void Fill(QDialog& dialog, const ClientDataSet& dataSet, const QString& order) {
    const QStringList chosen = ReportSortOrder::FieldsOf(order);
    if (auto* disp = dialog.findChild<QListWidget*>(QStringLiteral("listDisp"))) {
        disp->clear();
        // Fields already in the order are left out without regard to case, so "nome" in the order
        // hides the field "NOME".
        for (const QString& name : dataSet.fieldNames())
            if (!chosen.contains(name, Qt::CaseInsensitive))
                disp->addItem(name);
    }
    if (auto* selec = dialog.findChild<QListWidget*>(QStringLiteral("listSelec"))) {
        selec->clear();
        selec->addItems(chosen);
    }
    if (auto* desc = dialog.findChild<QCheckBox*>(QStringLiteral("cbOrdenarDecrescente")))
        desc->setChecked(ReportSortOrder::IsDescending(order));
}

QString OrderOf(const QDialog& dialog) {
    QStringList fields;
    if (auto* selec = dialog.findChild<QListWidget*>(QStringLiteral("listSelec")))
        for (int i = 0; i < selec->count(); ++i)
            fields << selec->item(i)->text();
    auto* desc = dialog.findChild<QCheckBox*>(QStringLiteral("cbOrdenarDecrescente"));
    // A missing checkbox yields an ascending order, and an empty list yields an empty order.
    return ReportSortOrder::Build(fields, desc && desc->isChecked());
}

} // namespace ReportSortDialog
