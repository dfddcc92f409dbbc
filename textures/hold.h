// Folders held open while the program works in them. The simulators'
// folders are often writable by every user while this program runs
// elevated: a folder renamed mid-run and replaced by a link would carry the
// program's writes elsewhere. A folder held open without delete sharing
// cannot be renamed, deleted or replaced by another process, so every path
// built below it keeps naming the folder that was checked.
#ifndef STEDLITE_HOLD_H
#define STEDLITE_HOLD_H

#include <windows.h>

#include <stddef.h>

#include "outcome.h"
#include "text.h"

// Room for every folder on the way to two paths of FOLDER_CAP characters
// (a component takes at least two of them, its name and its backslash).
enum { HELD_CAP = FOLDER_CAP };

struct HeldFolders {
    HANDLE handle[HELD_CAP];
    int count;
};

enum HoldResult {
    HOLD_DONE,  // every folder there is held (a folder not there ends the way)
    HOLD_LINK,  // a folder on the way is a link where none may be
    HOLD_BUSY,  // a folder on the way is there but could not be held
};

void InitHeld(HeldFolders* held);

// Holds `folder` and each folder above it, up to the drive root. A folder
// whose path is at most `linkable` characters long may be a link, held
// itself (a simulator folder reached through a link); any other must be a
// plain folder. On Windows 95/98/ME, which cannot open folders, only the
// link check is made.
HoldResult HoldFolderWay(HeldFolders* held, const char* folder, size_t linkable);

// HoldFolderWay, or the job refused before it touches anything, with one
// message quoting `folder`: `linkMessage` when a folder on the way is a
// link (it would carry the job's writes elsewhere), `heldMessage` when one
// cannot be held (it could be swapped meanwhile). True when it is held.
bool HoldWayOrRefuse(HeldFolders* held, const char* folder, size_t linkable, const Reporter* rep,
                     unsigned linkMessage, unsigned heldMessage);

// Holds the one plain folder `folder`, whose way is held already, into
// *handle (INVALID_HANDLE_VALUE where folders cannot be opened); false when
// it is not there, not a folder, a link, or cannot be held.
bool HoldPlainFolder(const char* folder, HANDLE* handle);

// Lets every held folder go.
void ReleaseHeld(HeldFolders* held);

// How many characters of `folder` may name links when `base` (an install
// folder) may be reached through one: the length of `base` when `folder` is
// `base` itself or lies below it, else 0.
size_t LinkableLength(const char* folder, const char* base);

#endif
