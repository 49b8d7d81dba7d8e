#pragma once

#include <QLocale>

class SettingsStore;
struct AppState;

// Start-up of the state record: the locale's decimal separator, then every
// setting with its default, decimal separators first.
void StartUp(
    AppState &state, const SettingsStore &store, const QLocale &locale = QLocale::system());
