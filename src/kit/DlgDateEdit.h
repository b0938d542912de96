#pragma once

#include <QDate>
#include <QDateEdit>

// A date field that can be left empty, as the search filters need: empty shows nothing and
// date() is a null QDate. Delete (or Backspace over the whole text) empties it; picking a day
// in the calendar or typing over the empty field fills it.
class DlgDateEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit DlgDateEdit(QWidget* parent = nullptr);

    bool isEmpty() const;
    // The chosen day, or a null QDate when empty.
    QDate value() const;
    void setValue(const QDate& date);
    void clear() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // An empty field has no day, month or year to step through: Tab leaves it (stepping the
    // sections of the blank text kept the focus in the field for good).
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static QDate emptyMarker();
};
