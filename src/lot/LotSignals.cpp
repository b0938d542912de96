#include "lot/LotSignals.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QLabel>
#include <QMediaDevices>
#include <QWidget>
#include <QtEndian>
#include <cmath>

namespace {

constexpr int SampleRate = 22050;

struct Note {
    double hz; // 0: silence
    int ms;
};

// Each outcome its own pattern, told apart without looking: one bright blip for a box taken,
// two for a box already here, a falling pair for a written-off box, a long low tone for a
// cancelled one, a rough triple buzz for what is no box at all.
QList<Note> notesOf(ScanStatus status) {
    switch (status) {
    case ScanStatus::Accepted:
        return {{1568, 90}};
    case ScanStatus::AlreadyInLot:
        return {{880, 70}, {0, 60}, {880, 70}};
    case ScanStatus::WrittenOff:
        return {{988, 110}, {659, 160}};
    case ScanStatus::Cancelled:
        return {{330, 420}};
    case ScanStatus::Invalid:
    case ScanStatus::NotFound:
        return {{220, 80}, {0, 40}, {220, 80}, {0, 40}, {220, 80}};
    case ScanStatus::NotLogged:
        break;
    }
    return {};
}

QColor colourOf(ScanStatus status) {
    switch (status) {
    case ScanStatus::Accepted:
        return QColor(128, 255, 128);
    case ScanStatus::AlreadyInLot:
    case ScanStatus::WrittenOff:
        return QColor(255, 255, 0);
    case ScanStatus::Cancelled:
    case ScanStatus::Invalid:
    case ScanStatus::NotFound:
        return QColor(255, 128, 128);
    case ScanStatus::NotLogged:
        break;
    }
    return QColor(240, 240, 240);
}

} // namespace

LotSignals::LotSignals(bool sounds, int volumePercent, QObject* parent)
    : QObject(parent), sounds_(sounds), volume_(qBound(0, volumePercent, 100) / 100.0) {
    setObjectName(QStringLiteral("LotSignals"));
}

LotSignals::~LotSignals() {
    if (sink_)
        sink_->stop();
}

QByteArray LotSignals::Tone(ScanStatus status, int sampleRate) {
    QByteArray pcm;
    for (const Note& note : notesOf(status)) {
        const int samples = sampleRate * note.ms / 1000;
        const qsizetype start = pcm.size();
        pcm.resize(start + samples * 2);
        auto* out = reinterpret_cast<qint16*>(pcm.data() + start);
        const int fade = qMax(1, sampleRate / 200); // 5 ms in and out: no clicks
        for (int i = 0; i < samples; ++i) {
            double value = 0;
            if (note.hz > 0) {
                const double envelope = qMin(1.0, qMin(double(i), double(samples - 1 - i)) / fade);
                value = std::sin(2 * M_PI * note.hz * i / sampleRate) * envelope * 0.8;
            }
            out[i] = qToLittleEndian(qint16(value * 32767));
        }
    }
    return pcm;
}

QLabel* LotSignals::CreateBanner(QWidget* parent) {
    banner_ = new QLabel(parent);
    banner_->setObjectName(QStringLiteral("lbFaixa"));
    banner_->setAlignment(Qt::AlignCenter);
    banner_->setWordWrap(false);
    QFont font = banner_->font();
    // About 3 cm high on a 1366x768 screen of 15 inches: readable from 3 m.
    font.setPixelSize(44);
    font.setBold(true);
    banner_->setFont(font);
    banner_->setMinimumHeight(64);
    banner_->setAutoFillBackground(true);
    banner_->setFocusPolicy(Qt::NoFocus);
    Show(QString(), ScanResult{});
    return banner_;
}

void LotSignals::Show(const QString& text, const ScanResult& result) {
    if (banner_) {
        QString line;
        if (result.accepted())
            line = QStringLiteral("ACEITA  %1").arg(text.trimmed());
        else if (result.logged() || !result.message.isEmpty())
            line = QStringLiteral("%1  %2").arg(text.trimmed(), result.message);
        banner_->setText(line);
        // A new palette travels to every child and repaints; most reads keep the colour.
        const QColor colour = colourOf(result.status);
        if (banner_->palette().color(QPalette::Window) != colour ||
            banner_->palette().color(QPalette::WindowText) != QColor(Qt::black)) {
            QPalette palette = banner_->palette();
            palette.setColor(QPalette::Window, colour);
            palette.setColor(QPalette::WindowText, Qt::black);
            banner_->setPalette(palette);
        }
    }
    lastPlayed_ = result.logged() && play(result.status);
}

bool LotSignals::play(ScanStatus status) {
    if (!sounds_ || volume_ <= 0)
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    if (sink_)
        sink_->stop(); // a new read cuts the previous tone short
    sink_ = std::make_unique<QAudioSink>(device, format);
    sink_->setVolume(volume_);
    delete buffer_;
    buffer_ = new QBuffer(this);
    buffer_->setData(Tone(status, SampleRate));
    buffer_->open(QIODevice::ReadOnly);
    sink_->start(buffer_);
    return sink_->error() == QAudio::NoError;
}
