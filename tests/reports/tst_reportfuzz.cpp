// A few seconds of random and mutated input for the loader and the expression parser, each
// result laid out or evaluated: nothing may crash or hang. Seeded, so a failure repeats;
// QV_FUZZ_SECONDS (per case) and QV_FUZZ_SEED make longer or other runs.
#include "data/ClientDataSet.h"
#include "reports/engine/CsvDataSetLoader.h"
#include "reports/engine/Expression.h"
#include "reports/engine/FunctionRegistry.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/TemplateLoader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QtTest>

using namespace qv::report;

namespace {

// A missing, non-numeric, zero or negative QV_FUZZ_SECONDS leaves the per-case fallback in place.
qint64 budgetMs(qint64 fallback) {
    const int seconds = qEnvironmentVariableIntValue("QV_FUZZ_SECONDS");
    return seconds > 0 ? qint64(seconds) * 1000 : fallback;
}

// An unset or unparsable QV_FUZZ_SEED keeps the fixed seed, so runs repeat by default; "0" is
// accepted as a seed.
quint32 fuzzSeed(quint32 fallback) {
    bool ok = false;
    const quint32 s = qEnvironmentVariable("QV_FUZZ_SEED").toUInt(&ok);
    return ok ? s : fallback;
}

// A context whose answers depend only on the length of a name, so random names give a
// deterministic mix of values, nulls and errors. Field names of odd length throw and those of even
// length return their length. Variable names whose length is a multiple of 3 give null, and those
// whose length is a multiple of 5 are not found. The registry is never filled.
class NullContext : public ExpressionContext {
public:
    QVariant fieldValue(const ExprNode& n) override {
        if (n.field.size() % 2)
            throw ExpressionError(QStringLiteral("campo"), 0);
        return n.field.size();
    }
    bool variable(const QString& name, QVariant* v) override {
        *v = name.size() % 3 ? QVariant(name) : QVariant();
        return name.size() % 5;
    }
    QVariant aggregate(const ExprNode*) override { return 1.5; }
    const FunctionRegistry& functions() const override { return functions_; }
    QLocale locale() const override { return QLocale::c(); }

private:
    FunctionRegistry functions_;
};

QByteArray mutate(QByteArray s, QRandomGenerator& rng) {
    static const char* const pieces[] = {"<",
                                         ">",
                                         "\"",
                                         "'",
                                         "[",
                                         "]",
                                         "&",
                                         "&lt;",
                                         "<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">",
                                         "</band>",
                                         "<text>[",
                                         "]</text>",
                                         "height=\"-5\"",
                                         "x=\"1e308\"",
                                         "keepTogether=\"true\"",
                                         "startNewPage=\"true\"",
                                         "<subreport page=\"Page1\"/>",
                                         "SUM(",
                                         "IIF(",
                                         "\xff",
                                         "\0"};
    // Between 1 and 8 edits are made; the loop stops early once the buffer is empty, since a
    // position must be drawn from a non-empty range.
    const int edits = 1 + int(rng.bounded(8));
    for (int i = 0; i < edits && !s.isEmpty(); ++i) {
        const int at = int(rng.bounded(quint32(s.size())));
        switch (rng.bounded(4)) {
        case 0:
            // Deletes 1 to 20 bytes; QByteArray::remove clamps a count that runs past the end.
            s.remove(at, 1 + int(rng.bounded(20)));
            break;
        case 1:
            // Inserts a fragment that is meaningful to the XML or the expressions, such as an
            // unbalanced bracket, a bad attribute or an opening band tag.
            s.insert(at, pieces[rng.bounded(int(std::size(pieces)))]);
            break;
        case 2:
            s[at] = char(rng.bounded(256));
            break;
        default: {
            const int from = int(rng.bounded(quint32(s.size())));
            // Copies a slice of up to 39 bytes from elsewhere in the buffer, which repeats tags
            // and attributes.
            s.insert(at, s.mid(from, int(rng.bounded(40))));
        }
        }
    }
    return s;
}

// Mutations that keep the XML readable, so the layout sees odd but loadable templates:
// band types swapped, numbers replaced, bands duplicated, expressions cut.
QByteArray mutateStructure(QByteArray s, QRandomGenerator& rng) {
    static const char* const types[] = {"reportTitle", "pageHeader",   "columnHeader", "dataHeader",
                                        "masterData",  "detailData",   "groupHeader",  "groupFooter",
                                        "dataFooter",  "columnFooter", "pageFooter",   "reportSummary"};
    static const char* const numbers[] = {"0", "-5", "0.01", "400", "1e6", "7", "abc", ""};
    static const char* const attributes[] = {"height=\"", "x=\"", "y=\"", "width=\"", "rowCount=\""};
    const int edits = 1 + int(rng.bounded(6));
    for (int i = 0; i < edits; ++i) {
        switch (rng.bounded(4)) {
        case 0: { // another band type
            // The search starts at a random offset, so a later band can be picked; the offset 6 is
            // the length of 'type="'.
            const qsizetype at = s.indexOf("type=\"", qsizetype(rng.bounded(quint32(s.size()))));
            if (at < 0)
                break;
            const qsizetype end = s.indexOf('"', at + 6);
            s.replace(at + 6, end - at - 6, types[rng.bounded(int(std::size(types)))]);
            break;
        }
        case 1: { // another number
            const char* attr = attributes[rng.bounded(int(std::size(attributes)))];
            const qsizetype at = s.indexOf(attr, qsizetype(rng.bounded(quint32(s.size()))));
            if (at < 0)
                break;
            const qsizetype start = at + qsizetype(qstrlen(attr));
            const qsizetype end = s.indexOf('"', start);
            // The replacements include "abc" and an empty string, so non-numeric values reach the
            // loader as well.
            s.replace(start, end - start, numbers[rng.bounded(int(std::size(numbers)))]);
            break;
        }
        case 2: { // a band twice
            const qsizetype at = s.indexOf("<band ", qsizetype(rng.bounded(quint32(s.size()))));
            const qsizetype end = at < 0 ? -1 : s.indexOf("</band>", at);
            if (end > at)
                s.insert(end + 7, s.mid(at, end + 7 - at));
            break;
        }
        default: { // an expression cut short
            const qsizetype at = s.indexOf('[', qsizetype(rng.bounded(quint32(s.size()))));
            const qsizetype end = at < 0 ? -1 : s.indexOf(']', at);
            if (end > at + 1)
                s.remove(at + 1 + qsizetype(rng.bounded(quint32(end - at - 1))), 1);
        }
        }
    }
    return s;
}

} // namespace

