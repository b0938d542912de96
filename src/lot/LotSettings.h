#pragma once

#include <QString>

class TSistema;

// The five site parameters of group "LOTE_CXUNIT", read once when the lot screen is created.
//
//   const LotSettings settings = LotSettings::Read(sistema);
//   if (settings.WriteOffEnabled) ...
//
// The flags compare the stored text exactly (case-sensitive, no trimming): "s" or "S " leave
// the write-off off, and only an exact "N" switches the description check off.
struct LotSettings {
    bool WriteOffEnabled = false;    // ATU_BAIXA_CXUNIT == "S"
    QString WriteOffSector;          // ATU_BAIXA_CXUNIT_SETOR, as stored
    QString WriteOffEmployee;        // ATU_BAIXA_CXUNIT_FUNC, as stored
    QString WriteOffConveyor;        // ATU_BAIXA_CXUNIT_ESTEIRA, as stored
    bool DescriptionRequired = true; // VALIDAR_DESCRICAO_LOTE != "N"

    static LotSettings Read(TSistema& sistema);

    // The two comparison rules, shared with anyone who reads these flags.
    static bool FlagOn(const QString& value) { return value == QLatin1String("S"); }
    static bool FlagNotOff(const QString& value) { return value != QLatin1String("N"); }
};
