#pragma once

// CPF/CNPJ rules without Qt, shared by the program (utils/CpfCnpj.h) and by the exported
// library libquorvelcpf, so both give the same answer for every input.

#include <cstddef>
#include <string>
#include <string_view>

// Alphanumeric CNPJs (issued since July 2026): a text is one when it consists of 14 ASCII letters
// or digits, at least one of them a letter and letters only among the first 12 (the check digits
// stay numeric), separated at most by spaces and the mask characters '.', '/' and '-', and those
// only where the CNPJ mask puts its separators (after the 2nd, 5th, 8th and 12th character);
// spaces may also lead and trail. Lower case is read as upper case. Examples: "12.ABC.345/01DE-35",
// "12ABC34501DE35", "12abc34501de35", " 12 ABC 345 01DE 35 ". Its check digits follow the CNPJ
// rule over each character's ASCII code minus 48 ("0".."9" keep their values, "A" = 17 .. "Z" = 42).
//
// Every other text is read as before: only its digits count, everything else is punctuation.
// So a text of digits, mask characters and spaces gives exactly what it always gave, and
// "CPF 123.456.789-09" (its letters are a word, not part of a CNPJ) is still the CPF 12345678909.

namespace qv::cpf {

// The characters of an alphanumeric CNPJ (in capitals), otherwise the characters 0 to 9 of the
// text, in their order.
std::string digitsOf(std::string_view text);

// The result of digitsOf with the CPF mask (11 characters: ddd.ddd.ddd-dd) or the CNPJ mask (14
// characters: dd.ddd.ddd/dddd-dd, letters where they stand); any other count comes back bare.
std::string format(std::string_view text);

// True for exactly 11 digits whose CPF check digits fit, or a 14-character CNPJ (numeric or
// alphanumeric) whose check digits fit; punctuation is ignored. Repeated digits are not rejected
// as such.
bool isValid(std::string_view text);

// Rewrites the zero-terminated text at p to hold what digitsOf gives; returns p.
char* stripInPlace(char* p) noexcept;

} // namespace qv::cpf
