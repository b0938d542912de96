#pragma once

#include "utils/QvError.h"

// A configuration of the installation that keeps the system context from working
// (no database type, a secret that is missing or readable by others, a refused identifier).
class ESistemaError : public QvError {
public:
    using QvError::QvError;
};
