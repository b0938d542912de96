#pragma once

// In-memory table that a screen edits and a Provider fills and writes back.
//
//   auto* cds = new ClientDataSet(this);            // object name = component name
//   cds->setObjectName("cdsLoteCxUnitItens");
//   cds->addField("ID_LI", FieldType::Integer, 0, true);            // declared fields keep
//   cds->addField("CODIGO_CXUNIT_LI", FieldType::Numeric, 0)         // their labels and formats
//       ->setDisplayLabel("Código");                                 // when a provider fills
//   cds->setProvider(dspLoteCxUnitItens);
//   cds->open();                                     // provider->fill(*cds)
//   cds->append(); cds->fieldByName("ID_LI")->setValue(0); ...; cds->post();
//   cds->applyUpdates(0);                            // one transaction; merged on success
//
// The parts: DataSetOrdering keeps the order, DataSetChangeLog what changed since the last
// merge, DataSetView the rows shown and the current row (and tells views every change),
// DataSetSearch what locate looks for, DataSetLoader is the provider's one way in. This class
// holds the rows and the editing state, keeps nested datasets on their master's row, and
// decides what each call changes.
//
// In-memory datasets: declare fields, then createDataSet(). Rows are kept in their natural
// order (fill order, appends at the end, insert() before the current row) unless an index is
// set. Text compares ordinally (UTF-16 code units, case-sensitive unless the named index says
// otherwise): "10" sorts before "9" and "B" before "a". NULL sorts before every value
// (after them in a descending index); rows with equal keys keep their natural order.
// Navigation while editing posts first, as grids expect; edit() on an empty dataset appends.
// A nested dataset (setDataSetField) shows the rows its master's current row holds in a
// DataSet field and follows that row, also while the master row is still being inserted.

#include "data/DataRow.h"
#include "data/DataSetLoader.h"
#include "data/DataSetOrdering.h"
#include "data/DataSetView.h"
#include "data/DeltaRecord.h"
#include "data/Field.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Provider;
struct DataSetRow;
struct DataSetStore;

class ClientDataSet : public QObject {
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum IndexOption { Descending = 0x1, CaseInsensitive = 0x2 };
    Q_DECLARE_FLAGS(IndexOptions, IndexOption)
    enum LocateOption { LocateCaseInsensitive = 0x1, LocatePartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)
    using FilterPredicate = std::function<bool(const DataRow&)>;

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // --- Field definitions (only while inactive, except display properties) ---
    Field* addField(const QString& name, FieldType type, int size = 0, bool required = false);
    void clearFields();
    int fieldCount() const { return int(fields_.size()); }
    Field* field(int index) const { return fields_.at(index).get(); }
    Field* findField(const QString& name) const;
    Field* fieldByName(const QString& name) const; // throws QvError naming the field
    int fieldIndex(const QString& name) const;     // -1 when absent (case-insensitive)
    QStringList fieldNames() const;

    // --- Life cycle ---
    void createDataSet(); // opens empty from the field definitions
    void open();          // through the provider; throws QvError without one
    void close();         // drops rows and change log; fields stay
    bool isActive() const;
    State state() const { return state_; }
    void emptyDataSet(); // removes every row without logging, clears the change log

