/*
 * Tests CgcCpfValido, formataCGCCPF, desFormataCGCCPF and des, which validate, mask and strip CPF
 * and CNPJ text, including alphanumeric CNPJs. The anonymous-namespace helpers restate the
 * published check-digit rules and the digits-only behaviour independently of the code under test.
 * Table rows pin specific cases, and seeded random loops compare the functions with those
 * references over thousands of inputs. Each _data function feeds the slot of the same name through
 * QFETCH. The fixed seeds make any random failure repeat on the next run.
 */
#include "utils/CpfCnpj.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The CPF rule as the tax authority publishes it (weights 10..2, then 11..2 over ten digits, a
// remainder below 2 giving 0), to check the suite's shorter form against.
QString officialCpf(const QString& base9) {
    // Weights start at one more than the digit count, so nine digits get 10..2 and ten get 11..2.
    // For base 123456789 the sum is 210, remainder 1, giving 0. Then 1234567890 sums to 255,
    // remainder 2, giving 9, so the result is 12345678909.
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

// Today's rules for text without an alphanumeric CNPJ, written out plainly: only the digits
// count. Inputs of digits, mask characters and spaces must keep giving exactly these results.
QString referenceDigits(const QString& text) {
    QString d;
    // Only ASCII 0 to 9 are kept. Other Unicode digits, letters, mask characters and spaces are
    // all dropped, so empty or digitless text gives an empty string.
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    }
    return d;
}

QString referenceFormat(const QString& text) {
    const QString d = referenceDigits(text);
    // Only exactly 11 or 14 digits get a mask. Any other count comes back as bare digits, matching
    // the 10-, 12- and 15-digit rows of formataCGCCPF_data.
    if (d.size() == 11)
        return d.left(3) + '.' + d.mid(3, 3) + '.' + d.mid(6, 3) + '-' + d.mid(9);
    if (d.size() == 14)
        return d.left(2) + '.' + d.mid(2, 3) + '.' + d.mid(5, 3) + '/' + d.mid(8, 4) + '-' + d.mid(12);
    return d;
}

