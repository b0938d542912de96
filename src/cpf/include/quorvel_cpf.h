/*
 * libquorvelcpf: the suite's CPF/CNPJ routines for other programs.
 *
 * Two interfaces to the same rules.
 *
 * 1. Managed strings (des, desFormataCGCCPF, formataCGCCPF, CgcCpfValido), the suite's own
 *    contract. A managed string is a pointer to its first character, or NULL for the empty
 *    string. The 4 bytes before the characters hold the length (32-bit), the 4 before those a
 *    32-bit reference count, -1 for a constant that is never freed; a zero byte follows the
 *    characters. The callee takes a reference to each argument for the duration of the call.
 *    A string result is assigned to the caller's variable, whose address is the hidden first
 *    argument; the callee releases what the variable held. Strings handed to or received from
 *    these routines must be made and freed with QvStrNew / QvStrAddRef / QvStrRelease, the
 *    library's allocator. The routines use the platform's C calling convention (x86-64 Linux
 *    has no stdcall). CgcCpfValido returns 1 or 0 (so the low byte is the boolean).
 *    des is plain: it rewrites a writable zero-terminated text in place and returns it.
 *
 * 2. Plain C (the names ending in C): zero-terminated input, the result in a buffer of the
 *    caller's. No allocator is shared.
 *
 * No routine reports errors or keeps state between calls.
 *
 * CNPJs may be alphanumeric (issued since July 2026): 14 ASCII letters or digits with at least
 * one letter, letters only in the first 12 positions, separated only by spaces and by '.', '/'
 * or '-' where the mask has its separators (after the 2nd, 5th, 8th and 12th character); lower
 * case counts as upper case. The check digits use each character's code minus 48 ("A" = 17).
 * Such a text keeps its letters (upper case) wherever the routines below speak of digits; every
 * other text is read as before, digits only, so "CPF 123.456.789-09" is still a CPF.
 */
#ifndef QUORVEL_CPF_H
#define QUORVEL_CPF_H

#include <stddef.h>

#if defined(QV_CPF_BUILDING)
#define QV_CPF_API __attribute__((visibility("default")))
#else
#define QV_CPF_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Allocator of managed strings. */

/* A new string with reference count 1 holding length bytes of text (length < 0: strlen(text)).
   Returns NULL, the empty string, for length 0, and NULL when memory runs out. */
QV_CPF_API char* QvStrNew(const char* text, int length);
/* Takes one reference; NULL and constants (count -1) are left alone. */
QV_CPF_API void QvStrAddRef(const char* s);
/* Drops one reference and frees the string when none is left; NULL and constants are left alone. */
QV_CPF_API void QvStrRelease(const char* s);
/* Length of a managed string, 0 for NULL. */
QV_CPF_API int QvStrLength(const char* s);
/* Reference count of a managed string (-1 for a constant), 0 for NULL. */
QV_CPF_API int QvStrRefCount(const char* s);
/* Strings made by QvStrNew and not yet freed, in this process. */
QV_CPF_API long QvStrLiveCount(void);

/* Managed-string routines. */

/* Rewrites the zero-terminated text at text to hold only its digits (an alphanumeric CNPJ:
   its 14 characters in capitals); returns text. */
QV_CPF_API char* des(char* text);
/* *result := the digits of text (an alphanumeric CNPJ: its 14 characters in capitals). */
QV_CPF_API void desFormataCGCCPF(char** result, const char* text);
/* *result := the digits with the CPF (11 digits) or CNPJ (14 characters) mask, else bare. */
QV_CPF_API void formataCGCCPF(char** result, const char* text);
/* 1 when text holds exactly 11 digits forming a valid CPF or 14 characters forming a valid
   (numeric or alphanumeric) CNPJ, else 0. */
QV_CPF_API int CgcCpfValido(const char* text);

/* Plain C routines. */

/* Same rule as CgcCpfValido on a zero-terminated text (NULL counts as empty). */
QV_CPF_API int CgcCpfValidoC(const char* text);
/* Write the result and its terminating zero to out; return its length, or -1 (out untouched)
   when outSize cannot hold it. */
QV_CPF_API int desFormataCGCCPFC(const char* text, char* out, size_t outSize);
QV_CPF_API int formataCGCCPFC(const char* text, char* out, size_t outSize);

#ifdef __cplusplus
}
#endif

#endif
