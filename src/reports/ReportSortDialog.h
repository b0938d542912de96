#pragma once

#include <QString>
#include <QStringList>

class ClientDataSet;
class QDialog;

// The controls of the sort page "dpOrdenacao" as the dialog-page runner builds them:
// "listDisp" (available fields), "listSelec" (chosen fields, in order), "sbUp"/"sbDown",
// "cbOrdenarDecrescente" and, for per-dataset sorting, "cbListaDB".
namespace ReportSortDialog {

// Double click on "listDisp" moves the entry to the end of "listSelec" and back; "sbUp" and
// "sbDown" move the chosen entry of "listSelec" one place (not past either end).
void Wire(QDialog& dialog);
// "listDisp" gets the dataset's field names less the order's, "listSelec" the order's fields,
// "cbOrdenarDecrescente" is ticked for a descending order.
void Fill(QDialog& dialog, const ClientDataSet& dataSet, const QString& order);
// The order the page shows: "listSelec" joined with ";", plus " @DESC" when ticked.
QString OrderOf(const QDialog& dialog);

} // namespace ReportSortDialog
