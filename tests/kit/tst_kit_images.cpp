// Image lists, their pictures, the pixel rules and the picture rules of the kit's buttons.

#include "kit/ActionPictures.h"
#include "kit/PictureRules.h"
#include "kit/StandardImages.h"
#include "kit/uMDBackgroundPanel.h"
#include "kit/uMDButton.h"
#include "kit/uMDImageList.h"
#include "kit/uMDSpeedButton.h"

#include <QIcon>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A w by h ARGB32 image of a single colour.
QImage solid(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QImage argb(const QImage& image) {
    // Puts both sides of a pixel comparison in the same format.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage shownPicture(const QAbstractButton& button, QIcon::Mode mode, QSize size = {16, 16}) {
    // Renders the button's icon at scale 1.0 in the given mode, as a 16 by 16 image unless another
    // size is given.
    return argb(button.icon().pixmap(size, 1.0, mode).toImage());
}

bool hasVisiblePixel(const QImage& image) {
    // True as soon as any pixel has an alpha above 0.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

class TstKitImages : public QObject {
    Q_OBJECT

private slots:
    void standardListOrder();
    void previewListOrder();
    void everyPictureWithoutIconTheme();
    void buttonActionRules_data();
    void buttonActionRules();
    void disabledButtonPicture_data();
    void disabledButtonPicture();
    void speedButtonKeepsPictureWhenDisabled();
    void grayedPicture_data();
    void grayedPicture();
    void backgroundRules_data();
    void backgroundRules();
    void captureBackgroundCoversOwner();
};

void TstKitImages::standardListOrder() {
    // clang-format off
    const QStringList expected{
        "GRAVAR", "DESISTIR", "NOVO", "ALTERAR", "EXCLUIR", // 0
        "PESQUISAR", "IMPRIMIR", "FECHAR", "OK", "CANCELAR", // 5
        "ADD_GRID", "EXCLUIR_GRID", "ADD", "REMOVER", "MAPA", // 10
        "SENHA", "IMAGEM", "ALTERAR_GRID", "INTERNET", "EXPORTAR", // 15
        "GRAVAR_AUX", "ABRIR_JANELA", "DUPLICAR", "MARCAR_TODOS", "DESMARCAR_TODOS", // 20
        "LIMPAR", "CONFIG", "ATUALIZAR", "EXECUTAR", "ANTERIOR", // 25
        "PROXIMA", "ACIMA", "ABAIXO", "SUBSTITUIR", "SEGURANCA", // 30
        "ABRIR", "LOG", "ADICIONAR_TODOS", "IMPORTAR", "EXCEL", // 35
        "REMOVER_TODOS", "MOVER_DIREITA", "MOVER_ESQUERDA", "MOVER_ACIMA", "MOVER_ABAIXO", // 40
        "VOLTAR", "CLASSIFICAR", "CALCULADORA", "EMAIL", "INTERNET_CONECTAR", // 45
        "INTERNET_ENVIAR", "BLOQUEAR", "DESBLOQUEAR", "FILTRO", "AGRUPAR", // 50
        "", "OK2", "FECHAR2", "INFO", "ANEXO", // 55
        "ZOOM" // 60
    };
    // clang-format on
    const TMDImageList& list = imPadrao();
    QStringList actual;
    // Each of the 61 entries must have a picture, an empty caption and disable contrast 0. The
    // trailing comments mark the index at which each row of five starts.
    for (const TMDImageItem& item : list.Images()) {
        actual << item.Action();
        QVERIFY2(!item.Image().isNull(), qPrintable(item.Action()));
        QCOMPARE(item.Caption(), QString());
        QCOMPARE(item.DisableContrast(), 0);
    }
    QCOMPARE(actual, expected);
    // Index 55 has no action name.
    QCOMPARE(list.item(55).Action(), QString());
    // The unnamed entry is reachable by position only.
    QCOMPARE(list.indexOfAction(QString()), -1);
    // Action lookup ignores case, so "ok2" finds "OK2" at 56.
    QCOMPARE(list.indexOfAction("ok2"), 56);
    QCOMPARE(list.Width(), 16);
    QCOMPARE(list.Height(), 16);
}

void TstKitImages::previewListOrder() {
    QStringList actual;
    for (const TMDImageItem& item : imPreview().Images()) {
        actual << item.Action();
        QVERIFY2(!item.Image().isNull(), qPrintable(item.Action()));
    }
    QCOMPARE(actual, QStringList({"ZOOM IN", "LAST", "NEXT", "PRIOR", "FIRST", "ZOOM OUT", "PROCURAR"}));
}

void TstKitImages::everyPictureWithoutIconTheme() {
    // A workstation with no icon theme at all: every picture must still be there, drawn by us,
    // and each entry must show something of its own.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The icon theme settings are saved here and put back at the end, because they are global to
    // the application.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    const QString theme = QIcon::themeName();
    const QString fallbackTheme = QIcon::fallbackThemeName();
    QIcon::setThemeSearchPaths({empty.path()});
    QIcon::setFallbackSearchPaths({empty.path()});
    QIcon::setThemeName("qv-no-such-theme");
    QIcon::setFallbackThemeName("qv-no-such-theme");
    // Shows that no theme icon can be found, so every picture must come from the kit itself.
    QVERIFY(QIcon::fromTheme("document-save").isNull());

    // Both fill functions fill fresh lists, not the shared imPadrao and imPreview.
    for (auto fill : {&FillStandardImages, &FillPreviewImages}) {
        TMDImageList list;
        fill(list);
        QSet<QByteArray> seen;
        for (const TMDImageItem& item : list.Images()) {
            const QImage& image = item.Image();
            QVERIFY2(!image.isNull(), qPrintable(item.Action()));
            QCOMPARE(image.size(), QSize(16, 16));
            QVERIFY2(hasVisiblePixel(image), qPrintable(item.Action()));
            const QImage picture = argb(image);
            // The raw ARGB bytes serve as a key: equal bytes mean two entries draw the same
            // picture.
            const QByteArray bytes(reinterpret_cast<const char*>(picture.constBits()),
                                   int(picture.sizeInBytes()));
            QVERIFY2(!seen.contains(bytes), qPrintable("same picture as another entry: " + item.Action()));
            seen.insert(bytes);
        }
    }
    // An action the kit does not know has no drawn picture.
    QVERIFY(PaintedActionPicture("NO SUCH ACTION").isNull());

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackSearchPaths(fallbackPaths);
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallbackTheme);
}

// Steps, in order: "list" (imPadrao), "nolist", "icon", "action:<name>", "index:<n>".
// Expected picture: an imPadrao index, -1 for none, -2 for the button's own Icon.
void TstKitImages::buttonActionRules_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("imageIndex");
    QTest::addColumn<int>("actionIndex");
    QTest::addColumn<int>("picture");

    // Each row gives the steps, then the expected Action(), ImageIndex(), ActionIndex() and
    // picture.
    QTest::newRow("lower-case action") << QStringList{"list", "action:gravar"} << "GRAVAR" << -1 << 0 << 0;
    // An action set before the list is resolved when the list arrives, so Imprimir becomes
    // IMPRIMIR at index 6.
    QTest::newRow("action read before the list")
        << QStringList{"action:Imprimir", "list"} << "IMPRIMIR" << -1 << 6 << 6;
    // Setting index 2 turns the action into NOVO, while ImageIndex reads -1 afterwards.
    QTest::newRow("index 2 turns into NOVO") << QStringList{"list", "index:2"} << "NOVO" << -1 << 2 << 2;
    QTest::newRow("index read before the list") << QStringList{"index:2", "list"} << "NOVO" << -1 << 2 << 2;
    QTest::newRow("action wins over an earlier index")
        << QStringList{"list", "index:3", "action:fechar"} << "FECHAR" << -1 << 7 << 7;
    QTest::newRow("unknown action kept as given")
        << QStringList{"list", "action:Voar"} << "Voar" << -1 << -1 << -1;
    QTest::newRow("unknown action, picture by index")
        << QStringList{"list", "index:55", "action:Voar"} << "Voar" << 55 << -1 << 55;
    QTest::newRow("index below -1") << QStringList{"list", "index:-7"} << "" << -1 << -1 << -1;
    // Index 99 is kept as ImageIndex but shows no picture, because the list has no such entry.
    QTest::newRow("index beyond the list") << QStringList{"list", "index:99"} << "" << 99 << -1 << -1;
    // Without a list, the action stays as typed, in lower case.
    QTest::newRow("action without a list") << QStringList{"action:gravar"} << "gravar" << -1 << -1 << -1;
    QTest::newRow("empty action") << QStringList{"list", "action:gravar", "action:"} << "" << -1 << -1 << -1;
    // Removing the list keeps the action's name but drops its index and picture.
    QTest::newRow("list taken away") << QStringList{"list", "action:gravar", "nolist"} << "GRAVAR" << -1 << -1
                                     << -1;
    QTest::newRow("own icon without a list")
        << QStringList{"icon", "action:gravar"} << "gravar" << -1 << -1 << -2;
    QTest::newRow("own icon ignored with a list")
        << QStringList{"icon", "list", "action:Voar"} << "Voar" << -1 << -1 << -1;
}

