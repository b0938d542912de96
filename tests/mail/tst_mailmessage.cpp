// Building one e-mail: embedded images, header encoding and the checks on what a header may hold.
#include "mail/MailMessage.h"
#include "net/ESmtpError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestMailMessage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void embedImages_data();
    void embedImages();
    void encodedHeaderDecodesBack_data();
    void encodedHeaderDecodesBack();
    void plainAddresses_data();
    void plainAddresses();
    void lineBreaksRefused_data();
    void lineBreaksRefused();
    void unreadableAttachmentFailsTheMessage();

private:
    // Builds a path inside the temporary directory without creating anything there, so rows can
    // also name files that never exist, such as sumiu.png.
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Holds the image files shared by every row; by default QTemporaryDir deletes itself and its
    // contents when the test object is destroyed.
    QTemporaryDir dir_;
};

// Runs once before any test slot and creates the four files that the embedImages rows point at;
// the name with an ampersand is there to test HTML-escaped src values.
void TestMailMessage::initTestCase() {
    QVERIFY(dir_.isValid());
    for (const QString& name : {QStringLiteral("a.png"), QStringLiteral("b.jpg"), QStringLiteral("c&d.png"),
                                QStringLiteral("outro.png")}) {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The bytes are never inspected here; the rows only rely on these files being present on
        // disk.
        f.write("image bytes");
    }
}

// Each row gives the HTML, the set of paths the operator inserted, the HTML expected after
// rewriting, and the file names expected in the image list, in content-id order.
void TestMailMessage::embedImages_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QString>("expectedHtml");
    QTest::addColumn<QStringList>("expectedFiles");

    const QString a = file(QStringLiteral("a.png"));
    const QString b = file(QStringLiteral("b.jpg"));
    const QString amp = file(QStringLiteral("c&d.png"));
    const QString other = file(QStringLiteral("outro.png"));
    QTest::newRow("two inserted images numbered in order")
        << QStringLiteral("<p><img src=\"%1\" /> e <img src=\"%2\" /></p>").arg(a, b) << QStringList{a, b}
        << QStringLiteral("<p><img src=\"cid:000001\" /> e <img src=\"cid:000002\" /></p>")
        << QStringList{a, b};
    // The set collapses to one path, yet each img occurrence gets its own id and its own list
    // entry, so the same file appears twice.
    QTest::newRow("same image twice gets two ids")
        << QStringLiteral("<img src=\"%1\"><img src=\"%1\">").arg(a) << QStringList{a}
        << QStringLiteral("<img src=\"cid:000001\"><img src=\"cid:000002\">") << QStringList{a, a};
    QTest::newRow("web image stays a link")
        << QStringLiteral("<img src=\"https://example.test/logo.png\"><img src=\"%1\">").arg(a)
        << QStringList{a}
        << QStringLiteral("<img src=\"https://example.test/logo.png\"><img src=\"cid:000001\">")
        << QStringList{a};
    // Only paths in the inserted set are replaced; this local file exists but was not inserted, so
    // the tag is untouched and nothing is added to the list.
    QTest::newRow("local file the operator did not insert stays as it is")
        << QStringLiteral("<img src=\"%1\">").arg(other) << QStringList{a}
        << QStringLiteral("<img src=\"%1\">").arg(other) << QStringList{};
    // sumiu.png is never written in initTestCase, so the path is in the set but absent on disk;
    // the tag must stay as written and no image is listed.
    QTest::newRow("inserted file since deleted stays as it is")
        << QStringLiteral("<img src=\"%1\">").arg(file(QStringLiteral("sumiu.png")))
        << QStringList{file(QStringLiteral("sumiu.png"))}
        << QStringLiteral("<img src=\"%1\">").arg(file(QStringLiteral("sumiu.png"))) << QStringList{};
    QTest::newRow("file URL and escaped ampersand")
        << QStringLiteral("<img src=\"%1\"><img src=\"%2\">")
               .arg(QUrl::fromLocalFile(a).toString(),
                    QString(amp).replace(QLatin1String("&"), QLatin1String("&amp;")))
        << QStringList{a, amp} << QStringLiteral("<img src=\"cid:000001\"><img src=\"cid:000002\">")
        << QStringList{a, amp};
    // A src= that is not inside an img tag is plain text and must not be rewritten.
    QTest::newRow("src outside an image is text")
        << QStringLiteral("<p>src=\"%1\"</p>").arg(a) << QStringList{a}
        << QStringLiteral("<p>src=\"%1\"</p>").arg(a) << QStringList{};
}

void TestMailMessage::embedImages() {
    QFETCH(QString, html);
    QFETCH(QStringList, inserted);
    QFETCH(QString, expectedHtml);
    QFETCH(QStringList, expectedFiles);

    // The list is pre-filled with a stale entry so the test proves EmbedImages replaces the list
    // rather than appending to it; a kept entry would fail the id check at index 0.
    QList<TImagemAnexo> images{{QStringLiteral("999999"), QStringLiteral("left over")}};
    QCOMPARE(EmbedImages(html, QSet<QString>(inserted.begin(), inserted.end()), &images), expectedHtml);
    QStringList files;
    for (qsizetype i = 0; i < images.size(); ++i) {
        // Ids are 1-based, zero-padded to six decimal digits: index 0 gives "000001", index 11
        // gives "000012".
        QCOMPARE(images.at(i).contentId, QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        files << images.at(i).fileName;
    }
    QCOMPARE(files, expectedFiles);
}

void TestMailMessage::encodedHeaderDecodesBack_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QStringLiteral("Enviar Relatorio");
    QTest::newRow("accents") << QStringLiteral("Enviar Relatório de Produção");
    QTest::newRow("long with accents")
        << QStringLiteral("Relatório em Anexo: ação, coração, pé, não, çãõéíóú ").repeated(4);
    // The emoji is a UTF-16 surrogate pair and four bytes in UTF-8, so a word boundary placed by
    // byte count could split it.
    QTest::newRow("outside the basic plane") << QStringLiteral("Entrega 👟 confirmada");
}

