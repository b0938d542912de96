// The parameter catalogue: the counts the suite's catalogue has, registration rules and ParamsOfForm order.
#include "params/UParametroSistema.h"
#include "utils/QvError.h"

#include <QSet>
#include <QTest>

// Checks the global catalogue returned by ParametrosSistema() against fixed counts and sample
// entries, and checks registration and lookup rules on local TParametrosSistema instances; any
// change to the registered data must update the numbers here.
class TestParamCatalogue : public QObject {
    Q_OBJECT

private slots:
    // Walks every entry once, counting distinct Grupo values, how often each Grupo/Param pair
    // occurs and how many entries of each kind exist. The pair key joins the two names with a
    // newline, so a different split of the same letters gives a different key unless a name itself
    // contains a newline.
    void catalogueTotalsByKindGroupAndPair() {
        const TParametrosSistema& catalogue = ParametrosSistema();
        QCOMPARE(catalogue.count(), 1316);
        QSet<QString> groups;
        QHash<QString, int> pairs;
        int flags = 0, texts = 0, lists = 0;
        for (int i = 0; i < catalogue.count(); ++i) {
            const TParametro* p = catalogue.at(i);
            groups.insert(p->Grupo);
            ++pairs[p->Grupo + QLatin1Char('\n') + p->Param];
            // Each kind has its own rule for Valores: a flag carries exactly S and N in that
            // order, a text carries none, and a list carries at least one value.
            switch (p->kind) {
            case TParametro::Kind::Flag:
                ++flags;
                QCOMPARE(p->Valores, QStringList({"S", "N"}));
                break;
            case TParametro::Kind::Text:
                ++texts;
                QVERIFY(p->Valores.isEmpty());
                break;
            case TParametro::Kind::List:
                ++lists;
                QVERIFY(!p->Valores.isEmpty());
                break;
            }
            // Formularios must already be stored in upper case, whatever case it was registered
            // with.
            QCOMPARE(p->Formularios, p->Formularios.toUpper());
        }
        // The kind counts add up to the total: 771 + 494 + 51 = 1316. The pairs leave 1316 − 1275
        // = 41 extra registrations, spread over the 37 pairs seen more than once;
        // EMISNOTA/SERIE_NS alone supplies 4 of them.
        QCOMPARE(groups.size(), 233);
        QCOMPARE(pairs.size(), 1275);
        int repeated = 0;
        for (int n : std::as_const(pairs))
            repeated += n > 1 ? 1 : 0;
        QCOMPARE(repeated, 37);
        QCOMPARE(flags, 771);
        QCOMPARE(texts, 494);
        QCOMPARE(lists, 51);
        QCOMPARE(pairs.value("EMISNOTA\nSERIE_NS"), 5);
    }

    // Each group's entries must sit together in registration order. A group is put in finished
    // only when the next group starts, so meeting it again later fails and names it. The empty
    // start value is never inserted, and the last group never needs to be.
    void groupsRegisteredInOneRun() {
        const TParametrosSistema& catalogue = ParametrosSistema();
        QSet<QString> finished;
        QString current;
        for (int i = 0; i < catalogue.count(); ++i) {
            const QString& group = catalogue.at(i)->Grupo;
            if (group != current) {
                QVERIFY2(!finished.contains(group), qPrintable(group));
                if (!current.isEmpty())
                    finished.insert(current);
                current = group;
            }
        }
        QCOMPARE(catalogue.at(0)->Grupo, QStringLiteral("APURACAO_CUSTO_MAO_OBRA"));
        QCOMPARE(catalogue.at(catalogue.count() - 1)->Grupo, QStringLiteral("CONF_ITENS_PEDIDO"));
    }

    // Collects the list-kind entries as "Grupo.Param" in catalogue order, so first and last are
    // the earliest and latest list registrations.
    void listsInRegistrationOrder() {
        QStringList lists;
        const TParametrosSistema& catalogue = ParametrosSistema();
        for (int i = 0; i < catalogue.count(); ++i)
            if (catalogue.at(i)->kind == TParametro::Kind::List)
                lists << catalogue.at(i)->Grupo + "." + catalogue.at(i)->Param;
        QCOMPARE(lists.first(), QStringLiteral("BXINTEG.PAGTO_APENAS_AUTORIZ"));
        QCOMPARE(lists.last(), QStringLiteral("CONF_ITENS_PEDIDO.ETIQUETA_A_IMPRIMIR"));
        // Both registrations of PAGCOMISSAO.DTBASE are lists, so a repeated pair can have the same
        // kind twice.
        QCOMPARE(lists.count(QStringLiteral("PAGCOMISSAO.DTBASE")), 2);
        for (int i = 0; i < catalogue.count(); ++i) {
            const TParametro* p = catalogue.at(i);
            if (p->Grupo == "PRODUTO" && p->Param == "QTDE_NUMEROS_GRADE") {
                QCOMPARE(p->Valores.size(), 25);
                QCOMPARE(p->Valores.last(), QStringLiteral("25"));
            }
        }
    }