void TstKitImages::buttonActionRules() {
    QFETCH(QStringList, steps);
    QFETCH(QString, action);
    QFETCH(int, imageIndex);
    QFETCH(int, actionIndex);
    QFETCH(int, picture);

    const QImage ownIcon = solid(16, 16, qRgb(10, 200, 30));
    // The caption never sets the action: rows without an action step expect "".
    TMDButton button(" &Gravar [F4]");
    for (const QString& step : steps) {
        if (step == "list")
            button.setImageList(&imPadrao());
        else if (step == "nolist")
            button.setImageList(nullptr);
        else if (step == "icon")
            button.setIcon(ownIcon);
        else if (step.startsWith("action:"))
            button.setAction(step.mid(7));
        else if (step.startsWith("index:"))
            button.setImageIndex(step.mid(6).toInt());
    }

    QCOMPARE(button.Action(), action);
    QCOMPARE(button.ImageIndex(), imageIndex);
    QCOMPARE(button.ActionIndex(), actionIndex);
    if (picture == -1) {
        QVERIFY(button.icon().isNull());
    } else {
        // The list picture is converted to ARGB32 so it compares with the rendered icon.
        const QImage expected = picture == -2 ? ownIcon : argb(imPadrao().item(picture).Image());
        QCOMPARE(shownPicture(button, QIcon::Normal), expected);
    }
}

