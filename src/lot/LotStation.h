#pragma once

#include "lot/StationSettings.h"

#include <QObject>

class TLoteCxUnitData;

// The shop-floor side of the lot window, switched on by [Estacao] of Parametros.ini: the
// journal of unsaved changes and its restore at start-up. With the section absent it does
// nothing.
class LotStation : public QObject {
    Q_OBJECT

public:
    LotStation(TLoteCxUnitData& data, const StationSettings& settings, QObject* parent = nullptr);

    const StationSettings& settings() const { return settings_; }

    // When the journal holds unsaved work: asks whether to restore it (which lot, how many
    // boxes, since when, bytes lost at a damaged end); Yes rebuilds the lot and tells what came
    // back, No puts the journal aside. Runs once, when the window is first shown.
    void OfferJournalRestore();

private:
    TLoteCxUnitData& data_;
    StationSettings settings_;
    bool restoreOffered_ = false;
};