class TestReportFuzz : public QObject {
    Q_OBJECT

private slots:
    void expressions() {
        QRandomGenerator rng(fuzzSeed(20240506));
        static const char* const tokens[] = {"1",
                                             "2.5",
                                             "'a'",
                                             "''",
                                             "#65",
                                             "+",
                                             "-",
                                             "*",
                                             "/",
                                             "div",
                                             "mod",
                                             "and",
                                             "or",
                                             "not",
                                             "=",
                                             "<>",
                                             "<",
                                             ">",
                                             "<=",
                                             ">=",
                                             "(",
                                             ")",
                                             ",",
                                             ".",
                                             "\"F\"",
                                             "ds",
                                             "ds.\"AB\"",
                                             "<ds.\"A\">",
                                             "IIF(",
                                             "SUM(",
                                             "COUNT(",
                                             "Copy(",
                                             "Pos(",
                                             "FormatFloat(",
                                             "FormatDateTime(",
                                             "Null",
                                             "True",
                                             "Page#",
                                             "Date",
                                             "[",
                                             "]",
                                             "'",
                                             "\"",
                                             "#",
                                             "9999999999999999999999"};
        NullContext ctx;
        QElapsedTimer t;
        t.start();
        int parsed = 0, runs = 0;
        // budgetMs is read on every pass, so the time budget applies to this loop alone.
        while (t.elapsed() < budgetMs(2000)) {
            QString text;
            // 0 to 11 tokens, each followed by an optional space; zero tokens gives the empty
            // text, which parse rejects.
            const int n = int(rng.bounded(12));
            for (int i = 0; i < n; ++i)
                text += QString::fromLatin1(tokens[rng.bounded(int(std::size(tokens)))]) +
                        (rng.bounded(2) ? QStringLiteral(" ") : QString());
            // One time in ten, a random UTF-16 code unit is appended, which can be a control
            // character or a lone surrogate.
            if (rng.bounded(10) == 0)
                text += QChar(char16_t(rng.bounded(0x10000)));
            ++runs;
            try {
                const auto e = Expression::parse(text);
                ++parsed;
                try {
                    e->evaluate(ctx);
                } catch (const ExpressionError& err) {
                    // Evaluation errors only need a non-negative column, since NullContext throws
                    // with column 0.
                    QVERIFY(err.column() >= 0);
                }
            } catch (const ExpressionError& err) {
                // Parse errors must point inside the text or one past its end, as "1 +" does at
                // column 4.
                QVERIFY2(err.column() >= 1 && err.column() <= text.size() + 1, qPrintable(text));
            }
            // The same text also goes through the template-text parser with no context; only the
            // absence of a crash is checked.
            TemplateLoader::parseText(text, nullptr, QString());
        }
        qInfo("%d expressions, %d parsed", runs, parsed);
        QVERIFY(parsed > 0);
    }

