/*
 * Builds the lists the internal task window offers, all read with the API key held by the given
 * TrackerHttp. These are every project with its depth in the tree, the current user's projects as
 * indented names, the members of project 83 who also appear in the caller's user list, and the
 * issue priorities. Projects get ORDEM from reply order and PARENT from the reply.
 * ComputeProjectLevels must then run before UserProjects, which turns NIVEL into indentation. The
 * status and tracker lists are fixed and built once.
 */
#include "tracker/InternalLookups.h"

#include <algorithm>

void ComputeProjectLevels(QList<ProjectItem>& projects) {
    // Linear search that returns the first project with that id, so the whole pass grows with the
    // square of the number of projects.
    auto find = [&](int id) -> const ProjectItem* {
        for (const ProjectItem& p : projects)
            if (p.ID == id)
                return &p;
        return nullptr;
    };
    for (ProjectItem& project : projects) {
        int level = 0;
        // Example: C under B under A, with A having no parent, gives C two steps and NIVEL 2. A
        // parent id missing from the list ends the count there, as if at the root.
        const ProjectItem* parent = project.PARENT > 0 ? find(project.PARENT) : nullptr;
        // A loop in the parents cannot make the count run for ever.
        while (parent != nullptr && level <= projects.size()) {
            ++level;
            parent = parent->PARENT > 0 ? find(parent->PARENT) : nullptr;
        }
        project.NIVEL = level;
    }
}

QList<LookupItem> UserProjects(const QList<ProjectItem>& all, const QList<int>& memberOf) {
    QList<ProjectItem> mine;
    for (const ProjectItem& p : all)
        if (memberOf.contains(p.ID))
            mine.append(p);
    // stable_sort keeps projects with equal ORDEM in their input order.
    std::stable_sort(mine.begin(), mine.end(), [](const ProjectItem& a, const ProjectItem& b) { return a.ORDEM < b.ORDEM; });
    QList<LookupItem> items;
    for (const ProjectItem& p : mine)
        AppendUnique(items, p.ID, QString(p.NIVEL * 3, QLatin1Char(' ')) + p.DESC);
    return items;
}

void AppendUnique(QList<LookupItem>& list, int id, const QString& desc) {
    if (std::none_of(list.begin(), list.end(), [id](const LookupItem& item) { return item.ID == id; }))
        list.append({id, desc});
}

InternalLookups LoadInternalLookups(const TrackerHttp& http, const QList<LookupItem>& users, int pageSize) {
    InternalLookups lookups;
    int order = 0;
    for (const auto& project : http.TrackerGetAll(QStringLiteral("/projects.json"), {}, "projects",
                                                  QStringLiteral("Projetos"), pageSize)) {
        const int id = JsonInt(project, "id");
        // A project that comes back twice keeps only its first entry, and order advances only for
        // the kept ones.
        if (std::any_of(lookups.projects.begin(), lookups.projects.end(), [id](const ProjectItem& p) { return p.ID == id; }))
            continue;
        lookups.projects.append({id, JsonText(project, "name"), order++,
                                 project.contains("parent") ? JsonInt(project["parent"], "id") : 0, 0});
    }
    ComputeProjectLevels(lookups.projects);

    const auto current = http.TrackerGet(http.url(QStringLiteral("/users/current.json"),
                                                  {{QStringLiteral("include"), QStringLiteral("memberships,groups")}}),
                                         QStringLiteral("Projetos"));
    // A reply without user leaves an empty object, so the id is 0 and the name empty.
    const auto& user = current.contains("user") ? current["user"] : nlohmann::json::object();
    lookups.trackerUserId = JsonInt(user, "id");
    // Trimmed so that a missing first or last name leaves no stray blank.
    lookups.trackerUserName = (JsonText(user, "firstname") + QLatin1Char(' ') + JsonText(user, "lastname")).trimmed();
    QList<int> memberOf;
    if (user.contains("memberships") && user["memberships"].is_array())
        for (const auto& membership : user["memberships"])
            if (membership.contains("project"))
                memberOf.append(JsonInt(membership["project"], "id"));
    lookups.userProjects = UserProjects(lookups.projects, memberOf);

    for (const auto& membership : http.TrackerGetAll(QStringLiteral("/projects/83/memberships.json"), {}, "memberships",
                                                     QStringLiteral("Usuários do Projeto"), pageSize)) {
        if (!membership.contains("user"))
            continue;
        const int id = JsonInt(membership["user"], "id");
        // A member is kept only when its id is also in `users`, in the order the memberships reply
        // gives; entries without a user are skipped.
        if (std::any_of(users.begin(), users.end(), [id](const LookupItem& u) { return u.ID == id; }))
            AppendUnique(lookups.members, id, JsonText(membership["user"], "name"));
    }
    const auto priorities = http.TrackerGet(http.url(QStringLiteral("/enumerations/issue_priorities.json")),
                                            QStringLiteral("Prioridades"));
    // A missing or non-array list leaves priorities empty without raising.
    if (priorities.contains("issue_priorities") && priorities["issue_priorities"].is_array())
        for (const auto& priority : priorities["issue_priorities"])
            AppendUnique(lookups.priorities, JsonInt(priority, "id"), JsonText(priority, "name"));
    return lookups;
}

const QList<LookupItem>& InternalSituations() {
    // Function-local static, built on the first call and returned by reference for the rest of the
    // program.
    static const QList<LookupItem> items{{1, QStringLiteral("Nova")}, {2, QStringLiteral("Em andamento")}};
    return items;
}

const QList<LookupItem>& InternalTrackers() {
    static const QList<LookupItem> items{{15, QStringLiteral("Suporte")}, {8, QStringLiteral("Backlog")}};
    return items;
}
