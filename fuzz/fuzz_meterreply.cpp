// libFuzzer entry point: a meter's reply to a measure, in pieces.
#include "FuzzEntry.h"
#include "MeterReplyFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return runFuzzCheck(checkMeterReplyInput, data, size);
}
