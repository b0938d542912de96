/*
 * Company-choice dialog with a painted picture, a fixed-choice combo box and two buttons. Entrar
 * ends it with 1, and Cancelar, Esc or closing ends it with 2. Choose builds a dialog on the
 * stack, fills and preselects the combo, centres it on the primary screen and runs it modally. It
 * returns the result and writes the final combo index back through `selected`.
 * InstallDatabaseSelectionDialog registers Choose with TZVKConnection as its selection dialog.
 */
#include "kit/uSelecionarBanco.h"

#include "core/uZVKConnection.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Logical size of the picture; the label is fixed to it and drawPicture draws in these
// coordinates.
constexpr int pictureWidth = 280;
constexpr int pictureHeight = 85;

// A stack of database discs before a row of shoe boxes on a blue band: drawn here, so the
// window needs no picture file.
QPixmap drawPicture(qreal ratio) {
    // The backing pixmap is scaled by the device ratio while painting stays in logical units: at
    // ratio 2 it is 560 by 170 pixels, drawn as 280 by 85.
    QPixmap pixmap(QSize(pictureWidth, pictureHeight) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, pictureWidth, pictureHeight);
    band.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    band.setColorAt(1, QColor(0x3a, 0x86, 0xc8));
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, pictureWidth, pictureHeight), 8, 8);
    painter.fillPath(rounded, band);

    painter.setPen(QPen(QColor(0xe8, 0xf1, 0xfa), 2));
    painter.setBrush(QColor(0x5f, 0xa8, 0xe0));
    // Discs are drawn bottom first (tops at 50, 34, then 18) so each higher disc's outlines paint
    // over the one below. Each disc is a body rectangle, then its lower ellipse, then its upper
    // ellipse on top.
    for (int disc = 2; disc >= 0; --disc) {
        const qreal top = 18 + disc * 16;
        painter.drawRect(QRectF(22, top + 6, 50, 14));
        painter.drawEllipse(QRectF(22, top + 14, 50, 12));
        painter.drawEllipse(QRectF(22, top, 50, 12));
    }
    painter.setBrush(QColor(0xf2, 0xc1, 0x4e));
    painter.setPen(QPen(QColor(0x8a, 0x5a, 0x12), 1.5));
    // Three boxes at x 92, 122 and 152, each 26 wide with a 4-pixel gap.
    for (int box = 0; box < 3; ++box)
        painter.drawRect(QRectF(92 + box * 30, 46, 26, 20));
    painter.setPen(QColor(Qt::white));
    QFont title = painter.font();
    title.setBold(true);
    title.setPixelSize(22);
    painter.setFont(title);
    painter.drawText(QRectF(92, 10, 180, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvel"));
    return pixmap;
}

} // namespace

TfrmSelecionarBanco::TfrmSelecionarBanco(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSelecionarBanco"));
    setWindowTitle(QStringLiteral("Selecionar empresa"));
    setModal(true);

    imgLogo_ = new QLabel(this);
    imgLogo_->setObjectName(QStringLiteral("imgLogo"));
    imgLogo_->setFixedSize(pictureWidth, pictureHeight);
    // The picture is drawn for the dialog's current device ratio.
    imgLogo_->setPixmap(drawPicture(devicePixelRatioF()));

    auto* label = new QLabel(QStringLiteral("Selecione uma empresa"), this);
    label->setObjectName(QStringLiteral("lblSelecione"));

    cbSelecionarEmpresa_ = new QComboBox(this);
    cbSelecionarEmpresa_->setObjectName(QStringLiteral("cbSelecionarEmpresa"));
    cbSelecionarEmpresa_->setEditable(false);
    cbSelecionarEmpresa_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbSelecionarEmpresa_->setMinimumContentsLength(20);

    btnEntrar_ = new QPushButton(QStringLiteral("Entrar"), this);
    btnEntrar_->setObjectName(QStringLiteral("btnEntrar"));
    // Entrar is the default button, so Enter anywhere in the dialog, including in the combo box,
    // presses it.
    btnEntrar_->setDefault(true);
    btnEntrar_->setAutoDefault(true);
    btnCancelar_ = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar_->setObjectName(QStringLiteral("btnCancelar"));
    // Cancelar never becomes the default, even with focus, so Enter keeps choosing Entrar.
    btnCancelar_->setAutoDefault(false);
    // The results are the fixed codes 1 and 2 that Choose and its callers check.
    connect(btnEntrar_, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancelar_, &QPushButton::clicked, this, [this] { done(2); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnEntrar_);
    buttons->addWidget(btnCancelar_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(imgLogo_, 0, Qt::AlignHCenter);
    layout->addWidget(label);
    layout->addWidget(cbSelecionarEmpresa_);
    layout->addLayout(buttons);
    // 297 by 177 is the window's size; a larger font grows it rather than clipping a caption.
    setMinimumSize(297, 177);
    resize(sizeHint().expandedTo(QSize(297, 177)));
    // The combo box takes focus so the arrow keys change the choice at once.
    cbSelecionarEmpresa_->setFocus();
}

void TfrmSelecionarBanco::reject() {
    // Esc and the close button cancel, as "Cancelar" does.
    done(2);
}

int TfrmSelecionarBanco::Choose(const QStringList& descriptions, int& selected) {
    TfrmSelecionarBanco dialog;
    dialog.cbSelecionarEmpresa()->addItems(descriptions);
    // An out-of-range `selected`, such as -1, leaves the combo's own default choice.
    if (selected >= 0 && selected < descriptions.size())
        dialog.cbSelecionarEmpresa()->setCurrentIndex(selected);
    // Centring is skipped when there is no primary screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    const int result = dialog.exec();
    // `selected` is updated even on cancel; with an empty list it becomes -1.
    selected = dialog.cbSelecionarEmpresa()->currentIndex();
    // Any result other than 1 is reported as 2.
    return result == 1 ? 1 : 2;
}

// Call once before a connection needs the choice; a later call replaces the registered function.
void InstallDatabaseSelectionDialog() {
    TZVKConnection::SetSelectionDialog(&TfrmSelecionarBanco::Choose);
}
