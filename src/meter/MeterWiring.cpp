#include "meter/MeterWiring.h"

#include "app/MainWindow.h"

void installMeter(MainWindow &)
{
}
