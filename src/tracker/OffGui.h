#pragma once

#include <functional>

// Runs a blocking request on a worker thread while the calling (GUI) thread keeps painting:
// user input waits, the busy cursor shows, and the window never freezes. The work's
// exception is raised again on the calling thread. The work must not touch widgets.
void RunOffGui(const std::function<void()>& work);

template <class T>
T RunOffGuiValue(const std::function<T()>& work) {
    T result{};
    RunOffGui([&] { result = work(); });
    return result;
}
