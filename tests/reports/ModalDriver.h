#pragma once

#include "data/ClientDataSet.h"
#include "kit/uMDButton.h"
#include "reports/FSelecRel.h"

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

// Answers the modal windows a test opens, one scripted step per window, as an operator would:
// each step gets the active modal window and returns true when it has dealt with it (false:
// not ready yet, asked again on the next tick). A modal window with no step left is closed
// and noted in `unexpected`, so a test never hangs on one.
class ModalDriver : public QObject {
public:
    using Step = std::function<bool(QWidget* modal)>;

    // intervalMs: how often the active modal window is looked at (0: whenever the loop is idle).
    explicit ModalDriver(int intervalMs = 5) {
        timer_.setInterval(intervalMs);
        connect(&timer_, &QTimer::timeout, this, &ModalDriver::tick);
        timer_.start();
    }

    void add(Step step) { steps_.push_back(std::move(step)); }

    // In the report selection: chooses the template with that code ("Imprimir"), or closes it
    // ("Fechar") for code 0. `seen` receives the descriptions listed.
    static Step chooseTemplate(int code, QStringList* seen = nullptr) {
        return [code, seen](QWidget* modal) {
            auto* selection = qobject_cast<TfrmFastRepSelec*>(modal);
            if (!selection)
                return false;
            ClientDataSet& templates = selection->templates();
            if (seen) {
                seen->clear();
                for (int r = 0; r < templates.recordCount(); ++r)
                    *seen << templates.rowAt(r).value(QStringLiteral("DESCRICAO_RP")).toString();
            }
            if (code == 0) {
                selection->btnFechar()->click();
                return true;
            }
            if (!templates.locate(QStringLiteral("CODIGO_RP"), code))
                return false;
            selection->btnImprimir()->click();
            return true;
        };
    }
    bool done() const { return steps_.empty(); }
    QStringList unexpected;

private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || busy_)
            return;
        busy_ = true; // a step may open a nested modal loop (a box, a dialog page)
        if (steps_.empty()) {
            unexpected << modal->objectName() + QStringLiteral(":") + modal->windowTitle();
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else
                modal->close();
        } else {
            Step step = steps_.front();
            QPointer<ModalDriver> self(this);
            if (step(modal) && self)
                steps_.pop_front();
        }
        busy_ = false;
    }

    QTimer timer_;
    std::deque<Step> steps_;
    bool busy_ = false;
};
