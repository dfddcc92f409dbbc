// The one write of a conversion: the remapped texture block, through the
// handle the texture was opened and checked on. Shared by the run and by
// the recovery of an interrupted run.
#ifndef STEDLITE_CONVERTED_H
#define STEDLITE_CONVERTED_H

#include <windows.h>

#include "outcome.h"

struct Edition;

// Remaps the edition's block and writes it into `file` from its start; the
// handle is closed. A failed write is reported; false then.
bool WriteConverted(Edition* ed, const Reporter* rep, HANDLE file);

#endif
