/*
 * Builds the fixture that every profile window test starts from: a shown main window with the
 * climbs, routes and profile windows registered, the texts of the built program's language
 * libraries loaded in English, and a database holding two climbs. SetUp must run in its order: the
 * base fixture first, window registration before Start, languages after Start, and the database
 * only once the window is shown. The helpers open the climbs card and, through it, the profile
 * window. They also send mouse events, run external tools, and press each shortcut of a window
 * that has just opened.
 */
#pragma once
// The main window with a database of two climbs, the climbs and profile
// windows registered, printing into a PDF file.
#include "core/mainwindow_fixture.h"

#include "core/LangClient.h"
#include "platform/com/ComRegistry.h"
#include "core/ProfileGlobals.h"
#include "core/Validators.h"
#include "platform/data/DataControl.h"
#include "platform/print/Printer.h"
#include "profile/DrawingFrame.h"
#include "profile/RegisterWindows.h"
#include "profile/frmAltimetria.h"
#include "records/CardWindow.h"
#include "records/RegisterWindows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// Waits at most 30 seconds and returns only what the tool wrote to standard output, decoded with
// the local 8-bit codec. A program that cannot be started gives an empty string.
inline QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The global position is mapped from the widget's own point. sendEvent delivers the event
// synchronously, so the widget's handler has run when this returns.
inline void Mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, const QPointF &pos)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class ProfileWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Both groups of windows are registered before Start, so the main window can find them.
        RegisterRecordsWindows();
        RegisterProfileWindows();
        // Adds the three window names to the base fixture's m_registered list.
        m_registered << QStringLiteral("frmDatiSal") << QStringLiteral("frmDatiPerc") << QStringLiteral("frmAltimetria");
        // Printing goes to a PDF file under the temporary folder, so a print command needs no real
        // device.
        SharedPrinter().SetOutputFileName(TempPath(QStringLiteral("unused.pdf")));
        Start();
        // The texts of the built program folder's language libraries.
        Com::SetMachineRegistryFile(QDir(TestSupport::BinDir()).filePath(QStringLiteral("com-registry.ini")));
        LoadLanguages(TestSupport::BinDir());
        // English is selected, with English also given as the fallback.
        SelectLanguage(QStringLiteral("1033"), QStringLiteral("1033"));
        m_window->resize(1200, 800);
        m_window->show();
        OpenDb(Docs(QStringLiteral("profile.dat")));
        // Stelvio climbs from 1205 m to 2758 m over 21.6 km and Gavia from 1200 m to 2652 m over
        // 17.3 km. Tests derive distances and gradients from these rows.
        AddClimb(QStringLiteral("Stelvio"), {{0, 1205, "Prato"}, {5, 1560, ""}, {10, 1900, ""}, {21.6, 2758, "Passo"}});
        AddClimb(QStringLiteral("Gavia"), {{0, 1200, ""}, {8, 1900, ""}, {17.3, 2652, ""}});
    }
    void TearDown() override
    {
        // The printer's output file is cleared before the base TearDown. Languages and the machine
        // registry file are reset after it.
        SharedPrinter().SetOutputFileName(QString());
        MainWindowTest::TearDown();
        ResetLanguages();
        Com::SetMachineRegistryFile(QString());
    }

    struct Row {
        // Distance along the climb, in kilometres.
        double km;
        int m;
        const char *note;
    };
    void AddClimb(const QString &name, std::initializer_list<Row> rows)
    {
        // The header row always stores the same length and altitudes. The profile is drawn from
        // the sample rows inserted below it.
        CurrentDb->Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza], [Quotainiziale], [Quotafinale]) VALUES (?, ?, ?, ?)"),
                           0, {name, 20, 1000, 2000});
        for (const Row &r : rows)
            CurrentDb->Execute(QStringLiteral("INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza], [Note]) VALUES (?, ?, ?, ?)"),
                               0, {name, r.km, r.m, QString::fromUtf8(r.note)});
    }

    // Opens the climbs card from the toolbar's "b2" button and calls its cmdAltim_Click. Returns
    // nullptr when no climbs window is registered as open.
    CardWindow *Climbs()
    {
        m_window->Toolbar2_ButtonClick(QStringLiteral("b2"));
        auto *card = qobject_cast<CardWindow *>(WindowRegistry::Find(QStringLiteral("frmDatiSal")));
        if (card)
            card->cmdAltim_Click();
        return card;
    }
    frmAltimetria *Profile() { return qobject_cast<frmAltimetria *>(WindowRegistry::Find(QStringLiteral("frmAltimetria"))); }
    // Opens the profile of the card's current climb. processEvents lets queued work finish before
    // the window is looked up, and a missing card gives nullptr.
    frmAltimetria *OpenProfile()
    {
        CardWindow *card = Climbs();
        if (!card)
            return nullptr;
        card->cmdShowAlti_Click();
        QApplication::processEvents();
        return Profile();
    }
    // Searches only the direct children of the main window, so a status bar inside a child window
    // is never returned.
    QStatusBar *MainStatus() { return m_window->findChild<QStatusBar *>(QStringLiteral("StatusBar1"), Qt::FindDirectChildrenOnly); }
    // Reads from the "Altimetria" section, where the window's options and geometry are kept.
    // Returns "<missing>" for an absent key.
    static QString Setting(const QString &key) { return GetSetting(AppName, QStringLiteral("Altimetria"), key, QStringLiteral("<missing>")); }

    // A shortcut of a window and the sign that its command ran.
    struct Shortcut {
        const char *command;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Checked after the key press and its events have run. It is true when the command left
        // its sign.
        std::function<bool()> done;
    };
    // Where the printing of the shortcuts goes.
    QString KeysPdf() const { return TempPath(QStringLiteral("keys.pdf")); }
    // The class of the last modal window a shortcut opened (closed at once).
    QString m_modal;
    // Looks through every prompt shown since the script was last reset.
    static bool Prompted(const char *kind)
    {
        for (const auto &s : TestSupport::Script().shown)
            if (s.kind == QLatin1String(kind))
                return true;
        return false;
    }
    // Presses each shortcut in the window `open` opens afresh, with no
    // control of it focused: the focus on the workspace frame around it,
    // where it rests as the window opens, or on no widget at all. Keys go
    // where a user's keys go.
    void ExpectEachShortcutWorksAsTheWindowOpens(const std::function<QWidget *()> &open,
                                                  const std::vector<Shortcut> &shortcuts)
    {
        // The main window is activated so the simulated keys reach it as a user's keys would.
        TestSupport::Activate(*m_window);
        // The print shortcut's result shows as this file appearing.
        SharedPrinter().SetOutputFileName(KeysPdf());
        QTimer closer;
        // Every 10 ms the timer records the class of any modal window and closes it. A dialog
        // opened by a shortcut therefore cannot block the test.
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (QWidget *d = QApplication::activeModalWidget()) {
                m_modal = QString::fromLatin1(d->metaObject()->className());
                d->close();
            }
        });
        closer.start(10);
        // Each shortcut is pressed twice: once with the focus on the workspace frame, then with no
        // focused widget at all.
        for (const bool focusNowhere : {false, true}) {
            for (const Shortcut &c : shortcuts) {
                SCOPED_TRACE(std::string(c.command) + (focusNowhere ? ", no focus widget" : ", focus on the frame"));
                // The script, PDF file, clipboard and recorded modal class are cleared, so done()
                // sees only this press's effect.
                TestSupport::ResetScript();
                QFile::remove(KeysPdf());
                QApplication::clipboard()->clear();
                m_modal.clear();
                QWidget *w = open();
                ASSERT_NE(w, nullptr);
                // The window's frame must be the active subwindow, while no widget inside the
                // window may hold the focus.
                ASSERT_EQ(m_window->mdiArea()->activeSubWindow(), w->parentWidget());
                ASSERT_FALSE(w->isAncestorOf(QApplication::focusWidget()));
                if (focusNowhere && QApplication::focusWidget())
                    QApplication::focusWidget()->clearFocus();
                TestSupport::PressKey(Qt::Key(c.key), c.modifiers);
                // Lets the command and any queued timers run before done() is checked.
                QApplication::processEvents();
                EXPECT_TRUE(c.done());
            }
        }
        // Printing goes back to no output file once all the shortcuts have been pressed.
        SharedPrinter().SetOutputFileName(QString());
    }
};

