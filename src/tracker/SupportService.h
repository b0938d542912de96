#pragma once

#include "tracker/TrackerSettings.h"

#include <QList>
#include <QPair>
#include <QString>

// The maker's support service: requesters of the tracker (find, register, list) and the
// e-mail codes that confirm an address. Blocking; run off the GUI thread.
class SupportService {
public:
    explicit SupportService(TrackerSettings settings);

    struct Answer {
        bool success = false;
        QString message;
    };

    // The tracker id of the one account whose login or mail is exactly `email`; 0 otherwise
    // (also for an empty e-mail, which asks nothing).
    int FindTrackerUserId(const QString& email) const;
    void RegisterTrackerUser(const QString& name, const QString& surname, const QString& email) const;
    Answer RequestEmailCode(const QString& email, const QString& fullName) const;
    Answer CheckEmailCode(const QString& email, const QString& code) const;
    // Every user: id and "first last".
    QList<QPair<int, QString>> ListUsers() const;

private:
    TrackerSettings settings_;
};
