#pragma once

#include "lot/StationSettings.h"

#include <QObject>
#include <functional>

class LotSignals;
class QWidget;
class ScannerInputFilter;
struct ScanResult;
class TLoteCxUnitData;

// The shop-floor side of the lot window, switched on by [Estacao] of Parametros.ini: the
// journal of unsaved changes and its restore at start-up, the scanner filter and the command
// barcodes, the tones and the outcome banner, the live size matrix and the collector import.
// With the section absent it adds nothing to the window and changes nothing in it.
class LotStation : public QObject {
    Q_OBJECT

public:
    LotStation(TLoteCxUnitData& data, const StationSettings& settings, QObject* parent = nullptr);

    const StationSettings& settings() const { return settings_; }

    // The window's part: `pressKey` acts as a function key would, `scan` reads a code as if it
    // had been typed into the barcode field.
    void AttachWindow(QWidget* window, QWidget* barcodeField, std::function<void(int)> pressKey,
                      std::function<void(const QString&)> scan);
    ScannerInputFilter* scannerFilter() const { return filter_; }
    // The live size matrix panel for the window's middle band; nullptr when switched off.
    QWidget* CreateSizePanel(QWidget* parent);
    // The outcome banner for under the barcode field; nullptr when switched off.
    QWidget* CreateBanner(QWidget* parent);
    LotSignals* outcomeSignals() const { return signals_; }
    // The button that imports a collector's file; nullptr when switched off.
    QWidget* CreateCollectorButton(QWidget* parent);
    // Reads the file's codes into the open lot with a progress bar and cancel, then tells how
    // many were accepted and why the others were refused.
    void ImportCollectorFile(const QString& path);
    // Sound and banner for one read.
    void ShowOutcome(const QString& text, const ScanResult& result);

    // Every text read is offered here first. A command barcode (prefix and name) acts like its
    // key and returns true; anything else returns false and is scanned. Removing the last
    // accepted box asks for the same command a second time, with nothing read in between.
    bool HandleCommand(const QString& text);

    // When the journal holds unsaved work: asks whether to restore it (which lot, how many
    // boxes, since when, damaged lines skipped, bytes lost at a damaged end); Yes rebuilds the
    // lot and tells what came back (and the new number when another lot holds its number), No
    // puts the journal aside, no answer (the box closed, a shutdown) leaves it for the next
    // start. A journal that cannot be restored is put aside with a word saying where, unless
    // all it lost was a write cut short. Runs once, when the window is first shown.
    void OfferJournalRestore();

private:
    TLoteCxUnitData& data_;
    StationSettings settings_;
    bool restoreOffered_ = false;
    bool removalArmed_ = false;
    std::function<void(int)> pressKey_;
    ScannerInputFilter* filter_ = nullptr;
    LotSignals* signals_ = nullptr;
    QWidget* window_ = nullptr;
};
