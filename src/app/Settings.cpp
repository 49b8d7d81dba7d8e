/*
 * Maps each persisted key to a state-record field and converts between stored text and field
 * values. The key tables are built once as function-local statics. LoadAllSettings reads every key
 * through the store with its default and parses it with setSettingFromText. SaveAllSettings
 * formats each field with settingText, writes it, and syncs once at the end. std::visit picks each
 * conversion from the kind of member pointer that the key's variant holds.
 */
#include "app/Settings.h"

#include "app/NumberText.h"
#include "platform/BusyPointer.h"
#include "platform/SettingsStore.h"

#include <cmath>

namespace {
// Overload helper for std::visit.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Overloaded inherits each lambda's call operator, so one object answers every alternative of the
// variant. This deduction guide lets Overloaded { ... } take its bases from the lambdas.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;
} // namespace

// clang-format off
const std::vector<SettingKey> &settingKeys()
{
    // The order here is the load and save order. Only the four separator keys carry the
    // DecimalSeparator tag that setSettingFromText checks.
    static const std::vector<SettingKey> keys = {
        {"DecimalSeparatorScreen", &AppState::DecimalSeparatorScreen, ".",
         SettingKey::Texts::DecimalSeparator},
        {"DecimalSeparatorPrint", &AppState::DecimalSeparatorPrint, ".",
         SettingKey::Texts::DecimalSeparator},
        {"DecimalSeparatorFileRead", &AppState::DecimalSeparatorFileRead, ".",
         SettingKey::Texts::DecimalSeparator},
        {"DecimalSeparatorFileWrite", &AppState::DecimalSeparatorFileWrite, ".",
         SettingKey::Texts::DecimalSeparator},
        {"QM5DDriftLimit", &AppState::QM5DDriftLimit, "5"},
        {"QM5LDriftLimit", &AppState::QM5LDriftLimit, "5"},
        {"QM5SDriftLimit", &AppState::QM5SDriftLimit, "5"},
        {"QM5TDriftLimit", &AppState::QM5TDriftLimit, "5"},
        {"QM5WDriftLimit", &AppState::QM5WDriftLimit, "5"},
        {"QM5DUnits", &AppState::QM5DUnits, "SI"},
        {"QM5LUnits", &AppState::QM5LUnits, "SI"},
        {"QM5SUnits", &AppState::QM5SUnits, "SI"},
        {"QM5TUnits", &AppState::QM5TUnits, "SI"},
        {"QM5WUnits", &AppState::QM5WUnits, "SI"},
        {"DTUnits", &AppState::DTUnits, "SI"},
        {"QM5DRange", &AppState::QM5DRange, "1"},
        {"QM5LRange", &AppState::QM5LRange, "1"},
        {"QM5SRange", &AppState::QM5SRange, "1"},
        {"QM5TRange", &AppState::QM5TRange, "1"},
        {"QM5WRange", &AppState::QM5WRange, "1"},
        {"DTRange", &AppState::DTRange, "1"},
        {"Weight", &AppState::Weight, "0"},
        {"MeasureContainer", &AppState::MeasureContainer, "0"},
        {"Frequency", &AppState::Frequency, "LF"},
        {"ContainerWeight", &AppState::ContainerWeight, "0"},
        {"ContainerMSSI", &AppState::ContainerMSSI, "0"},
        {"ContainerMSCGS", &AppState::ContainerMSCGS, "0"},
        {"ContainerVolume", &AppState::ContainerVolume, "10"},
        {"QM5LInterval", &AppState::QM5LInterval, "25"},
        {"QM5LIntervalUnits", &AppState::QM5LIntervalUnits, "mm"},
        {"DiameterCorrection", &AppState::DiameterCorrection, "0"},
        {"CoreDiameter", &AppState::CoreDiameter, "100"},
        {"SensorDiameter", &AppState::SensorDiameter, "125"},
        {"QM5SInterval", &AppState::QM5SInterval, "25"},
        {"QM5SIntervalUnits", &AppState::QM5SIntervalUnits, "mm"},
        {"Alignment", &AppState::Alignment, "Strata"},
        {"Baud", &AppState::Baud, "1200"},
        {"Com", &AppState::Com, "2"},
        {"QM5FDriftLimit", &AppState::QM5FDriftLimit, "5"},
        {"QM5FUnits", &AppState::QM5FUnits, "SI"},
        {"QM5FRange", &AppState::QM5FRange, "1"},
        {"MeasureContainerG", &AppState::MeasureContainerG, "0"},
        {"ContainerMSSIG", &AppState::ContainerMSSIG, "-0.6908"},
        {"ContainerMSCGSG", &AppState::ContainerMSCGSG, "-0.55"},
        {"QM5WInterval", &AppState::QM5WInterval, "25"},
        {"QM5WIntervalUnits", &AppState::QM5WIntervalUnits, "mm"},
        {"AvgConfirm", &AppState::AvgConfirm, "True"},
    };
    return keys;
}
// clang-format on

