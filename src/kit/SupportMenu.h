#pragma once

#include "kit/SupportMenuRegistry.h"

#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class TfMdiChild;

// The reserved support user sees every entry; everyone else only "Log de Alterações".
bool supportEntriesVisible(const QString& userName);

// The pop-up menu (pmMenu) of a child window's support button: the version log, and for the
// support user the screen parameters, an internal task and the tickets. An entry whose window
// has no registered factory stays hidden.
class SupportMenu : public QObject {
    Q_OBJECT

public:
    explicit SupportMenu(TfMdiChild* window);
    ~SupportMenu() override;

    QMenu* pmMenu() const { return pmMenu_; }
    QAction* Log1() const { return Log1_; }
    QAction* mmParametro() const { return mmParametro_; }
    QAction* mmCriarRedmine() const { return mmCriarRedmine_; }
    QAction* mmTicket() const { return mmTicket_; }
    QAction* Criar1() const { return Criar1_; }
    QAction* Consultar1() const { return Consultar1_; }

    // Shows and hides the entries for the given user.
    void updateVisibility(const QString& userName);
    bool hasVisibleEntries() const;
    void popup(const QPoint& globalPosition);

    void Log1Click();
    void mmParametroClick();
    void mmCriarRedmineClick();
    void Criar1Click();
    void Consultar1Click();

private:
    void open(SupportWindow entry, const QStringList& arguments);
    QString windowName() const;

    TfMdiChild* window_;
    QMenu* pmMenu_;
    QMenu* ticketMenu_;
    QAction* Log1_;
    QAction* mmParametro_;
    QAction* mmCriarRedmine_;
    QAction* mmTicket_;
    QAction* Criar1_;
    QAction* Consultar1_;
};
