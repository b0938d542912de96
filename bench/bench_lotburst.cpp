// A scanner bursting 1,000 codes into the real lot window offscreen, 2 ms per character, from
// a thread of its own (as the keyboard queue of a real scanner fills regardless of the program):
//   - codes lost or split (goal 0): every code typed must come back as exactly one log row;
//   - time per scan from the last key (Enter) to the row shown in the box grid, median (goal
//     under 5 ms);
//   - CPU per scan over the burst (goal under 1.5 ms): the process's, less what the scanner
//     thread itself spends waiting and posting keys (also given with it), against the same
//     scans made directly through the lot data without the window (the baseline, same run).
// Two windows: the plain one, and the station with every [Estacao] addition but the journal.

#include "QtBenchmarkMain.h"
#include "common/ScriptedMessages.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "kit/DlgDataGrid.h"
#include "kit/uMDEdit.h"
#include "lot/FLoteCxUnit.h"
#include "lot/LoteCxUnitData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr qint64 FirstBox = 7000001;
constexpr int Codes = 1000;

const char* fillScript =
    "set term ^ ;\n"
    "execute block as\n"
    "declare i integer = 0;\n"
    "begin\n"
    "  insert into PRODUTO (COD_PR, DESC_PR) values ('P1', 'Sapato social de couro');\n"
    "  insert into PADRONIZ_PRODUTO (PROD_PP, PADRONIZ_PP, DESC_PP) values ('P1', 'V1', 'Preto');\n"
    "  while (i < 5000) do begin\n"
    "    insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, MARCA_CX, TAM_CX, PEDIDO_CX, ITEM_CX)\n"
    "    values (7000001 + :i, 'P1', 'V1', 'Marca ' || mod(:i, 3), 33 + mod(:i, 12), mod(:i, 900), 1);\n"
    "    i = i + 1;\n"
    "  end\n"
    "end^\n"
    "set term ; ^\n"
    "commit;\n";

// CPU of the process (RUSAGE_SELF) or of the calling thread (RUSAGE_THREAD).
double cpuMs(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Site {
    TestDatabase db;
    SistemaFolder folder;
    Site() { TestDatabase::runIsql(db.filePath(), QString::fromLatin1(fillScript)); }
};

Site& site() {
    static Site instance;
    return instance;
}

// Times the end of every paint of the grid's viewport (the paint itself included).
class PaintClock : public QObject {
public:
    explicit PaintClock(QWidget* viewport, const QElapsedTimer& clock) : clock_(clock) {
        viewport->installEventFilter(this);
    }
    std::function<void(qint64)> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || inside_)
            return false;
        inside_ = true;
        QCoreApplication::sendEvent(watched, event); // through the view's own handling
        inside_ = false;
        if (painted)
            painted(clock_.nsecsElapsed());
        return true;
    }

private:
    const QElapsedTimer& clock_;
    bool inside_ = false;
};

// The scanner: posts press and release of each character, 2 ms apart, then Enter.
class Scanner : public QThread {
public:
    Scanner(QWidget* field, const QElapsedTimer& clock, std::vector<qint64>& enterAt)
        : field_(field), clock_(clock), enterAt_(enterAt) {}
    // The scanner's own CPU (its waiting and posting), which is not the program's.
    double ownCpuMs = 0;

protected:
    void run() override {
        qint64 next = clock_.nsecsElapsed();
        auto key = [&](int code, const QString& text) {
            while (clock_.nsecsElapsed() < next)
                QThread::usleep(100);
            QCoreApplication::postEvent(field_, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, text));
            QCoreApplication::postEvent(field_, new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, text));
            next += 2000000;
        };
        for (int i = 0; i < Codes; ++i) {
            const QString code = QString::number(FirstBox + i);
            for (QChar c : code)
                key(Qt::Key_0 + (c.unicode() - '0'), QString(c));
            while (clock_.nsecsElapsed() < next)
                QThread::usleep(100);
            enterAt_[i] = clock_.nsecsElapsed();
            key(Qt::Key_Return, QStringLiteral("\r"));
        }
        ownCpuMs = cpuMs(RUSAGE_THREAD);
    }

private:
    QWidget* field_;
    const QElapsedTimer& clock_;
    std::vector<qint64>& enterAt_;
};

