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
// (normal attributes), and checks it on that handle: a reparse point, or a
// file with a second name (a hard link, which may lead out of the folder),
// is closed again and refused: the result is INVALID_HANDLE_VALUE and *link
// is set. Everything done with the file afterwards goes through the handle,
// so the file checked is the file used. *size, when given, is the file's
// length as the handle tells it (clipped at 4 GiB - 1).
HANDLE OpenNoLink(const char* path, DWORD access, DWORD share, DWORD disposition, bool* link,
                  DWORD* size = NULL);

// Windows 95, 98 or ME, which can neither open folders nor share files for
// deleting, and know no links or second names.
bool IsWindows9x();

// Can files be shared for deleting, and so be moved while they are open?
// Not on Windows 95, 98 and ME, which know no links or second names either.
bool CanMoveOpenFiles();

// A file to be read and, where the caller decides so, rewritten in place:
// opened for reading and writing where it may be, else for reading only
// (*writable tells which), never through a link, shared for reading and for
// deleting where the system can (CanMoveOpenFiles), so that the program's
// own move of it still works while it is open.
HANDLE OpenToRewrite(const char* path, bool* link, bool* writable);

// Is there a file (not a folder) at `path`?
bool IsFile(const char* path);

// Do both paths name one file or folder, spelt the same or not?
bool SameFile(const char* a, const char* b);

// What the handle of an open file says of it: its attributes, and, where
// `links` and `size` are not NULL, how many names it has and its length
// (clipped at 4 GiB - 1), each by the cheapest call the system has.
bool HandleFacts(HANDLE file, DWORD* attrs, DWORD* links, DWORD* size);

// Reads up to `cap` bytes from the start of an open file; *got is how many
// there were.
bool ReadBlock(HANDLE file, uint8_t* block, DWORD cap, DWORD* got);

// Writes `size` bytes at the file's current position, all or nothing said.
bool WriteBlock(HANDLE file, const uint8_t* block, DWORD size);

// Called for each R8 file a folder search finds, with the caller's `ctx`;
// false ends the search there (a job asked to stop).
typedef bool (*R8Visitor)(const WIN32_FIND_DATAA* found, void* ctx);

// Calls `each` for every entry of `folder` that matches "*.r8" and is not a
// folder. False when the folder could not be searched, which says nothing of
// what it holds: the pattern does not fit its field, or the search failed
// for another reason than a folder that is gone, is no folder or holds no R8
// file (each of which is a search that found nothing).
bool ForEachR8(const char* folder, R8Visitor each, void* ctx);

#endif
