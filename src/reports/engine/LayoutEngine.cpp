/*
 * Lays out a report template over data cursors and produces a ReportDocument of pages holding
 * positioned primitives. Layout first turns each template page's flat band list into a tree of
 * blocks: master data bands, with their detail blocks, headers, footers and group bands. It then
 * registers one accumulator slot per aggregate expression and evaluates variable defaults. Next it
 * runs one pass, or two when an expression names TOTALPAGES; the first pass only counts pages.
 * Each pass walks pages, blocks and rows, and emitBand evaluates object text through the
 * ExpressionContext callbacks, breaks pages against limitY and appends primitives to the last
 * page. Shared position state (y_, freshY_, pageNo_, repeating headers, frozen footer rows,
 * accumulators) is snapshotted for keepTogether rows, and finished pages go to pageReady as soon
 * as they can no longer change.
 */
#include "reports/engine/LayoutEngine.h"

#include "data/DisplayFormat.h"
#include "reports/engine/DataCursor.h"
#include "reports/engine/FunctionRegistry.h"
#include "reports/engine/TextMetrics.h"

#include <QSet>
#include <algorithm>

namespace qv::report {

namespace {

// One data band with the bands that frame it. The group headers are the ones that came before the
// data band in template order, outermost first. Detail blocks are owned by their master block, and
// parent points back to it.
struct Block {
    const Band* data = nullptr;
    Block* parent = nullptr;
    const Band* header = nullptr;
    const Band* footer = nullptr;
    std::vector<const Band*> groupHeaders;
    std::vector<const Band*> groupFooters; // same index as groupHeaders; null when none
    std::vector<std::unique_ptr<Block>> details;
};

// The single-instance bands of one template page plus its top-level blocks; a second band of the
// same type is ignored with a warning.
struct PageStructure {
    const ReportPage* page = nullptr;
    const Band* title = nullptr;
    const Band* pageHeader = nullptr;
    const Band* columnHeader = nullptr;
    const Band* columnFooter = nullptr;
    const Band* pageFooter = nullptr;
    const Band* summary = nullptr;
    std::vector<std::unique_ptr<Block>> blocks;
};

// The sum is kept both as a double and as an integer. allInts stays true only while every counted
// value is a non-floating number, so Sum can return an exact integer: 2 and 3 give intSum 5, while
// adding 1.5 clears allInts and Sum then returns sum, 6.5.
struct Accumulator {
    double sum = 0;
    qlonglong intSum = 0;
    bool allInts = true;
    qlonglong count = 0;
    QVariant min, max;
};

// One slot per aggregate node found in any band object. owner is the band that displays the
// aggregate. Unless running, the slot is cleared after the owner is printed, so a SUM in a group
// footer totals one group, while a SUM in a data band keeps a running total.
struct AggregateSlot {
    const ExprNode* node = nullptr;
    const Band* owner = nullptr;
    bool running = false; // inside a data band: never reset
    Accumulator acc;
};

// Caches where a field node reads from, resolved once per node by bind().
struct FieldBinding {
    DataCursor* cursor = nullptr;
    int index = -1;
};

// value is filled only when the whole text is a single expression part; text is always filled.
struct Evaluated {
    QString text;
    QVariant value;
    bool error = false;
};

// Numbers compare numerically, date-like values by their numeric form, and any other pair,
// including mixed kinds, by string comparison.
int compareForMinMax(const QVariant& a, const QVariant& b) {
    if (Expression::isNumber(a) && Expression::isNumber(b))
        return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
    if (Expression::isDateLike(a) && Expression::isDateLike(b)) {
        const double x = Expression::toDouble(a), y = Expression::toDouble(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return a.toString().compare(b.toString());
}

// One Layout serves one run. As the ExpressionContext, it answers field, variable and aggregate
// lookups from the current layout position.
class Layout final : public ExpressionContext {
public:
    // in_ is held by reference, so the input must outlive the Layout. now_ is fixed once, so DATE,
    // TIME and NOW agree on every page and in both passes.
    explicit Layout(const LayoutInput& in) : in_(in) {
        now_ = in.now.isValid() ? in.now : QDateTime::currentDateTime();
        doc_.source = in.report;
    }

    // Variables are evaluated before any pass because band expressions may read them. In the
    // two-pass case the first pass runs with notify_ off, so pageReady is not called; it only
    // yields totalPages_. Pages, warnings and per-pass state are then cleared, and the second pass
    // repeats the layout with the real count. The bindings, fonts and cursor-walk caches are kept
    // across passes.
    ReportDocument run() {
        const ReportTemplate& t = *in_.report;
        for (const ReportPage& p : t.pages)
            structures_.push_back(build(p));
        registerAggregates();
        evaluateVariableDefaults();
        const bool twoPass = usesTotalPages();
        if (twoPass) {
            notify_ = false;
            pass();
            totalPages_ = int(doc_.pages.size());
            const QStringList warnings = doc_.warnings;
            doc_.pages.clear();
            doc_.warnings.clear();
            warned_.clear();
            resetState();
        }
        notify_ = true;
        pass();
        // With a single pass, totalPages_ is filled only after layout; no expression read it
        // during the pass, because usesTotalPages found none.
        if (!twoPass)
            totalPages_ = int(doc_.pages.size());
        doc_.cancelled = cancelled_;
        return std::move(doc_);
    }

    // --- ExpressionContext ---
    QVariant fieldValue(const ExprNode& node) override {
        const FieldBinding& b = bind(node);
        if (!frozen_.isEmpty())
            if (const auto it = frozen_.constFind(b.cursor); it != frozen_.cend())
                return (*it)->value(b.index);
        return b.cursor->value(b.index); // at the end: the last row, or Null
    }

    // Caller-supplied and template variables are checked first, so a variable named PAGE would
    // hide the built-in page number. The names with and without a trailing # are aliases.
    bool variable(const QString& name, QVariant* value) override {
        if (const auto it = variables_.constFind(name); it != variables_.cend()) {
            *value = *it;
            return true;
        }
        if (name == u"PAGE" || name == u"PAGE#") {
            *value = qlonglong(pageNo_);
        } else if (name == u"TOTALPAGES" || name == u"TOTALPAGES#") {
            *value = qlonglong(totalPages_);
        } else if (name == u"LINE" || name == u"LINE#") {
            *value = qlonglong(line_);
        } else if (name == u"DATE") {
            *value = now_.date();
        } else if (name == u"TIME") {
            *value = now_.time();
        } else if (name == u"NOW") {
            *value = now_;
        } else {
            return false;
        }
        return true;
    }

    // A node that was skipped at registration, because its band is unknown, yields null. Avg
    // divides the double sum by the count of non-null values: 2, 3 and 4 give 3.0, and no values
    // give null. Min and Max stay null until a value is counted.
    QVariant aggregate(const ExprNode* node) override {
        const auto it = slotOf_.constFind(node);
        if (it == slotOf_.cend())
            return {};
        const AggregateSlot& s = slots_[*it];
        const Accumulator& a = s.acc;
        switch (node->aggregate) {
        case AggregateKind::Count:
            return a.count;
        case AggregateKind::Sum:
            if (a.allInts)
                return a.intSum;
            return a.sum;
        case AggregateKind::Avg:
            return a.count ? QVariant(a.sum / double(a.count)) : QVariant();
        case AggregateKind::Min:
            return a.min;
        case AggregateKind::Max:
            return a.max;
        }
        return {};
    }

    const FunctionRegistry& functions() const override { return *in_.functions; }
    QLocale locale() const override { return in_.locale; }

private:
    // ---------------------------------------------------------------- structure
    PageStructure build(const ReportPage& page) {
        // Reads the bands once, in template order. Group headers and an unnamed data header wait
        // in pending lists until the next data band claims them. A detail band attaches to the
        // master named in masterBand, or else to the last top-level master. Without a master it
        // becomes a top-level block. Group and data footers attach to bands already seen, so they
        // must follow their data band.
        PageStructure s;
        s.page = &page;
        std::vector<const Band*> pendingGroups;
        const Band* pendingHeader = nullptr;
        QHash<QString, Block*> byName;
        Block* lastMaster = nullptr;
        Block* lastBlock = nullptr;
        std::vector<std::pair<const Band*, QString>> namedHeaders;
        // Keeps the first band of a single-instance type; later ones only warn.
        auto single = [&](const Band*& slot, const Band& b) {
            if (slot)
                warnOnce(QStringLiteral("%1: segunda banda do tipo %2 ignorada")
                             .arg(b.name, bandTypeName(b.type)));
            else
                slot = &b;
        };
        for (const Band& b : page.bands) {
            switch (b.type) {
            case BandType::ReportTitle:
                single(s.title, b);
                break;
            case BandType::PageHeader:
                single(s.pageHeader, b);
                break;
            case BandType::ColumnHeader:
                single(s.columnHeader, b);
                break;
            case BandType::ColumnFooter:
                single(s.columnFooter, b);
                break;
            case BandType::PageFooter:
                single(s.pageFooter, b);
                break;
            case BandType::ReportSummary:
                single(s.summary, b);
                break;
            case BandType::GroupHeader:
                pendingGroups.push_back(&b);
                break;
            case BandType::DataHeader:
                // An unnamed data header belongs to the next data band; a named one is resolved
                // after the loop, since its band may come later.
                if (b.dataBand.isEmpty())
                    pendingHeader = &b;
                else
                    namedHeaders.emplace_back(&b, b.dataBand.toUpper());
                break;
            case BandType::MasterData:
            case BandType::DetailData: {
                auto block = std::make_unique<Block>();
                block->data = &b;
                block->header = pendingHeader;
                block->groupHeaders = pendingGroups;
                block->groupFooters.assign(pendingGroups.size(), nullptr);
                pendingGroups.clear();
                pendingHeader = nullptr;
                Block* raw = block.get();
                Block* parent = nullptr;
                if (b.type == BandType::DetailData) {
                    // byName holds only blocks seen so far, with upper-cased keys, so masterBand
                    // must name a data band placed earlier.
                    parent = b.masterBand.isEmpty() ? lastMaster : byName.value(b.masterBand.toUpper());
                    if (!parent)
                        warnOnce(QStringLiteral("%1: banda de detalhe sem banda mestre; tratada como mestre")
                                     .arg(b.name));
                }
                if (parent) {
                    raw->parent = parent;
                    parent->details.push_back(std::move(block));
                } else {
                    s.blocks.push_back(std::move(block));
                    lastMaster = raw;
                }
                // With duplicate band names, the later block replaces the earlier one in byName.
                byName.insert(b.name.toUpper(), raw);
                lastBlock = raw;
                break;
            }
            case BandType::GroupFooter: {
                bool placed = false;
                // Searches from the last block up through its parents for the innermost group slot
                // with no footer yet. For groups G1 and G2, the first footer fills G2 (index 1),
                // the next fills G1, and a third moves on to the parent block.
                for (Block* k = lastBlock; k && !placed; k = k->parent) {
                    for (int i = int(k->groupHeaders.size()) - 1; i >= 0; --i) {
                        if (!k->groupFooters[i]) {
                            k->groupFooters[i] = &b;
                            placed = true;
                            break;
                        }
                    }
                }
                if (!placed)
                    warnOnce(
                        QStringLiteral("%1: rodapé de grupo sem cabeçalho de grupo; ignorado").arg(b.name));
                break;
            }
            case BandType::DataFooter: {
                // The band named in dataBand, else the last master band.
                Block* k = b.dataBand.isEmpty() ? lastMaster : byName.value(b.dataBand.toUpper());
                // A block takes at most one data footer; a second is ignored with a warning.
                const bool placed = k && !k->footer;
                if (placed)
                    k->footer = &b;
                else
                    warnOnce(QStringLiteral("%1: rodapé de dados sem banda de dados; ignorado").arg(b.name));
                break;
            }
            }
        }
        // Named headers are matched only now, so a header may appear before or after its data
        // band.
        for (const auto& [header, name] : namedHeaders) {
            if (Block* k = byName.value(name); k && !k->header)
                k->header = header;
            else
                warnOnce(QStringLiteral("%1: banda de dados '%2' não existe ou já tem cabeçalho")
                             .arg(header->name, name));
        }
        for (const Band* g : pendingGroups)
            warnOnce(QStringLiteral("%1: cabeçalho de grupo sem banda de dados; ignorado").arg(g->name));
        return s;
    }

    // Gives every aggregate node in any object part a slot. The slot is indexed by node (slotOf_),
    // by target band name (byTarget_, used by accumulate) and by owning band (ownedBy_, used by
    // resetAggregates). An aggregate without a band targets the page's first MasterData band.
    void registerAggregates() {
        for (const PageStructure& s : structures_) {
            QString firstData;
            for (const Band& b : s.page->bands)
                if (b.type == BandType::MasterData) {
                    firstData = b.name.toUpper();
                    break;
                }
            for (const Band& b : s.page->bands) {
                for (const ReportObject& o : b.objects) {
                    for (const TextTemplate::Part& p : o.text.parts) {
                        if (!p.expression)
                            continue;
                        for (const ExprNode* n : p.expression->aggregates()) {
                            AggregateSlot slot;
                            slot.node = n;
                            slot.owner = &b;
                            // Aggregates shown inside data bands are running totals and are never
                            // reset.
                            slot.running = b.type == BandType::MasterData || b.type == BandType::DetailData;
                            const QString target = n->band.isEmpty() ? firstData : n->band;
                            // The target must exist as a band somewhere in the report; otherwise
                            // the node gets no slot, and aggregate() returns null for it.
                            if (target.isEmpty() || !in_.report->band(target)) {
                                warnOnce(QStringLiteral("%1.%2: banda '%3' da agregação não existe")
                                             .arg(b.name, o.name, target));
                                continue;
                            }
                            slotOf_.insert(n, int(slots_.size()));
                            byTarget_[target].push_back(int(slots_.size()));
                            ownedBy_[&b].push_back(int(slots_.size()));
                            slots_.push_back(slot);
                        }
                    }
                }
            }
        }
    }

    // Caller values are inserted first and win over template defaults. Defaults are evaluated in
    // template order, so one can use an earlier one through variable(). A default that throws is
    // warned about and left undefined.
    void evaluateVariableDefaults() {
        for (auto it = in_.variables.cbegin(); it != in_.variables.cend(); ++it)
            variables_.insert(it.key(), it.value());
        for (const ReportVariableDef& v : in_.report->variables) {
            const QString key = v.name.toUpper();
            if (variables_.contains(key) || !v.value)
                continue;
            try {
                variables_.insert(key, v.value->evaluate(*this));
            } catch (const ExpressionError& e) {
                warnOnce(QStringLiteral("variável %1: %2").arg(v.name, e.describe()));
            }
        }
    }

    // True makes run() lay the report out twice, so TOTALPAGES holds the real count in the second
    // pass.
    bool usesTotalPages() const {
        for (const ReportPage& p : in_.report->pages)
            for (const Band& b : p.bands)
                for (const ReportObject& o : b.objects)
                    for (const TextTemplate::Part& part : o.text.parts)
                        if (part.expression && part.expression->usesName(QStringLiteral("TOTALPAGES")))
                            return true;
        return false;
    }

    // Clears only what depends on position in the output; bindings_, fonts_ and walking cursors
    // stay valid across passes.
    void resetState() {
        pageNo_ = 0;
        line_ = 0;
        notified_ = 0;
        for (AggregateSlot& s : slots_)
            s.acc = {};
        openRepeat_.clear();
        frozen_.clear();
        frozenRows_.clear();
        titleDone_.clear();
        pageOpen_ = false;
        cancelled_ = false;
    }

    // ---------------------------------------------------------------- passes
    void pass() {
        // Every dataset stands on its first row, so a title sees the first record.
        for (DataCursor* c : in_.dataSets) {
            // beginWalk is called once per cursor for the whole run, and walkOrder_ records the
            // order so the destructor can call endWalk on each one.
            if (!c)
                continue;
            if (!walking_.contains(c)) {
                c->beginWalk();
                walking_.insert(c);
                walkOrder_.push_back(c);
            }
            c->first();
        }
        for (const PageStructure& s : structures_) {
            if (cancelled_)
                break;
            // Sub-report pages are laid out only where a SubReport object names them.
            if (in_.report->isSubReportPage(s.page->name))
                continue;
            // Each template page starts a fresh output page, with its own title and headers.
            cur_ = &s;
            xOffset_ = 0;
            newPage();
            runBlocks(s.blocks, nullptr);
            if (s.summary && !cancelled_)
                emitBand(*s.summary, true);
            finishPage();
            cur_ = nullptr;
        }
        // Passing true hands over every remaining page, including the last one.
        flushPages(true);
    }

    // After each top-level block, every page except the last is handed to the observer.
    void runBlocks(const std::vector<std::unique_ptr<Block>>& blocks, Block* parent) {
        Q_UNUSED(parent)
        for (const auto& b : blocks) {
            if (cancelled_)
                return;
            runBlock(*b);
            if (!b->parent)
                flushPages(false);
        }
    }

    // A band with no dataSet gets null and runs a fixed number of rows. A named set that is
    // missing also gives null, with a warning, and runBlock then skips the band.
    DataCursor* cursorOf(const Band& b) {
        if (b.dataSet.isEmpty())
            return nullptr;
        DataCursor* c = in_.dataSets.value(b.dataSet.toUpper());
        if (!c)
            warnOnce(QStringLiteral("%1: conjunto de dados '%2' não encontrado").arg(b.name, b.dataSet));
        return c;
    }

    // Prints one data band over its rows. For each row it detects group changes, closes the
    // changed groups with footers against the frozen previous row, opens headers, and prints the
    // row with its details. At the end it closes all groups and the data footer. Repeating headers
    // opened here are trimmed off at the end, and line_ is restored so the caller's LINE resumes.
    void runBlock(Block& bk) {
        const Band& band = *bk.data;
        DataCursor* cursor = cursorOf(band);
        if (!band.dataSet.isEmpty() && !cursor)
            return;
        // A detail over a flat source keeps the rows whose link field equals its master's.
        int linkIndex = -1;
        QVariant linkValue;
        // The link value is read once, from the master's current row or its frozen row.
        // cursor->first() then rescans the whole detail set for each master row, and rows with
        // another value are skipped.
        if (cursor && !band.masterLinkDetail.isEmpty() && bk.parent) {
            DataCursor* master = cursorOf(*bk.parent->data);
            linkIndex = cursor->fieldIndex(band.masterLinkDetail);
            const int masterIndex = master ? master->fieldIndex(band.masterLinkMaster) : -1;
            if (linkIndex < 0 || masterIndex < 0) {
                warnOnce(QStringLiteral("%1: masterLink %2=%3 com campo desconhecido")
                             .arg(band.name, band.masterLinkDetail, band.masterLinkMaster));
                linkIndex = -1;
            } else {
                linkValue = frozenOr(master, masterIndex);
            }
        }
        if (cursor) {
            if (!walking_.contains(cursor)) {
                cursor->beginWalk();
                walking_.insert(cursor);
                walkOrder_.push_back(cursor);
            }
            cursor->first();
        }
        // Without a cursor the band prints rowCount times, and at least once: rowCount 0 gives one
        // row.
        const int rows = cursor ? -1 : std::max(1, band.rowCount);
        const std::size_t groups = bk.groupHeaders.size();
        std::vector<QVariant> current(groups);
        std::vector<QVariant> previousRow;
        bool first = true;
        const int savedLine = line_;
        int line = 0;
        const std::size_t repeatBase = openRepeat_.size();
        for (int row = 0;; ++row) {
            if (cancelled_)
                break;
            if (cursor ? cursor->eof() : row >= rows)
                break;
            // Skipped rows do not advance the line count.
            if (linkIndex >= 0 && !(cursor->value(linkIndex) == linkValue)) {
                cursor->next();
                continue;
            }
            // LINE is set to the upcoming row number before group conditions and headers are
            // evaluated, so they see the row about to print.
            line_ = line + 1;
            // changed ends as the index of the outermost group whose value differs, and every
            // group from there inward is closed and reopened. With groups Country and City, a City
            // change gives changed=1; a Country change gives 0, which closes City and then Country
            // and reopens both. On the first row, changed is 0.
            std::size_t changed = groups;
            std::vector<QVariant> values(groups);
            for (std::size_t i = 0; i < groups; ++i) {
                values[i] = evalCondition(*bk.groupHeaders[i]);
                if (changed == groups && (first || !(values[i] == current[i])))
                    changed = i;
            }
            // Footers go innermost first while the previous row is frozen, so their fields and
            // conditions describe the ended group.
            if (!first && changed < groups) {
                freeze(cursor, previousRow);
                for (std::size_t i = groups; i-- > changed;) {
                    if (bk.groupFooters[i])
                        emitBand(*bk.groupFooters[i], true);
                    closeRepeat(bk.groupHeaders[i]);
                }
                unfreeze(cursor);
            }
            // The data header prints once, before the first row's group headers.
            if (first && bk.header) {
                emitBand(*bk.header, true);
                if (bk.header->repeatOnNewPage)
                    openRepeat_.push_back(bk.header);
            }
            for (std::size_t i = changed; i < groups; ++i) {
                const Band& gh = *bk.groupHeaders[i];
                // Asks for room for the header plus one data row, so a group header is not left
                // alone at the bottom of a page.
                if (gh.keepTogether)
                    ensureSpace(bandHeight(gh) + bandHeight(band));
                emitBand(gh, true);
                if (gh.repeatOnNewPage)
                    openRepeat_.push_back(&gh);
                current[i] = values[i];
            }
            first = false;
            ++line;
            line_ = line;
            runRow(bk);
            // Top-level rows outside sub-reports flush as they go, so the observer receives each
            // page as soon as a later page has started.
            if (!bk.parent && subDepth_ == 0)
                flushPages(false);
            if (cursor) {
                // The row is captured before next() only when a group or data footer may need it
                // later.
                if (groups || bk.footer)
                    capture(cursor, previousRow);
                cursor->next();
            }
        }
        // After the last row, every group footer (innermost first) and then the data footer print
        // against the last row. When no row printed, neither headers nor footers appear.
        if (!first && !cancelled_) {
            freeze(cursor, previousRow);
            for (std::size_t i = groups; i-- > 0;) {
                if (bk.groupFooters[i])
                    emitBand(*bk.groupFooters[i], true);
            }
            if (bk.footer)
                emitBand(*bk.footer, true);
            unfreeze(cursor);
        }
        // Drops the repeating headers opened by this block, so they no longer reprint on later
        // pages.
        openRepeat_.resize(std::min(openRepeat_.size(), repeatBase));
        line_ = savedLine;
    }

    // Reads a master field as footers see it: from the frozen row when one is active, otherwise
    // from the live cursor.
    QVariant frozenOr(DataCursor* c, int index) {
        if (const auto it = frozen_.constFind(c); it != frozen_.cend())
            return (*it)->value(index);
        return c->value(index);
    }

    // A copied row; an index out of range yields null.
    struct FrozenRow {
        std::vector<QVariant> values;
        QVariant value(int i) const { return i >= 0 && i < int(values.size()) ? values[i] : QVariant(); }
    };

    // Copies every field of the cursor's current row into the reused vector.
    void capture(DataCursor* c, std::vector<QVariant>& row) {
        const int n = c->fieldCount();
        row.resize(n);
        for (int i = 0; i < n; ++i)
            row[i] = c->value(i);
    }
    // Pushes a copied row onto a stack that owns it and points the cursor at it. A band without a
    // cursor, or one where nothing was captured, is not frozen, and fieldValue keeps reading the
    // live cursor.
    void freeze(DataCursor* c, const std::vector<QVariant>& row) {
        if (!c || row.empty())
            return;
        frozenRows_.push_back(std::make_unique<FrozenRow>(FrozenRow{row}));
        frozen_.insert(c, frozenRows_.back().get());
    }
    // Pops only when this cursor is frozen, matching the push made by freeze for the same cursor.
    void unfreeze(DataCursor* c) {
        if (!c || !frozen_.contains(c))
            return;
        frozen_.remove(c);
        frozenRows_.pop_back();
    }

    // Removes one occurrence of the band, so it stops repeating on new pages.
    void closeRepeat(const Band* b) {
        const auto it = std::find(openRepeat_.begin(), openRepeat_.end(), b);
        if (it != openRepeat_.end())
            openRepeat_.erase(it);
    }

    // A band without a condition yields null, so its group never changes after the first row. A
    // failing condition is warned about and also yields null.
    QVariant evalCondition(const Band& b) {
        if (!b.condition)
            return {};
        try {
            return b.condition->evaluate(*this);
        } catch (const ExpressionError& e) {
            warnOnce(QStringLiteral("%1: condição '%2': %3").arg(b.name, b.conditionSource, e.describe()));
            return {};
        }
    }

    // The layout state before a keepTogether row, kept so an overflowing row can be undone and
    // replayed on a new page.
    struct Snapshot {
        std::size_t pages = 0;
        std::size_t items = 0;
        double y = 0;
        double freshY = 0;
        int pageNo = 0;
        bool fresh = false;
        std::vector<Accumulator> acc;
        std::size_t repeat = 0;
    };

    // For a keepTogether row, the row and its details print once. If that spilled onto a new page
    // and the row had not begun on a fresh page, pages, items, position, page number, accumulators
    // and repeat headers are rolled back, a page is started and the row prints again. inKeep_
    // stops nesting and holds back flushPages, because the pages may be discarded.
    void runRow(Block& bk) {
        const bool keep = bk.data->keepTogether && !inKeep_;
        if (!keep) {
            emitRowAndDetails(bk);
            return;
        }
        Snapshot s;
        s.pages = doc_.pages.size();
        s.items = doc_.pages.back().items.size();
        s.y = y_;
        s.freshY = freshY_;
        s.pageNo = pageNo_;
        // The row begins on a fresh page when nothing has printed below the page's fixed headers;
        // moving it would gain nothing.
        s.fresh = y_ <= freshY_;
        s.repeat = openRepeat_.size();
        for (const AggregateSlot& a : slots_)
            s.acc.push_back(a.acc);
        inKeep_ = true;
        emitRowAndDetails(bk);
        if (doc_.pages.size() > s.pages && !s.fresh && !cancelled_) {
            doc_.pages.resize(s.pages);
            doc_.pages.back().items.resize(s.items);
            y_ = s.y;
            freshY_ = s.freshY;
            pageNo_ = s.pageNo;
            // Accumulators are restored because the replay counts the same rows again.
            for (std::size_t i = 0; i < slots_.size(); ++i)
                slots_[i].acc = s.acc[i];
            openRepeat_.resize(std::min(openRepeat_.size(), s.repeat));
            newPage();
            emitRowAndDetails(bk);
        }
        inKeep_ = false;
    }

    void emitRowAndDetails(Block& bk) {
        emitBand(*bk.data, true);
        for (const auto& d : bk.details) {
            if (cancelled_)
                return;
            runBlock(*d);
        }
    }

    // ---------------------------------------------------------------- pages
    double contentTop() const { return cur_->page->margins.top(); }
    double contentBottom() const { return cur_->page->pageSize().height() - cur_->page->margins.bottom(); }
    // The lowest y a body band may reach. It reserves room for the page footer (when it prints on
    // this page) and the column footer: page height 297, bottom margin 10, footer 15 and column
    // footer 5 give 267.
    double limitY() const {
        double limit = contentBottom();
        if (cur_->pageFooter && (pageNo_ > 1 || cur_->pageFooter->printOnFirstPage))
            limit -= cur_->pageFooter->height;
        if (cur_->columnFooter)
            limit -= cur_->columnFooter->height;
        return limit;
    }

    // Closes the open page with its footers, then opens a page and prints the title (once per
    // template page), the page header, the column header and the open repeating headers, all
    // without page breaks. freshY_ records where the body begins; while y_ has not passed it,
    // emitBand and ensureSpace do not break again.
    void newPage() {
        if (inNewPage_)
            return;
        inNewPage_ = true;
        if (!doc_.pages.empty() && pageOpen_)
            finishPage();
        Page p;
        p.size = cur_->page->pageSize();
        p.margins = cur_->page->margins;
        doc_.pages.push_back(std::move(p));
        pageOpen_ = true;
        ++pageNo_;
        y_ = contentTop();
        if (pageNo_ == 1 || doc_.pages.size() == 1 || !titleDone_.contains(cur_)) {
            if (cur_->title && !titleDone_.contains(cur_))
                emitBand(*cur_->title, false);
            titleDone_.insert(cur_);
        }
        if (cur_->pageHeader && (pageNo_ > 1 || cur_->pageHeader->printOnFirstPage))
            emitBand(*cur_->pageHeader, false);
        if (cur_->columnHeader)
            emitBand(*cur_->columnHeader, false);
        // The loop runs over a copy of the repeating headers.
        const std::vector<const Band*> repeat = openRepeat_;
        for (const Band* b : repeat)
            emitBand(*b, false);
        freshY_ = y_;
        inNewPage_ = false;
    }

    // The column footer prints right below the last band; the page footer is pinned to the bottom
    // margin. inNewPage_ is raised meanwhile so neither can trigger a page break.
    void finishPage() {
        if (!pageOpen_)
            return;
        const bool was = inNewPage_;
        inNewPage_ = true;
        if (cur_->columnFooter)
            emitBand(*cur_->columnFooter, false);
        if (cur_->pageFooter && (pageNo_ > 1 || cur_->pageFooter->printOnFirstPage)) {
            y_ = contentBottom() - cur_->pageFooter->height;
            emitBand(*cur_->pageFooter, false);
        }
        inNewPage_ = was;
        pageOpen_ = false;
    }

    // Hands finished pages to the observer; all of them at the end.
    void flushPages(bool all) {
        // Nothing is handed out during a keepTogether row, in the counting pass, or without an
        // observer. Without all, the last page is held back because it may still grow. A false
        // return from the observer cancels the layout.
        if (inKeep_ || !notify_ || !in_.pageReady)
            return;
        const int ready = all ? int(doc_.pages.size()) : int(doc_.pages.size()) - 1;
        while (notified_ < ready && !cancelled_) {
            if (!in_.pageReady(doc_.pages[notified_], notified_))
                cancelled_ = true;
            ++notified_;
        }
    }

    // Breaks only when the page already has body content, so a band taller than the page still
    // prints instead of breaking forever.
    void ensureSpace(double height) {
        if (y_ > freshY_ && y_ + height > limitY())
            newPage();
    }

    // The declared height; auto-stretch is not taken into account.
    double bandHeight(const Band& b) const { return b.height; }

    // ---------------------------------------------------------------- bands
    const FieldBinding& bind(const ExprNode& node) {
        auto it = bindings_.find(&node);
        if (it != bindings_.end())
            return *it;
        FieldBinding b;
        b.cursor = in_.dataSets.value(node.name.toUpper());
        if (!b.cursor)
            throw ExpressionError(QStringLiteral("conjunto de dados '%1' não encontrado").arg(node.name),
                                  node.column);
        b.index = b.cursor->fieldIndex(node.field);
        if (b.index < 0)
            throw ExpressionError(QStringLiteral("campo '%1' não existe em %2").arg(node.field, node.name),
                                  node.column);
        return *bindings_.insert(&node, b);
    }

    // A numeric zero is hidden when hideZeros is set. displayFormat applies only to numbers and
    // date/time values; other values fall through. A text that is exactly one non-null field uses
    // the cursor's own formatting, and anything else uses FunctionRegistry::textOf.
    QString formatPart(const ReportObject& o, const TextTemplate::Part& p, const QVariant& v) {
        if (o.hideZeros && Expression::isNumber(v) && v.toDouble() == 0)
            return {};
        if (!o.displayFormat.isEmpty()) {
            if (Expression::isNumber(v))
                return DisplayFormat::formatNumber(v.toDouble(), o.displayFormat, in_.locale);
            if (v.typeId() == QMetaType::QDate)
                return DisplayFormat::formatDate(v.toDate(), o.displayFormat, in_.locale);
            if (v.typeId() == QMetaType::QDateTime)
                return DisplayFormat::formatDateTime(v.toDateTime(), o.displayFormat, in_.locale);
            if (v.typeId() == QMetaType::QTime)
                return DisplayFormat::formatTime(v.toTime(), o.displayFormat, in_.locale);
        }
        const ExprNode* root = p.expression->root();
        if (root->kind == ExprNode::Kind::Field && v.isValid()) {
            const FieldBinding& b = bind(*root);
            return b.cursor->formatValue(b.index, v, in_.locale);
        }
        return FunctionRegistry::textOf(v, in_.locale);
    }

    // A single literal part is returned directly. Parts that failed to parse, and expressions that
    // throw, render as #ERRO[source] and set error; only the thrown ones also add a warning.
    // "[Total]" keeps its raw value, while "Total: [Total]" keeps only text.
    Evaluated evaluateText(const Band& b, const ReportObject& o) {
        Evaluated out;
        const auto& parts = o.text.parts;
        if (parts.size() == 1 && !parts[0].expression && parts[0].error.isEmpty()) {
            out.text = parts[0].literal;
            return out;
        }
        for (const TextTemplate::Part& p : parts) {
            if (!p.expression) {
                if (!p.error.isEmpty()) {
                    out.text += QStringLiteral("#ERRO[") + p.source + u']';
                    out.error = true;
                } else {
                    out.text += p.literal;
                }
                continue;
            }
            try {
                const QVariant v = p.expression->evaluate(*this);
                if (parts.size() == 1)
                    out.value = v;
                out.text += formatPart(o, p, v);
            } catch (const ExpressionError& e) {
                out.text += QStringLiteral("#ERRO[") + p.source + u']';
                out.error = true;
                warnOnce(
                    QStringLiteral("%1.%2: erro em '%3': %4").arg(b.name, o.name, p.source, e.describe()));
            }
        }
        return out;
    }

    // True when a text object in the band may grow taller than its declared height.
    static bool bandHasStretch(const Band& b) {
        for (const ReportObject& o : b.objects)
            if (o.autoStretch && o.kind == ObjectKind::Text)
                return true;
        return false;
    }

    // Runs when a data band prints and updates every slot whose target is that band. An aggregate
    // without arguments counts rows. A null argument value is skipped entirely, so COUNT(x) and
    // AVG(x) cover only non-null values. Non-numeric values are counted and enter min/max, leave
    // the sums unchanged and clear allInts. An evaluation error is warned about and the value is
    // skipped.
    void accumulate(const Band& b) {
        const auto it = byTarget_.constFind(b.name.toUpper());
        if (it == byTarget_.cend())
            return;
        for (int index : *it) {
            AggregateSlot& s = slots_[index];
            Accumulator& a = s.acc;
            if (s.node->children.empty()) {
                ++a.count;
                continue;
            }
            QVariant v;
            try {
                v = Expression::evaluateNode(*s.node->children[0], *this);
            } catch (const ExpressionError& e) {
                warnOnce(QStringLiteral("%1: agregação: %2").arg(s.owner->name, e.describe()));
                continue;
            }
            if (!v.isValid())
                continue;
            ++a.count;
            if (Expression::isNumber(v)) {
                const bool isInt = v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
                a.sum += v.toDouble();
                if (isInt && a.allInts)
                    a.intSum += v.toLongLong();
                else
                    a.allInts = false;
            } else {
                a.allInts = false;
            }
            if (!a.min.isValid() || compareForMinMax(v, a.min) < 0)
                a.min = v;
            if (!a.max.isValid() || compareForMinMax(v, a.max) > 0)
                a.max = v;
        }
    }

    // Clears the non-running slots that the band displays, after the band has printed, so the next
    // group starts from zero.
    void resetAggregates(const Band& b) {
        const auto it = ownedBy_.constFind(&b);
        if (it == ownedBy_.cend())
            return;
        for (int index : *it)
            if (!slots_[index].running)
                slots_[index].acc = {};
    }

    // Returns false when cancelled or when printIf is false; if printIf throws, the band still
    // prints. Stretching bands are evaluated and measured first, to know their real height before
    // deciding on a page break. After a break the texts are evaluated again because PAGE and
    // similar values changed. Data bands accumulate before evaluation, so aggregates shown in the
    // row include that row.
    bool emitBand(const Band& b, bool allowBreak) {
        if (cancelled_)
            return false;
        if (b.printIf) {
            try {
                if (!Expression::toBool(b.printIf->evaluate(*this)))
                    return false;
            } catch (const ExpressionError& e) {
                warnOnce(QStringLiteral("%1: printIf: %2").arg(b.name, e.describe()));
            }
        }
        const bool isData = b.type == BandType::MasterData || b.type == BandType::DetailData;
        const bool stretch = bandHasStretch(b);
        std::vector<Evaluated> texts;
        std::vector<double> heights;
        double height = b.height;
        auto evaluateAll = [&] {
            texts.assign(b.objects.size(), Evaluated{});
            for (std::size_t i = 0; i < b.objects.size(); ++i) {
                const ReportObject& o = b.objects[i];
                if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
                    texts[i] = evaluateText(b, o);
            }
        };
        auto measure = [&] {
            heights.assign(b.objects.size(), 0);
            height = b.height;
            for (std::size_t i = 0; i < b.objects.size(); ++i) {
                const ReportObject& o = b.objects[i];
                heights[i] = o.height;
                if (o.kind == ObjectKind::Text && o.autoStretch) {
                    // The band grows to the lowest stretched object: band height 20 with an object
                    // at y 5 that measures 40 gives band height 45.
                    heights[i] =
                        std::max(o.height, measureTextHeight(o.style, fontOf(o), texts[i].text, o.width));
                    height = std::max(height, o.y + heights[i]);
                }
            }
        };
        bool evaluated = false;
        if (stretch) {
            evaluateAll();
            measure();
            evaluated = true;
        }
        if (allowBreak && !inNewPage_) {
            if (b.startNewPage && y_ > freshY_) {
                newPage();
                evaluated = false;
            } else if (y_ + height > limitY() && y_ > freshY_) {
                newPage();
                evaluated = false;
            }
        }
        if (isData)
            accumulate(b);
        // Reuses the early evaluation unless a page broke, or unless this data band shows
        // aggregates, which must be read again after accumulate.
        if (!evaluated || (isData && ownedBy_.contains(&b))) {
            evaluateAll();
            if (stretch)
                measure();
        }
        Page& page = doc_.pages.back();
        const double left = cur_->page->margins.left() + xOffset_;
        const double top = y_;
        for (std::size_t i = 0; i < b.objects.size(); ++i) {
            const ReportObject& o = b.objects[i];
            Primitive p;
            p.object = &o;
            p.band = &b;
            double h = stretch ? heights[i] : o.height;
            // The object reaches down to the band's final height: in a band grown to 45, an object
            // at y 5 becomes at least 40 tall.
            if (o.stretchToBand)
                h = std::max(h, height - o.y);
            p.rect = QRectF(left + o.x, top + o.y, o.width, h);
            switch (o.kind) {
            case ObjectKind::Text:
                p.kind = Primitive::Kind::Text;
                p.text = std::move(texts[i].text);
                p.value = std::move(texts[i].value);
                p.error = texts[i].error;
                break;
            case ObjectKind::Line:
                p.kind = Primitive::Kind::Line;
                break;
            case ObjectKind::Rect:
                p.kind = Primitive::Kind::Rect;
                break;
            case ObjectKind::Picture:
                p.kind = Primitive::Kind::Picture;
                p.image = pictureOf(b, o);
                break;
            case ObjectKind::Barcode:
                p.kind = Primitive::Kind::Barcode;
                p.text = std::move(texts[i].text);
                p.error = texts[i].error;
                break;
            // Sub-reports add no primitive of their own; they are laid out after the band.
            case ObjectKind::SubReport:
                continue;
            }
            page.items.push_back(std::move(p));
        }
        // y_ moves below the band before sub-reports run, and runSubReport keeps the lower of this
        // and its own end.
        y_ = top + height;
        for (const ReportObject& o : b.objects)
            if (o.kind == ObjectKind::SubReport)
                runSubReport(o, top);
        if (!isData)
            resetAggregates(b);
        return true;
    }

    // The first part's expression, when present, supplies encoded image bytes for
    // QImage::loadFromData. A null value falls back to the static picture; unreadable bytes or an
    // evaluation error give an empty image with a warning.
    QImage pictureOf(const Band& b, const ReportObject& o) {
        if (o.text.parts.empty() || !o.text.parts[0].expression)
            return o.picture;
        try {
            const QVariant v = o.text.parts[0].expression->evaluate(*this);
            if (!v.isValid())
                return o.picture;
            QImage image;
            if (!image.loadFromData(v.toByteArray()))
                warnOnce(QStringLiteral("%1.%2: imagem do campo não pôde ser lida").arg(b.name, o.name));
            return image;
        } catch (const ExpressionError& e) {
            warnOnce(QStringLiteral("%1.%2: %3").arg(b.name, o.name, e.describe()));
            return {};
        }
    }

    // The last template page whose name matches (case-insensitive) is laid out at the object's
    // position. Only its title, blocks and summary print, never its page headers or footers. The
    // check allows five nested levels. xOffset_ accumulates across nested levels, and afterwards
    // y_ is the lower of the sub-report's end and the band's bottom, so following bands do not
    // overlap.
    void runSubReport(const ReportObject& o, double bandTop) {
        const PageStructure* sub = nullptr;
        for (const PageStructure& s : structures_)
            if (s.page->name.compare(o.subReportPage, Qt::CaseInsensitive) == 0)
                sub = &s;
        if (!sub) {
            warnOnce(
                QStringLiteral("%1: página '%2' do sub-relatório não existe").arg(o.name, o.subReportPage));
            return;
        }
        if (subDepth_ > 4) {
            warnOnce(QStringLiteral("%1: sub-relatórios aninhados demais").arg(o.name));
            return;
        }
        ++subDepth_;
        const double bandBottom = y_;
        const double savedX = xOffset_;
        xOffset_ += o.x;
        y_ = bandTop + o.y;
        if (sub->title)
            emitBand(*sub->title, true);
        // Blocks run here without runBlocks; with subDepth_ raised, runBlock does not flush per
        // row either.
        for (const auto& b : sub->blocks) {
            if (cancelled_)
                break;
            runBlock(*b);
        }
        if (sub->summary)
            emitBand(*sub->summary, true);
        xOffset_ = savedX;
        y_ = std::max(y_, bandBottom);
        --subDepth_;
    }

    // One font per object, built from its style on first use.
    const QFont& fontOf(const ReportObject& o) {
        auto it = fonts_.find(&o);
        if (it == fonts_.end())
            it = fonts_.insert(&o, reportFont(o.style));
        return *it;
    }

    // Identical warning texts are recorded once; the set is cleared between passes so the second
    // pass collects them again.
    void warnOnce(const QString& text) {
        if (warned_.contains(text))
            return;
        warned_.insert(text);
        doc_.warnings << text;
    }

    // Borrowed input; the template, cursors and callbacks belong to the caller.
    const LayoutInput& in_;
    ReportDocument doc_;
    std::vector<PageStructure> structures_;
    // The template page being laid out; null between pages.
    const PageStructure* cur_ = nullptr;
    QDateTime now_;
    QHash<QString, QVariant> variables_;
    std::vector<AggregateSlot> slots_;
    QHash<const ExprNode*, int> slotOf_;
    QHash<QString, std::vector<int>> byTarget_;
    QHash<const Band*, std::vector<int>> ownedBy_;
    QHash<const ExprNode*, FieldBinding> bindings_;
    QHash<const ReportObject*, QFont> fonts_;
    // Cursor to frozen row; the rows themselves are owned by frozenRows_, used as a stack.
    QHash<DataCursor*, const FrozenRow*> frozen_;
    std::vector<std::unique_ptr<FrozenRow>> frozenRows_;
    QSet<DataCursor*> walking_;
    std::vector<DataCursor*> walkOrder_;
    QSet<const PageStructure*> titleDone_;
    std::vector<const Band*> openRepeat_;
    QSet<QString> warned_;
    // The next free vertical position on the current page, in page coordinates.
    double y_ = 0;
    // Where the body of the current page begins, below its fixed headers.
    double freshY_ = 0;
    // Horizontal shift for objects inside sub-reports.
    double xOffset_ = 0;
    int pageNo_ = 0;
    int totalPages_ = 0;
    int line_ = 0;
    // How many pages have been given to pageReady so far; it is also the index of the next one.
    int notified_ = 0;
    // Current sub-report nesting depth; while it is non-zero, rows do not flush pages.
    int subDepth_ = 0;
    bool notify_ = true;
    bool inNewPage_ = false;
    bool inKeep_ = false;
    bool pageOpen_ = false;
    bool cancelled_ = false;

public:
    // Ends the walk on every cursor that a pass began, in the order they began.
    ~Layout() override {
        for (DataCursor* c : walkOrder_)
            c->endWalk();
    }
};

} // namespace

// A new Layout per call, so no layout state carries over between runs.
ReportDocument LayoutEngine::run(const LayoutInput& input) {
    Layout layout(input);
    return layout.run();
}

} // namespace qv::report
