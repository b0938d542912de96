#include "kit/SupportMenuRegistry.h"

#include <map>

namespace {

std::map<SupportWindow, SupportWindowFactory>& factories() {
    static std::map<SupportWindow, SupportWindowFactory> registered;
    return registered;
}

} // namespace

void SupportMenuRegistry::registerFactory(SupportWindow entry, SupportWindowFactory factory) {
    if (factory)
        factories()[entry] = std::move(factory);
    else
        factories().erase(entry);
}

bool SupportMenuRegistry::isRegistered(SupportWindow entry) {
    return factories().count(entry) != 0;
}

std::unique_ptr<QWidget> SupportMenuRegistry::create(SupportWindow entry, QWidget* owner, const QStringList& arguments) {
    const auto found = factories().find(entry);
    if (found == factories().end())
        return nullptr;
    // A copy: the factory may register others while it runs.
    const SupportWindowFactory factory = found->second;
    return factory(owner, arguments);
}

void SupportMenuRegistry::clear() {
    factories().clear();
}