void burst(benchmark::State& state, const QString& estacao) {
    Site& s = site();
    for (auto _ : state) {
        s.folder.writeStandard(s.db.connectionString(), estacao);
        ScriptedMessages messages;
        auto sistema = s.folder.build();
        sistema->CreateConnections();
        sistema->ConfigureConnections();

        // Baseline: the same scans straight through the lot data.
        double baselineMs = 0;
        {
            TLoteCxUnitData data(*sistema);
            data.NewLot();
            const double before = cpuMs();
            for (int i = 0; i < Codes; ++i)
                data.ProcessScan(QString::number(FirstBox + i));
            baselineMs = (cpuMs() - before) / Codes;
        }

        QMdiArea area;
        area.resize(1366, 768);
        QPointer<TfrmLoteCxUnit> window = new TfrmLoteCxUnit(&area, QStringLiteral("Quorvel"), *sistema);
        window->addToMdiArea(&area)->showMaximized();
        area.show();
        QApplication::processEvents();
        window->findChild<QPushButton*>(QStringLiteral("btnNovo"))->click();
        auto* field = window->findChild<TMDEdit*>(QStringLiteral("edCodBar"));
        field->setFocus();
        auto* grid = window->findChild<DlgDataGrid*>(QStringLiteral("dbgLoteCxUnitItens"));
        QApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> enterAt(Codes, -1);
        std::vector<double> latencies;
        int shown = 0;
        PaintClock paints(grid->viewport(), clock);
        paints.painted = [&](qint64 at) {
            const int rows = grid->model()->rowCount();
            for (; shown < rows && shown < Codes; ++shown)
                if (enterAt[shown] >= 0)
                    latencies.push_back(double(at - enterAt[shown]) / 1e6);
        };
        QKeyEvent primeKeyboard(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier); // its device is made here, not in the thread
        Scanner scanner(field, clock, enterAt);
        const double cpuBefore = cpuMs();
        scanner.start();
        // The loop sleeps until events come, as the program's does; a poll every 50 ms ends it.
        QEventLoop loop;
        QTimer done;
        QObject::connect(&done, &QTimer::timeout, &loop, [&] {
            if ((scanner.isFinished() && window->lotData().cdsCodAtu()->recordCount() >= Codes) ||
                clock.elapsed() > 120000)
                loop.quit();
        });
        done.start(50);
        loop.exec();
        scanner.wait();
        QApplication::processEvents();
        const double processCpuPerScan = (cpuMs() - cpuBefore) / Codes;
        const double cpuPerScan = processCpuPerScan - scanner.ownCpuMs / Codes;

        // Lost or split: every code exactly once, accepted, nothing else in the log.
        const ClientDataSet& log = *window->lotData().cdsCodAtu();
        int wrong = std::abs(log.recordCount() - Codes);
        for (int row = 0; row < std::min(log.recordCount(), Codes); ++row) {
            const DataRow entry = log.rowAt(row);
            if (entry.value(log.fieldIndex(QStringLiteral("COD_BARRAS"))).toString() != QString::number(FirstBox + row) ||
                entry.value(log.fieldIndex(QStringLiteral("STATUS"))).toString() != QLatin1String("A"))
                ++wrong;
        }
        state.counters["lost_or_split"] = wrong;
        state.counters["enter_to_row_median_ms"] = median(latencies);
        state.counters["cpu_per_scan_ms"] = cpuPerScan;
        state.counters["with_scanner_thread_cpu_per_scan_ms"] = processCpuPerScan;
        state.counters["baseline_cpu_per_scan_ms"] = baselineMs;
        state.counters["cpu_ratio"] = baselineMs > 0 ? cpuPerScan / baselineMs : 0;
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        delete window;
    }
}

void BM_ScannerBurstPlainWindow(benchmark::State& state) { burst(state, {}); }
void BM_ScannerBurstStation(benchmark::State& state) {
    burst(state, QStringLiteral("\n[Estacao]\nLeitor=S\nGrade=S\nFaixa=S\nSons=S\nComandos=S\n"));
}

BENCHMARK(BM_ScannerBurstPlainWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ScannerBurstStation)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv); }
