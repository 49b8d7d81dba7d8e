// libFuzzer entry point: the recovery notes, alone and beside a data file.
#include "FuzzEntry.h"
#include "RecoveryNotesFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return runFuzzCheck(checkRecoveryNotesInput, data, size);
}
