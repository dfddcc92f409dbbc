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
// so the file checked is the file used. *size and *attrs, when given, are
// the file's length (clipped at 4 GiB - 1) and attributes as the handle
// told them for the check.
HANDLE OpenNoLink(const char* path, DWORD access, DWORD share, DWORD disposition, bool* link,
                  DWORD* size = NULL, DWORD* attrs = NULL);

// Windows 95, 98 or ME, which can neither open folders nor share files for
// deleting, and know no links or second names.
bool IsWindows9x();

// Can files be shared for deleting, and so be moved while they are open?
// Not on Windows 95, 98 and ME, which know no links or second names either.
bool CanMoveOpenFiles();

// A file to be read and, where the caller decides so, rewritten in place or
// moved: opened for reading and writing where it may be, else for reading
// only (*writable tells which), never through a link, shared for reading
// only. Where the system can move open files (CanMoveOpenFiles) it is
// opened with DELETE access too, so that its move goes through this handle
// (RenameByHandle); no other program can then rename or delete it while it
// is open. Where DELETE is not given (a program holding it without delete
// sharing) it is opened without, and a move of it fails as it would have;
// *movable, when given, tells whether DELETE was given. (Wine renames by a
// handle that lacks it, and past another handle that does not share
// deleting: the caller asks.)
HANDLE OpenToRewrite(const char* path, bool* link, bool* writable, bool* movable = NULL);

// Steps on a file that was checked on its handle, taken through that
// handle and never by its name again (not on Windows 95, 98 and ME, see
// CanMoveOpenFiles, where they fail). The handle needs DELETE access for a
// rename or a removal. Each sets the last error on failure.
//
// Renames the open file to `dest` (a full path in the same volume),
// replacing a file there only when `replace` is set.
bool RenameByHandle(HANDLE file, const char* dest, bool replace);
// Sets the attributes of the open file.
bool SetAttributesByHandle(HANDLE file, DWORD attrs);
// Marks the open file for deletion when its last handle closes.
bool DeleteByHandle(HANDLE file);

// Is what stands at `path` itself (no link followed) the very file open on
// `file`: the same volume and the same file number? A rename by handle
// proves itself with this: a system that carries it out by the old path
// (Wine does) would have moved whatever was put at that path meanwhile, and
// left the open file where it was. `proof` is one job's (InitRenameProof
// first): its first proof reads the volume, the rest compare the numbers.
struct RenameProof {
    bool volumeKnown;
    DWORD volume;
};
void InitRenameProof(RenameProof* proof);
bool IsOpenFileAt(HANDLE file, const char* path, RenameProof* proof);

// Is there a file (not a folder) at `path`?
bool IsFile(const char* path);

// Do both paths name one file or folder, spelt the same or not?
// When both are on one volume and `proof` is given, that volume is what
// the proofs of renames between them start from (see IsOpenFileAt).
bool SameFile(const char* a, const char* b, RenameProof* proof = NULL);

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
// folder (folders too when `folders` is set). False when the folder could
// not be searched, which says nothing of what it holds: the pattern does
// not fit its field, or the search failed for another reason than a folder
// that is gone, is no folder or holds no R8 file (each of which is a search
// that found nothing).
bool ForEachR8(const char* folder, R8Visitor each, void* ctx, bool folders = false);

#endif
