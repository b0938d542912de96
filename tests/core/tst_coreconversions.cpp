// Amounts in words, rounding, account codes and the integer reading of the settings.
#include "core/Conversions.h"
#include "core/UGlobal.h"
#include "utils/QvError.h"

#include <QtTest>
#include <cmath>
#include <limits>

class TestCoreConversions : public QObject {
    Q_OBJECT

private slots:
    // In mode M, amounts are spelled with Real, Reais and Centavos, and each result starts with a
    // blank. Any other mode, lower-case m included, spells the number alone with a trailing blank
    // instead.
    void numberToWords_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");

        // The singular Real follows an amount whose last word is Um, as with 1001 and 1000001;
        // other amounts take Reais.
        QTest::newRow("1") << "M" << 1.0 << " Um Real";
        QTest::newRow("2") << "M" << 2.0 << " Dois Reais";
        QTest::newRow("21") << "M" << 21.0 << " Vinte e Um Reais";
        QTest::newRow("100") << "M" << 100.0 << " Cem Reais";
        QTest::newRow("111") << "M" << 111.0 << " Cento e Onze Reais";
        QTest::newRow("1000") << "M" << 1000.0 << " Um Mil Reais";
        QTest::newRow("1001") << "M" << 1001.0 << " Um Mil e Um Real";
        QTest::newRow("1200") << "M" << 1200.0 << " Um Mil e Duzentos Reais";
        QTest::newRow("1234.56") << "M" << 1234.56
                                 << " Um Mil Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos";
        // A round million reads "Milhão de Reais", while 1000001 joins its parts with e.
        QTest::newRow("1000000") << "M" << 1000000.0 << " Um Milhão de Reais";
        QTest::newRow("1000001") << "M" << 1000001.0 << " Um Milhão e Um Real";
        QTest::newRow("2500000.75") << "M" << 2500000.75
                                    << " Dois Milhões e Quinhentos Mil Reais e Setenta e Cinco Centavos";
        QTest::newRow("teens and ten") << "M" << 10.19 << " Dez Reais e Dezenove Centavos";
        QTest::newRow("one centavo") << "M" << 1.01 << " Um Real e Um Centavo";
        // 1e17 is the largest amount spelled here; from 1e18 on, NumberToWords refuses the amount
        // with ERangeError.
        QTest::newRow("largest group") << "M" << 1e17 << " Cem Quatrilhões de Reais";
        QTest::newRow("other mode 1200") << "" << 1200.0 << " Um Mil e Duzentos ";
        QTest::newRow("other mode 3") << "X" << 3.0 << " Três ";
        QTest::newRow("lower-case m is another mode") << "m" << 2.0 << " Dois ";
        // Below one real only the centavos are spelled.
        QTest::newRow("centavos only") << "M" << 0.5 << " Cinquenta Centavos";
        // Zero is spelled as Zero Reais; between zero and one real, only the centavos are spelled.
        QTest::newRow("zero") << "M" << 0.0 << " Zero Reais";
        // The amount is rounded to centavos first: 3.999 becomes 4.00, so no centavos are spelled.
        QTest::newRow("rounded to two decimals") << "M" << 3.999 << " Quatro Reais";
    }
    void numberToWords() {
        QFETCH(QString, mode);
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(TSistema::NumberToWords(mode, amount), words);
    }

    void numberToWordsRefused_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("range"); // ERangeError, else EConvertError
        // Negative amounts raise EConvertError. 1e18 and above, infinity and NaN raise ERangeError
        // with a non-empty text.
        QTest::newRow("negative") << -1.0 << false;
        QTest::newRow("negative centavos") << -0.5 << false;
        QTest::newRow("10^18") << 1e18 << true;
        QTest::newRow("far too large") << 1e30 << true;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true;
        QTest::newRow("not a number") << std::nan("") << true;
    }
    void numberToWordsRefused() {
        QFETCH(double, amount);
        QFETCH(bool, range);
        try {
            // The free function is tested here; numberToWords tests TSistema::NumberToWords.
            NumberToWords(QStringLiteral("M"), amount);
            QFAIL("spelled an amount it must refuse");
        } catch (const ERangeError& error) {
            QVERIFY2(range, qPrintable(error.text()));
            QVERIFY(!error.text().isEmpty());
        } catch (const EConvertError& error) {
            QVERIFY2(!range, qPrintable(error.text()));
        }
    }

    void rounding_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("halfAway");
        QTest::addColumn<double>("amount");

        // Both functions round halves away from zero: 2.345 gives 2.35 and -2.5 gives -3.
        QTest::newRow("2.345") << 2 << 2.345 << 2.35 << 2.35;
        QTest::newRow("-2.345") << 2 << -2.345 << -2.35 << -2.35;
        // The double nearest to 1.005 lies slightly below it, yet both functions must still give
        // 1.01.
        QTest::newRow("1.005 floating noise") << 2 << 1.005 << 1.01 << 1.01;
        QTest::newRow("half to integer") << 0 << 2.5 << 3.0 << 3.0;
        QTest::newRow("negative half to integer") << 0 << -2.5 << -3.0 << -3.0;
        QTest::newRow("below half") << 0 << 2.4999 << 2.0 << 2.0;
        QTest::newRow("whole value untouched") << 2 << 3.0 << 3.0 << 3.0;
        QTest::newRow("three decimals") << 3 << 1.0005 << 1.001 << 1.001;
    }
    void rounding() {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(double, halfAway);
        QFETCH(double, amount);
        QCOMPARE(TSistema::RoundHalfAway(decimals, value), halfAway);
        QCOMPARE(TSistema::RoundAmount(decimals, value), amount);
    }

    void formatAccountCode_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("formatted");

        QTest::newRow("full code") << "01010203"
                                   << "1234567"
                                   << "1.2.34.567";
        QTest::newRow("short code") << "01010203"
                                    << "123"
                                    << "1.2.3";
        QTest::newRow("segment cut to the rest") << "01010203"
                                                 << "12345"
                                                 << "1.2.34.5";
        // A code with non-digits, a format of ERRO, an empty format or any zero-length segment
        // leaves the code unchanged.
        QTest::newRow("not only digits") << "01010203"
                                         << "12A"
                                         << "12A";
        QTest::newRow("format ERRO") << "ERRO"
                                     << "1234"
                                     << "1234";
        QTest::newRow("zero segment") << "0100"
                                      << "1234"
                                      << "1234";
        QTest::newRow("empty format") << ""
                                      << "1234"
                                      << "1234";
        // A last character without a pair is ignored: 01020 gives segments of 1 and 2, so 123
        // becomes 1.23.
        QTest::newRow("odd last character ignored") << "01020"
                                                    << "123"
                                                    << "1.23";
    }
    void formatAccountCode() {
        QFETCH(QString, format);
        QFETCH(QString, code);
        QFETCH(QString, formatted);
        QCOMPARE(FormatAccountCode(format, code), formatted);
    }

    void parseInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");

        // ParseIntegerText accepts a sign, $ or 0x hexadecimal, and the whole int range. It
        // returns false for empty text, a trailing letter, an inner blank or a lone sign.
        QTest::newRow("plain") << "12" << true << 12;
        QTest::newRow("signs") << "-5" << true << -5;
        QTest::newRow("plus") << "+7" << true << 7;
        QTest::newRow("dollar hex") << "$1F" << true << 31;
        QTest::newRow("0x hex") << "0x10" << true << 16;
        QTest::newRow("smallest") << "-2147483648" << true << std::numeric_limits<int>::min();
        // 2147483648 is one past the largest int, so it fails even though -2147483648 passes.
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("trailing letter") << "12a" << false << 0;
        QTest::newRow("blank inside") << "1 2" << false << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
    }
    void parseInteger() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        int result = 0;
        // result is compared only when parsing succeeded; on failure its value is not checked.
        QCOMPARE(ParseIntegerText(text, &result), ok);
        if (ok)
            QCOMPARE(result, value);
    }
};

// Runs all the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCoreConversions)
#include "tst_coreconversions.moc"
