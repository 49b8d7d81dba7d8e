#pragma once

class MainWindow;
class QWidget;

// Fails the running test unless `window` is a dialog owned by `owner`, as a
// window manager sees it: of type Qt::Dialog, with `owner` as its parent and its
// native window transient for the owner's window; a title bar without
// window-menu box, minimise, maximise or close button; and a fixed size once its
// layout has settled, so that it cannot be maximised either.
void verifyOwnedDialog(QWidget &window, QWidget &owner);

// The same for a window of the open data set, which the main window owns and
// whose menu shortcuts it carries.
void verifyDataSetWindow(QWidget &window, MainWindow &main);
