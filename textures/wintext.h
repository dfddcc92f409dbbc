// The text helpers that ask Windows: a registry string read into a fixed
// field, never past it and never cut; the ANSI code page's lead bytes and
// its conversion to UTF-16, which the pure text helpers are handed.
#ifndef STEDLITE_WINTEXT_H
#define STEDLITE_WINTEXT_H

#include <windows.h>

#include <stddef.h>

// Reads string value `name` of an open key into dst (capacity cap, at most
// FOLDER_CAP in practice). Only REG_SZ data is taken as text: another type is
// not a folder. Text with or without a stored terminator is accepted; text
// that would not fit with its terminator, or is empty, is refused. On refusal
// dst holds "" and the result is false.
bool ReadRegText(HKEY key, const char* name, char* dst, size_t cap);

// The system's test of a lead byte in its ANSI code page, for the text
// helpers, which read paths and names a character at a time.
bool AnsiLeadByte(unsigned char c);

// The system's conversion of ANSI text to UTF-16 in that code page, the
// one its ANSI file calls make, for the device-name check.
bool AnsiWide(const char* text, char16_t* out, size_t cap);

#endif
