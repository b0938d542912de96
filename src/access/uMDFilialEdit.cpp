/*
 * Implements the branch edit and its data-aware variant. keyPressEvent drops printable characters
 * that acceptsKey refuses. Focus-out runs CheckBranch under RunGuarded, and CheckBranch paints the
 * palette and throws on a refused branch. TMDDBFilialEdit mirrors one field of a ClientDataSet:
 * readField loads it on row moves, row changes and resets, and writeField stores the text on
 * editingFinished. The reading_ flag keeps each direction from triggering the other.
 */
#include "access/uMDFilialEdit.h"

#include "data/ClientDataSet.h"
#include "kit/Guard.h"
#include "kit/UFMdiChild.h"
#include "utils/QvError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {
const QColor kGranted(0x00, 0xFF, 0x00); // colour value 65280
const QColor kRefused(0xFF, 0x00, 0x00); // colour value 255
} // namespace

TMDFilialEdit::TMDFilialEdit(QWidget* parent) : QLineEdit(parent) {
    setProperty(kBranchEditProperty, true);
}

int TMDFilialEdit::Value() const {
    bool ok = false;
    const int value = text().toInt(&ok);
    return ok ? value : 0;
}

void TMDFilialEdit::setValue(int value) {
    setText(QString::number(value));
}

bool TMDFilialEdit::acceptsKey(QChar key) {
    return key == QChar(8) || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

void TMDFilialEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Only characters are filtered; Enter, Tab and the editing keys keep their work.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !acceptsKey(typed.at(0))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TMDFilialEdit::paint(const QColor& base, const QColor& textColour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, base);
    colours.setColor(QPalette::Text, textColour);
    setPalette(colours);
}

void TMDFilialEdit::CheckBranch() {
    const QPalette standard = QApplication::palette(this);
    if (text().trimmed().isEmpty() || authorised_.isEmpty()) {
        paint(standard.color(QPalette::Base), standard.color(QPalette::Text));
        return;
    }
    // A plain string match, not a numeric one: with the list "1", the text "01" is refused and
    // painted red.
    if (authorised_.contains(text())) {
        paint(kGranted, standard.color(QPalette::Text));
        return;
    }
    // The red stays after the throw, so the field keeps showing the refusal while the message is
    // handled.
    paint(kRefused, Qt::white);
    // The focus comes back once the change of focus that is under way has finished.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    throw QvError(QStringLiteral("Filial inválida."));
}

void TMDFilialEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The base handler runs first, so the focus change is recorded before the check runs and
    // possibly throws.
    RunGuarded([this] { CheckBranch(); });
}

TMDDBFilialEdit::TMDDBFilialEdit(QWidget* parent) : TMDFilialEdit(parent) {
    connect(this, &QLineEdit::editingFinished, this, &TMDDBFilialEdit::writeField);
}

void TMDDBFilialEdit::setDataField(ClientDataSet* dataSet, const QString& fieldName) {
    // Detaches from the previous dataset, so its signals no longer overwrite this edit.
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    fieldName_ = fieldName;
    if (dataSet_) {
        connect(dataSet_, &ClientDataSet::currentRowChanged, this, &TMDDBFilialEdit::readField);
        connect(dataSet_, &ClientDataSet::rowChanged, this, &TMDDBFilialEdit::readField);
        connect(dataSet_, &ClientDataSet::dataReset, this, &TMDDBFilialEdit::readField);
    }
    // Shows the new field's current value at once, or clears the text when the field cannot be
    // read yet.
    readField();
}

void TMDDBFilialEdit::readField() {
    if (reading_)
        return;
    reading_ = true;
    const bool usable = dataSet_ && dataSet_->isActive() && dataSet_->findField(fieldName_) && !dataSet_->isEmpty();
    setText(usable ? dataSet_->value(fieldName_).toString() : QString());
    reading_ = false;
}

void TMDDBFilialEdit::writeField() {
    if (reading_ || !dataSet_ || !dataSet_->isActive() || !dataSet_->findField(fieldName_))
        return;
    // Leaving the field unchanged does not put the dataset into edit state.
    if (dataSet_->value(fieldName_).toString() == text())
        return;
    // Any rowChanged that setValue emits finds reading_ set, so readField does not rewrite the
    // text mid-write.
    reading_ = true;
    // Only Browse needs edit(); a row already in Insert or Edit takes the value as it is.
    if (dataSet_->state() == ClientDataSet::State::Browse)
        dataSet_->edit();
    // Empty text is stored as a null value, not as an empty string.
    dataSet_->setValue(fieldName_, text().isEmpty() ? QVariant() : QVariant(text()));
    reading_ = false;
}
