/*
 * Builds the text of an EOSError from an errno code, with the message taken from strerror unless
 * the caller gives one.
 */
#include "utils/EOSError.h"

#include <cstring>

namespace {

QString systemMessage(int code) {
    // strerror text is in the locale's encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(code));
}

QString format(int code, const QString& message) {
    return QStringLiteral("Erro do sistema. Código: %1.\n%2").arg(code).arg(message);
}

} // namespace

EOSError::EOSError(int code) : EOSError(code, systemMessage(code)) {}

EOSError::EOSError(int code, const QString& message) : QvError(format(code, message)), code_(code) {}
