#pragma once

#include <QString>
#include <QStringList>

// What a registry query found about one company, in the order the registry pages list it.
struct TConsulta {
    QString CEP;
    QString Municipio;
    QString UF;
    QString Bairro;
    QString Reserva; // emptied by every query, filled by none
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Telefone;
    QString DataInscricao;
    QString RazaoSocial;
    QString InscricaoEstadual;
    QString Situacao;
    QString RegimeApuracao;
    QString Email;

    void clear() { *this = TConsulta(); }
    QStringList texts() const {
        return {CEP,      Municipio,     UF,          Bairro,           Reserva,          Logradouro, Numero, Complemento,
                Telefone, DataInscricao, RazaoSocial, InscricaoEstadual, Situacao,        RegimeApuracao, Email};
    }
    bool operator==(const TConsulta&) const = default;
};