// The CNPJ check digit as the revenue service publishes it: weights 2..9 from the right, then
// again from 2; a remainder of 0 or 1 gives 0; each character worth its ASCII code minus 48.
int officialCnpjDigit(const QString& base) {
    static const int Weights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // The offset aligns the weights to the right end. Twelve characters use Weights[1..12] (5..2,
    // then 9..2) and thirteen use all of them. For 112223330001 the sum is 102, remainder 3, digit
    // 8. Appending it, 1122233300018 sums to 120, remainder 10, digit 1, giving 11222333000181.
    const int offset = 13 - int(base.size());
    int sum = 0;
    // Subtracting 48 from the Latin-1 code makes '0'..'9' worth 0..9 and upper-case letters worth
    // 17 upward, so letters must arrive upper case.
    for (int i = 0; i < base.size(); ++i)
        sum += (base.at(i).toLatin1() - 48) * Weights[offset + i];
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// Built on referenceDigits, it never accepts letters. The random loop that compares against it
// generates no letters.
bool referenceValid(const QString& text) {
    const QString d = referenceDigits(text);
    if (d.size() == 11)
        return d == officialCpf(d.left(9));
    if (d.size() == 14) {
        QString e = d.left(12);
        e += QString::number(officialCnpjDigit(e));
        e += QString::number(officialCnpjDigit(e));
        return d == e;
    }
    return false;
}

// The second check digit is computed over thirteen characters, which is why officialCnpjDigit
// accepts either length.
QString withCheckDigits(const QString& base12) {
    QString e = base12;
    e += QString::number(officialCnpjDigit(e));
    e += QString::number(officialCnpjDigit(e));
    return e;
}

// Inserts the CNPJ mask by position, without checking the length or content of its argument.
QString masked(const QString& cnpj) {
    return cnpj.left(2) + '.' + cnpj.mid(2, 3) + '.' + cnpj.mid(5, 3) + '/' + cnpj.mid(8, 4) + '-' + cnpj.mid(12);
}

// des gets a writable copy because it changes its argument in place and returns that pointer, as
// the des slot checks. The QByteArray is read from the returned pointer up to its first NUL.
QByteArray desOf(const QString& text) {
    std::string buffer = text.toLatin1().toStdString();
    return QByteArray(::des(buffer.data()));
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
        // With only digits counting, the word and spaces are ignored and this reads as
        // 12345678909.
        QTest::newRow("CPF with words and spaces") << QStringLiteral("CPF 123 456 789 09") << true;
        QTest::newRow("CPF wrong check digits") << QStringLiteral("123.456.789-00") << false;
        QTest::newRow("CPF second check digit wrong") << QStringLiteral("123.456.789-08") << false;
        QTest::newRow("another CPF") << QStringLiteral("529.982.247-25") << true;
        QTest::newRow("CNPJ with mask") << QStringLiteral("11.222.333/0001-81") << true;
        QTest::newRow("CNPJ digits only") << QStringLiteral("11222333000181") << true;
        QTest::newRow("CNPJ wrong check digit") << QStringLiteral("11.222.333/0001-82") << false;
        QTest::newRow("CNPJ with first check digit 0") << QStringLiteral("11.222.338/0001-04") << true;
        // Repeated-digit rows are expected to pass exactly when their check digits agree with the
        // rule. The repeated-ones CNPJ fails because its first check digit works out to 8, not 1.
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
        // Twelve digits is neither length, so a valid CPF followed by an extra digit is refused
        // rather than read from its first eleven.
        QTest::newRow("valid CPF followed by more digits") << QStringLiteral("123456789091") << false;
        // The three non-ASCII digits are skipped, leaving the eleven ASCII digits of a valid CPF.
        QTest::newRow("non-ASCII digits do not count") << QStringLiteral("١٢٣12345678909") << true;
        // Alphanumeric CNPJs.
        QTest::newRow("alphanumeric, masked") << QStringLiteral("12.ABC.345/01DE-35") << true;
        QTest::newRow("alphanumeric, bare") << QStringLiteral("12ABC34501DE35") << true;
        QTest::newRow("alphanumeric, lower case") << QStringLiteral("12.abc.345/01de-35") << true;
        // Spaces may appear anywhere and case may be mixed, but mask characters must sit where the
        // mask puts them, as the out-of-place row below shows.
        QTest::newRow("alphanumeric, spaces") << QStringLiteral(" 12 ABC 345 01DE 35 ") << true;
        QTest::newRow("alphanumeric, mask and spaces") << QStringLiteral("12. ABC. 345 /01De - 35") << true;
        QTest::newRow("alphanumeric, wrong first check digit") << QStringLiteral("12.ABC.345/01DE-45") << false;
        QTest::newRow("alphanumeric, wrong second check digit") << QStringLiteral("12.ABC.345/01DE-36") << false;
        // Letters are allowed only in the first twelve places, so a letter in either check digit
        // is refused.
        QTest::newRow("alphanumeric, letter for a check digit") << QStringLiteral("12.ABC.345/01DE-3A") << false;
        QTest::newRow("alphanumeric, letters only in check digits") << QStringLiteral("12ABC34501DEAB") << false;
        QTest::newRow("alphanumeric, 13 characters") << QStringLiteral("12ABC34501DE3") << false;
        QTest::newRow("alphanumeric, 15 characters") << QStringLiteral("12ABC34501DE351") << false;
        // Any character outside digits, letters, mask and space makes an alphanumeric CNPJ
        // invalid. This includes an accented letter, and such characters are not simply dropped.
        QTest::newRow("alphanumeric, another character") << QStringLiteral("12.ABC.345/01DE-35!") << false;
        QTest::newRow("alphanumeric, accented letter") << QStringLiteral("12.ÁBC.345/01DE-35") << false;
        QTest::newRow("alphanumeric, mask out of place") << QStringLiteral("12A.BC.345/01DE-35") << false;
        // The base holds no digits at all. The check digits come from withCheckDigits, so the row
        // stays correct if the base is changed.
        QTest::newRow("alphanumeric, all letters") << QStringLiteral("AB.CDE.FGH/IJKL-") + withCheckDigits("ABCDEFGHIJKL").right(2) << true;
        QTest::newRow("words before a CPF") << QStringLiteral("CPF 12345678909") << true;
        QTest::newRow("words before a CNPJ") << QStringLiteral("CNPJ 11.222.333/0001-81") << true;
    }
    void cgcCpfValido() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(CgcCpfValido(text), valid);
    }

    // Every CPF the official rule builds is valid, and no other check digits are.
    void cpfRuleMatchesTheOfficialOne() {
        // The fixed seed makes the 2000 cases identical on every run. Bases are zero-padded to
        // nine digits, so small values also test leading zeros.
        QRandomGenerator random(20240229);
        for (int i = 0; i < 2000; ++i) {
            const QString base =
                QStringLiteral("%1").arg(random.bounded(1000000000), 9, 10, QLatin1Char('0'));
            const QString good = officialCpf(base);
            QVERIFY2(CgcCpfValido(good), qPrintable(good));
            // The wrong pair is the correct one plus 1..99, modulo 100, so it can never equal it.
            // For a correct 09 the wrong pair falls in 10..99 or 00..08.
            const QString bad =
                base + QStringLiteral("%1").arg((good.right(2).toInt() + 1 + random.bounded(99)) % 100, 2, 10,
                                                QLatin1Char('0'));
            QVERIFY2(!CgcCpfValido(bad), qPrintable(bad));
        }
    }

    // An alphanumeric CNPJ that the published rule completes is valid, formats with its mask
    // and strips back to itself; any other pair of check digits is refused.
    void alphanumericCnpjRuleMatchesTheOfficialOne() {
        QRandomGenerator random(20260701);
        const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        for (int i = 0; i < 2000; ++i) {
            QString base;
            for (int k = 0; k < 12; ++k)
                base += alphabet.at(random.bounded(int(alphabet.size())));
            // A base of only digits would be an ordinary CNPJ, so overwriting one random position
            // with Z guarantees at least one letter.
            if (base.contains(QRegularExpression("^[0-9]+$")))
                base[random.bounded(12)] = QLatin1Char('Z');
            const QString good = withCheckDigits(base);
            QVERIFY2(CgcCpfValido(good), qPrintable(good));
            // The lower-case, masked form must validate as well.
            QVERIFY2(CgcCpfValido(masked(good).toLower()), qPrintable(good));
            // formataCGCCPF is expected to upper-case letters while masking.
            QCOMPARE(::formataCGCCPF(good.toLower()), masked(good));
            QCOMPARE(::desFormataCGCCPF(masked(good)), good);
            // des also strips the mask and upper-cases, giving the bare upper-case bytes.
            QCOMPARE(desOf(masked(good)), good.toLatin1());
            const int wrong = (good.right(2).toInt() + 1 + random.bounded(99)) % 100;
            const QString bad = base + QStringLiteral("%1").arg(wrong, 2, 10, QLatin1Char('0'));
            QVERIFY2(!CgcCpfValido(bad), qPrintable(bad));
        }
    }

    // Text of digits, mask characters and spaces gives exactly what it always gave.
    void numericInputsKeepTheirResults() {
        QRandomGenerator random(5511);
        // Indices 10 to 13 are the three mask characters and space; the first ten are digits.
        const QString alphabet = QStringLiteral("0123456789./- ");
        for (int i = 0; i < 20000; ++i) {
            QString text;
            // Lengths 0 to 23 cover the empty string and both sides of the 11- and 14-digit
            // counts.
            const int length = random.bounded(24);
            for (int k = 0; k < length; ++k) {
                // Mostly digits, so that the lengths of CPFs and CNPJs come up often.
                text += random.bounded(4) == 0 ? alphabet.at(10 + random.bounded(4))
                                               : alphabet.at(random.bounded(10));
            }
            // Random digits rarely carry correct check digits. So every third input with exactly
            // 11 or 14 digits is replaced by a bare valid CPF or a masked valid CNPJ, which
            // exercises the true result of CgcCpfValido.
            if (i % 3 == 0) { // a valid number now and then
                const QString d = referenceDigits(text);
                if (d.size() == 11)
                    text = officialCpf(d.left(9));
                else if (d.size() == 14)
                    text = masked(withCheckDigits(d.left(12)));
            }
            // For text without letters, all four functions must agree with the digits-only
            // reference.
            QCOMPARE(::desFormataCGCCPF(text), referenceDigits(text));
            QCOMPARE(::formataCGCCPF(text), referenceFormat(text));
            QCOMPARE(CgcCpfValido(text), referenceValid(text));
            QCOMPARE(desOf(text), referenceDigits(text).toLatin1());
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
        // Ten digits fits neither mask, so the parentheses, space and hyphen are removed and the
        // digits come back bare.
        QTest::newRow("10 digits: bare") << QStringLiteral("(11) 5555-1234") << QStringLiteral("1155551234");
        QTest::newRow("12 digits: bare")
            << QStringLiteral("11.222.333/0001") << QStringLiteral("112223330001");
        QTest::newRow("15 digits: bare")
            << QStringLiteral("112223330001810") << QStringLiteral("112223330001810");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("alphanumeric, bare") << QStringLiteral("12ABC34501DE35")
                                            << QStringLiteral("12.ABC.345/01DE-35");
        QTest::newRow("alphanumeric, lower case with spaces")
            << QStringLiteral(" 12 abc 345 01de 35") << QStringLiteral("12.ABC.345/01DE-35");
        // Masking depends only on shape, not on whether the check digits are right.
        QTest::newRow("alphanumeric, wrong check digits still masked")
            << QStringLiteral("12abc34501de00") << QStringLiteral("12.ABC.345/01DE-00");
        // Text that is not a well-formed alphanumeric CNPJ falls back to digits only. Here
        // 1,2,3,4,5,0,1,3 gives the eight digits 12345013, and eight digits get no mask.
        QTest::newRow("letter in a check digit: digits only")
            << QStringLiteral("12.ABC.345/01DE-3A") << QStringLiteral("12345013");
        QTest::newRow("13 characters: digits only") << QStringLiteral("12ABC34501DE3") << QStringLiteral("12345013");
        QTest::newRow("words before a CPF") << QStringLiteral("CPF 123.456.789-09")
                                            << QStringLiteral("123.456.789-09");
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
        // The ordinal sign and the accented letters are dropped like any other non-digit.
        QTest::newRow("letters and accents") << QStringLiteral("nº 12 ação 3") << QStringLiteral("123");
        QTest::newRow("no digits") << QStringLiteral("abc-./") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("alphanumeric, masked") << QStringLiteral("12.ABC.345/01DE-35")
                                              << QStringLiteral("12ABC34501DE35");
        QTest::newRow("alphanumeric, lower case") << QStringLiteral("12.abc.345/01de-35")
                                                  << QStringLiteral("12ABC34501DE35");
        // Fifteen characters cannot form an alphanumeric CNPJ, so letters and mask are dropped,
        // leaving 1234501351.
        QTest::newRow("alphanumeric, 15 characters: digits only")
            << QStringLiteral("12.ABC.345/01DE-351") << QStringLiteral("1234501351");
        QTest::newRow("words before a CPF") << QStringLiteral("CPF 123.456.789-09")
                                            << QStringLiteral("12345678909");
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
        // The literal is split so that the 2 is not read as part of the preceding hex escape.
        // Bytes above 0x7F must be dropped, not taken as digits.
        QTest::newRow("8-bit characters") << QByteArray("n\xBA 1\xE7"
                                                        "2")
                                          << QByteArray("12");
        QTest::newRow("no digits") << QByteArray("./-") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // Letters of an alphanumeric CNPJ are kept and upper-cased.
        QTest::newRow("alphanumeric CNPJ") << QByteArray("12.abc.345/01DE-35") << QByteArray("12ABC34501DE35");
        QTest::newRow("alphanumeric CNPJ, bare") << QByteArray("12abc34501de35") << QByteArray("12ABC34501DE35");
    }
    void des() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        // The explicit length of 6 keeps the embedded NUL and all five guard bytes, where the
        // one-argument constructor would stop at the NUL.
        QByteArray buffer = text + QByteArray("\0guard", 6); // bytes past the terminator stay
        char* p = buffer.data();
        // des must return the same pointer it was given.
        QCOMPARE(::des(p), p);
        QCOMPARE(QByteArray(p), expected);
        QCOMPARE(buffer.mid(text.size() + 1, 5), QByteArray("guard"));
    }
};

QTEST_GUILESS_MAIN(TestCpfCnpj)
#include "tst_cpfcnpj.moc"
