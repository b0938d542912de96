#include "utils/CpfCnpj.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The CPF rule as the tax authority publishes it (weights 10..2, then 11..2 over ten digits, a
// remainder below 2 giving 0), to check the suite's shorter form against.
QString officialCpf(const QString& base9) {
    auto checkDigit = [](const QString& digits) {
        int sum = 0;
        int weight = int(digits.size()) + 1;
        for (const QChar c : digits)
            sum += c.digitValue() * weight--;
        const int r = sum % 11;
        return r < 2 ? 0 : 11 - r;
    };
    QString d = base9;
    d += QString::number(checkDigit(d));
    d += QString::number(checkDigit(d));
    return d;
}

} // namespace

class TestCpfCnpj : public QObject {
    Q_OBJECT

private slots:
    void cgcCpfValido_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("CPF with mask, first remainder 10") << QStringLiteral("123.456.789-09") << true;
        QTest::newRow("CPF digits only") << QStringLiteral("12345678909") << true;
        QTest::newRow("CPF with words and spaces") << QStringLiteral("CPF 123 456 789 09") << true;
        QTest::newRow("CPF wrong check digits") << QStringLiteral("123.456.789-00") << false;
        QTest::newRow("CPF second check digit wrong") << QStringLiteral("123.456.789-08") << false;
        QTest::newRow("another CPF") << QStringLiteral("529.982.247-25") << true;
        QTest::newRow("CNPJ with mask") << QStringLiteral("11.222.333/0001-81") << true;
        QTest::newRow("CNPJ digits only") << QStringLiteral("11222333000181") << true;
        QTest::newRow("CNPJ wrong check digit") << QStringLiteral("11.222.333/0001-82") << false;
        QTest::newRow("CNPJ with first check digit 0") << QStringLiteral("11.222.338/0001-04") << true;
        QTest::newRow("repeated ones as CPF") << QStringLiteral("111.111.111-11") << true;
        QTest::newRow("repeated zeros as CPF") << QStringLiteral("000.000.000-00") << true;
        QTest::newRow("repeated zeros as CNPJ") << QStringLiteral("00.000.000/0000-00") << true;
        QTest::newRow("repeated ones as CNPJ") << QStringLiteral("11.111.111/1111-11") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no digits") << QStringLiteral("abc./-") << false;
        QTest::newRow("8 digits") << QStringLiteral("12345678") << false;
        QTest::newRow("9 digits") << QStringLiteral("123456789") << false;
        QTest::newRow("10 digits") << QStringLiteral("1234567890") << false;
        QTest::newRow("12 digits") << QStringLiteral("112223330001") << false;
        QTest::newRow("13 digits") << QStringLiteral("1122233300018") << false;
        QTest::newRow("15 digits") << QStringLiteral("112223330001810") << false;
        QTest::newRow("valid CPF followed by more digits") << QStringLiteral("123456789091") << false;
        QTest::newRow("non-ASCII digits do not count") << QStringLiteral("١٢٣12345678909") << true;
    }
    void cgcCpfValido() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(CgcCpfValido(text), valid);
    }

    // Every CPF the official rule builds is valid, and no other check digits are.
    void cpfRuleMatchesTheOfficialOne() {
        QRandomGenerator random(20240229);
        for (int i = 0; i < 2000; ++i) {
            const QString base =
                QStringLiteral("%1").arg(random.bounded(1000000000), 9, 10, QLatin1Char('0'));
            const QString good = officialCpf(base);
            QVERIFY2(CgcCpfValido(good), qPrintable(good));
            const QString bad =
                base + QStringLiteral("%1").arg((good.right(2).toInt() + 1 + random.bounded(99)) % 100, 2, 10,
                                                QLatin1Char('0'));
            QVERIFY2(!CgcCpfValido(bad), qPrintable(bad));
        }
    }

    void formataCGCCPF_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("11 digits") << QStringLiteral("12345678909") << QStringLiteral("123.456.789-09");
        QTest::newRow("14 digits") << QStringLiteral("11222333000181")
                                   << QStringLiteral("11.222.333/0001-81");
        QTest::newRow("11 digits, other punctuation")
            << QStringLiteral("123.456.789.09") << QStringLiteral("123.456.789-09");
        QTest::newRow("11 digits, wrong check digits")
            << QStringLiteral("12345678900") << QStringLiteral("123.456.789-00");
        QTest::newRow("already formatted CNPJ")
            << QStringLiteral("11.222.333/0001-81") << QStringLiteral("11.222.333/0001-81");
        QTest::newRow("10 digits: bare") << QStringLiteral("(11) 5555-1234") << QStringLiteral("1155551234");
        QTest::newRow("12 digits: bare")
            << QStringLiteral("11.222.333/0001") << QStringLiteral("112223330001");
        QTest::newRow("15 digits: bare")
            << QStringLiteral("112223330001810") << QStringLiteral("112223330001810");
        QTest::newRow("empty") << QString() << QString();
    }
    void formataCGCCPF() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::formataCGCCPF(text), expected);
    }

    void desFormataCGCCPF_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CNPJ mask") << QStringLiteral("11.222.333/0001-81")
                                   << QStringLiteral("11222333000181");
        QTest::newRow("letters and accents") << QStringLiteral("nº 12 ação 3") << QStringLiteral("123");
        QTest::newRow("no digits") << QStringLiteral("abc-./") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void desFormataCGCCPF() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::desFormataCGCCPF(text), expected);
    }

    void des_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("CPF mask") << QByteArray("123.456.789-09") << QByteArray("12345678909");
        QTest::newRow("8-bit characters") << QByteArray("n\xBA 1\xE7"
                                                        "2")
                                          << QByteArray("12");
        QTest::newRow("no digits") << QByteArray("./-") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void des() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QByteArray buffer = text + QByteArray("\0guard", 6); // bytes past the terminator stay
        char* p = buffer.data();
        QCOMPARE(::des(p), p);
        QCOMPARE(QByteArray(p), expected);
        QCOMPARE(buffer.mid(text.size() + 1, 5), QByteArray("guard"));
    }
};

QTEST_GUILESS_MAIN(TestCpfCnpj)
#include "tst_cpfcnpj.moc"
