// Textures replaced since they were converted (an add-on or an update put
// new files in their place): the backup folder keeps, under their names,
// other files than the textures now there, so a run can back up neither.
// It gathers them, asks once, and on Yes moves those earlier backups into a
// folder of their own inside the backup folder, so that the new files can
// be backed up and converted and no earlier original is ever lost.
#ifndef STEDLITE_EARLIER_H
#define STEDLITE_EARLIER_H

#include <windows.h>

#include "files.h"
#include "outcome.h"
#include "text.h"

// Names the question lists before "and N more".
enum { ASKED_NAMES = 20 };

// A run's replaced textures, by their index in its list. Its reporter
// stands in for the run's own while one entry is converted: the entry's
// "another file of that name is already kept" is taken here, without a
// box, and every other outcome passed on.
struct Replaced {
    Reporter rep;
    const Reporter* outer;
    int current;   // the entry being converted
    int* entries;  // made at the first one: nothing more for a run without
    int count;
    int cap;
};

// `r` empty, its reporter passing on to `outer`.
void InitReplaced(Replaced* r, const Reporter* outer, int listed);
void FreeReplaced(Replaced* r);

// The folder the earlier backups would go into: "Earlier originals
// YYYY-MM-DD HHMM" (local time) inside `backupFolder`, or the first of
// "... (2)", "... (3)" and on whose name nothing holds yet. *leaf is its
// own name, for the question. False when no such path fits.
bool EarlierFolderPath(const char* backupFolder, char (&folder)[FOLDER_CAP], const char** leaf);

// Asks whether to move the earlier backups into `leaf` and convert the
// replaced textures, naming the first ASKED_NAMES of them and their count.
bool AskKeepEarlier(const Reporter* rep, const Replaced* r, const char* const* names,
                    const char* leaf);

// Moves the backup at `backupPath`, checked on its handle (no link, one
// name), into `folder` under its own `name` through that handle, never over
// anything there; true once it is proved there (`proof`: the run's).
bool MoveEarlierBackup(const char* backupPath, const char* folder, const char* name,
                       RenameProof* proof);

// Entries `from` on of the replaced textures, as not converted: named in
// the job's final box, with no box of their own (the question named them).
void ReportNotReplaced(const Reporter* rep, const Replaced* r, int from, const char* const* names);

#endif
