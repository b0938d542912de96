#pragma once

#include "utils/QvError.h"

// A failure reported by the database; text() is the database's own message.
class EDatabaseError : public QvError {
public:
    using QvError::QvError;
};
