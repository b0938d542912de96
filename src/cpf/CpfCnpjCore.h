#pragma once

// CPF/CNPJ rules without Qt, shared by the program (utils/CpfCnpj.h) and by the exported
// library libquorvelcpf, so both give the same answer for every input.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::cpf {

// The characters 0 to 9 of the text, in their order.
std::string digitsOf(std::string_view text);

// The digits with the CPF mask (11 digits: ddd.ddd.ddd-dd) or the CNPJ mask (14 digits:
// dd.ddd.ddd/dddd-dd); any other count of digits comes back as the bare digits.
std::string format(std::string_view text);

// True for exactly 11 digits whose CPF check digits fit, or exactly 14 digits whose CNPJ check
// digits fit; punctuation is ignored. Repeated digits are not rejected as such.
bool isValid(std::string_view text);

// Rewrites the zero-terminated text at p to hold only its digits; returns p.
char* stripInPlace(char* p) noexcept;

} // namespace qv::cpf
