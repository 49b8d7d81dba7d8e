#pragma once

#include "app/MainWindow.h"
#include "support/FakeMeter.h"
#include "support/FakePlatform.h"

#include <QString>
#include <QWidget>

#include <memory>

// What the window benches share: the fakes, a scripted meter, the main window
// (made by each bench with the windows it installs) and what a test reads off
// or does with the main window.
struct MainWindowBench : FakePlatform {
    FakeMeter meter { &clock };
    std::unique_ptr<MainWindow> window;

    // Open..., New Data File, Serial Port, Check Drift, Close, Save, Save As...,
    // Print Data, Print Plot, as 1 and 0.
    QString menus() const;
    // Triggers a menu item, which must be enabled.
    void trigger(const char *menuItem);
    template <typename T> T *in(QWidget *w, const char *name) const
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    // New Data File for the sensor `code` ("QM5D"), its connect prompt answered
    // OK.
    void chooseNewDataFile(const QString &code);
    // Deletes the windows that have closed (they delete themselves later).
    void deleteClosed();
};
