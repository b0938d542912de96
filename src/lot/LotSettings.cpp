/*
 * Reads the lot parameters of group LOTE_CXUNIT through the system object and turns the two flags
 * into booleans with FlagOn and FlagNotOff.
 */
#include "lot/LotSettings.h"

#include "core/UGlobal.h"

LotSettings LotSettings::Read(TSistema& sistema) {
    const QString group = QStringLiteral("LOTE_CXUNIT");
    LotSettings settings;
    settings.WriteOffEnabled = FlagOn(sistema.GetParam(group, QStringLiteral("ATU_BAIXA_CXUNIT")));
    settings.WriteOffSector = sistema.GetParam(group, QStringLiteral("ATU_BAIXA_CXUNIT_SETOR"));
    settings.WriteOffEmployee = sistema.GetParam(group, QStringLiteral("ATU_BAIXA_CXUNIT_FUNC"));
    settings.WriteOffConveyor = sistema.GetParam(group, QStringLiteral("ATU_BAIXA_CXUNIT_ESTEIRA"));
    // An empty value keeps the description check on.
    settings.DescriptionRequired =
        FlagNotOff(sistema.GetParam(group, QStringLiteral("VALIDAR_DESCRICAO_LOTE")));
    return settings;
}
