#include "kit/DlgDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

// The lowest date the field allows stands for "no date"; QDateEdit shows the special value
// text (a blank) there. No lot can be that old.
QDate DlgDateEdit::emptyMarker() { return QDate(1900, 1, 1); }

DlgDateEdit::DlgDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(emptyMarker());
    setSpecialValueText(QStringLiteral(" "));
    clear();
}

bool DlgDateEdit::isEmpty() const { return date() == emptyMarker(); }

QDate DlgDateEdit::value() const { return isEmpty() ? QDate() : date(); }

void DlgDateEdit::setValue(const QDate& date) {
    if (date.isValid() && date > emptyMarker())
        setDate(date);
    else
        clear();
}

void DlgDateEdit::clear() { setDate(emptyMarker()); }

void DlgDateEdit::keyPressEvent(QKeyEvent* event) {
    const bool wholeSelected = lineEdit()->selectedText() == lineEdit()->text();
    if (event->key() == Qt::Key_Delete || (event->key() == Qt::Key_Backspace && wholeSelected)) {
        clear();
        event->accept();
        return;
    }
    // Typing a digit into the empty field starts from today, so the day typed lands in a date
    // that exists rather than in 1900.
    if (isEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(event);
}

bool DlgDateEdit::focusNextPrevChild(bool next) {
    if (isEmpty())
        return QWidget::focusNextPrevChild(next);
    return QDateEdit::focusNextPrevChild(next);
}

void DlgDateEdit::mousePressEvent(QMouseEvent* event) {
    // The calendar of an empty field opens on today, not on the marker.
    if (isEmpty() && event->button() == Qt::LeftButton) {
        QStyleOptionComboBox option;
        option.initFrom(this);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        if (arrow.contains(event->position().toPoint()))
            setDate(QDate::currentDate());
    }
    QDateEdit::mousePressEvent(event);
}
