// ferrodex-screenshots: renders the main window and the dialogs for the README.
// Each scene builds a main window on stand-ins (StandIns.h), takes readings
// through the real windows as a user would, and writes the windows it shows.
//
//   ferrodex-screenshots FOLDER
//
// scripts/screenshots.sh runs it on a virtual display with a window manager, so
// the pictures carry window frames; under the offscreen platform they come out
// without them.

#include "Camera.h"
#include "StandIns.h"

#include "app/AboutBox.h"
#include "app/MainWindow.h"
#include "app/NumberFormatDialog.h"
#include "batchplot/BatchPlotWindow.h"
#include "batchplot/BatchPlotWiring.h"
#include "datafile/DataFileWiring.h"
#include "datafile/RecoveryKeeper.h"
#include "drifttest/DriftTestSetupDialog.h"
#include "drifttest/DriftTestWindow.h"
#include "drifttest/DriftTestWiring.h"
#include "meter/MeterProtocol.h"
#include "meter/SerialSetupDialog.h"
#include "meter/SerialTestDialog.h"
#include "platform/QtPrompter.h"
#include "platform/SerialPort.h"
#include "platform/Waiter.h"
#include "printing/PlotPageContent.h"
#include "printing/PlotPageForm.h"
#include "profile/ProfileWindow.h"
#include "profile/ProfileWiring.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/BatchSetupDialog.h"
#include "sample/DataGrid.h"
#include "sample/SampleWiring.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// A main window on the stand-ins with every data-set window installed.
struct Scene : StandInPlatform {
    std::unique_ptr<MainWindow> window;

    // Only restoreAfterCrash passes a prompter, a QtPrompter, so that real message boxes come up;
    // every other scene passes nothing.
    explicit Scene(Prompter *prompts = nullptr)
    {
        window = std::make_unique<MainWindow>(context(prompts));
        window->setQuitFunction([] {});
        installSampleWindows(*window);
        installProfileWindows(*window);
        installDriftTest(*window);
        installDataFileCommands(*window);
        installBatchPlot(*window);
        window->setMeter(&meter);
        window->show();
        Camera::settle(200);
    }

