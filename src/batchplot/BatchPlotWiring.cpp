/*
 * Registers the Batch Plot command with one window per main window. The shared QPointer captured
 * by the command remembers the open window and goes null once that window closes and deletes
 * itself.
 */
#include "batchplot/BatchPlotWiring.h"

#include "app/MainWindow.h"
#include "batchplot/BatchPlotWindow.h"
#include "dataset/DataSetWindow.h"

#include <QPointer>

#include <memory>

void installBatchPlot(MainWindow &window, std::function<QDateTime()> now)
{
    auto open = std::make_shared<QPointer<BatchPlotWindow>>();
    window.setCommand(Command::BatchPlot, [&window, open, now] {
        if (!*open) {
            DataSetWindow *data = window.dataSetWindow();
            if (!data)
                return;
            *open = new BatchPlotWindow(window, data->model(), now);
        }
        (*open)->show();
        (*open)->raise();
        (*open)->activateWindow();
    });
}
