// Copying an edition's backed-up textures back into the simulator.
#ifndef STEDLITE_RESTORE_H
#define STEDLITE_RESTORE_H

#include "outcome.h"

struct Edition;

// Copies back every R8 file of the edition's stored backup folder where
// only a run's work stands; every outcome, the last with its counts, goes
// to `rep`.
void RestoreFlicker(const Edition* ed, const Reporter* rep);

#endif
