/*
 * Checks a set of text routines through data rows that each pin one edge case. They are space
 * collapsing and list splitting, zero padding and digit filtering, three degrees of accent
 * removal, and single-line output. They also cover Windows-1252 encoding both ways, plus MD5 hex
 * and Base64 taken over that encoding. The accent rows compare all three accent functions side by
 * side, so one row shows how each treats the same character.
 */
#include "utils/Encodings.h"
#include "utils/TextRoutines.h"
#include "utils/Win1252.h"

#include <QtTest>

class TestTextRoutines : public QObject {
    Q_OBJECT

private slots:
    void collapseSpaces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Runs of spaces become one space, and blanks and control characters are trimmed from both
        // ends.
        QTest::newRow("runs and ends") << QStringLiteral("  a   b  ") << QStringLiteral("a b");
        QTest::newRow("control characters trimmed at the ends")
            << QStringLiteral("\t\r\n a b\n") << QStringLiteral("a b");
        // Inside the text only spaces collapse; tabs are kept as they are.
        QTest::newRow("inner tabs stay") << QStringLiteral("a\t\t b") << QStringLiteral("a\t\t b");
        QTest::newRow("no-break space is not blank")
            << QStringLiteral("\u00A0a") << QStringLiteral("\u00A0a");
        QTest::newRow("empty") << QString() << QString();
    }
    void collapseSpaces() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(CollapseSpaces(text), expected);
    }

    // Items are appended after whatever the list already holds, which is why each result starts
    // with "kept".
    void splitToList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Items are trimmed and an empty item between delimiters is kept, but a trailing delimiter
        // adds no final empty item.
        QTest::newRow("items trimmed, empty item kept")
            << QStringLiteral("a; b;;c") << QStringList{"a", "b", "", "c"};
        QTest::newRow("trailing delimiter adds nothing") << QStringLiteral("a;") << QStringList{"a"};
        QTest::newRow("empty text") << QString() << QStringList{};
        QTest::newRow("lone delimiter") << QStringLiteral(";") << QStringList{""};
        QTest::newRow("leading delimiter") << QStringLiteral(";a") << QStringList{"", "a"};
        // The blank first item trims to "", while the trailing " x " trims to "x".
        QTest::newRow("blank item") << QStringLiteral(" ; x ") << QStringList{"", "x"};
    }
    void splitToList() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QStringList list{QStringLiteral("kept")};
        SplitToList(text, QLatin1Char(';'), list);
        QCOMPARE(list, QStringList{QStringLiteral("kept")} + expected);
    }

    void padAndDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("padded");
        QTest::addColumn<QString>("digits");
        // Padding only lengthens: "123" at width 6 becomes "000123", and text already at or past
        // the width is returned as it is.
        QTest::newRow("short") << QStringLiteral("123") << 6 << QStringLiteral("000123")
                               << QStringLiteral("123");
        QTest::newRow("longer than width")
            << QStringLiteral("1234567") << 6 << QStringLiteral("1234567") << QStringLiteral("1234567");
        QTest::newRow("exact width") << QStringLiteral("12-34") << 5 << QStringLiteral("12-34")
                                     << QStringLiteral("1234");
        QTest::newRow("empty") << QString() << 3 << QStringLiteral("000") << QString();
        // DigitsOnly keeps ASCII digits only, so the Arabic-Indic three is dropped; width 0 leaves
        // the text unpadded.
        QTest::newRow("only punctuation and other scripts")
            << QStringLiteral("a.b/٣") << 0 << QStringLiteral("a.b/٣") << QString();
    }
    void padAndDigits() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, padded);
        QFETCH(QString, digits);
        QCOMPARE(PadLeftZeros(text, width), padded);
        QCOMPARE(DigitsOnly(text), digits);
    }

    void accents_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("removeAccents");
        QTest::addColumn<QString>("removeAccentsWide");
        QTest::addColumn<QString>("toPlainAscii");
        // RemoveAccents also rewrites signs (nº to no, § to Par., º to o) and drops the acute
        // sign. RemoveAccentsWide only maps table letters. ToPlainAscii maps table letters and
        // turns each other non-ASCII character into a space.
        QTest::newRow("signs") << QStringLiteral("Ação nº 5 § 2º ´") << QStringLiteral("Acao no 5 Par. 2o ")
                               << QStringLiteral("Acao nº 5 § 2º ´") << QStringLiteral("Acao n  5   2   ");
        QTest::newRow("every letter of the table")
            << QStringLiteral("áâãàÁÂÃÀéêÉÊíÍóõôÓÕÔúüÚÜçÇ") << QStringLiteral("aaaaAAAAeeEEiIoooOOOuuUUcC")
            << QStringLiteral("aaaaAAAAeeEEiIoooOOOuuUUcC") << QStringLiteral("aaaaAAAAeeEEiIoooOOOuuUUcC");
        QTest::newRow("degree and ordinals") << QStringLiteral("10° 1ª") << QStringLiteral("10o 1a")
                                             << QStringLiteral("10° 1ª") << QStringLiteral("10  1 ");
        // Letters outside the table survive the first two functions but become spaces in
        // ToPlainAscii.
        QTest::newRow("letters outside the table") << QStringLiteral("è ñ ö") << QStringLiteral("è ñ ö")
                                                   << QStringLiteral("è ñ ö") << QStringLiteral("     ");
        QTest::newRow("in code page, not Latin-1") << QStringLiteral("€ Œ") << QStringLiteral("€ Œ")
                                                   << QStringLiteral("€ Œ") << QStringLiteral("   ");
        // Characters outside Windows-1252 become "?" in RemoveAccentsWide and ToPlainAscii.
        // RemoveAccents keeps them, while ó, being in the table, becomes o in all three.
        QTest::newRow("outside the code page") << QStringLiteral("Łódź") << QStringLiteral("Łodź")
                                               << QStringLiteral("?od?") << QStringLiteral("?od?");
        // DEL is ASCII but still becomes a space in ToPlainAscii.
        QTest::newRow("delete character") << QStringLiteral("a\x7F") << QStringLiteral("a\x7F")
                                          << QStringLiteral("a\x7F") << QStringLiteral("a ");
        QTest::newRow("empty") << QString() << QString() << QString() << QString();
    }
    void accents() {
        QFETCH(QString, text);
        QFETCH(QString, removeAccents);
        QFETCH(QString, removeAccentsWide);
        QFETCH(QString, toPlainAscii);
        QCOMPARE(RemoveAccents(text), removeAccents);
        QCOMPARE(RemoveAccentsWide(text), removeAccentsWide);
        QCOMPARE(ToPlainAscii(text), toPlainAscii);
    }

    void toSingleLineAscii_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Leading blanks are trimmed and inner runs collapse, but a final line break leaves one
        // trailing space.
        QTest::newRow("windows line breaks")
            << QStringLiteral("  Linha 1\r\nLinha  2\r\n") << QStringLiteral("Linha 1 Linha 2 ");
        QTest::newRow("line feeds alone")
            << QStringLiteral("Linha 1\nLinha 2\n\n") << QStringLiteral("Linha 1 Linha 2 ");
        QTest::newRow("blank lines collapse") << QStringLiteral("a\r\n\r\n\r\nb") << QStringLiteral("a b");
        QTest::newRow("tabs dropped") << QStringLiteral("a\tb") << QStringLiteral("ab");
        // Signs and accents follow RemoveAccents, while è, being outside the table, becomes a
        // space.
        QTest::newRow("accents and signs")
            << QStringLiteral("Produção nº 3 § 1º\r\nè") << QStringLiteral("Producao no 3 Par. 1o  ");
        QTest::newRow("outside the code page") << QStringLiteral("ő") << QStringLiteral("?");
        // Text with only spaces reduces to empty rather than to one space.
        QTest::newRow("only spaces") << QStringLiteral("   ") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void toSingleLineAscii() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ToSingleLineAscii(text), expected);
    }

    // Each byte decodes to exactly one character, and encoding gives back all 256 bytes unchanged.
    void win1252RoundTripsEveryByte() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = FromWin1252(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(ToWin1252(text), all);
    }

    void win1252Characters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("latin-1 letters") << QStringLiteral("Ação") << QByteArray("A\xE7\xE3o");
        QTest::newRow("euro and quotes") << QStringLiteral("€“”") << QByteArray("\x80\x93\x94");
        // A character that Windows-1252 cannot represent becomes one "?" byte.
        QTest::newRow("unrepresentable") << QStringLiteral("aőb") << QByteArray("a?b");
        // The emoji takes two UTF-16 units but yields a single "?".
        QTest::newRow("surrogate pair is one character")
            << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
        // U+0080 has no byte of its own, because byte 0x80 encodes the euro sign, as the "euro and
        // quotes" row shows.
        QTest::newRow("C1 control without a glyph") << QStringLiteral("\u0080") << QByteArray("?");
    }
    void win1252Characters() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToWin1252(text), bytes);
    }

    void digests_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QString>("base64");
        // Empty text gives the MD5 of zero bytes and an empty Base64 string.
        QTest::newRow("empty") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")
                               << QString();
        QTest::newRow("rfc 1321 abc")
            << QStringLiteral("abc") << QStringLiteral("900150983cd24fb0d6963f7d28e17f72")
            << QStringLiteral("YWJj");
        // Both digests are taken over the four bytes "A\xE7\xE3o" from the latin-1 row, not over
        // UTF-8.
        QTest::newRow("windows-1252 bytes")
            << QStringLiteral("Ação") << QStringLiteral("daf4aafc372034ac811a65ef08fb86e0")
            << QStringLiteral("Qefjbw==");
        // 100 bytes make 33 full groups of three, each "xxx" giving "eHh4", and one leftover "x"
        // giving "eA==", for 136 characters with no line break inserted.
        QTest::newRow("long text stays on one line")
            << QString(100, QLatin1Char('x'))
            << QString::fromLatin1(
                   QCryptographicHash::hash(QByteArray(100, 'x'), QCryptographicHash::Md5).toHex())
            << QStringLiteral("eHh4").repeated(33) + QStringLiteral("eA==");
    }
    void digests() {
        QFETCH(QString, text);
        QFETCH(QString, md5);
        QFETCH(QString, base64);
        QCOMPARE(Md5Hex(text), md5);
        QCOMPARE(Base64Encode(text), base64);
    }
};

QTEST_GUILESS_MAIN(TestTextRoutines)
#include "tst_textroutines.moc"
