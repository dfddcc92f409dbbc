// Files and folders opened without following links. The simulators' folders
// are often writable by every user while this program runs elevated, so a
// link planted there must never redirect what it reads or writes.
#ifndef STEDLITE_FILES_H
#define STEDLITE_FILES_H

#include <windows.h>

#include <stdint.h>

#include "text.h"

// a + b + c as a path the file calls can take: the ANSI calls refuse one of
// MAX_PATH characters or more, so it is refused here, before any of them,
// rather than reported later as a file that could not be opened.
bool JoinFilePath(char (&dst)[FOLDER_CAP], const char* a, const char* b, const char* c);

// Is `path` an existing folder that is not a link?
bool IsPlainFolder(const char* path);

// Opens the file at `path` itself, never what a link there points to
// (normal attributes). A link is closed again and refused: the result is
// INVALID_HANDLE_VALUE and *link is set.
HANDLE OpenNoLink(const char* path, DWORD access, DWORD share, DWORD disposition, bool* link);

// The attributes of an open file, by the cheapest call the system has.
bool HandleAttributes(HANDLE file, DWORD* attrs);

// Reads up to `cap` bytes from the start of an open file; *got is how many
// there were.
bool ReadBlock(HANDLE file, uint8_t* block, DWORD cap, DWORD* got);

// Writes `size` bytes at the file's current position, all or nothing said.
bool WriteBlock(HANDLE file, const uint8_t* block, DWORD size);

// Called for each R8 file a folder search finds, with the caller's `ctx`.
typedef void (*R8Visitor)(const WIN32_FIND_DATAA* found, void* ctx);

// Calls `each` for every entry of `folder` that matches "*.r8" and is not a
// folder. False when the folder could not be searched, which says nothing of
// what it holds: the pattern does not fit its field, or the search failed
// for another reason than a folder that is gone, is no folder or holds no R8
// file (each of which is a search that found nothing).
bool ForEachR8(const char* folder, R8Visitor each, void* ctx);

#endif
