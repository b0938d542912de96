#pragma once

#include "lot/ScanResult.h"

#include <QByteArray>
#include <QObject>
#include <memory>

class QAudioSink;
class QBuffer;
class QLabel;
class QWidget;

// What the station shows and sounds for each read, for an operator a few metres away: a short
// tone per outcome (accepted; already in this lot; written off; cancelled; invalid or unknown)
// generated in memory, and a full-width banner with the outcome in its colour and large type.
// Without an audio device the tones are silently skipped.
class LotSignals : public QObject {
    Q_OBJECT

public:
    LotSignals(bool sounds, int volumePercent, QObject* parent = nullptr);
    ~LotSignals() override;

    // 16-bit mono PCM at `sampleRate` of the outcome's tone; empty for NotLogged.
    static QByteArray Tone(ScanStatus status, int sampleRate);

    // The banner for the window, shown under the barcode field; owned by `parent`.
    QLabel* CreateBanner(QWidget* parent);
    QLabel* banner() const { return banner_; }

    // One read: the banner shows it (replacing the previous one), and its tone plays.
    void Show(const QString& text, const ScanResult& result);
    // Whether the last Show started a tone (false when sounds are off or there is no device).
    bool lastPlayed() const { return lastPlayed_; }

private:
    bool play(ScanStatus status);

    bool sounds_;
    double volume_;
    QLabel* banner_ = nullptr;
    std::unique_ptr<QAudioSink> sink_;
    QBuffer* buffer_ = nullptr;
    bool lastPlayed_ = false;
};
