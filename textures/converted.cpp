/*
 * Remaps the block in memory, then overwrites the file from it, closing the handle on either
 * result.
 */
#include "converted.h"

#include "../resources/resource.h"
#include "editions.h"
#include "files.h"
#include "remap.h"

bool WriteConverted(Edition* ed, const Reporter* rep, HANDLE file)
{
    RemapNightLights(ed->texture);
    LONG high = 0;
    // Success returns the new position, 0; a failed seek skips the write.
    bool wrote = SetFilePointer(file, 0, &high, FILE_BEGIN) == 0 &&
                 WriteBlock(file, ed->texture, TEXTURE_SIZE);
    CloseHandle(file);
    if (!wrote) {
        ReportPlain(rep, IDS_WRITE_FAILED, OUTCOME_FILE);
        return false;
    }
    return true;
}
