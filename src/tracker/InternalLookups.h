#pragma once

#include "tracker/TrackerHttp.h"

#include <QList>
#include <QString>

// The lists of the internal task window, read from the tracker with a personal key.
struct LookupItem {
    int ID = 0;
    QString DESC;
};
struct ProjectItem {
    int ID = 0;
    QString DESC;
    int ORDEM = 0;
    int PARENT = 0;
    int NIVEL = 0;
};

// NIVEL of every project: its ancestors counted through PARENT while they are in the list.
void ComputeProjectLevels(QList<ProjectItem>& projects);
// The projects of the user in ORDEM order, names indented by three blanks per NIVEL; ids
// not in `all` are left out.
QList<LookupItem> UserProjects(const QList<ProjectItem>& all, const QList<int>& memberOf);
// The first row of each id; later repeats dropped.
void AppendUnique(QList<LookupItem>& list, int id, const QString& desc);

struct InternalLookups {
    int trackerUserId = 0;
    QString trackerUserName;
    QList<ProjectItem> projects;
    QList<LookupItem> userProjects;
    QList<LookupItem> members;
    QList<LookupItem> priorities;
};
// Everything LoadLookups fills, with the key of `http`; members of project 83 only when they
// are in `users` (the support service's list). Blocking.
InternalLookups LoadInternalLookups(const TrackerHttp& http, const QList<LookupItem>& users, int pageSize = 100);

// The fixed lists.
const QList<LookupItem>& InternalSituations(); // 1 Nova, 2 Em andamento
const QList<LookupItem>& InternalTrackers();   // 15 Suporte, 8 Backlog
