/*
 * Checks DisplayFormat's mask-driven text for doubles, exact scaled integers, date-times and
 * values of each field type, with the locale passed in so that separators come from it and not
 * from the system. Number cases cover zero padding, grouping, rounding, quoted literals and the
 * positive;negative;zero mask sections; date cases cover how "mm" is read, the "nn" minute code,
 * am/pm and upper-case codes.
 */
#include "data/DisplayFormat.h"

#include <QtTest>

class TestDisplayFormat : public QObject {
    Q_OBJECT

private slots:
    // With the pt_BR locale, "." groups thousands and "," separates decimals. 2.675 with "0.00"
    // must give 2,68, rounding half away from zero even though the nearest double is just below
    // 2.675. -0.001 rounds to 0,00 with no sign, and 999.999 carries into a new group as 1.000,00.
    void numberMasks_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lot number padded") << "pt_BR" << 7.0 << "0000" << "0007";
        QTest::newRow("padding never cuts") << "pt_BR" << 12345.0 << "0000" << "12345";
        QTest::newRow("grouped integer") << "pt_BR" << 1234567.0 << "#,###,##0" << "1.234.567";
        QTest::newRow("grouped zero keeps one digit") << "pt_BR" << 0.0 << "#,###,##0" << "0";
        QTest::newRow("money") << "pt_BR" << 1234.5 << "###,##0.00" << "1.234,50";
        QTest::newRow("money below one") << "pt_BR" << 0.5 << "###,##0.00" << "0,50";
        QTest::newRow("negative money") << "pt_BR" << -1234.5 << "###,##0.00" << "-1.234,50";
        QTest::newRow("three decimals") << "pt_BR" << 2.0005 << "#,##0.000" << "2,001";
        QTest::newRow("half away from zero") << "pt_BR" << 2.675 << "0.00" << "2,68";
        QTest::newRow("negative rounding to zero") << "pt_BR" << -0.001 << "0.00" << "0,00";
        QTest::newRow("optional decimals") << "pt_BR" << 1.5 << "0.##" << "1,5";
        QTest::newRow("rounding carries") << "pt_BR" << 999.999 << "#,##0.00" << "1.000,00";
        QTest::newRow("C locale separators") << "C" << 1234.5 << "###,##0.00" << "1,234.50";
        QTest::newRow("literal text") << "pt_BR" << 12.0 << "'R$ '0.00" << "R$ 12,00";
        // With sections, the second applies to negatives and shows the value without its sign, so
        // -3 gives (3); a third section gives the text for zero.
        QTest::newRow("negative section") << "pt_BR" << -3.0 << "0;(0)" << "(3)";
        QTest::newRow("zero section") << "pt_BR" << 0.0 << "0;-0;'zero'" << "zero";
        // With an empty mask, up to 15 significant digits are used, with the locale's decimal
        // separator and no grouping.
        QTest::newRow("no mask: 15 digits, no grouping") << "pt_BR" << 1234.25 << "" << "1234,25";
    }

    void numberMasks() {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(DisplayFormat::formatNumber(value, mask, QLocale(locale)), expected);
    }

    // The value is an integer plus a scale: 123456789012345678 with scale 2 keeps all 18 digits,
    // more than a double holds exactly. -150 with scale 2 and no mask drops the trailing zero,
    // giving -1,5.
    void exactDecimalsUseEveryDigit() {
        const QLocale br(QStringLiteral("pt_BR"));
        QCOMPARE(DisplayFormat::formatDecimal(123456789012345678LL, 2, QStringLiteral("#,##0.00"), br),
                 QStringLiteral("1.234.567.890.123.456,78"));
        QCOMPARE(DisplayFormat::formatDecimal(-150, 2, QString(), br), QStringLiteral("-1,5"));
        QCOMPARE(DisplayFormat::formatDecimal(4000000000123LL, 0, QString(), br), QStringLiteral("4000000000123"));
    }

    void dateMasks_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date") << "dd/mm/yyyy" << "05/03/2024";
        // "mm" right after an hour code means minutes; elsewhere it means the month.
        QTest::newRow("mm after hh is minutes") << "dd/mm/yyyy hh:mm" << "05/03/2024 14:07";
        QTest::newRow("nn is minutes") << "hh:nn:ss" << "14:07:09";
        QTest::newRow("short parts") << "d/m/yy h:n" << "5/3/24 14:7";
        QTest::newRow("milliseconds") << "ss.zzz" << "09.045";
        QTest::newRow("quoted text copied") << "'dia' dd" << "dia 05";
        QTest::newRow("twelve-hour clock") << "h:nn am/pm" << "2:07 pm";
        QTest::newRow("upper-case letters") << "DD/MM/YYYY" << "05/03/2024";
    }

    void dateMasks() {
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        // Milliseconds of 45 let "zzz" show zero padding as 045, and hour 14 gives 2 pm on the
        // twelve-hour clock.
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
        QCOMPARE(DisplayFormat::formatDateTime(when, mask, QLocale(QStringLiteral("pt_BR"))), expected);
    }

    void defaultTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        // A null value gives empty text even with a mask. A date-time at midnight shows only the
        // date. A boolean mask "Sim;Não" picks the first text for true, and a blob shows "(BLOB)".
        QTest::newRow("null") << QVariant() << int(FieldType::Integer) << "0000" << "";
        QTest::newRow("integer") << QVariant(1234) << int(FieldType::Integer) << "" << "1234";
        QTest::newRow("integer through a mask") << QVariant(7) << int(FieldType::Integer) << "0000" << "0007";
        QTest::newRow("date-time at midnight") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << int(FieldType::DateTime) << "" << "05/03/2024";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 1, 2))) << int(FieldType::DateTime) << "" << "05/03/2024 08:01:02";
        QTest::newRow("date") << QVariant(QDate(2024, 12, 31)) << int(FieldType::Date) << "" << "31/12/2024";
        QTest::newRow("boolean with texts") << QVariant(true) << int(FieldType::Boolean) << "Sim;Não" << "Sim";
        QTest::newRow("blob") << QVariant(QByteArray("x")) << int(FieldType::Blob) << "" << "(BLOB)";
        QTest::newRow("text unchanged") << QVariant(QStringLiteral("Ação")) << int(FieldType::String) << "" << "Ação";
    }

    void defaultTexts() {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(DisplayFormat::format(value, FieldType(type), 0, mask, QLocale(QStringLiteral("pt_BR"))), expected);
    }
};

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
