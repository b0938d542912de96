#pragma once

#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "core/UGlobal.h"
#include "data/SqlConnection.h"
#include "lot/LoteCxUnitData.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

// One unit box of the register as a test wants it; unset dates stay null.
struct TestBox {
    explicit TestBox(qint64 boxCode = 0) : code(boxCode) {}

    qint64 code;
    QString prod = QStringLiteral("P1");
    QString padron = QStringLiteral("V1");
    QString marca = QStringLiteral("M1");
    QString tam = QStringLiteral("34");
    QDateTime writtenOff;
    QDateTime cancelled;
    QString order = QStringLiteral("PED1");
    QString orderItem = QStringLiteral("001");
    QString cancelOrder;
};

// A fresh database with products and variants, a station (system context) on it, and a
// connection of the test's own for arranging rows and checking what was stored.
class LotSite {
    Q_DISABLE_COPY(LotSite)

public:
    LotSite();
    ~LotSite();

    void setParam(const QString& name, const QString& value);
    void addBox(const TestBox& box);
    void addBox(qint64 code) { addBox(TestBox{code}); }
    // A stored lot with its items (as another session would have left it).
    void addLot(int id, const QString& description, const QDateTime& date, const QList<qint64>& codes = {});

    // The lot data of a station; LotSettings are read now, so set parameters first.
    std::unique_ptr<TLoteCxUnitData> makeData();
    // A second station (its own context and connections) on the same database.
    std::unique_ptr<TSistema> makeStation() const;

    int run(const QString& sql, const QVariantMap& params = {});
    QVariant value(const QString& sql, const QVariantMap& params = {});
    QDateTime serverNow();

    TestDatabase db;
    SistemaFolder folder;
    std::unique_ptr<TSistema> sistema;
    std::unique_ptr<SqlConnection> other;
};
