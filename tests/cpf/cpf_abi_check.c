/* Loads libquorvelcpf the way another program of the suite would (dlopen, symbols by name) and
   checks results and reference counts through both interfaces. Prints "N passed, M failed". */
#include "quorvel_cpf.h"

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Running totals for the closing "N passed, M failed" line. Each symbol lookup adds one check too. */
static int passed;
static int failed;

static void check(int ok, const char* what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        printf("FAIL: %s\n", what);
    }
}

static void checkText(const char* actual, const char* expected, const char* what) {
    /* Two nulls count as equal. Otherwise both strings must be non-null and equal byte for byte. */
    int ok = expected == NULL ? actual == NULL : (actual != NULL && strcmp(actual, expected) == 0);
    if (!ok)
        printf("  got \"%s\", expected \"%s\"\n", actual ? actual : "(null)", expected ? expected : "(null)");
    check(ok, what);
}

/* Function pointers typed from the header declarations, so each call through dlsym results is
   checked against the real signatures. */
static struct {
    __typeof__(&QvStrNew) strNew;
    __typeof__(&QvStrAddRef) addRef;
    __typeof__(&QvStrRelease) release;
    __typeof__(&QvStrLength) length;
    __typeof__(&QvStrRefCount) refCount;
    __typeof__(&QvStrLiveCount) live;
    __typeof__(&des) des;
    __typeof__(&desFormataCGCCPF) digits;
    __typeof__(&formataCGCCPF) format;
    __typeof__(&CgcCpfValido) valid;
    __typeof__(&CgcCpfValidoC) validC;
    __typeof__(&desFormataCGCCPFC) digitsC;
    __typeof__(&formataCGCCPFC) formatC;
} api;

static void* need(void* lib, const char* name) {
    void* symbol = dlsym(lib, name);
    /* A missing symbol is counted as a failure named after the symbol, and main then skips every
       other check. */
    check(symbol != NULL, name);
    return symbol;
}

/* A constant managed string as a compiler would lay it out: never counted, never freed. */
static struct {
    /* A count of -1 marks a constant. The library's string pointer is the chars field, with the
       count and the length in the eight bytes before it. */
    int32_t refCount;
    int32_t length;
    char chars[15];
} constantCpf = {-1, 14, "123.456.789-09"};

