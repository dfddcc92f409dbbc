// A conversion run over the conversion list of one edition's dialog.
#ifndef STEDLITE_CONVERT_H
#define STEDLITE_CONVERT_H

#include "outcome.h"

struct Edition;

// Converts each of the `count` names, in their order. Every outcome (each
// file's failure, a refusal before anything is touched, the end with its
// counts) goes to `rep`, and so does each step: entry -1 once the folders
// are checked and again after any recovery, then each entry with whether
// it was converted.
void RunConversion(Edition* ed, const char* const* names, int count, const Reporter* rep);

#endif
