#pragma once

#include <QMap>
#include <QString>

class TSistema;

// Where the registry sources live. Nothing is built in: a site names each address in section
// [Registros] of Parametros.ini, and a source without one is not contacted.
//
//   [Registros]
//   ReceitaCNPJ=https://<host of the federal CNPJ service>
//   ReceitaCPF=https://<host of the federal CPF service>
//   SintegraBA=... SintegraDF=... SintegraGO=... SintegraPR=... SintegraSE=...
//   ImagemPadrao=https://<maker's web server>/imgs/captcha_padrao.png
//   ArquivoCA=<PEM file>   certificate authorities trusted besides the system store (a proxy's)
//
// An address is scheme, host and optional port ("https://host:8443"); the fixed paths of each
// source are put after it.
struct RegistrySites {
    QMap<QString, QString> base; // by source key: "CNPJ", "CPF", "BA", "DF", "GO", "PR", "SE"
    QString placeholderImage;    // full address of the placeholder PNG
    QString extraCaFile;

    QString baseOf(const QString& source) const;

    static RegistrySites read(const TSistema& sistema);
    // The Parametros.ini key of a source ("ReceitaCNPJ", "SintegraBA", ...).
    static QString iniKey(const QString& source);
};
