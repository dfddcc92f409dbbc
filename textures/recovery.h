// The recovery of what an interrupted run left: before a run converts its
// list, each texture its backup folder holds a whole backup of, but which
// is missing or short in the texture folder, is written again from that
// backup.
#ifndef STEDLITE_RECOVERY_H
#define STEDLITE_RECOVERY_H

#include "outcome.h"

struct Edition;

// Every R8 file of the edition's backup folder looked at; `textureFolder`
// is the run's texture folder (empty when it could not be composed). Both
// folders must be held by the caller, and the backup folder usable. A
// folder that cannot be searched holds nothing to recover, as far as the
// run can tell.
void RecoverInterrupted(Edition* ed, const char* textureFolder, const Reporter* rep, int* recovered,
                        int* failed);

#endif
