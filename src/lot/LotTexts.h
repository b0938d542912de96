#pragma once

#include <QList>
#include <QString>

struct SaveOutcome;

// The texts the lot window shows for what its data classes report, kept apart so the data
// classes never show anything themselves.
namespace LotTexts {

struct Notice {
    enum class Kind { Info, Warning };
    Kind kind;
    QString text;
};

QString NoLotOpen();
QString DescriptionRefused(const QString& character);
QString LotNumberDigitsOnly();
// A lot number as the screen shows it (0007).
QString LotNumberText(int lot);
// The save found the lot's number held by another lot and stored it with the next free one.
QString RenumberedAtSave(int from, int to);
// The boxes a save ends with, in the order they are shown.
QList<Notice> SaveNotices(const SaveOutcome& outcome);
// Shows the notices through the message-box service, one after the other.
void Show(const QList<Notice>& notices);

} // namespace LotTexts