const std::vector<SettingKey> &portDeviceKeys()
{
#ifdef Q_OS_WIN
    // Port defaults differ by platform, and portName compares against them to tell an untouched
    // device from a chosen one.
    static const std::vector<SettingKey> keys = {
        { "ComDevice1", &AppState::ComDevice1, "COM1" },
        { "ComDevice2", &AppState::ComDevice2, "COM2" },
        { "ComDevice3", &AppState::ComDevice3, "COM3" },
        { "ComDevice4", &AppState::ComDevice4, "COM4" },
    };
#else
    static const std::vector<SettingKey> keys = {
        { "ComDevice1", &AppState::ComDevice1, "/dev/ttyS0" },
        { "ComDevice2", &AppState::ComDevice2, "/dev/ttyS1" },
        { "ComDevice3", &AppState::ComDevice3, "/dev/ttyS2" },
        { "ComDevice4", &AppState::ComDevice4, "/dev/ttyS3" },
    };
#endif
    return keys;
}

QString portName(const AppState &state)
{
    const QString number = QStringLiteral("COM") + QString::number(state.Com);
    const std::vector<SettingKey> &keys = portDeviceKeys();
    // A Com outside 1 to 4 just gives its number: Com 7 gives "COM7". Com 2 with ComDevice2 still
    // at its default or empty gives "COM2"; any other device text is returned as it stands.
    if (state.Com < 1 || state.Com > qint16(keys.size()))
        return number;
    // Com - 1 turns the port number into an index. std::get cannot throw here, because every port
    // key holds a QString field.
    const SettingKey &key = keys[size_t(state.Com - 1)];
    const QString device = state.*std::get<QString AppState::*>(key.field);
    if (device.isEmpty() || device == QLatin1String(key.defaultText))
        return number;
    return device;
}

QString settingText(const AppState &state, const SettingKey &key)
{
    // Floats are written with a period whatever the separator settings are, so stored values do
    // not depend on them. Flags become plain integers, and the boolean becomes "True" or "False".
    return std::visit(
        Overloaded {
            [&](QString AppState::*f) { return state.*f; },
            [&](float AppState::*f) { return NumberText::general(state.*f, QStringLiteral(".")); },
            [&](qint16 AppState::*f) { return QString::number(state.*f); },
            [&](bool AppState::*f) {
                return state.*f ? QStringLiteral("True") : QStringLiteral("False");
            },
        },
        key.field);
}

void setSettingFromText(AppState &state, const SettingKey &key, const QString &text)
{
    std::visit(Overloaded {
                   [&](QString AppState::*f) {
                       // A separator key takes only "." or "," exactly; any other text, even " ,"
                       // with a space, gives the key's default. Other text keys store the text
                       // unchanged.
                       const bool separator
                           = text == QLatin1String(".") || text == QLatin1String(",");
                       state.*f = key.texts == SettingKey::Texts::DecimalSeparator && !separator
                           ? QString::fromLatin1(key.defaultText)
                           : text;
                   },
                   [&](float AppState::*f) {
                       // A number beyond single precision (a hand-edited
                       // "1" followed by forty zeros) would become infinity,
                       // which no window can use: the default stands instead.
                       const float value = float(NumberText::leadingNumber(text));
                       // The default goes through the same parser, so a float key's default text
                       // must itself parse to a finite number.
                       const QString fallback = QString::fromLatin1(key.defaultText);
                       state.*f = std::isfinite(value) ? value
                                                       : float(NumberText::leadingNumber(fallback));
                   },
                   [&](qint16 AppState::*f) {
                       // The value is rounded, then clamped before the cast: "2.6" stores 3 and
                       // "99999" stores 32767, so large values never wrap.
                       double v = std::round(NumberText::leadingNumber(text));
                       state.*f = qint16(qBound(-32768.0, v, 32767.0));
                   },
                   [&](bool AppState::*f) {
                       // Matches "true" or "FALSE" in any case and with surrounding spaces. Other
                       // text is true when its leading number is nonzero, so "1" reads true and
                       // "0" reads false.
                       const QString t = text.trimmed();
                       if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                           state.*f = true;
                       else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                           state.*f = false;
                       else
                           state.*f = NumberText::leadingNumber(t) != 0.0;
                   },
               },
        key.field);
}

void LoadAllSettings(AppState &state, const SettingsStore &store)
{
    // Each read passes the key's default, so a key missing from the store loads as that default.
    for (const auto *table : { &settingKeys(), &portDeviceKeys() }) {
        for (const SettingKey &key : *table) {
            const QString name = QString::fromLatin1(key.key);
            setSettingFromText(state, key, store.read(name, QString::fromLatin1(key.defaultText)));
        }
    }
}

bool isStorable(const AppState &state, const SettingKey &key)
{
    // Only float fields can fail. For the other kinds, get_if yields null and the key counts as
    // storable.
    const auto *real = std::get_if<float AppState::*>(&key.field);
    return !real || std::isfinite(state.**real);
}

bool SaveAllSettings(const AppState &state, SettingsStore &store, BusyPointer *busy)
{
    if (busy)
        busy->setBusy(true);
    for (const auto *table : { &settingKeys(), &portDeviceKeys() }) {
        for (const SettingKey &key : *table) {
            // "inf" or "nan" would read back as 0: the stored value stays.
            if (isStorable(state, key))
                store.write(QString::fromLatin1(key.key), settingText(state, key));
        }
    }
    // A single sync follows all the writes, and its result is the only failure reported, since
    // write returns nothing. The busy pointer clears whatever the outcome.
    const bool stored = store.sync();
    if (busy)
        busy->setBusy(false);
    return stored;
}
