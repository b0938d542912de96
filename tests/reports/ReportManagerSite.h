#pragma once

#include "common/ScriptedMessages.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "core/UGlobal.h"
#include "data/SqlConnection.h"

#include <QByteArray>
#include <QString>
#include <memory>

// A database with the report tables, a station (system context) on it and a connection of the
// test's own for arranging template rows and checking what was stored.
class ReportManagerSite {
public:
    ReportManagerSite();

    struct Template {
        int code = 0;
        QString description;
        QString form = QStringLiteral("frmTeste");
        QByteArray xml;
        int padrao = 0;
        QString order;
        QString fileName;
    };
    void addTemplate(const Template& t);
    void addOrder(int code, const QString& dataSetName, const QString& order);
    void setParam(const QString& name, const QString& value);
    void clear(); // no templates, orders or report parameters

    int run(const QString& sql, const QVariantMap& params = {});
    QVariant value(const QString& sql, const QVariantMap& params = {});

    TestDatabase db;
    SistemaFolder folder;
    std::unique_ptr<TSistema> sistema;
    std::unique_ptr<SqlConnection> other;
};