void TestMailMessage::encodedHeaderDecodesBack() {
    QFETCH(QString, text);
    const QByteArray encoded = EncodeHeaderText(text);
    QString decoded;
    // Folded lines are separated by '\n'; trimming removes the continuation whitespace and any
    // '\r' before each line is checked.
    const QList<QByteArray> lines = encoded.split('\n');
    QByteArray utf8;
    for (QByteArray line : lines) {
        line = line.trimmed();
        // The existing comment explains the margin: each line needs ten characters of room within
        // 76. Lines starting with the 10-byte encoded-word prefix must end with the 2-byte suffix,
        // which is why the payload is mid(10, size - 12).
        QVERIFY2(line.size() + 10 <= 76, line.constData()); // room for "Subject: " on the first line
        if (line.startsWith("=?UTF-8?B?")) {
            QVERIFY(line.endsWith("?="));
            // Every word must hold whole characters on its own.
            const QByteArray word = QByteArray::fromBase64(line.mid(10, line.size() - 12));
            // Decoding invalid UTF-8 produces replacement characters, so the bytes only survive
            // the round trip when the word ends on a character boundary.
            QCOMPARE(QString::fromUtf8(word).toUtf8(), word);
            utf8 += word;
        } else {
            // Lines that are not encoded words are taken as raw text, which lets short ASCII input
            // pass without being encoded.
            utf8 += line;
        }
    }
    // The concatenated bytes must equal the input exactly, so nothing may be added or lost between
    // encoded words.
    QCOMPARE(QString::fromUtf8(utf8), text);
    // Every byte of the encoded output must be 7-bit ASCII.
    for (const char c : encoded)
        QVERIFY(uchar(c) < 0x80);
}

// Only a bare local@domain counts as plain: exactly one @, no blanks, no query part, no leading
// dash and no display name.
void TestMailMessage::plainAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("plain");
    QTest::newRow("ordinary") << QStringLiteral("compras@calcados.com.br") << true;
    QTest::newRow("plus and dots") << QStringLiteral("joao.silva+nf@loja.test") << true;
    QTest::newRow("no at sign") << QStringLiteral("compras.calcados.com.br") << false;
    QTest::newRow("two at signs") << QStringLiteral("a@b@c.test") << false;
    QTest::newRow("blank inside") << QStringLiteral("a b@c.test") << false;
    QTest::newRow("mailto header") << QStringLiteral("a@c.test?bcc=x@y.test") << false;
    QTest::newRow("leading dash") << QStringLiteral("--attach=/etc/passwd@x.test") << false;
    QTest::newRow("display name") << QStringLiteral("Joao <a@c.test>") << false;
}

void TestMailMessage::plainAddresses() {
    QFETCH(QString, address);
    QFETCH(bool, plain);
    QCOMPARE(IsPlainAddress(address), plain);
}

// Each row puts a CR or LF in one field; field is the Portuguese field name that the error text
// must quote.
void TestMailMessage::lineBreaksRefused_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("field");
    QTest::newRow("subject with line feed")
        << QStringLiteral("Oi\nBcc: x@y.test") << QStringLiteral("a@b.test") << QStringLiteral("Assunto");
    QTest::newRow("subject with carriage return")
        << QStringLiteral("Oi\r") << QStringLiteral("a@b.test") << QStringLiteral("Assunto");
    QTest::newRow("recipient with line feed")
        << QStringLiteral("Oi") << QStringLiteral("a@b.test\nBcc: x@y.test")
        << QStringLiteral("Destinatário");
}

void TestMailMessage::lineBreaksRefused() {
    QFETCH(QString, subject);
    QFETCH(QString, to);
    QFETCH(QString, field);
    // Only the sender, recipient and subject are set, so the refusal can only come from the
    // line-break check and not from other missing data.
    MailMessageData data;
    data.fromAddress = QStringLiteral("loja@quorvel.test");
    data.to = to;
    data.subject = subject;
    try {
        BuildMailMessage(data);
        QFAIL("the message should have been refused");
    } catch (const ESmtpError& error) {
        // Input is the reason for bad field content; an unreadable attachment is reported with
        // Message instead, as the last test checks.
        QCOMPARE(error.reason(), ESmtpError::Reason::Input);
        QCOMPARE(error.text(),
                 QStringLiteral("O campo %1 não pode conter quebras de linha nem caracteres de controle.")
                     .arg(field));
    }
}

void TestMailMessage::unreadableAttachmentFailsTheMessage() {
    MailMessageData data;
    data.fromAddress = QStringLiteral("loja@quorvel.test");
    data.to = QStringLiteral("a@b.test");
    data.subject = QStringLiteral("Oi");
    // This file is never created, so building must throw, and the error text must name the file.
    data.attachmentPath = file(QStringLiteral("nao-existe.pdf"));
    try {
        BuildMailMessage(data);
        QFAIL("the message should have failed");
    } catch (const ESmtpError& error) {
        QCOMPARE(error.reason(), ESmtpError::Reason::Message);
        QVERIFY2(error.text().contains(QStringLiteral("nao-existe.pdf")), qPrintable(error.text()));
    }
}

QTEST_GUILESS_MAIN(TestMailMessage)
#include "tst_mailmessage.moc"
