#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

// Firebird's API takes positional "?" parameters; the program writes ":NAME". A statement's
// text is turned once into its positional form and the name of each position (upper case; a
// name used twice takes two positions).
struct NamedSql {
    QString positional;
    QStringList names;

    static NamedSql from(const QString& sql);
    // The values in position order; names are looked up upper-cased, missing ones bind NULL.
    std::vector<QVariant> values(const QVariantMap& upperCasedParams) const;
};