    // --- Navigation over the visible rows (filter and index applied) ---
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return view_.eof(); }
    bool bof() const { return view_.bof(); }
    int recNo() const { return view_.current() + 1; } // 1-based; 0 when there is no row
    int currentRow() const { return view_.current(); }  // 0-based; -1 when there is no row
    void moveTo(int row);                        // 0-based, clamped
    DataRow rowAt(int row) const;
    DataRow currentRecord() const;

    // --- Editing ---
    void append(); // new row at the end (or at its index place after post)
    void insert(); // new row before the current one
    void edit();
    void post();   // checks required fields; throws QvError
    void cancel();
    void remove(); // deletes the current row
    void removeAll(); // deletes every visible row as remove() would, in one pass
    void appendRecord(const QVariantList& values); // in field order, then post
    QVariant value(int fieldIndex) const;
    QVariant value(const QString& fieldName) const;
    void setValue(int fieldIndex, const QVariant& value);
    void setValue(const QString& fieldName, const QVariant& value);

    // --- Change log ---
    bool logChanges() const { return logChanges_; }
    void setLogChanges(bool on) { logChanges_ = on; }
    int changeCount() const; // rows inserted, modified or deleted since the last merge
    std::vector<DeltaRecord> delta() const; // in the order the rows were first changed
    void mergeChangeLog();
    void mergeChanges(const std::vector<quint64>& rowIds); // only those delta rows
    void cancelUpdates();                                  // back to the state of the last merge

    // --- Provider ---
    void setProvider(Provider* provider);
    Provider* provider() const;
    // provider()->applyUpdates(*this, maxErrors); returns the number of failed rows.
    int applyUpdates(int maxErrors = 0);

    // --- Order ---
    void setIndexFieldNames(const QString& fields); // "A;B" ascending; clears indexName
    QString indexFieldNames() const;                // empty while a named index is in use
    void addIndex(const QString& name, const QString& fields, IndexOptions options = {});
    void deleteIndex(const QString& name);
    void clearIndexDefs(); // also drops the current named index
    QStringList indexNames() const;
    void setIndexName(const QString& name); // "" = natural order; clears indexFieldNames
    QString indexName() const { return ordering_.indexName(); }

    // --- Search and filter ---
    // Fields "A;B" with one value each; makes the first match current.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {});
    void setFilter(FilterPredicate predicate);
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }
    void refreshFilter(); // re-evaluates the predicate for every row

    // --- Nested datasets ---
    // Makes this dataset show the rows that master's current row holds in its DataSet field.
    void setDataSetField(ClientDataSet* master, const QString& fieldName);
    ClientDataSet* masterDataSet() const { return master_; }
    Field* dataSetField() const;
    bool isNested() const { return !master_.isNull(); }

    // --- Loading, for providers only (a Provider makes the key): drops the rows and the
    // change log and closes; the loader takes the fetched rows and opens (DataSetLoader.h) ---
    DataSetLoader startLoad(DataSetLoader::Key key);

    // The text of a message about this dataset, prefixed with its component name.
    QString described(const QString& text) const;

    // --- Display controls: nested calls are counted; the last enable sends one reset ---
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return view_.controlsDisabled(); }

signals:
    // Every change a view needs, announced before and after it happens. While controls are
    // disabled nothing is sent; enabling them again sends dataAboutToBeReset/dataReset once.
    void dataAboutToBeReset();
    void dataReset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged(ClientDataSet::State state);
    void fieldsChanged();

private:
    friend class Field;
    friend class DataSetLoader;

    // Editing
    void startInsert(bool beforeCurrent);
    const QVariant& storedCurrent(int fieldIndex) const;
    void postInsert();
    void postEdit();
    void repositionCurrent();
    void postDetails();
    void checkRequired(const std::vector<QVariant>& values) const;
    // Order, search, filter
    void applyOrder();
    bool passesFilter(const DataSetRow* row) const;
    // Loading (DataSetLoader)
    void loadReserve(std::size_t rows);
    void loadRow(std::vector<QVariant> values);
    void finishLoad();
    void abandonLoad();
    // Nested datasets
    ClientDataSet* detailOf(int fieldIndex) const;
    std::shared_ptr<DataSetStore> nestedStoreFor(int fieldIndex);
    void attachStore(std::shared_ptr<DataSetStore> store);
    void syncDetails();
    // View
    void move(bool (DataSetView::*step)());
    void resetView(DataSetRow* keep);
    void rebuildView(DataSetRow* keep);
    void setCurrent(int row, bool force = false);
    void setState(State state);
    // Helpers
    void checkActive() const;
    void checkBrowseMode();
    void discardPending();
    DataSetRow* currentRowData() const;
    std::unique_ptr<DataSetRow> newRow(std::vector<QVariant> values = {});

    std::vector<std::unique_ptr<Field>> fields_;
    QHash<QString, int> fieldIndexByName_;
    std::unique_ptr<DataSetStore> ownStore_;     // rows of a plain dataset; empty for a nested one
    std::shared_ptr<DataSetStore> heldStore_;    // a nested dataset's rows: its master row's
    DataSetStore* store_ = nullptr;              // ownStore_ or heldStore_
    DataSetView view_{*this};                    // visible rows in display order, current row
    State state_ = State::Inactive;
    std::unique_ptr<DataSetRow> pending_;        // row being inserted
    DataSetRow* insertAnchor_ = nullptr;         // insert(): the row it goes before
    std::vector<QVariant> editBuffer_;           // values of the row being edited (storage form)
    bool logChanges_ = true;
    QPointer<Provider> provider_;
    DataSetOrdering ordering_;
    FilterPredicate filter_;
    bool filtered_ = false;
    QPointer<ClientDataSet> master_;
    int masterField_ = -1;
    std::vector<QPointer<ClientDataSet>> details_;
    quint64 nextRowId_ = 1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ClientDataSet::IndexOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(ClientDataSet::LocateOptions)
