#pragma once

#include "LocalPeer.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "tracker/TrackerHttp.h"
#include "tracker/TrackerSettings.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The test tracker started by scripts/tracker-server (QV_TRACKER_DIR) with its seeded
// accounts, the support service's stand-in in front of it, and a program folder with a
// database whose USUARIOS holds the requester.
class TrackerSite {
public:
    TrackerSite();
    ~TrackerSite();

    bool ready() const { return ready_; }
    const QString& problem() const { return problem_; }
    QString key(const QString& name) const { return keys_.value(name); }
    const QString& trackerUrl() const { return trackerUrl_; }
    TrackerSettings settings() const;
    // The tracker as its administrator sees it.
    TrackerHttp admin() const;
    TrackerHttp site() const;
    QString supportUrl() const { return support_ ? support_->baseUrl() : QString(); }
    nlohmann::json supportRequests() const;
    QString lastCode(const QString& email) const;

    TSistema& sistema() { return *sistema_; }
    SqlConnection& db() { return *other_; }
    const QString& folder() const { return folderPath_; }

private:
    bool ready_ = false;
    QString problem_;
    QHash<QString, QString> keys_;
    QString trackerUrl_;
    std::unique_ptr<LocalPeer> support_;
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<SistemaFolder> folderFiles_;
    QString folderPath_;
    std::unique_ptr<TSistema> sistema_;
    std::unique_ptr<SqlConnection> other_;
};

// Runs `action` on the modal window titled `title` once it is on screen (polled by a timer of
// the event loop, so it also fires while a dialog's own loop runs).
void OnModal(const QString& title, std::function<void(QWidget*)> action);
// A unique text for this run (ticket subjects, company codes, e-mail addresses).
QString RunTag();
