#include "sample/SampleWiring.h"

#include "app/MainWindow.h"

void installSampleWindows(MainWindow &)
{
}
