#pragma once

#include <QString>

class SqlConnection;

// A customer's or supplier's registration data as the registry window shows and saves it.
struct RegistryValues {
    QString nome, ie, rua, numero, complemento, bairro, cep, cidade, uf, fone, email, rtrib;
    bool operator==(const RegistryValues&) const = default;
};

// The stored record of one customer ("Cliente", table CLIENTE) or supplier ("Fornecedor",
// table FORNECEDOR): read by its code, and written back with the change log.
class RegistryRecord {
public:
    RegistryRecord(SqlConnection* connection, const QString& kind);

    const QString& kind() const { return kind_; }
    QString table() const;
    bool isCustomer() const { return kind_ == QLatin1String("Cliente"); }

    // Reads the current record; false (and nothing loaded) when the code has no row.
    bool load(int code);
    bool loaded() const { return loaded_; }
    int code() const { return code_; }
    const RegistryValues& current() const { return current_; }

    // The first reason the values cannot be saved, empty when they can: the checks of the
    // window, then the columns' widths (a value that does not fit is named, never cut).
    static QString validate(const RegistryValues& values);
    // Writes the values (the state registration only when not empty; the regime only when
    // withRegime and not empty) and their change log in one transaction, then reads the record
    // again. Throws EDatabaseError.
    void save(const RegistryValues& values, bool withRegime);

    // "LR" -> "Lucro Real", ...; empty for any other code.
    static QString regimeDescription(const QString& code);

private:
    SqlConnection* connection_;
    QString kind_;
    int code_ = 0;
    bool loaded_ = false;
    RegistryValues current_;
};