    // ParamsOfForm does not return entries in registration order. The names here come back in
    // descending Param order (VALIDAR before ATU_…, and ATU_BAIXA_CXUNIT last).
    void telingRowsOfTheLotScreen() {
        const QList<TParametro*> lot = ParametrosSistema().ParamsOfForm("frmLoteCxUnit");
        QStringList names;
        for (const TParametro* p : lot)
            names << p->Param;
        QCOMPARE(names, QStringList({"VALIDAR_DESCRICAO_LOTE", "ATU_BAIXA_CXUNIT_SETOR", "ATU_BAIXA_CXUNIT_FUNC",
                                     "ATU_BAIXA_CXUNIT_ESTEIRA", "ATU_BAIXA_CXUNIT"}));
        QCOMPARE(lot.last()->Descricao,
                 QStringLiteral("Atualiza a Data de Baixa dos Códigos de Caixa Unitária do Lote."));
        // The form name is matched without regard to case, so the all-caps spelling still finds
        // its entries.
        QCOMPARE(ParametrosSistema().ParamsOfForm("FRMENVIAREMAILPADRAO").size(), 9);
        QCOMPARE(ParametrosSistema().ParamsOfForm("frmFastRepSelec").size(), 4);
    }

    // The Secreto flag comes from the registered data, and it is set per parameter: within SMTP,
    // SENHA is flagged but USUARIO is not.
    void secretsRecognisedInTheData() {
        QStringList secrets;
        const TParametrosSistema& catalogue = ParametrosSistema();
        for (int i = 0; i < catalogue.count(); ++i)
            if (catalogue.at(i)->Secreto)
                secrets << catalogue.at(i)->Grupo + "." + catalogue.at(i)->Param;
        QVERIFY(secrets.contains("SMTP.SENHA"));
        QVERIFY(secrets.contains("WEBSERVICES_ZVK.PROXY_PASS"));
        QVERIFY(secrets.contains("COTACAO_FRETE_MEGLEO.LOGIN_PASSWORD"));
        QVERIFY(!secrets.contains("SMTP.USUARIO"));
    }

    // A form with no registered parameters yields an empty list, not an error.
    void screenWithoutDefinitions() { QVERIFY(ParametrosSistema().ParamsOfForm("frmNenhuma").isEmpty()); }

    // Formularios is split on commas with surrounding spaces ignored, and only whole form names
    // match. frmEmisNF finds A but not B, even though it is a prefix of frmEmisNFLote. A semicolon
    // does not separate names, so C matches neither frmOutra nor frmEmisNF.
    void formMatchingRules() {
        TParametrosSistema c;
        c.AddParam("G", "A", "frmEmisNF, frmEmisNFLote", "a");
        c.AddParam("G", "B", "frmEmisNFLote", "b");
        c.AddParam("G", "C", "frmEmisNF;frmOutra", "c");
        QCOMPARE(c.ParamsOfForm("FRMemisnflote").size(), 2);
        QCOMPARE(c.ParamsOfForm("frmEmisNF").size(), 1);
        QCOMPARE(c.ParamsOfForm("frmOutra").size(), 0);
        // The stored text is only uppercased; the comma and space are kept as registered.
        QCOMPARE(c.at(0)->Formularios, QStringLiteral("FRMEMISNF, FRMEMISNFLOTE"));
    }

    // Sorting ignores case, giving X, b, A in descending order. Entries with equal names come back
    // latest registration first, as the pointer checks show. A form listed twice in one entry
    // returns that entry twice.
    void equalNamesLaterRegistrationFirst() {
        TParametrosSistema c;
        TParametro* first = c.AddParam("G1", "X", "frmA", "first");
        c.AddParam("G1", "b", "frmA", "lower b");
        TParametro* second = c.AddFlagParam("G2", "X", "frmA", "second");
        c.AddParam("G1", "A", "frmA, frmA", "twice");
        const QList<TParametro*> list = c.ParamsOfForm("frmA");
        QStringList names;
        for (const TParametro* p : list)
            names << p->Param;
        QCOMPARE(names, QStringList({"X", "X", "b", "A", "A"}));
        QCOMPARE(list.at(0), second);
        QCOMPARE(list.at(1), first);
    }

    // List values are split on '|', each piece is trimmed, and empty pieces are dropped: "  A |
    // B||  C " gives A, B, C.
    void listValuesTrimmed() {
        TParametrosSistema c;
        const TParametro* p = c.AddListParam("G", "L", "f", "d", "  A | B||  C ");
        QCOMPARE(p->Valores, QStringList({"A", "B", "C"}));
    }

    // Both a seven-field row beginning with X and a two-field row beginning with T make LoadTable
    // throw QvError.
    void malformedTableRefused() {
        TParametrosSistema c;
        QVERIFY_THROWS_EXCEPTION(QvError, c.LoadTable("X\tG\tN\tf\td\t\t\n"));
        QVERIFY_THROWS_EXCEPTION(QvError, c.LoadTable("T\tG\n"));
    }
};

// QTEST_GUILESS_MAIN is enough here because these tests create no widgets.
QTEST_GUILESS_MAIN(TestParamCatalogue)
#include "tst_paramcatalogue.moc"
