/*
 * Runs the lot search against CODCXUNIT_LOTE and keeps the matching rows in an in-memory dataset
 * fed by a provider over one statement. The constructor defines the dataset's four columns with
 * their labels and formats. Search rebuilds the statement from fixed fragments and binds each
 * filter, and LotAt and CurrentLot read lot numbers back from the result.
 */
#include "lot/LotSearch.h"

#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/Provider.h"
#include "data/SqlQuery.h"

#include <limits>

LotSearch::LotSearch(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("LotSearch"));
    sqlPesq_ = new SqlQuery(nullptr, QString(), this);
    sqlPesq_->setObjectName(QStringLiteral("sqlPesq"));
    dspPesq_ = new Provider(sqlPesq_, this);
    dspPesq_->setObjectName(QStringLiteral("dspPesq"));
    cdsPesq_ = new ClientDataSet(this);
    cdsPesq_->setObjectName(QStringLiteral("cdsPesq"));
    Field* id = cdsPesq_->addField(QStringLiteral("ID_CL"), FieldType::Integer, 0, true);
    id->setDisplayLabel(QStringLiteral("Código"));
    id->setDisplayFormat(QStringLiteral("0000"));
    cdsPesq_->addField(QStringLiteral("DESCRICAO_CL"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Descrição"));
    Field* date = cdsPesq_->addField(QStringLiteral("DATA_CL"), FieldType::DateTime);
    date->setDisplayLabel(QStringLiteral("Data"));
    date->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    cdsPesq_->addField(QStringLiteral("USUARIO_CL"), FieldType::String, 20)
        ->setDisplayLabel(QStringLiteral("Usuário"));
    cdsPesq_->setProvider(dspPesq_);
    Reset();
}

void LotSearch::Reset() {
    ResetClientDataSet(*cdsPesq_, {}, false);
}

bool LotSearch::Search(const LotSearchFilter& filter) {
    qint64 lotNumber = 0;
    // An empty lot number adds no condition; "0" is accepted but matches nothing, since the
    // statement keeps only ID_CL > 0.
    if (!filter.lotNumber.isEmpty()) {
        for (QChar c : filter.lotNumber) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                Reset();
                return false;
            }
        }
        bool ok = false;
        lotNumber = filter.lotNumber.toLongLong(&ok);
        // A number no lot can carry finds nothing rather than overflowing the parameter.
        if (!ok || lotNumber > std::numeric_limits<qint32>::max())
            lotNumber = -1;
    }
    // The dataset is closed and the old parameters cleared first, so a filter left blank this time
    // does not keep a value bound by the previous search.
    cdsPesq_->close();
    sqlPesq_->clearParams();
    // The base condition ID_CL > 0 lets every filter be appended as "and ...", and makes a bound
    // -1 match no row.
    QStringList lines{QStringLiteral("select * from CODCXUNIT_LOTE where ID_CL > 0")};
    if (!filter.lotNumber.isEmpty()) {
        lines << QStringLiteral("and ID_CL = :ID_CL");
        sqlPesq_->setParam(QStringLiteral("ID_CL"), int(lotNumber));
    }
    if (!filter.description.isEmpty()) {
        lines << QStringLiteral("and DESCRICAO_CL = :DESCRICAO");
        sqlPesq_->setParam(QStringLiteral("DESCRICAO"), filter.description);
    }
    if (filter.startDate.isValid()) {
        lines << QStringLiteral("and DATA_CL >= :DATA_INI");
        sqlPesq_->setParam(QStringLiteral("DATA_INI"), SqlTimeStampOf(filter.startDate, 0, 0, 0));
    }
    if (filter.endDate.isValid()) {
        lines << QStringLiteral("and DATA_CL <= :DATA_FIM");
        sqlPesq_->setParam(QStringLiteral("DATA_FIM"), SqlTimeStampOf(filter.endDate, 23, 59, 59));
    }
    sqlPesq_->setSqlLines(lines);
    cdsPesq_->open();
    return true;
}

int LotSearch::LotAt(int row) {
    // RecordCountOf is checked before recordCount; an out-of-range row gives 0 without moving the
    // cursor.
    if (RecordCountOf(cdsPesq_) == 0 || row < 0 || row >= cdsPesq_->recordCount())
        return 0;
    // Moving the cursor also changes what CurrentLot reports afterwards.
    cdsPesq_->moveTo(row);
    return CurrentLot();
}

int LotSearch::CurrentLot() const {
    if (RecordCountOf(cdsPesq_) == 0)
        return 0;
    return cdsPesq_->value(QStringLiteral("ID_CL")).toInt();
}
