// libFuzzer entry point: the settings, as texts of the keys and as an INI file.
#include "FuzzEntry.h"
#include "SettingsFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return runFuzzCheck(checkSettingsInput, data, size);
}
