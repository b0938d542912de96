#pragma once

#include <QString>

// CPF (11 digits) and CNPJ (14 characters) for the program's own screens; the same rules as the
// exported libquorvelcpf (cpf/CpfCnpjCore.h tells exactly when a text is an alphanumeric CNPJ).
// Outside an alphanumeric CNPJ, every character other than 0 to 9 counts as punctuation.

// The characters of an alphanumeric CNPJ in capitals, otherwise the digits of the text.
QString desFormataCGCCPF(const QString& text);

// ddd.ddd.ddd-dd for 11 digits, dd.ddd.ddd/dddd-dd for a CNPJ of 14 characters, the bare
// characters otherwise. Check digits are not examined.
QString formataCGCCPF(const QString& text);

// True for a valid CPF (exactly 11 digits) or CNPJ (14 characters, letters allowed in the
// first 12).
bool CgcCpfValido(const QString& text);

// Rewrites the zero-terminated text at text as desFormataCGCCPF would; returns text.
char* des(char* text);
