#pragma once

#include <QString>

class IniFile;

// The shop-floor additions of the lot station, section [Estacao] of Parametros.ini. A missing
// section leaves every one of them off, so the window is the plain office screen. Flags are on
// for "S" (any case); numbers outside their range fall back to the default.
//
//   [Estacao]
//   Diario=S                 ; journal of unsaved scans, restored after a crash
//   ArquivoDiario=           ; journal file; default <program folder>/estacao/lote.jnl
//   Leitor=S                 ; scanner bursts go to the barcode field wherever the focus is
//   LeitorIntervaloMs=35     ; at most this between two keys of a burst
//   LeitorMinimo=4           ; characters before a fast sequence counts as a burst
//   LeitorFimMs=120          ; a burst with no Enter after this long is refused
//   Comandos=S               ; command barcodes
//   PrefixoComando=QV*       ; their prefix; must hold a character no box code has
//   Grade=S                  ; the live size matrix beside the box grid
//   Sons=S                   ; a tone per outcome
//   Volume=80                ; their volume, 0-100
//   Faixa=S                  ; the outcome banner under the barcode field
//   Coletor=S                ; import of a data collector's file of codes
struct StationSettings {
    bool journal = false;
    QString journalPath; // resolved against the program folder

    bool burstFilter = false;
    int burstKeyGapMs = 35;
    int burstMinLength = 4;
    int burstEndMs = 120;

    bool commands = false;
    QString commandPrefix = QStringLiteral("QV*");

    bool sizeMatrix = false;

    bool sounds = false;
    int volume = 80;
    bool banner = false;

    bool collector = false;

    static StationSettings Read(const IniFile& ini, const QString& programFolder);
    static StationSettings ReadFile(const QString& programFolder); // <folder>/Parametros.ini

    // A prefix no box code can start with: box codes are digits with optional leading blanks
    // and a sign, so the prefix needs one other character and must not be blank.
    static bool IsSafeCommandPrefix(const QString& prefix);
};
