#include "utils/CpfCnpj.h"

#include "cpf/CpfCnpjCore.h"

namespace {

// Digits are ASCII, so anything outside Latin-1 may safely turn into a non-digit.
std::string bytesOf(const QString& text) {
    return text.toLatin1().toStdString();
}

QString textOf(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

QString desFormataCGCCPF(const QString& text) {
    return textOf(qv::cpf::digitsOf(bytesOf(text)));
}

QString formataCGCCPF(const QString& text) {
    return textOf(qv::cpf::format(bytesOf(text)));
}

bool CgcCpfValido(const QString& text) {
    return qv::cpf::isValid(bytesOf(text));
}

char* des(char* text) {
    return qv::cpf::stripInPlace(text);
}
