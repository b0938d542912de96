/*
 * Holds the global data module: two queries owned as QObject children and all bound to the
 * context's main connection. A file-level pointer records the latest module built, which
 * DmGlobal() returns. sistema must outlive the module because it is held by reference.
 */
#include "core/DGlobal.h"

#include "core/UGlobal.h"
#include "data/SqlQuery.h"

namespace {
// Set at the end of the constructor, once the queries exist and are bound.
TDmGlobal* current = nullptr;
}

TDmGlobal::TDmGlobal(TSistema& sistema, QObject* parent) : QObject(parent), sistema_(sistema) {
    setObjectName(QStringLiteral("DmGlobal"));
    stpGravarLog_ =
        new SqlQuery(nullptr,
                     QStringLiteral("execute procedure GRAVALOG(:CHAVE, :ARQ, :CAMPO, :USUARIO, :DATA, "
                                    ":VRANT, :VRATU)"),
                     this);
    stpGravarLog_->setObjectName(QStringLiteral("stpGravarLog"));
    sqlCampoChavePrimaria_ =
        new SqlQuery(nullptr,
                     QStringLiteral("select idx.RDB$FIELD_NAME NOME_CAMPO\n"
                                    "from RDB$RELATION_CONSTRAINTS tc\n"
                                    "join RDB$INDEX_SEGMENTS idx on (idx.RDB$INDEX_NAME = "
                                    "tc.RDB$INDEX_NAME)\n"
                                    "where tc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'\n"
                                    "and tc.RDB$RELATION_NAME = :NOME_TABELA\n"
                                    "order by idx.RDB$FIELD_POSITION"),
                     this);
    sqlCampoChavePrimaria_->setObjectName(QStringLiteral("sqlCampoChavePrimaria"));
    bindToMainConnection();
    current = this;
}

TDmGlobal::~TDmGlobal() {
    // A module clears the pointer only if it is still the current one, so deleting an older module
    // leaves a newer one reachable.
    if (current == this)
        current = nullptr;
}

void TDmGlobal::bindToMainConnection() {
    // findChildren searches recursively, so any SqlQuery parented under the module is rebound, not
    // only the two built here.
    for (SqlQuery* query : findChildren<SqlQuery*>())
        query->setConnection(sistema_.MainConnection());
}

TDmGlobal* DmGlobal() {
    return current;
}
