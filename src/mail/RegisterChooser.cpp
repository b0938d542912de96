/*
 * Shows a listing in a table behind a case-insensitive filter proxy and returns the e-mail of the
 * row the operator takes. Each row's e-mail is stored under a private role on its first cell, and
 * takeCurrent reads it back through the proxy, so filtering never changes which e-mail a row
 * gives. Key presses on the filter and on the table pass through eventFilter. It turns Enter into
 * taking the current row and lets Up and Down move the table's current row while the operator
 * types.
 */
#include "mail/RegisterChooser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Set only on the column 0 item of each row, next to its display text.
constexpr int EmailRole = Qt::UserRole + 1;
}

RegisterChooser::RegisterChooser(const RecipientSources::RegisterListing& listing, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(listing.caption);
    model_ = new QStandardItemModel(int(listing.rows.size()), int(listing.headers.size()), this);
    model_->setHorizontalHeaderLabels(listing.headers);
    for (int r = 0; r < listing.rows.size(); ++r) {
        const RecipientSources::RegisterRow& row = listing.rows.at(r);
        for (int c = 0; c < row.shown.size(); ++c) {
            auto* item = new QStandardItem(row.shown.at(c));
            item->setEditable(false);
            if (c == 0)
                item->setData(row.email, EmailRole);
            model_->setItem(r, c, item);
        }
    }
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    // A value of -1 matches the filter text against every column, so part of a name, code or
    // e-mail finds the row.
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("edFiltro"));
    filter_->setPlaceholderText(QStringLiteral("Digite parte do nome, código ou email"));
    filter_->installEventFilter(this);
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A fixed string, so characters such as "." or "*" in the filter match themselves.
        proxy_->setFilterFixedString(text);
        // The first remaining row becomes current, so Enter right after typing takes it. When no
        // row matches, nothing is set here.
        if (proxy_->rowCount() > 0)
            view_->setCurrentIndex(proxy_->index(0, 0));
    });

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("dbgRegistros"));
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->installEventFilter(this);
    // activated covers a double click in the table; Enter is already caught by eventFilter before
    // the view sees it.
    connect(view_, &QTableView::activated, this, [this] { takeCurrent(); });
    if (proxy_->rowCount() > 0)
        view_->setCurrentIndex(proxy_->index(0, 0));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Confirmar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &RegisterChooser::takeCurrent);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Procurar:"), this);
    label->setBuddy(filter_);
    column->addWidget(label);
    column->addWidget(filter_);
    column->addWidget(view_, 1);
    column->addWidget(buttons);
    resize(700, 450);
    filter_->setFocus();
}

bool RegisterChooser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            takeCurrent();
            return true;
        }
        // Up and down move through the rows while the filter keeps the focus.
        if (watched == filter_ && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            // With no current row the row is -1, so Down goes to row 0 and Up is clamped to row 0.
            const int row = qBound(0, view_->currentIndex().row() + (key->key() == Qt::Key_Down ? 1 : -1),
                                   proxy_->rowCount() - 1);
            view_->setCurrentIndex(proxy_->index(row, 0));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RegisterChooser::takeCurrent() {
    const QModelIndex current = view_->currentIndex();
    // With no current row the dialog stays open and chosenEmail stays empty.
    if (!current.isValid())
        return;
    // Column 0 of the current row is read because only that cell holds the e-mail.
    chosen_ = proxy_->index(current.row(), 0).data(EmailRole).toString();
    accept();
}
