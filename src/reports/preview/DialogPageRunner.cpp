/*
 * Builds a QDialog from a dialog page by creating one absolutely positioned widget per control,
 * then runs it modally. The prepare hook is called before exec and the finished hook after it,
 * with the outcome.
 */
#include "reports/preview/DialogPageRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>

namespace qv::report {

QDialog* DialogPageRunner::build(const DialogPage& page, QWidget* parent) {
    auto* d = new QDialog(parent);
    d->setObjectName(page.name);
    d->setWindowTitle(page.caption.isEmpty() ? page.name : page.caption);
    // closes records whether any button accepts or rejects; when none does, a standard OK/Cancel
    // box is added so the dialog can still end.
    bool closes = false;
    int bottom = 0;
    for (const DialogControl& c : page.controls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case ControlKind::Label:
            w = new QLabel(c.text, d);
            break;
        case ControlKind::Button: {
            auto* b = new QPushButton(c.text, d);
            if (c.modalResult == u"ok") {
                QObject::connect(b, &QPushButton::clicked, d, &QDialog::accept);
                closes = true;
            } else if (c.modalResult == u"cancel") {
                QObject::connect(b, &QPushButton::clicked, d, &QDialog::reject);
                closes = true;
            }
            w = b;
            break;
        }
        case ControlKind::ListBox: {
            auto* l = new QListWidget(d);
            l->addItems(c.items);
            w = l;
            break;
        }
        case ControlKind::ComboBox: {
            auto* cb = new QComboBox(d);
            cb->addItems(c.items);
            w = cb;
            break;
        }
        case ControlKind::CheckBox: {
            auto* cb = new QCheckBox(c.text, d);
            cb->setChecked(c.checked);
            w = cb;
            break;
        }
        case ControlKind::Edit:
            w = new QLineEdit(c.text, d);
            break;
        }
        // Each widget takes its control's name as objectName, so the hooks can find it with
        // findChild.
        w->setObjectName(c.name);
        w->setGeometry(c.x, c.y, c.width, c.height);
        bottom = std::max(bottom, c.y + c.height);
    }
    // The height is the larger of the page's height and 8 past the lowest control edge, and a
    // button box adds 40 below it. For example, page height 100 with a control ending at 120 gives
    // 128, then 168 with the box.
    int height = std::max(page.height, bottom + 8);
    if (!closes) {
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
        box->setObjectName(QStringLiteral("buttonBox"));
        QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
        box->setGeometry(8, height, std::max(page.width - 16, 160), 32);
        height += 40;
    }
    // The width is at least 180 and the size is fixed, so the absolute geometries are never
    // disturbed by resizing.
    d->setFixedSize(std::max(page.width, 180), height);
    return d;
}

bool DialogPageRunner::execDialogPage(const DialogPage& page, ReportEngine&) {
    // The unique_ptr deletes the dialog after the finished hook has read its widgets, even though
    // the dialog also has a parent.
    std::unique_ptr<QDialog> d(build(page, parent_));
    if (prepare_)
        prepare_(*d, page);
    const bool accepted = d->exec() == QDialog::Accepted;
    if (finished_)
        finished_(*d, page, accepted);
    return accepted;
}

} // namespace qv::report