    void templates() {
        QFile f(QStringLiteral(QV_REPORT_TEST_DIR "/templates/lots.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray seed = f.readAll();
        ClientDataSet lots, items;
        CsvDataSetLoader::load(QStringLiteral(QV_REPORT_TEST_DIR "/fixtures/lots.csv"), lots);
        CsvDataSetLoader::load(QStringLiteral(QV_REPORT_TEST_DIR "/fixtures/lotitems.csv"), items);
        QRandomGenerator rng(fuzzSeed(7));
        QElapsedTimer t;
        t.start();
        int loaded = 0, runs = 0;
        while (t.elapsed() < budgetMs(3000)) {
            // Mode 0 to 2 (3 in 8) mutates the structure, mode 3 (1 in 8) is up to 199 copies of a
            // single random byte, and the remaining modes (4 in 8) are byte-level mutations of the
            // seed.
            const quint32 mode = rng.bounded(8);
            const QByteArray xml =
                mode < 3    ? mutateStructure(seed, rng)
                : mode == 3 ? QByteArray::fromStdString(std::string(rng.bounded(200), char(rng.bounded(256))))
                            : mutate(seed, rng);
            ++runs;
            ReportEngine engine;
            try {
                engine.loadTemplate(xml);
            } catch (const TemplateLoadError& e) {
                // A load failure must carry a line of 1 or more; the case then moves on without
                // laying out.
                QVERIFY(e.line() >= 1);
                continue;
            }
            ++loaded;
            engine.setDataSet(QStringLiteral("frxDBDataset1"), &lots);
            engine.setDataSet(QStringLiteral("frxLoteCxUnitItens"), &items);
            int pages = 0;
            // The progress callback counts calls, and its result turns false from the 200th call
            // on. The check below allows up to 400 pages.
            const ReportDocument doc = engine.prepare([&](const Page&, int) { return ++pages < 200; });
            QVERIFY(doc.pages.size() <= 400);
        }
        qInfo("%d templates, %d loaded and laid out", runs, loaded);
        // At least one mutated template must load, so the layout is exercised and not only the
        // loader.
        QVERIFY(loaded > 0);
    }
};

int main(int argc, char** argv) {
    // Set before the application object is built, since the platform plugin is chosen then; this
    // lets the test run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestReportFuzz t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_reportfuzz.moc"
