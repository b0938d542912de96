#include "cpf/CpfCnpjCore.h"

#include <optional>

namespace qv::cpf {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool isMaskCharacter(char c) {
    return c == '.' || c == '/' || c == '-';
}

// After how many characters of a CNPJ its mask puts a separator.
bool isCnpjBoundary(std::size_t count) {
    return count == 2 || count == 5 || count == 8 || count == 12;
}

int digitAt(const std::string& d, std::size_t i) {
    return d[i] - '0';
}

// The suite's form of the CPF rule (equivalent to weights 10..2 and 11..2 with a remainder
// below 2 giving 0) over the first 9 digits.
std::string expectedCpf(const std::string& d) {
    int s1 = 0;
    int s2 = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        s1 += digitAt(d, i) * int(i + 1);
        s2 += digitAt(d, i) * int(9 - i);
    }
    const int r1 = s1 % 11;
    if (r1 == 10)
        s2 += 9;
    const int dv1 = r1 == 10 ? 0 : r1;
    const int r2 = s2 % 11;
    const int dv2 = r2 == 10 ? 0 : r2;
    return d.substr(0, 9) + char('0' + dv1) + char('0' + dv2);
}

// Weights 2..9 from the rightmost character leftwards, starting again at 2 after 9. Each
// character counts as its code minus 48: the digits keep their value and the capital letters of
// an alphanumeric CNPJ count 17 to 42.
int cnpjCheckDigit(const std::string& base) {
    int sum = 0;
    int weight = 2;
    for (std::size_t i = base.size(); i-- > 0;) {
        sum += (base[i] - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int dv = 11 - sum % 11;
    return dv >= 10 ? 0 : dv;
}

std::string expectedCnpj(const std::string& d) {
    std::string e = d.substr(0, 12);
    e += char('0' + cnpjCheckDigit(e));
    e += char('0' + cnpjCheckDigit(e));
    return e;
}

// The 14 characters (capitals) of an alphanumeric CNPJ, or nothing when the text is not one.
std::optional<std::string> alphanumericCnpj(std::string_view text) {
    std::string out;
    bool letter = false;
    bool separatorPending = false;
    for (const char c : text) {
        if (isDigit(c) || isAsciiLetter(c)) {
            if (separatorPending && !out.empty() && !isCnpjBoundary(out.size()))
                return std::nullopt;
            separatorPending = false;
            if (out.size() == 14)
                return std::nullopt;
            if (isAsciiLetter(c)) {
                if (out.size() >= 12)
                    return std::nullopt;
                letter = true;
            }
            out += upper(c);
        } else if (c == ' ') {
            separatorPending = true;
        } else if (isMaskCharacter(c)) {
            if (!isCnpjBoundary(out.size()))
                return std::nullopt;
            separatorPending = true;
        } else {
            return std::nullopt;
        }
    }
    if (!letter || out.size() != 14)
        return std::nullopt;
    return out;
}

} // namespace

std::string digitsOf(std::string_view text) {
    if (auto cnpj = alphanumericCnpj(text))
        return *cnpj;
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (isDigit(c))
            out += c;
    }
    return out;
}

std::string format(std::string_view text) {
    std::string d = digitsOf(text);
    if (d.size() == 11)
        return d.substr(0, 3) + '.' + d.substr(3, 3) + '.' + d.substr(6, 3) + '-' + d.substr(9, 2);
    if (d.size() == 14)
        return d.substr(0, 2) + '.' + d.substr(2, 3) + '.' + d.substr(5, 3) + '/' + d.substr(8, 4) + '-' +
               d.substr(12, 2);
    return d;
}

bool isValid(std::string_view text) {
    const std::string d = digitsOf(text);
    if (d.size() < 9)
        return false;
    const std::string expected = d.size() <= 11 ? expectedCpf(d) : expectedCnpj(d);
    return d == expected;
}

char* stripInPlace(char* p) noexcept {
    if (!p)
        return p;
    try {
        if (auto cnpj = alphanumericCnpj(p)) {
            // 14 characters taken from a longer or equal text: it always fits.
            cnpj->copy(p, cnpj->size());
            p[cnpj->size()] = '\0';
            return p;
        }
    } catch (...) {
        // Out of memory: fall back to the digits, which need no allocation.
    }
    char* out = p;
    for (const char* in = p; *in; ++in) {
        if (isDigit(*in))
            *out++ = *in;
    }
    *out = '\0';
    return p;
}

} // namespace qv::cpf