void TstKitImages::disabledButtonPicture_data() {
    QTest::addColumn<int>("disableContrast");
    QTest::addColumn<bool>("byAction");
    QTest::addColumn<QRgb>("expected");

    // Source pixel (30, 60, 91): grey = 181 / 3 = 60.
    QTest::newRow("action picture, contrast 0: grey, not lightened") << 0 << true << qRgb(60, 60, 60);
    // The grey of 60 is lightened by 50% to 90; with contrast 400 it would be 300, which is capped
    // at 255.
    QTest::newRow("action picture, contrast 50") << 50 << true << qRgb(90, 90, 90);
    QTest::newRow("action picture, contrast 400: capped") << 400 << true << qRgb(255, 255, 255);
    // A picture chosen by index is not greyed when the button is disabled.
    QTest::newRow("picture by index stays as it is") << 50 << false << qRgb(30, 60, 91);
}

void TstKitImages::disabledButtonPicture() {
    QFETCH(int, disableContrast);
    QFETCH(bool, byAction);
    QFETCH(QRgb, expected);

    TMDImageList list;
    list.setWidth(4);
    list.setHeight(4);
    const QImage source = solid(4, 4, qRgb(30, 60, 91));
    // The entry is named GRAVAR only when it is reached by action; otherwise it is unnamed and
    // reached as index 0.
    list.add(byAction ? "GRAVAR" : "", source, {}, disableContrast);

    TMDButton button;
    button.setImageList(&list);
    if (byAction)
        button.setAction("Gravar");
    else
        button.setImageIndex(0);
    button.setEnabled(false);

    // Even on a disabled button, Normal mode shows the source, while Disabled mode shows the grey.
    QCOMPARE(shownPicture(button, QIcon::Normal, {4, 4}), source);
    QCOMPARE(shownPicture(button, QIcon::Disabled, {4, 4}), solid(4, 4, expected));
    // Because the button is disabled, the picture it currently shows is the grey one.
    QCOMPARE(button.currentPicture(), solid(4, 4, expected));
}

void TstKitImages::speedButtonKeepsPictureWhenDisabled() {
    const QImage picture = solid(8, 8, qRgb(200, 20, 20));
    TMDSpeedButton button;
    button.setIcon(picture);
    button.setEnabled(false);
    // A disabled speed button shows its picture unchanged.
    QCOMPARE(shownPicture(button, QIcon::Disabled, {8, 8}), picture);
}

void TstKitImages::grayedPicture_data() {
    QTest::addColumn<QRgb>("source");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<QRgb>("expected");

    // (10 + 11 + 13) / 3 is 11.33, truncated to 11.
    QTest::newRow("integer mean truncates") << qRgb(10, 11, 13) << 0 << qRgb(11, 11, 11);
    // (90 + 30 + 60) / 3 is 60, and 10% lighter gives 66.
    QTest::newRow("lightened by percent") << qRgb(90, 30, 60) << 10 << qRgb(66, 66, 66);
    // 50 lightened by 1% is 50.5, which rounds up to 51, while 49 gives 49.49, which rounds down.
    QTest::newRow("half rounds up") << qRgb(50, 50, 50) << 1 << qRgb(51, 51, 51);
    QTest::newRow("below half rounds down") << qRgb(49, 49, 49) << 1 << qRgb(49, 49, 49);
    // 200 lightened by 50% is 300, which is capped at 255.
    QTest::newRow("capped at 255") << qRgb(200, 200, 200) << 50 << qRgb(255, 255, 255);
    QTest::newRow("black stays black") << qRgb(0, 0, 0) << 100 << qRgb(0, 0, 0);
    // Alpha is kept as it was; the grey comes from the colour channels alone, so a fully
    // transparent red still becomes 255 / 3 = 85.
    QTest::newRow("transparency kept") << qRgba(30, 60, 90, 128) << 0 << qRgba(60, 60, 60, 128);
    QTest::newRow("fully transparent pixel") << qRgba(255, 0, 0, 0) << 0 << qRgba(85, 85, 85, 0);
}

