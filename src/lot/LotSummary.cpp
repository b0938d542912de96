/*
 * Builds the box summary as two linked datasets: a master cdsResEtiq with one row per product,
 * variant and brand, and a nested cdsResEtiqGrade, reached through the master's hidden GRADE
 * field, holding a count per size. The constructor defines both datasets once. Build empties the
 * master and groups the items in memory. It then appends each group's row followed by that group's
 * size rows, so each size row lands under the master row just posted.
 */
#include "lot/LotSummary.h"

#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <vector>

namespace {

// One summary row being built; the descriptions come from the first item of its group.
struct SummaryGroup {
    QString prod, descProd, padron, descPadron, marca;
    std::map<QString, int> sizes; // QString's operator< is the dataset's text order
};

} // namespace

LotSummary::LotSummary(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("LotSummary"));
    cdsResEtiq_ = new ClientDataSet(this);
    cdsResEtiq_->setObjectName(QStringLiteral("cdsResEtiq"));
    cdsResEtiq_->addField(QStringLiteral("PROD"), FieldType::String, 8)
        ->setDisplayLabel(QStringLiteral("Produto"));
    cdsResEtiq_->addField(QStringLiteral("DESC_PROD"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Desc. Produto"));
    cdsResEtiq_->addField(QStringLiteral("PADRON"), FieldType::String, 5)
        ->setDisplayLabel(QStringLiteral("Padroniz."));
    cdsResEtiq_->addField(QStringLiteral("DESC_PADRON"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Desc. Padronização"));
    cdsResEtiq_->addField(QStringLiteral("DESC_MARCA"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Desc. Marca"));
    cdsResEtiq_->addField(QStringLiteral("GRADE"), FieldType::DataSet)->setVisible(false);
    // Change logging is off for both datasets, since Build rewrites their rows from the items.
    cdsResEtiq_->setLogChanges(false);
    cdsResEtiq_->createDataSet();
    // The master is ordered by the same three keys that Build sorts on.
    cdsResEtiq_->setIndexFieldNames(QStringLiteral("PROD;PADRON;DESC_MARCA"));
    cdsResEtiqGrade_ = new ClientDataSet(this);
    cdsResEtiqGrade_->setObjectName(QStringLiteral("cdsResEtiqGrade"));
    cdsResEtiqGrade_->addField(QStringLiteral("TAM"), FieldType::String, 5)->setAlignment(Qt::AlignCenter);
    cdsResEtiqGrade_->addField(QStringLiteral("QTDE"), FieldType::Integer)->setAlignment(Qt::AlignCenter);
    // The grade dataset is the nested data of the master's GRADE field, so its rows belong to
    // whichever master row is current.
    cdsResEtiqGrade_->setDataSetField(cdsResEtiq_, QStringLiteral("GRADE"));
    cdsResEtiqGrade_->setLogChanges(false);
    cdsResEtiqGrade_->setIndexFieldNames(QStringLiteral("TAM"));
}

void LotSummary::Build(const ClientDataSet& items) {
    ResetClientDataSet(*cdsResEtiq_, {}, false);

    // Grouping through a hash keeps the work linear in the number of boxes; the datasets
    // only receive the finished groups.
    const int prodField = items.fieldIndex(QStringLiteral("PROD"));
    const int descProdField = items.fieldIndex(QStringLiteral("DESC_PROD"));
    const int padronField = items.fieldIndex(QStringLiteral("PADRON"));
    const int descPadronField = items.fieldIndex(QStringLiteral("DESC_PADRON"));
    const int marcaField = items.fieldIndex(QStringLiteral("DESC_MARCA"));
    const int tamField = items.fieldIndex(QStringLiteral("TAM"));
    std::vector<SummaryGroup> groups;
    QHash<QString, std::size_t> groupOf;
    const int count = RecordCountOf(&items);
    for (int row = 0; row < count; ++row) {
        const DataRow item = items.rowAt(row);
        const QString prod = item.value(prodField).toString();
        const QString padron = item.value(padronField).toString();
        const QString marca = item.value(marcaField).toString();
        QString key;
        key.reserve(prod.size() + padron.size() + marca.size() + 2);
        // The 0x1F separator keeps the three parts apart, so product "AB" with variant "C" and
        // product "A" with variant "BC" get different keys, unless a value itself contains that
        // character.
        key.append(prod).append(QChar(0x1F)).append(padron).append(QChar(0x1F)).append(marca);
        auto it = groupOf.constFind(key);
        std::size_t index;
        // A new key makes a group at the end of the vector and records its index there; groups
        // stay in first-seen order until the sort.
        if (it == groupOf.constEnd()) {
            index = groups.size();
            groupOf.insert(key, index);
            groups.push_back({prod,
                              item.value(descProdField).toString(),
                              padron,
                              item.value(descPadronField).toString(),
                              marca,
                              {}});
        } else {
            index = it.value();
        }
        // Each item adds one to its group's count for its size; an item with no size and an item
        // with an empty size share one entry.
        ++groups[index].sizes[item.value(tamField).toString()];
    }
    // Sorted by product, then variant, then brand, using QString's comparison, which orders by
    // UTF-16 code units.
    std::sort(groups.begin(), groups.end(), [](const SummaryGroup& a, const SummaryGroup& b) {
        if (a.prod != b.prod)
            return a.prod < b.prod;
        if (a.padron != b.padron)
            return a.padron < b.padron;
        return a.marca < b.marca;
    });

    ClientDataSet& master = *cdsResEtiq_;
    ClientDataSet& grade = *cdsResEtiqGrade_;
    // Controls stay disabled during the fill; Release re-enables them and moves to the first group
    // when the function leaves, including when an append or post throws.
    master.disableControls();
    grade.disableControls();
    struct Release {
        ClientDataSet& master;
        ClientDataSet& grade;
        ~Release() {
            master.first();
            grade.enableControls();
            master.enableControls();
        }
    } release{master, grade};
    // An empty text in the items stays empty (not null) in the summary, as the items show it.
    auto text = [](const QString& value) { return value.isNull() ? QVariant() : QVariant(value); };
    for (const SummaryGroup& group : groups) {
        master.append();
        // Field positions 0 to 4 follow the order in which the constructor added the fields.
        master.setValue(0, text(group.prod));
        master.setValue(1, text(group.descProd));
        master.setValue(2, text(group.padron));
        master.setValue(3, text(group.descPadron));
        master.setValue(4, text(group.marca));
        master.post();
        // The sizes come out of the map already in text order, and they are appended after the
        // master row is posted so that they join that row's nested data.
        for (const auto& [size, quantity] : group.sizes) {
            grade.append();
            grade.setValue(0, text(size));
            grade.setValue(1, quantity);
            grade.post();
        }
    }
}
