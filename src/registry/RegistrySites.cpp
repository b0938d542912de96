/*
 * Reads the registry addresses from section Registros of the system settings into a RegistrySites.
 * Each source key maps to a settings key, a value of ERRO counts as unset, and baseOf trims an
 * address so that paths can be appended to it.
 */
#include "registry/RegistrySites.h"

#include "core/UGlobal.h"

namespace {

const QString Section = QStringLiteral("Registros");

QString iniValue(const TSistema& sistema, const QString& key) {
    const QString value = sistema.ReadIniValue(Section, key).trimmed();
    // A value that is exactly ERRO after trimming is taken as no value.
    return value == QLatin1String("ERRO") ? QString() : value;
}

} // namespace

QString RegistrySites::iniKey(const QString& source) {
    // CNPJ and CPF map to Receita keys. Every other source, listed or not, maps to a Sintegra key,
    // e.g. "PR" gives "SintegraPR".
    if (source == QLatin1String("CNPJ") || source == QLatin1String("CPF"))
        return QStringLiteral("Receita") + source;
    return QStringLiteral("Sintegra") + source;
}

QString RegistrySites::baseOf(const QString& source) const {
    QString url = base.value(source).trimmed();
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

RegistrySites RegistrySites::read(const TSistema& sistema) {
    RegistrySites sites;
    // Every listed source gets an entry in base, empty when its key is unset.
    for (const char* source : {"CNPJ", "CPF", "BA", "DF", "GO", "PR", "SE"}) {
        const QString key = QString::fromLatin1(source);
        sites.base.insert(key, iniValue(sistema, iniKey(key)));
    }
    sites.placeholderImage = iniValue(sistema, QStringLiteral("ImagemPadrao"));
    sites.extraCaFile = iniValue(sistema, QStringLiteral("ArquivoCA"));
    return sites;
}
