#pragma once

#include "tracker/TrackerSettings.h"
#include "tracker/TrackerText.h"

// What a ticket window sends, without widgets: the attachment rows keep their tokens between
// attempts, so a send that failed half-way uploads only the rest next time.
struct CreatedIssue {
    int id = 0;
    QString trackerName;
    int trackerId = 0;
    QString text() const { return trackerName + QStringLiteral(" #") + QString::number(id); }
};

// Uploads every row without a token (in list order), then posts the body `buildBody` makes
// from the rows. The reply must name the tracker asked for: the tracker silently files an
// unknown one under its default. Blocking; rows are updated as each upload succeeds.
CreatedIssue SendIssue(const TrackerHttp& http, QList<AttachmentRow>& rows, int expectedTrackerId,
                       const std::function<QByteArray(const QList<AttachmentRow>&)>& buildBody);

// The warning that stops a site ticket from being sent, or empty.
QString SiteTaskWarning(const SiteRequester& requester, const SiteTask& task);
