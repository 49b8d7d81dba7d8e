#pragma once

#include "app/AppState.h"

#include <QString>

#include <variant>
#include <vector>

class SettingsStore;
class BusyPointer;

// One persisted setting: its key, the state field that holds it and its default
// text. The kind of field decides the text form: real (general number text with a
// period), flag ("0"/"1"), the one boolean ("True"/"False") or text.
struct SettingKey {
    using Field = std::variant<QString AppState::*, float AppState::*, qint16 AppState::*,
        bool AppState::*>;
    // The texts a text setting may hold. A decimal separator is "." or ","; any
    // other text (an empty or hand-edited value) reads as the default, since
    // every number shown, printed or written would otherwise be corrupted
    // ("2.2" shown as "22" with an empty separator).
    enum class Texts { Any, DecimalSeparator };
    const char *key;
    Field field;
    const char *defaultText;
    Texts texts = Texts::Any;
};

// Every persisted setting, in load order.
const std::vector<SettingKey> &settingKeys();
// Settings kept beside that table: the device path of each port number 1 to 4
// ("ComDevice1" to "ComDevice4"). Loaded and saved after the table's keys.
const std::vector<SettingKey> &portDeviceKeys();

// The port "Com" as messages name it: "COM" and its number while its device is
// the one that number stands for by default (or is empty), otherwise the device
// chosen for it ("/dev/ttyUSB0", or "COM7" on Windows).
QString portName(const AppState &state);

// The stored text form of a setting's current value.
QString settingText(const AppState &state, const SettingKey &key);
// Sets a setting's field from a stored text (leading-number rule for numbers; a
// text outside the key's texts gives the default).
void setSettingFromText(AppState &state, const SettingKey &key, const QString &text);

// Reads every key with its default, in table order, then the port devices.
void LoadAllSettings(AppState &state, const SettingsStore &store);
// False for a real setting that is infinite or not a number: its text could not
// be read back.
bool isStorable(const AppState &state, const SettingKey &key);

// Writes every key and the port devices, then syncs the store; the busy pointer
// shows while it does. A key whose value is not storable is not written, so the
// store keeps the value it held. Returns false when the store could not keep the
// values (see ReportingSettingsStore for telling the user).
bool SaveAllSettings(const AppState &state, SettingsStore &store, BusyPointer *busy = nullptr);