    // With no name, the first descendant of type T that findChild meets is returned, so an unnamed
    // lookup suits a type the window holds once; a null pointer comes back when there is none.
    template <typename T> T *find(const char *name = nullptr) const
    {
        return name ? window->findChild<T *>(QString::fromLatin1(name)) : window->findChild<T *>();
    }
    // Searches under the given widget instead of the main window, for dialogs and windows the
    // caller already holds.
    template <typename T> static T *in(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    void trigger(const char *item) { window->menuItem(QString::fromLatin1(item))->trigger(); }
};

// A pseudo-random wobble of about ±1, the same on every run.
double wobble(int n)
{
    // Two sines weighted 0.6 and 0.4 can add to at most 1 in size, so the result stays within ±1;
    // wobble(0) is 0, and the same n always gives the same value.
    return std::sin(n * 12.9898) * 0.6 + std::sin(n * 4.1414) * 0.4;
}

void mainWindow(Camera &camera)
{
    Scene scene;
    scene.window->setInstructions(QStringLiteral("QM5 meter has been set to zero"));
    camera.shoot(scene.window.get(), QStringLiteral("main-window"));
}

// Measures one sample in the batch window: the averaged-measurement dialog runs
// `steps`, which take the readings and save the value.
void measureSample(Scene &scene, const QString &reference,
    const std::function<void(AveragedMeasurementDialog &)> &steps, const QString &weight = {},
    const QString &fill = {})
{
    // The hook is replaced on every call, so each sample runs its own steps.
    auto *measure = scene.find<BatchMeasureWindow>();
    measure->setAverageDialogHook([steps](AveragedMeasurementDialog &dialog) {
        // The steps are deferred by a zero-length timer so that they run once the dialog is up and
        // its events are being processed; with the dialog as the timer's context, Qt drops the
        // call if the dialog is destroyed first.
        QTimer::singleShot(0, &dialog, [&dialog, steps] {
            steps(dialog);
            // A dialog still shown after the steps is cancelled, so no measurement is left open
            // waiting for a person.
            if (dialog.isVisible())
                dialog.cancelMeasurement();
        });
    });
    Scene::in<QLineEdit>(measure, "Reference")->setText(reference);
    // The weight and fill boxes are filled only when the window has them and a value was given, so
    // the same helper serves batches without them.
    if (auto *box = Scene::in<QLineEdit>(measure, "SWeight"); box && !weight.isEmpty())
        box->setText(weight);
    if (auto *box = Scene::in<QLineEdit>(measure, "SFill"); box && !fill.isEmpty())
        box->setText(fill);
    // This click starts the measurement that brings up the averaged-measurement dialog the hook
    // drives.
    Scene::in<QPushButton>(measure, "Command2")->click();
}

// A sample reading `value` above an air that drifts by `drift`.
std::function<void(AveragedMeasurementDialog &)> reading(Scene &scene, double value, double drift)
{
    // The lambda holds the scene by reference and reads BaselineAir when the dialog runs it, not
    // when reading() is called.
    return [&scene, value, drift](AveragedMeasurementDialog &dialog) {
        const double air = double(scene.state.BaselineAir);
        // The meter hands out queued values first in, first out, so measureSample takes the first
        // and lastAir the second. With value 12.3, drift 0.1 and air A, the queue gets A + 12.35,
        // then A + 0.1: the sample carries half the drift, the midpoint between the baseline air
        // and the air read after it.
        scene.meter.queued << air + value + drift / 2 << air + drift;
        dialog.measureSample();
        dialog.lastAir();
        dialog.saveValue();
    };
}

void qm5tBatch(Camera &camera)
{
    Scene scene;
    scene.trigger("mnuQM5T");
    auto *setup = scene.find<BatchSetupDialog>();
    Scene::in<QLineEdit>(setup, "Refer")->setText(QStringLiteral("Lake 7, core B"));
    // The setup dialog is shot before Command5 confirms it.
    camera.shoot(setup, QStringLiteral("qm5t-setup"));
    Scene::in<QPushButton>(setup, "Command5")->click();
    const double values[] = { 12.3, 48.6, 7.9, 120.4, 33.1 };
    // arg(i + 1, 2, 10, '0') pads to two digits, so i = 0 gives LK7-B-01; the drift 0.1 * (i % 3)
    // runs 0, 0.1, 0.2, 0, 0.1 over the five samples.
    for (int i = 0; i < 5; ++i)
        measureSample(scene, QStringLiteral("LK7-B-%1").arg(i + 1, 2, 10, QLatin1Char('0')),
            reading(scene, values[i], 0.1 * (i % 3)));
    // The sixth sample twice over, shown before its average is saved.
    measureSample(scene, QStringLiteral("LK7-B-06"), [&](AveragedMeasurementDialog &dialog) {
        const double air = double(scene.state.BaselineAir);
        // Four values for two sample-and-air pairs, taken in the order of the four calls below.
        scene.meter.queued << air + 64.2 << air + 0.2 << air + 64.9 << air + 0.3;
        dialog.measureSample();
        dialog.lastAir();
        dialog.measureSample();
        dialog.lastAir();
        // Shot after both pairs are taken and before saveValue, while the dialog still shows them.
        camera.shoot(&dialog, QStringLiteral("averaged-measurement"));
        dialog.saveValue();
    });
    scene.window->setInstructions(QString());
    camera.shoot(scene.find<BatchMeasureWindow>(), QStringLiteral("qm5t-batch"));
}

void qm5dBatch(Camera &camera)
{
    Scene scene;
    scene.trigger("mnuQM5D");
    auto *setup = scene.find<BatchSetupDialog>();
    Scene::in<QLineEdit>(setup, "Refer")->setText(QStringLiteral("Loess profile 3"));
    Scene::in<QRadioButton>(setup, "OptionW2")->click();
    Scene::in<QRadioButton>(setup, "OptionC2")->click();
    camera.shoot(setup, QStringLiteral("qm5d-setup"));
    // Set before the Command5 click below, the next step that can bring up a correction dialog. A
    // dialog named frmQM5DWeight gets 2.35 and Command1; any other gets -0.5 and Command5.
    setup->setCorrectionDialogHook([&camera](QDialog &dialog) {
        QTimer::singleShot(0, &dialog, [&camera, &dialog] {
            if (dialog.objectName() == QLatin1String("frmQM5DWeight")) {
                Scene::in<QLineEdit>(&dialog, "Emptyweight")->setText(QStringLiteral("2.35"));
                camera.shoot(&dialog, QStringLiteral("qm5d-container-weight"));
                Scene::in<QPushButton>(&dialog, "Command1")->click();
            } else {
                Scene::in<QLineEdit>(&dialog, "Container")->setText(QStringLiteral("-0.5"));
                camera.shoot(&dialog, QStringLiteral("qm5d-container"));
                Scene::in<QPushButton>(&dialog, "Command5")->click();
            }
        });
    });
    Scene::in<QPushButton>(setup, "Command5")->click();
    const double lf[] = { 212.5, 98.4, 455.0, 61.2 };
    const double hf[] = { 201.9, 95.1, 420.3, 60.8 };
    const char *weights[] = { "12.41", "11.87", "12.95", "12.06" };
    // A first pass with the values in lf, each sample given its weight.
    for (int i = 0; i < 4; ++i)
        measureSample(scene, QStringLiteral("LP3-%1").arg(i + 1), reading(scene, lf[i], 0.1),
            QString::fromLatin1(weights[i]));
    // After OptionF1 the second pass gives hf values to LP3-1 to LP3-3 only, so LP3-4 keeps just
    // its first reading.
    Scene::in<QRadioButton>(scene.find<BatchMeasureWindow>(), "OptionF1")->click();
    for (int i = 0; i < 3; ++i)
        measureSample(scene, QStringLiteral("LP3-%1").arg(i + 1), reading(scene, hf[i], 0.1),
            QString::fromLatin1(weights[i]));
    scene.window->setInstructions(QString());
    camera.shoot(scene.find<BatchMeasureWindow>(), QStringLiteral("qm5d-batch"));
}

void qm5fBatch(Camera &camera)
{
    Scene scene;
    scene.trigger("mnuQM5F");
    auto *setup = scene.find<BatchSetupDialog>();
    Scene::in<QLineEdit>(setup, "Refer")->setText(QStringLiteral("Cave fill, trench 2"));
    Scene::in<QPushButton>(setup, "Command5")->click();
    const double values[] = { 35.2, 18.7, 52.4 };
    const char *fills[] = { "18.5", "22.0", "12.5" };
    // These samples get no weight, only a fill from the list.
    for (int i = 0; i < 3; ++i)
        measureSample(scene, QStringLiteral("T2-%1").arg(i + 1), reading(scene, values[i], 0.05),
            QString(), QString::fromLatin1(fills[i]));
    scene.window->setInstructions(QString());
    camera.shoot(scene.find<BatchMeasureWindow>(), QStringLiteral("qm5f-batch"));
}

// The plot window of a batch of 20 samples of each laboratory sensor. The QM5D
// batch holds weak samples, whose fd% cannot be trusted, beside strong ones in
// each band.
void batchPlots(Camera &camera)
{
    // Opens a batch with its setup defaults; any correction dialog that has a Command1 button is
    // accepted as it stands.
    const auto openBatch = [](Scene &scene, const char *item, const QString &reference) {
        scene.trigger(item);
        auto *setup = scene.find<BatchSetupDialog>();
        Scene::in<QLineEdit>(setup, "Refer")->setText(reference);
        setup->setCorrectionDialogHook([](QDialog &dialog) {
            QTimer::singleShot(0, &dialog, [&dialog] {
                if (auto *ok = Scene::in<QPushButton>(&dialog, "Command1"))
                    ok->click();
            });
        });
        Scene::in<QPushButton>(setup, "Command5")->click();
    };
    // The plot window is opened from the menu, refreshed and given time before it is shot.
    const auto shootPlot = [&camera](Scene &scene, const QString &name) {
        scene.window->setInstructions(QString());
        scene.trigger("mnuBatchPlot");
        auto *plot = scene.find<BatchPlotWindow>();
        plot->refresh();
        Camera::settle(200);
        camera.shoot(plot, name);
    };
    {
        Scene scene;
        openBatch(scene, "mnuQM5T", QStringLiteral("Lake 7, core B"));
        // The value is 40 + i plus up to ±18, so sample 20 lies between 42 and 78.
        for (int i = 1; i <= 20; ++i)
            measureSample(scene, QStringLiteral("LK7-B-%1").arg(i, 2, 10, QLatin1Char('0')),
                reading(scene, 40 + 18 * wobble(i) + i, 0.1));
        shootPlot(scene, QStringLiteral("qm5t-batch-plot"));
    }
    {
        Scene scene;
        openBatch(scene, "mnuQM5D", QStringLiteral("Loess profile 3"));
        double lf[20];
        double fd[20];
        for (int i = 0; i < 20; ++i) {
            // Four weak samples near the detection limit, the rest from 20 to 400.
            lf[i] = i % 5 == 4 ? 0.6 + 0.3 * (i / 5) : 20 + 190 * (1 + wobble(i + 3));
            // Weak samples get an fd of up to ±20, the others 7 ± 6, between 1 and 13.
            fd[i] = i % 5 == 4 ? 20 * wobble(i) : 7 + 6 * wobble(i + 40);
        }
        for (int i = 0; i < 20; ++i)
            measureSample(scene, QStringLiteral("LP3-%1").arg(i + 1), reading(scene, lf[i], 0.0));
        Scene::in<QRadioButton>(scene.find<BatchMeasureWindow>(), "OptionF1")->click();
        for (int i = 0; i < 20; ++i)
            measureSample(scene, QStringLiteral("LP3-%1").arg(i + 1),
                reading(scene, std::round(lf[i] * 10) / 10 * (1 - fd[i] / 100), 0.0));
        shootPlot(scene, QStringLiteral("qm5d-batch-plot"));
    }
    {
        Scene scene;
        openBatch(scene, "mnuQM5F", QStringLiteral("Cave fill, trench 2"));
        for (int i = 1; i <= 20; ++i)
            measureSample(scene, QStringLiteral("T2-%1").arg(i),
                reading(scene, 25 + 10 * wobble(i), 0.05), QString(), QStringLiteral("25"));
        shootPlot(scene, QStringLiteral("qm5f-batch-plot"));
    }
}

// A core log with a corrected stretch and readings still awaiting correction.
void logCore(Scene &scene)
{
    auto *profile = scene.find<ProfileWindow>();
    auto *measure = Scene::in<QPushButton>(profile, "Command2");
    // The curve is a slow sine of amplitude 25 around 35, with a peak of 60 centred at depth 520
    // and width 60, plus up to ±2 of wobble; reading 21, at depth 525, lies near the peak.
    const auto susceptibility = [](int n) {
        const double depth = n * 25.0;
        return 35.0 + 25.0 * std::sin(depth / 160.0)
            + 60.0 * std::exp(-std::pow((depth - 520) / 60, 2)) + 2.0 * wobble(n);
    };
    for (int n = 0; n < 30; ++n) {
        // Each click of Command2 takes one reading, the next queued value; the 0.01 × n makes
        // consecutive readings differ.
        scene.meter.queued << susceptibility(n) + 0.01 * n;
        measure->click();
    }
    // Queued just ahead of the Command4 click; the eight readings after it carry the same 0.3 on
    // top of the curve.
    scene.meter.queued << 0.3;
    Scene::in<QPushButton>(profile, "Command4")->click();
    for (int n = 30; n < 38; ++n) {
        scene.meter.queued << susceptibility(n) + 0.3;
        measure->click();
    }
}

void qm5lProfile(Camera &camera)
{
    Scene scene;
    scene.trigger("mnuQM5L");
    // The setup is found as a plain QWidget by its object name.
    QWidget *setup = scene.find<QWidget>("frmQM5LSetup");
    Scene::in<QLineEdit>(setup, "Refer")->setText(QStringLiteral("Core 12, section 3"));
    camera.shoot(setup, QStringLiteral("qm5l-setup"));
    Scene::in<QPushButton>(setup, "Command5")->click();
    logCore(scene);
    scene.window->setInstructions(QString());
    camera.shoot(scene.find<ProfileWindow>(), QStringLiteral("qm5l-profile"));

    // The plot page as the printer gets it.
    const std::optional<PlotPageContent> content = plotPageContent(scene.state,
        scene.find<ProfileWindow>()->chartPoints(), QDateTime(QDate(2024, 7, 23), QTime(10, 7)));
    // Without page content no plot-page picture is written.
    if (!content)
        return;
    PlotPageForm page(*content);
    const QSize size = PlotPageForm::pageSize();
    QImage image(size, QImage::Format_RGB32);
    // A Format_RGB32 image is not filled on creation, so it is cleared to white before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    page.renderPage(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter is ended before the image is saved, so all painting is done.
    painter.end();
    camera.save(image, QStringLiteral("plot-page"));
}

void driftTest(Camera &camera)
{
    Scene scene;
    scene.trigger("mnuDriftQM5D");
    auto *setup = scene.find<DriftTestSetupDialog>();
    camera.shoot(setup, QStringLiteral("drift-setup"));
    Scene::in<QPushButton>(setup, "Command5")->click();
    auto *test = scene.find<DriftTestWindow>();
    const double start = scene.clock.seconds;
    int readings = 0;
    // One second per reading and a model of 0.004 per second plus up to ±0.15 of wobble: about 400
    // s in, a reading is near 1.6.
    scene.meter.secondsPerReading = 1.0;
    scene.meter.model = [start, &readings](double seconds) {
        return 0.004 * (seconds - start) + 0.15 * wobble(readings);
    };
    // The 400th reading clicks Command1 from inside the meter's reading.
    scene.meter.afterReading = [&readings, test] {
        if (++readings == 400)
            Scene::in<QPushButton>(test, "Command1")->click();
    };
    QEventLoop run;
    // Connected before the run is started; exec() then processes events until runEnded quits the
    // loop.
    QObject::connect(test, &DriftTestWindow::runEnded, &run, &QEventLoop::quit);
    Scene::in<QPushButton>(test, "Command2")->click();
    run.exec();
    scene.window->setInstructions(QStringLiteral("Drift test completed"));
    camera.shoot(test, QStringLiteral("drift-test"));
}

void smallDialogs(Camera &camera)
{
    Scene scene;
    // A fixed list of three ports, handed to the setup dialog below.
    const QList<PortChoice> ports { { QStringLiteral(
                                          "/dev/serial/by-id/usb-Prolific_USB-Serial-if00"),
                                        QStringLiteral("USB-Serial Controller (Prolific)") },
        { QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB-Serial Controller (Prolific)") },
        { QStringLiteral("/dev/ttyS0"), QString() } };
    {
        // Each dialog sits in its own block, so it is destroyed once shot and before the next one
        // is built.
        SerialSetupDialog dialog(scene.window->context(), ports, scene.window.get());
        camera.shoot(&dialog, QStringLiteral("serial-setup"));
    }
    {
        QtSerialPort port;
        QtWaiter waiter(scene.clock);
        MeterProtocol protocol(scene.window->context(), port, waiter);
        SerialTestDialog dialog(scene.window->context(), protocol, scene.window.get());
        camera.shoot(&dialog, QStringLiteral("serial-test"));
    }
    {
        NumberFormatDialog dialog(scene.state, scene.window.get());
        camera.shoot(&dialog, QStringLiteral("number-format"));
    }
    {
        AboutBox box(scene.window.get());
        camera.shoot(&box, QStringLiteral("about"));
    }
}

// The start after a crash: the question, the readings that cannot be corrected
// now, and the restored window with them marked.
void restoreAfterCrash(Camera &camera)
{
    // A folder of its own, laid out as the user's data folder.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ferrodex-XXXXXX"));
    // The recovery folder lies inside the temporary directory, which is removed when home goes out
    // of scope at the end.
    const QString folder = home.filePath(QStringLiteral(".local/share/Ferrodex"));
    const auto lastChange = [] { return QDateTime(QDate(2024, 7, 23), QTime(16, 42, 7)); };
    {
        Scene before;
        // Parented to the window, so Qt deletes the keeper with it.
        new RecoveryKeeper(before.window->session(), before.window->context(), folder, lastChange,
            &*before.window);
        before.trigger("mnuQM5L");
        QWidget *setup = before.find<QWidget>("frmQM5LSetup");
        Scene::in<QLineEdit>(setup, "Refer")->setText(QStringLiteral("Core 12, section 3"));
        Scene::in<QPushButton>(setup, "Command5")->click();
        logCore(before);
        // Destroyed without being closed, as by a crash.
    }
    QtPrompter boxes;
    // Built after the first scene is gone, on the same folder, with a real prompter, so its keeper
    // sees what the first one left there.
    Scene after(&boxes);
    auto *keeper = new RecoveryKeeper(
        after.window->session(), after.window->context(), folder, lastChange, &*after.window);
    const QStringList names { QStringLiteral("restore-question"),
        QStringLiteral("restore-uncorrected") };
    int shot = 0;
    QTimer watch;
    // Polls for the active modal message box; the first two are shot, under the names in order,
    // and answered with their default buttons.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || shot >= names.size())
            return;
        // Stopped while a box is shot and answered, so no second timeout handles the same box,
        // then started again with its 100 ms interval.
        watch.stop();
        camera.shoot(box, names.at(shot++));
        box->defaultButton()->click();
        watch.start();
    });
    watch.start(100);
    // Returns once the restore question and any boxes after it are done; the watch is stopped
    // right after.
    keeper->offerRestore();
    watch.stop();
    // The profile window is shot only if the restore brought one up.
    if (auto *profile = after.find<ProfileWindow>()) {
        // Down to the readings marked as not corrected.
        profile->table()->scrollToBottom();
        camera.shoot(profile, QStringLiteral("restored-profile"));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The application is created before any widget, and its name is set before any scene is built.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ferrodex"));
    if (argc != 2) {
        QTextStream(stderr) << "usage: ferrodex-screenshots FOLDER\n";
        return 64;
    }
    // Pictures go into the folder given as the only argument.
    Camera camera(QString::fromLocal8Bit(argv[1]));
    // Each scene builds its own Scene with fresh state, so nothing carries from one picture to the
    // next.
    mainWindow(camera);
    qm5tBatch(camera);
    qm5dBatch(camera);
    qm5fBatch(camera);
    batchPlots(camera);
    qm5lProfile(camera);
    driftTest(camera);
    smallDialogs(camera);
    restoreAfterCrash(camera);
    QTextStream out(stdout);
    // Every path the camera wrote is printed, one per line.
    for (const QString &path : camera.written())
        out << path << "\n";
    return 0;
}
