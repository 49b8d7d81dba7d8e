#pragma once

class MainWindow;
class QDialog;
class QWidget;

// The two kinds of window besides the main window. Every window sets its kind
// with one call in its constructor, so that the owner, the frame and the
// keyboard shortcuts are decided here and nowhere else.
//
// Both kinds are QDialogs of type Qt::Dialog, owned by another window of the
// application. A dialog is transient for its owner: a window manager keeps it
// above the owner, so a click on the main window's menu bar, status panel or
// frame never buries it, and with no task bar it never goes out of reach.
// (A QDialog given Qt::Window instead is not transient, and sinks behind the
// main window.)
//
// Both have a title bar and nothing else: no window-menu box, no minimise, no
// maximise and no close button. Every window closes through its own buttons
// (and Escape); a window manager that draws a close button anyway sends a close
// event, which each window answers as its Close or Cancel. Both keep the size
// their layout gives them (QLayout::SetFixedSize, set when the window is first
// polished or shown), which also tells the window manager that they cannot be
// maximised.
//
// Minimising: some window managers draw a minimise button whatever the window
// asks for (openbox does, on every dialog), and some minimise a dialog alone.
// A minimised modal dialog would leave its owner blocked in sight, so the
// application would look frozen; a minimised data-set window would be out of
// reach. Such a window is shown again at once, unless its owner is minimised
// with it (the user minimised the whole application from the main window).

// A window of the open data set, shown modeless: a sensor's setup dialog, its
// measurement window, the drift-test windows. Owned by the main window even
// where another window opens it (a hidden setup dialog is no owner to stay
// above). The main window's menu shortcuts (Ctrl+W Close, Ctrl+O Open,
// Ctrl+S Save, Ctrl+Q Exit, F1 Ferrodex Guide) work while the window is the
// active one, with the enabled state of their menu items; they do not reach a
// modal dialog or a message box opened over it, which are windows of their own
// (F1 reaches those another way: GuideOpener).
void makeDataSetWindow(QDialog &window, MainWindow &owner);

// A window that shows the open data set rather than holding it (the batch
// plot): a data-set window as above, but resizable and maximisable, since a
// chart is read better large.
void makeResizableDataSetWindow(QDialog &window, MainWindow &owner);

// A dialog shown modally (exec) over the window given to it as parent: the About
// box, the number format dialog, the serial port dialogs, the averaged
// measurement, the correction dialogs. No menu shortcut reaches it.
void makeFixedDialog(QDialog &dialog);

// The width a window needs for a window manager to show `window`'s title in
// full: the title in the bold form of the window's font, and room for a title
// bar's icon and buttons. A fixed-size dialog narrower than its title adds it
// to its layout (for a vertical box: addStrut).
int titleBarWidth(const QWidget &window);
