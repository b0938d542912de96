#pragma once

#include "utils/QvError.h"

// A failure of the operating system, with its error code and the system's message, as the
// suite reports such failures: "Erro do sistema. Código: <code>." and the message on a new line.
class EOSError : public QvError {
public:
    explicit EOSError(int code);
    EOSError(int code, const QString& systemMessage);
    int code() const noexcept { return code_; }

private:
    int code_;
};
