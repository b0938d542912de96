#pragma once

#include "lookup/UFind.h"

#include <functional>

class SqlConnection;
class TMDConfigPesq;
class TfrmCadTabelaTIPI;

// The TIPI window as the NCM search window of the lookup edits: a plain dialog holding the
// window in search mode. Its result grid is dbgTabTipi and its key field CODIGO_TT.
class TipiSearchWindow : public TSearchWindow {
    Q_OBJECT

public:
    explicit TipiSearchWindow(QWidget* owner = nullptr, SqlConnection* connection = nullptr);
    ~TipiSearchWindow() override;

    TfrmCadTabelaTIPI* window() const { return window_; }

    QAbstractItemView* gridNamed(const QString& name) const override;
    bool hasRows() const override;
    QString currentValue(const QString& field) const override;
    Handler swapDoubleClick(Handler handler) override;

private:
    TfrmCadTabelaTIPI* window_;
};

// Gives search kind 36 (tpNCM) the TIPI window. connection: where its data module reads (the
// program's main connection when it returns nullptr or is not given).
void RegisterTabelaTipiSearchWindow(TMDConfigPesq& registry, std::function<SqlConnection*()> connection = {});
