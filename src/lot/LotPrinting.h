#pragma once

#include <functional>

class QWidget;
class TLoteCxUnitData;
class TdmFastReport;

// F7 of the lot window: a report manager owned by the window prints the open lot through the
// templates stored for "frmLoteCxUnit" — the lot row as "frxDBDataset1", the boxes in memory
// (saved or not) as "frxLoteCxUnitItens", the size summary as "frxResEtiq" / "frxResEtiqGrade" —
// and is freed after the loop, also after an error.
//
// The summary is rebuilt from the open lot's boxes first: it is derived data, and a template
// reading "frxResEtiq" must not print the sizes of a lot opened before (or of boxes scanned
// since the last F6).
//
// `configure` sees the manager before the loop (a caller that shows the report its own way).
void PrintLot(QWidget* form, TLoteCxUnitData& data,
              const std::function<void(TdmFastReport&)>& configure = {});
