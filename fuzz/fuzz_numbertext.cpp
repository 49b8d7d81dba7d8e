// libFuzzer entry point: a number typed on screen.
#include "FuzzEntry.h"
#include "NumberTextFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return runFuzzCheck(checkNumberTextInput, data, size);
}
