#pragma once

#include <QStringList>

class TMDImageList;

// The suite's shared image list: almost every button of the screens finds its picture here by
// action name. Created on first use, filled once, and kept for the life of the process.
TMDImageList& imPadrao();

// The report preview's own list ("ZOOM IN", "LAST", "NEXT", ...).
TMDImageList& imPreview();

// Action names of the two lists in index order (entry 55 of the shared list has no name).
QStringList StandardActionNames();
QStringList PreviewActionNames();

// Fills `list` with the entries of the shared list / the preview list, 16 x 16 pictures.
void FillStandardImages(TMDImageList& list);
void FillPreviewImages(TMDImageList& list);
