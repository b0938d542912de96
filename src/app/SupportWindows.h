#pragma once

// Gives the support menu of every child window the windows of the modules above the kit
// (version log, screen parameters, internal task, tickets). Called once at start-up.
void RegisterSupportWindows();