void TstKitImages::grayedPicture() {
    QFETCH(QRgb, source);
    QFETCH(int, contrast);
    QFETCH(QRgb, expected);

    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(source);
    const QImage grey = GrayedPicture(image, contrast);
    QCOMPARE(grey.size(), image.size());
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            QCOMPARE(grey.pixel(x, y), expected);
}

void TstKitImages::backgroundRules_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("expected");

    // The expected values fit brightness as a percentage and contrast as moving away from 127. For
    // example, 120 brightened by 10% is 132, which is 5 above 127, and contrast 100 adds 5 more to
    // give 137.
    QTest::newRow("nothing asked") << 77 << 0 << 0 << 77;
    QTest::newRow("brighter") << 100 << 10 << 0 << 110;
    QTest::newRow("brighter, capped") << 250 << 10 << 0 << 255;
    QTest::newRow("darker") << 100 << -25 << 0 << 75;
    // 200 is 73 above 127; half of that is 36.5, which rounds up to 37, giving 237. 50 is 77
    // below, so it moves down by 39 to 11.
    QTest::newRow("contrast above the middle, half rounds up") << 200 << 0 << 50 << 237;
    QTest::newRow("contrast below the middle, half rounds up") << 50 << 0 << 50 << 11;
    QTest::newRow("127 counts as below the middle") << 127 << 0 << 100 << 127;
    QTest::newRow("128 counts as above the middle") << 128 << 0 << 100 << 129;
    QTest::newRow("contrast floor at 0") << 10 << 0 << 100 << 0;
    QTest::newRow("contrast cap at 255") << 250 << 0 << 100 << 255;
    // 100 brightened by 20% is 120, which is 7 below 127; half of 7 rounds up to 4, giving 116.
    QTest::newRow("brightness first, then contrast") << 100 << 20 << 50 << 116;
    QTest::newRow("brightness pushes across the middle") << 120 << 10 << 100 << 137;
}

void TstKitImages::backgroundRules() {
    QFETCH(int, channel);
    QFETCH(int, brightness);
    QFETCH(int, contrast);
    QFETCH(int, expected);

    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(qRgb(channel, channel, channel));
    const QImage adjusted = AdjustBackground(image, brightness, contrast);
    QCOMPARE(adjusted.pixel(1, 1), qRgb(expected, expected, expected));
    // Each channel on its own: red, green and blue must not mix.
    image.fill(qRgb(channel, 0, 255));
    const QRgb mixed = AdjustBackground(image, brightness, contrast).pixel(0, 0);
    QCOMPARE(qRed(mixed), expected);
    // The per-channel rules LightenChannel and ContrastChannel must give the same result as the
    // whole-image adjustment.
    QCOMPARE(qGreen(mixed), ContrastChannel(LightenChannel(0, brightness), contrast));
    QCOMPARE(qBlue(mixed), ContrastChannel(LightenChannel(255, brightness), contrast));
}

void TstKitImages::captureBackgroundCoversOwner() {
    QWidget owner;
    owner.resize(60, 40);
    QPalette palette = owner.palette();
    palette.setColor(QPalette::Window, QColor(100, 100, 100));
    owner.setPalette(palette);
    owner.setAutoFillBackground(true);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    TMDBackgroundPanel panel(&owner);
    // Brightness 10 with no contrast turns the grey of 100 into 110 in the snapshot.
    panel.CaptureBackground(10, 0);
    QVERIFY(panel.isVisible());
    // The panel covers the owner's whole area.
    QCOMPARE(panel.geometry(), owner.rect());
    const QImage snapshot = argb(panel.snapshot());
    QCOMPARE(snapshot.pixel(5, 5), qRgb(110, 110, 110));

    // A second capture is of the window, not of the first snapshot.
    panel.CaptureBackground(10, 0);
    // It is still 110: brightening the first snapshot again would give 121.
    QCOMPARE(argb(panel.snapshot()).pixel(5, 5), qRgb(110, 110, 110));

    // The panel follows the owner when the owner is resized.
    owner.resize(90, 70);
    QCOMPARE(panel.geometry(), owner.rect());
}

QTEST_MAIN(TstKitImages)
#include "tst_kit_images.moc"