static void checkValidation(void) {
    /* Expects 11- and 14-character values to be checked, with separators, blanks and a leading
       label ignored. Lengths like 8, 10, 12, 13 and 15 fail, as do a trailing '!' and a final
       check character that is a letter. Letters in the body of a 14-character value are accepted
       in either case. */
    static const struct {
        const char* text;
        int valid;
    } cases[] = {
        {"123.456.789-09", 1}, {"12345678909", 1},        {"CPF 123 456 789 09", 1},
        {"123.456.789-00", 0}, {"11.222.333/0001-81", 1}, {"11.222.333/0001-82", 0},
        {"111.111.111-11", 1}, {"00.000.000/0000-00", 1}, {"11.111.111/1111-11", 0},
        {"12345678", 0},       {"1234567890", 0},         {"123456789012", 0},
        {"1122233300018", 0},  {"112223330001810", 0},
        /* alphanumeric CNPJs */
        {"12.ABC.345/01DE-35", 1}, {"12abc34501de35", 1}, {" 12 ABC 345 01DE 35 ", 1},
        {"12.ABC.345/01DE-36", 0}, {"12.ABC.345/01DE-3A", 0}, {"12ABC34501DE3", 0},
        {"12ABC34501DE351", 0},    {"12.ABC.345/01DE-35!", 0}, {"CPF 123.456.789-09", 1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* A length of -1 makes QvStrNew measure the text itself, and the new string starts with a
           count of 1. */
        char* s = api.strNew(cases[i].text, -1);
        char what[96];
        snprintf(what, sizeof what, "CgcCpfValido(%s)", cases[i].text);
        /* Only the low byte of the result is compared, so any higher bits are not checked. */
        check((api.valid(s) & 0xFF) == cases[i].valid, what);
        /* The call must drop any reference it takes on its argument, leaving the count at 1. */
        check(api.refCount(s) == 1, "argument count back to 1 after CgcCpfValido");
        check(api.validC(cases[i].text) == cases[i].valid, "CgcCpfValidoC agrees");
        api.release(s);
    }
    check(api.valid(NULL) == 0, "CgcCpfValido(empty) is false");
    check(api.validC(NULL) == 0 && api.validC("") == 0, "CgcCpfValidoC(empty) is false");
    /* A constant string is accepted like a managed one, and its count of -1 must never change. */
    check(api.valid(constantCpf.chars) == 1, "CgcCpfValido(constant)");
    check(constantCpf.refCount == -1, "constant count untouched");
}

static void checkManagedResults(void) {
    long before = api.live();
    char* arg = api.strNew("11.222.333/0001-81", -1);
    /* The argument's count is 2 here, so the test can tell whether the calls release a reference
       they don't own. */
    api.addRef(arg); /* the caller holds two references */
    char* result = NULL;

    /* The result pointer is passed by address. The call releases whatever it held before and
       stores a new string with a count of 1. */
    api.digits(&result, arg);
    checkText(result, "11222333000181", "desFormataCGCCPF into an empty variable");
    check(api.length(result) == 14 && api.refCount(result) == 1, "new result: length 14, count 1");
    check(api.refCount(arg) == 2, "argument count back to where it was");

    /* Taking a second reference to the old result means it must survive being replaced, with its
       count going from 2 to 1. */
    char* shared = result;
    api.addRef(shared); /* someone else keeps the old result */
    api.format(&result, arg);
    checkText(result, "11.222.333/0001-81", "formataCGCCPF of a CNPJ");
    check(api.refCount(shared) == 1, "old result released once, still alive for its other holder");
    api.release(shared);

    /* After this snapshot the live count must stay flat while each call frees one result and
       allocates one. */
    long live = api.live();
    api.format(&result, constantCpf.chars);
    checkText(result, "123.456.789-09", "formataCGCCPF of a constant");
    check(api.live() == live, "old result with count 1 freed, new one allocated");
    check(constantCpf.refCount == -1, "constant count untouched");

    /* With the argument and the result being the same variable, the old string may only be
       released after it has been read. */
    api.digits(&result, result); /* s := desFormataCGCCPF(s) */
    checkText(result, "12345678909", "argument and result the same variable");
    check(api.live() == live, "no string leaked when the argument is the result");

    /* A null argument gives a null result, and the old result is freed without a new one, so the
       live count drops by one. */
    api.format(&result, NULL);
    checkText(result, NULL, "empty text gives the empty string (null)");
    check(api.live() == live - 1, "old result freed when the result is empty");

    /* Inputs that are neither 11 nor 14 characters come back with their digits only. So does the
       14-character value whose last character is a letter, which loses its letters. Input with no
       digits gives null. */
    static const struct {
        const char* in;
        const char* out;
    } formats[] = {{"12345678909", "123.456.789-09"},
                   {"123.456.789.09", "123.456.789-09"},
                   {"11222333000181", "11.222.333/0001-81"},
                   {"(11) 5555-1234", "1155551234"},
                   {"12abc34501de35", "12.ABC.345/01DE-35"},
                   {"12.ABC.345/01DE-3A", "12345013"},
                   {"sem digitos", NULL}};
    for (size_t i = 0; i < sizeof formats / sizeof formats[0]; ++i) {
        char* in = api.strNew(formats[i].in, -1);
        api.format(&result, in);
        checkText(result, formats[i].out, formats[i].in);
        check(api.refCount(in) == 1, "argument count back to 1 after formataCGCCPF");
        api.release(in);
    }

    /* result is null after the last row. arg is released twice because it holds two references. */
    api.release(result);
    api.release(arg);
    api.release(arg);
    check(api.live() == before, "every string freed at the end");
}

static void checkPlainInterface(void) {
    char buffer[32] = "123.456.789-09";
    /* Strips the separators in the caller's buffer and returns the same pointer. */
    check(api.des(buffer) == buffer, "des returns its argument");
    checkText(buffer, "12345678909", "des rewrites the buffer in place");
    char alphanumeric[32] = "12.abc.345/01DE-35";
    check(api.des(alphanumeric) == alphanumeric, "des returns its argument (alphanumeric CNPJ)");
    checkText(alphanumeric, "12ABC34501DE35", "des keeps the letters of an alphanumeric CNPJ, in capitals");

    /* The managed version also upper-cases and keeps the letters, giving 14 characters. */
    char* cnpj = api.strNew("12.abc.345/01de-35", -1);
    char* bare = NULL;
    api.digits(&bare, cnpj);
    checkText(bare, "12ABC34501DE35", "desFormataCGCCPF keeps the letters");
    check(api.length(bare) == 14 && api.refCount(cnpj) == 1, "alphanumeric result: length 14, argument released");
    api.release(bare);
    api.release(cnpj);

    char out[19];
    /* The formatted value is 18 characters, and formataCGCCPFC returns that length, so the buffer
       needs 19 bytes with the terminator. */
    check(api.formatC("11222333000181", out, sizeof out) == 18, "formataCGCCPFC length");
    checkText(out, "11.222.333/0001-81", "formataCGCCPFC text");
    check(api.formatC("12abc34501de35", out, sizeof out) == 18, "formataCGCCPFC length (alphanumeric)");
    checkText(out, "12.ABC.345/01DE-35", "formataCGCCPFC text (alphanumeric)");
    check(api.validC("12.abc.345/01de-35") == 1, "CgcCpfValidoC (alphanumeric)");
    /* One byte short of 19: the call must return -1 and write nothing. */
    char small[18] = "untouched";
    check(api.formatC("11222333000181", small, sizeof small) == -1, "formataCGCCPFC refuses a short buffer");
    checkText(small, "untouched", "short buffer left alone");
    /* 11 digits plus the terminator fill exactly 12 bytes. With a size of 11 the call returns -1. */
    char exact[12];
    check(api.digitsC("123.456.789-09", exact, sizeof exact) == 11, "desFormataCGCCPFC fits exactly");
    checkText(exact, "12345678909", "desFormataCGCCPFC text");
    check(api.digitsC("123.456.789-09", exact, 11) == -1, "no room for the terminating zero");
    /* A null input gives a length of 0 and an empty string. */
    check(api.digitsC(NULL, exact, sizeof exact) == 0 && exact[0] == '\0',
          "desFormataCGCCPFC(NULL) is empty");
}

/* Casts the untyped dlsym result to the field's own pointer type. */
#define LOAD(field, name) api.field = (__typeof__(api.field))need(lib, name)

int main(int argc, char** argv) {
    /* Exit code 2 marks wrong usage, 1 marks failed checks and 0 marks a clean run. */
    if (argc != 2) {
        fprintf(stderr, "usage: %s <path of libquorvelcpf>\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW resolves every symbol of the library at load time, and RTLD_LOCAL keeps them out of
       the global namespace, so only the dlsym lookups reach them. */
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        printf("0 passed, 1 failed\n");
        return 1;
    }
    LOAD(strNew, "QvStrNew");
    LOAD(addRef, "QvStrAddRef");
    LOAD(release, "QvStrRelease");
    LOAD(length, "QvStrLength");
    LOAD(refCount, "QvStrRefCount");
    LOAD(live, "QvStrLiveCount");
    LOAD(des, "des");
    LOAD(digits, "desFormataCGCCPF");
    LOAD(format, "formataCGCCPF");
    LOAD(valid, "CgcCpfValido");
    LOAD(validC, "CgcCpfValidoC");
    LOAD(digitsC, "desFormataCGCCPFC");
    LOAD(formatC, "formataCGCCPFC");
    /* The checks run only when all thirteen symbols were found, since a null pointer would crash
       the calls. */
    if (failed == 0) {
        checkValidation();
        checkManagedResults();
        checkPlainInterface();
    }
    dlclose(lib);
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
