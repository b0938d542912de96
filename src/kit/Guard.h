#pragma once

#include <functional>

// Runs one event handler so that a failure never escapes into the event loop: the user sees
// the failure's text in the standard error box and the screen stays usable. Returns true when
// the handler finished, false when it failed (and the box was shown).
bool RunGuarded(const std::function<void()>& handler);
