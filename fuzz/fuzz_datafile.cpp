// libFuzzer entry point: the data-file reader on arbitrary bytes.
#include "DataFileFuzzCheck.h"

#include <cstdio>
#include <cstdlib>

// Wraps the fuzzer's bytes without copying, runs the data-file check, and on any reported problem
// prints it to stderr and aborts so libFuzzer records the input as a crash; otherwise it returns
// 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString problem = checkDataFileInput(bytes);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
