#pragma once

#include <QString>

// CPF (11 digits) and CNPJ (14 digits) for the program's own screens; the same rules as the
// exported libquorvelcpf. Every character other than 0 to 9 counts as punctuation.

// The digits of the text, in their order.
QString desFormataCGCCPF(const QString& text);

// ddd.ddd.ddd-dd for 11 digits, dd.ddd.ddd/dddd-dd for 14, the bare digits otherwise. Check
// digits are not examined.
QString formataCGCCPF(const QString& text);

// True for a valid CPF (exactly 11 digits) or CNPJ (exactly 14 digits).
bool CgcCpfValido(const QString& text);

// Rewrites the zero-terminated text at text to hold only its digits; returns text.
char* des(char* text);
