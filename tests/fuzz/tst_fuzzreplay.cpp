// Each fuzz target's check on its seeds and on the inputs that once broke one
// of its rules (fuzz/seeds/TARGET, fuzz/regressions/TARGET): what the fuzzer
// found stays found, in the normal build and under the sanitizers.

#include "MeterReplyFuzzCheck.h"
#include "NumberTextFuzzCheck.h"
#include "RecoveryNotesFuzzCheck.h"
#include "SettingsFuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using Check = QString (*)(const QByteArray &);

// Each entry pairs a target name, which is also its folder name under both the seeds and
// regressions directories, with a check that returns an empty string when the input keeps the
// target's rules and a message otherwise.
const struct {
    const char *target;
    Check check;
} Targets[] = {
    { "recoverynotes", checkRecoveryNotesInput },
    { "meterreply", checkMeterReplyInput },
    { "settings", checkSettingsInput },
    { "numbertext", checkNumberTextInput },
};

} // namespace

class FuzzReplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replay_data();
    void replay();
};

void FuzzReplayTest::replay_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    for (int t = 0; t < int(std::size(Targets)); ++t) {
        int found = 0;
        for (const char *dir : { SEEDS_DIR, REGRESSIONS_DIR }) {
            const QDir folder(
                QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(Targets[t].target));
            // QDir::Hidden also lists dot-files, and a missing folder lists nothing, so only the
            // count below catches it.
            for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
                const QString tag = QLatin1String(Targets[t].target) + QLatin1Char('/') + name;
                // The row stores the index into Targets rather than the function pointer, and
                // replay looks the check up there.
                QTest::newRow(qPrintable(tag)) << t << folder.filePath(name);
                ++found;
            }
        }
        // Aborting when neither folder has any file stops a misnamed target from passing with zero
        // rows.
        if (found == 0)
            qFatal("no seeds for fuzz target %s", Targets[t].target);
    }
}

void FuzzReplayTest::replay()
{
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString problem = Targets[target].check(file.readAll());
    // The check's own message becomes the failure text, naming the rule the file broke.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(FuzzReplayTest)
#include "tst_fuzzreplay.moc"
