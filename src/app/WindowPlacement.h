#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Places `window` when it is first shown, at the size it has then (its layout
// has settled by that time): centred on the primary screen's available area,
// or, for a window of the application opened over the main window, where it
// leaves the main window's status panel in sight (see placeClearOf). Later shows
// leave it where it is, so a window the user has moved stays put. For a dialog
// this replaces Qt's placement over its parent.
void centreOnFirstShow(QWidget *window);

// What a window opened over the main window should leave in sight, in screen
// coordinates: the status panel, where every command reports its progress and
// outcome (corrections applied, waits, failures); the titles of the menu bar;
// and the first of them, File, which holds Save and the printouts.
struct MainWindowLandmarks {
    QRect statusPanel;
    QRect menuTitles;
    QRect fileMenuTitle;
};

// Where a window whose frame has the size `frame` stands on the available
// screen area `screen`: centred when it covers none of the landmarks;
// otherwise at the place nearest the centre (centred across, above the status
// panel or below the menu bar, beside the panel, at an edge of the screen) that
// leaves the status panel and every menu title in sight, else the panel and the
// File menu, else the panel alone. Centred when the screen has no such place.
QPoint placeClearOf(const QRect &screen, const MainWindowLandmarks &landmarks, const QSize &frame);
