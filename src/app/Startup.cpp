/*
 * Records the locale's decimal separator in the state, then loads every stored setting into it.
 */
#include "app/Startup.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/Settings.h"

void StartUp(AppState &state, const SettingsStore &store, const QLocale &locale)
{
    state.LocaleSeparator = NumberText::detectLocaleSeparator(locale);
    LoadAllSettings(state, store);
}
