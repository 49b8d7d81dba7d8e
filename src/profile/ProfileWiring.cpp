#include "profile/ProfileWiring.h"

#include "app/MainWindow.h"
#include "profile/ProfileMembers.h"
#include "profile/ProfileWindow.h"
#include "profile/QM5LSetupDialog.h"
#include "profile/QM5SSetupDialog.h"
#include "profile/QM5WSetupDialog.h"

namespace {

template <typename Setup> void installSensor(MainWindow &window, const ProfileMembers &members)
{
    window.setSetupOpener(members.sensorCode, [&window]() -> QWidget * {
        auto *setup = new Setup(window);
        setup->prepare();
        setup->show();
        return setup;
    });
    // A data set read from a file: the setup dialog loaded but never shown, and
    // the profile window filled from the file's content.
    window.setFileOpener(members.sensorCode, [&window, &members](const DataFileContent &content) {
        auto *setup = new Setup(window);
        setup->prepare(&content);
        window.registerWindow(setup);
        auto *measure = new ProfileWindow(window, members);
        window.registerWindow(measure);
        measure->show();
        measure->openDataSet(&content);
    });
}

} // namespace

void installProfileWindows(MainWindow &window)
{
    installSensor<QM5LSetupDialog>(window, ProfileMembers::QM5L());
    installSensor<QM5SSetupDialog>(window, ProfileMembers::QM5S());
    installSensor<QM5WSetupDialog>(window, ProfileMembers::QM5W());
}
