// The main window with the athletes' windows registered, as the program has
// them: the fixture of the tests that open those windows from its toolbar.
#pragma once

#include "core/mainwindow_fixture.h"

#include "athletes/RegisterWindows.h"

class AthletesMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterAthletesWindows();
        m_registered << QStringLiteral("frmDatiPers") << QStringLiteral("frmTempiAll") << QStringLiteral("frmTempiSal")
                     << QStringLiteral("frmHitGrimpeur") << QStringLiteral("frmRiepilogo");
    }
};
