// quorvel-report: lays a template over fixture data and writes a page dump or an export.
//
//   quorvel-report TEMPLATE [DATA.csv] OUT [--data NAME=FILE.csv]... [--var NAME=VALUE]...
//                  [--now yyyy-mm-ddThh:mm:ss] [--locale pt_BR]
//
// DATA.csv becomes "frxDBDataset1". OUT's extension picks the output: .dump (the text dump of
// the laid-out pages that golden tests compare), or an export (.pdf .html .csv .txt .rtf .xlsx
// .xml .ods). Warnings go to standard error.
#include "data/ClientDataSet.h"
#include "reports/engine/CsvDataSetLoader.h"
#include "reports/engine/Exporters.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ScriptFunctions.h"
#include "utils/QvError.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qv::report;

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts only; no display needed
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QStringList positional;
    QList<QPair<QString, QString>> data, vars;
    QDateTime now;
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "quorvel-report: %s needs a value\n", qPrintable(a));
                std::exit(2);
            }
            return args[++i];
        };
        auto pair = [](const QString& s) {
            const qsizetype eq = s.indexOf(u'=');
            return qMakePair(s.left(eq), eq < 0 ? QString() : s.mid(eq + 1));
        };
        if (a == u"--data")
            data << pair(value());
        else if (a == u"--var")
            vars << pair(value());
        else if (a == u"--now")
            now = QDateTime::fromString(value(), Qt::ISODate);
        else if (a == u"--locale")
            locale = QLocale(value());
        else
            positional << a;
    }
    if (positional.size() < 2 || positional.size() > 3) {
        std::fprintf(
            stderr,
            "usage: quorvel-report TEMPLATE [DATA.csv] OUT [--data NAME=FILE]... [--var NAME=VALUE]... "
            "[--now ISO] [--locale pt_BR]\n");
        return 2;
    }
    if (positional.size() == 3)
        data.prepend({QStringLiteral("frxDBDataset1"), positional[1]});
    const QString out = positional.back();
    try {
        ReportEngine engine;
        engine.setLocale(locale);
        engine.setNow(now);
        // The suite's functions, with a stand-in for the system context's number to words.
        RegisterSuiteScriptFunctions(engine.functions(), [](double v, const QString& mode) {
            return QStringLiteral("<extenso%1 %2>").arg(mode.isEmpty() ? QString() : u' ' + mode).arg(v);
        });
        engine.loadTemplateFile(positional[0]);
        std::vector<std::unique_ptr<ClientDataSet>> sets;
        for (const auto& [name, file] : data) {
            auto cds = std::make_unique<ClientDataSet>();
            cds->setObjectName(name);
            CsvDataSetLoader::load(file, *cds);
            engine.setDataSet(name, cds.get());
            sets.push_back(std::move(cds));
        }
        for (const auto& [name, v] : vars)
            engine.setVariable(name, v);
        const ReportDocument doc = engine.prepare();
        for (const QString& w : doc.warnings)
            std::fprintf(stderr, "warning: %s\n", qPrintable(w));
        const QString ext = QFileInfo(out).suffix().toLower();
        if (ext == u"dump") {
            QFile f(out);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw QvError(QStringLiteral("Não foi possível gravar %1").arg(out));
            f.write(dumpDocument(doc).toUtf8());
            return 0;
        }
        auto exporter = exporterForExtension(ext);
        if (!exporter)
            throw QvError(QStringLiteral("Formato desconhecido: .%1").arg(ext));
        exporter->exportDocument(doc, out);
        return 0;
    } catch (const QvError& e) {
        std::fprintf(stderr, "quorvel-report: %s\n", e.what());
        return 1;
    }
}
