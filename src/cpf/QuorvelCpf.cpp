// The exported face of the CPF/CNPJ rules: the suite's managed-string contract and a plain C
// one. Kept free of Qt so any program can load it cheaply.
#include "quorvel_cpf.h"

#include "cpf/CpfCnpjCore.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct StrHeader {
    std::int32_t refCount;
    std::int32_t length;
};

std::atomic<long> liveStrings{0};

StrHeader* headerOf(const char* s) {
    return reinterpret_cast<StrHeader*>(const_cast<char*>(s) - sizeof(StrHeader));
}

std::string_view viewOf(const char* s) {
    return s ? std::string_view(s, std::size_t(headerOf(s)->length)) : std::string_view();
}

// Holds a reference to an argument for the duration of a call.
class ArgRef {
public:
    explicit ArgRef(const char* s) : s_(s) { QvStrAddRef(s_); }
    ~ArgRef() { QvStrRelease(s_); }
    ArgRef(const ArgRef&) = delete;
    ArgRef& operator=(const ArgRef&) = delete;

private:
    const char* s_;
};

// The new value first, then the old one goes: the old one may be the argument itself.
void assignResult(char** result, const std::string& value) {
    char* fresh = QvStrNew(value.data(), int(value.size()));
    char* old = *result;
    *result = fresh;
    QvStrRelease(old);
}

int copyOut(const std::string& value, char* out, size_t outSize) {
    if (!out || outSize < value.size() + 1)
        return -1;
    std::memcpy(out, value.c_str(), value.size() + 1);
    return int(value.size());
}

} // namespace

extern "C" {

char* QvStrNew(const char* text, int length) {
    if (length < 0)
        length = text ? int(std::strlen(text)) : 0;
    if (length == 0)
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(sizeof(StrHeader) + std::size_t(length) + 1));
    if (!block)
        return nullptr;
    auto* header = reinterpret_cast<StrHeader*>(block);
    header->refCount = 1;
    header->length = length;
    char* chars = block + sizeof(StrHeader);
    if (text)
        std::memcpy(chars, text, std::size_t(length));
    else
        std::memset(chars, 0, std::size_t(length));
    chars[length] = '\0';
    ++liveStrings;
    return chars;
}

void QvStrAddRef(const char* s) {
    if (!s || headerOf(s)->refCount == -1)
        return;
    __atomic_add_fetch(&headerOf(s)->refCount, 1, __ATOMIC_RELAXED);
}

void QvStrRelease(const char* s) {
    if (!s || headerOf(s)->refCount == -1)
        return;
    if (__atomic_sub_fetch(&headerOf(s)->refCount, 1, __ATOMIC_ACQ_REL) == 0) {
        std::free(headerOf(s));
        --liveStrings;
    }
}

int QvStrLength(const char* s) {
    return s ? headerOf(s)->length : 0;
}

int QvStrRefCount(const char* s) {
    return s ? headerOf(s)->refCount : 0;
}

long QvStrLiveCount(void) {
    return liveStrings.load();
}

char* des(char* text) {
    return qv::cpf::stripInPlace(text);
}

void desFormataCGCCPF(char** result, const char* text) {
    ArgRef hold(text);
    try {
        assignResult(result, qv::cpf::digitsOf(viewOf(text)));
    } catch (...) {
        // Out of memory: nothing may escape to a C caller; the variable keeps its value.
    }
}

void formataCGCCPF(char** result, const char* text) {
    ArgRef hold(text);
    try {
        assignResult(result, qv::cpf::format(viewOf(text)));
    } catch (...) {
    }
}

int CgcCpfValido(const char* text) {
    ArgRef hold(text);
    try {
        return qv::cpf::isValid(viewOf(text)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int CgcCpfValidoC(const char* text) {
    try {
        return text && qv::cpf::isValid(text) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int desFormataCGCCPFC(const char* text, char* out, size_t outSize) {
    try {
        return copyOut(qv::cpf::digitsOf(text ? text : ""), out, outSize);
    } catch (...) {
        return -1;
    }
}

int formataCGCCPFC(const char* text, char* out, size_t outSize) {
    try {
        return copyOut(qv::cpf::format(text ? text : ""), out, outSize);
    } catch (...) {
        return -1;
    }
}

} // extern "C"
