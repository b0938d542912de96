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
    emit notifier().changed();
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
    emit notifier().changed();
}

SupportMenuRegistryNotifier& SupportMenuRegistry::notifier() {
    // Never freed: a window destroyed while the program ends still disconnects from it.
    static auto* instance = new SupportMenuRegistryNotifier;
    return *instance;
}
