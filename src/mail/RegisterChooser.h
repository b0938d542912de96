#pragma once

#include "mail/RecipientSources.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// A plain chooser over one register (customers, suppliers or representatives): a filter field
// that narrows the rows as one types, the rows, Enter to take the current row, Esc to leave.
// It stands in for the suite's search windows where the program has none of its own.
class RegisterChooser : public QDialog {
    Q_OBJECT

public:
    RegisterChooser(const RecipientSources::RegisterListing& listing, QWidget* parent = nullptr);

    // The e-mail of the row taken; nothing when the chooser was left.
    std::optional<QString> chosenEmail() const { return chosen_; }

    QLineEdit* filterEdit() const { return filter_; }
    QTableView* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeCurrent();

    QStandardItemModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTableView* view_ = nullptr;
    std::optional<QString> chosen_;
};
