#pragma once

class ActivityLog;
class BusyPointer;
class Clock;
class FileDialogs;
class Meter;
class PrintDialog;
class Prompter;
class SettingsStore;
class StatusLine;
struct AppState;

// What a window needs to reach the shared state and the outside world. The
// application assembles it once in main(); tests assemble it from fakes. Every
// pointer is set and outlives the windows, except `log`, which may be null, and
// `print`, which tests set only when they print.
struct AppContext {
    AppState *state = nullptr;
    SettingsStore *settings = nullptr;
    Clock *clock = nullptr;
    Prompter *prompter = nullptr;
    BusyPointer *busy = nullptr;
    FileDialogs *files = nullptr;
    StatusLine *status = nullptr;
    Meter *meter = nullptr;
    ActivityLog *log = nullptr;
    PrintDialog *print = nullptr;
};
