#pragma once

class TfrmPrinc;

// The TIPI/NCM table in the program: the NCM search window of the lookup edits (search kind 36)
// and, for maintainers, Ctrl+Shift+T in the frame opens "Tabela TIPI - NCM" as a child window
// (once; pressed again it brings that window to the front). Called once at start-up.
void RegisterTipiWindows(TfrmPrinc& frame);
