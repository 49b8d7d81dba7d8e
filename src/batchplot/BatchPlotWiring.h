#pragma once

#include <QDateTime>

#include <functional>

class MainWindow;

// File > Show Batch Plot...: opens the plot window of the open batch, or
// brings the one already open to the front. `now` dates its PDF pages (the
// clock by default).
void installBatchPlot(MainWindow &window, std::function<QDateTime()> now = {});
