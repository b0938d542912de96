#pragma once

#include "reports/engine/ReportEngine.h"

#include <QDialog>
#include <functional>

namespace qv::report {

// Shows a template's dialog page as a modal QDialog whose widgets carry the controls' names
// (objectName): listBox -> QListWidget, comboBox -> QComboBox, checkBox -> QCheckBox,
// button -> QPushButton (modalResult "ok"/"cancel" closes), label -> QLabel, edit -> QLineEdit.
// Without a closing button an OK/Cancel row is added. The report manager wires the sort page
// ("dpOrdenacao": listDisp, listSelec, sbUp, sbDown, cbOrdenarDecrescente, cbListaDB) through
// the prepare hook and reads the widgets back in the finished hook:
//
//   DialogPageRunner runner(window);
//   runner.setPrepare([&](QDialog& d, const DialogPage& page) { ... d.findChild<QListWidget*>("listDisp") ...
//   }); engine.setDialogHandler(&runner);
class DialogPageRunner : public DialogHandler {
public:
    using Hook = std::function<void(QDialog& dialog, const DialogPage& page)>;
    using Finished = std::function<void(QDialog& dialog, const DialogPage& page, bool accepted)>;

    explicit DialogPageRunner(QWidget* parent = nullptr) : parent_(parent) {}

    void setPrepare(Hook hook) { prepare_ = std::move(hook); }
    void setFinished(Finished hook) { finished_ = std::move(hook); }

    bool execDialogPage(const DialogPage& page, ReportEngine& engine) override;

    // The dialog with its widgets, not shown (tests, and callers that show it themselves).
    static QDialog* build(const DialogPage& page, QWidget* parent);

private:
    QWidget* parent_;
    Hook prepare_;
    Finished finished_;
};

} // namespace qv::report
