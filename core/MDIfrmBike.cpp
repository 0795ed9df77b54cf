/*
 * Builds and runs the program's main window: a workspace of child windows, a command toolbar, a
 * data toolbar hidden until a database opens, five status panels and the menus. Start-up
 * (MDIForm_Load) and shutdown (MDIForm_Unload) run as chains of steps, where a thrown VbError
 * skips only that step; closeEvent first asks the data windows to close and may cancel. Menu items
 * and toolbar buttons are looked up by name in hashes, and most commands are handed to functions
 * elsewhere. Record commands go first to the active window, then to handlers installed by
 * SetCommandHandler. Whether a database is open is read back from the window caption, which
 * DatabaseOpened and CloseCurrentDatabase set.
 */
#include "core/MDIfrmBike.h"

#include "core/ChartCommands.h"
#include "core/DbCommands.h"
#include "core/DbFile.h"
#include "core/FileCommands.h"
#include "core/Globals.h"
#include "core/LangClient.h"
#include "core/LanguageMenu.h"
#include "core/ListCommands.h"
#include "core/MainMenus.h"
#include "core/RecentFilesMenu.h"
#include "core/ProgramStart.h"
#include "core/RecordCard.h"
#include "core/ToolCommands.h"
#include "core/ValueParsing.h"
#include "core/WindowInterfaces.h"
#include "core/WindowRegistry.h"
#include "core/XmlRaces.h"
#include "core/frmAbout.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Feedback.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it lives in this free function, which the
// constructor calls before any icon is looked up.
static void InitCoreResources()
{
    Q_INIT_RESOURCE(core_resources);
}

namespace {
// The window returned by instance(). The destructor clears it only while it still points at that
// window, so an earlier window going does not unregister a later one.
MDIfrmBike *g_instance = nullptr;

// True while the status bar shows the ready text, so a change of language
// can re-text it.
bool g_statusIdle = false;

const QString SettingsSection = QStringLiteral("Settings");
const QString WindowName = QStringLiteral("MDIfrmBike");
// The command toolbar's visibility is stored under section Settings of AppName, with a key made of
// the window name plus Toolbarvis.
const QString ToolbarKey = WindowName + QStringLiteral("Toolbarvis");

// Runs one step of start-up or shutdown; a failing step is skipped.
template <typename F> void Step(F &&f)
{
    // Only VbError is caught; any other exception passes out of the step.
    try {
        f();
    } catch (const VbError &) {
    }
}
}

// ---- construction ---------------------------------------------------------------

MDIfrmBike::MDIfrmBike(QWidget *parent) : QMainWindow(parent)
{
    InitCoreResources();
    g_instance = this;
    setObjectName(WindowName);
    setWindowIcon(ToolbarIcon(QStringLiteral("climbs")));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setBackground(QColor(0x8a, 0x9b, 0xa8));
    setCentralWidget(m_mdi);

    BuildMenus();
    // Each toolbar builder fills a key-to-action hash (m_tb1, m_tb2) that EnableCommand,
    // ButtonValue and UpdateControls later search, and a click reports its button key to the
    // matching ButtonClick slot.
    m_toolbar1 = BuildMainToolbar(this, QStringLiteral("Toolbar1"), 24, Qt::TopToolBarArea, CommandToolbarButtons(),
                                  m_tb1, [this](const QString &key) { Toolbar1_ButtonClick(key); });
    m_toolbar2 = BuildMainToolbar(this, QStringLiteral("Toolbar2"), 32, Qt::LeftToolBarArea, DataToolbarButtons(),
                                  m_tb2, [this](const QString &key) { Toolbar2_ButtonClick(key); });

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // Five panels. The first gets stretch 1 and a 200-pixel minimum, so it takes the spare width;
    // the others keep a 90-pixel minimum.
    for (int i = 1; i <= 5; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusBar1.Panel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMinimumWidth(i == 1 ? 200 : 90);
        bar->addWidget(panel, i == 1 ? 1 : 0);
        m_panels << panel;
    }
    setStatusBar(bar);

    // Until a database is open, its commands are off and the data toolbar hidden.
    SetDatabaseCommands(false);
    m_toolbar2->setVisible(false);
    for (const QString &command : RecordWindowCommands())
        EnableCommand(command, false);
    // The caption tells whether a database is open, from the start.
    setWindowTitle(ProductCaption);
    resize(1024, 720);

    // The status texts of every part of the program land in panel 1.
    SetStatusSink([this](const QString &text, bool wait) { ShowStatus(text, wait); });
    // Settings that could not be stored (a full disk) are not lost silently.
    SetSettingsFailureHandler([](const QString &why) { ShowDataError(VbError(75, why)); });
    // The window follows the database: its owner says when a file opens or closes.
    connect(&DatabaseOwner::instance(), &DatabaseOwner::opened, this, &MDIfrmBike::DatabaseOpened);
    // A close only switches the database commands off; the caption and the data toolbar are reset
    // by CloseCurrentDatabase.
    connect(&DatabaseOwner::instance(), &DatabaseOwner::closed, this, [this] { SetDatabaseCommands(false); });
    // Child windows of the registry go into this workspace.
    WindowRegistry::SetWorkspace(m_mdi, [this](const QString &name) { FormUnloaded(name); });
}

// Runs for every database the owner reports open, whichever command opened it: the file joins the
// recent list, the caption gains the file title that IsDatabaseOpen compares, and the data toolbar
// and database commands appear.
void MDIfrmBike::DatabaseOpened(const QString &path)
{
    AddRecentFile(path);
    setWindowTitle(ProductCaption + FileTitle(path));
    SetToolbar2Visible(true);
    SetDatabaseCommands(true);
}

MDIfrmBike::~MDIfrmBike()
{
    // A window that never started has nothing to shut down.
    if (m_loaded && !m_unloaded)
        MDIForm_Unload();
    // The global hooks are cleared only by the window that installed them, so they stop pointing
    // into this window as it goes.
    if (g_instance == this) {
        g_instance = nullptr;
        SetPromptParent(nullptr);
        SetStatusSink(nullptr);
        SetSettingsFailureHandler(nullptr);
        WindowRegistry::SetWorkspace(nullptr, nullptr);
    }
}

MDIfrmBike *MDIfrmBike::instance()
{
    return g_instance;
}

void MDIfrmBike::BuildMenus()
{
    // BuildMainMenus fills m_menus and m_items by object name; every later lookup of a menu or an
    // item goes through these two hashes.
    BuildMainMenus(this, m_menus, m_items);
    // The recent files go between the separators mnuRecent(0) and mnuExit(0).
    m_recentMenu = std::make_unique<RecentFilesMenu>(
        m_menus.value(QStringLiteral("mnuFile")), m_items.value(QStringLiteral("mnuRecent(0)")),
        m_items.value(QStringLiteral("mnuExit(0)")), [this](QAction *a) { m_items.insert(a->objectName(), a); },
        [this](int index) { mnuRecent_Click(index); });
}

// ---- start-up and shutdown -----------------------------------------------------------

void MDIfrmBike::GrowToFit(QWidget *form)
{
    GrowFrameToFit(form);
}

void MDIfrmBike::StartLanguage()
{
    // These are three separate steps, so a failed language load still lets the stored choice and
    // the menu be tried.
    Step([&] { LoadLanguages(AppPath); });
    Step(ChooseStoredLanguage);
    Step([&] {
        m_langMenu = std::make_unique<LanguageMenu>(m_menus.value(QStringLiteral("mnuLangMain")), [this]() {
            UpdateControls();
            // Only the ready text is rebuilt; a message that is still showing keeps its text.
            if (g_statusIdle)
                SetStatus(QString(), false);
            if (QWidget *w = ActiveForm()) {
                CallByName(w, byname::UpdateControls);
                // Texts of another language can be longer.
                GrowToFit(w);
            }
        });
        connect(m_items.value(QStringLiteral("mnuAddLang")), &QAction::triggered, this,
                [this]() { m_langMenu->AddLanguageClicked(); });
        // If creating the menu throws, neither the Add Language connection nor Build happens.
        m_langMenu->Build();
    });
}

void MDIfrmBike::MDIForm_Load(const QString &commandLine)
{
    // Set first, so the destructor still runs shutdown even when later steps fail.
    m_loaded = true;
    // A relative database name means the folder the program was started in;
    // start-up moves the working folder to the documents folder further down.
    const QString dbPath = commandLine.isEmpty() ? QString() : QFileInfo(commandLine).absoluteFilePath();
    Step(InitProgramFolders);
    Step([&] {
        // The help file is help/index.html under AppPath. The handler sends every help request to
        // ShowHelpPages, with this window as parent.
        cmDlg1.HelpFile = QDir(AppPath).filePath(QStringLiteral("help/index.html"));
        SetHelpHandler([this](const QString &file, int command, const QString &keyword) {
            ShowHelpPages(this, file, command, keyword);
        });
    });
    Step([&] {
        InitProgramName();
        SetPromptParent(this);
    });
    StartLanguage();
    Step([&] { UpdateControls(); });
    Step([&] { m_fontId = AddProgramFont(); });
    // The caption goes back to the bare product name, which IsDatabaseOpen reads as no database
    // open.
    setWindowTitle(ProductCaption);
    Step([&] {
        SetFlatToolbar(m_toolbar1);
        SetFlatToolbar(m_toolbar2);
    });
    Step([&] {
        // A missing key reads as "1". The View item's check and the toolbar are set together,
        // because mnuBar_Click toggles from the check and they must stay in step.
        const bool shown = SettingAsBool(GetSetting(AppName, SettingsSection, ToolbarKey, QStringLiteral("1")), true);
        m_items.value(QStringLiteral("mnuBar(1)"))->setChecked(shown);
        m_toolbar1->setVisible(shown);
    });
    // The working folder moves only after dbPath has been made absolute above.
    Step([&] { QDir::setCurrent(PersonalFolder()); });
    Step([&] { LoadRecentFiles(); });
    // Hidden again here, whatever earlier steps did, until a database opens.
    Step([&] { m_toolbar2->setVisible(false); });
    Step([&] { SetStatus(QString()); });
    Step([&] {
        // Only an existing file is opened; a name that is not a file is dropped without a message.
        if (!dbPath.isEmpty() && QFileInfo(dbPath).isFile())
            OpenDb(dbPath);
    });
}

void MDIfrmBike::MDIForm_Unload()
{
    // m_unloaded makes shutdown run once, whether it is reached from the destructor, from
    // closeEvent or from a direct call.
    if (m_unloaded)
        return;
    m_unloaded = true;
    Step([&] { SetStatus(GetLangString(500), true); });
    Step([&] {
        // The guard lives only while UnloadDataForms runs. Its result is ignored here, because
        // shutdown goes on whatever the windows answer.
        const RecordCard::ClosingForGood forGood;
        UnloadDataForms();
    });
    Step([&] {
        // Skipped when AppName is empty, so nothing is written under an empty program name. The
        // check is stored as "-1" or "0".
        if (!AppName.isEmpty())
            SaveSetting(AppName, SettingsSection, ToolbarKey,
                        m_items.value(QStringLiteral("mnuBar(1)"))->isChecked() ? QStringLiteral("-1")
                                                                              : QStringLiteral("0"));
    });
    Step([&] {
        // The database closes after the data windows have gone and the toolbar setting is saved.
        if (IsDatabaseOpen())
            CloseDb();
    });
    Step([&] {
        cmDlg1.HelpCommand = 2;
        cmDlg1.ShowHelp();
    });
    Step([&] {
        // -1 marks that no program font is held.
        RemoveProgramFont(m_fontId);
        m_fontId = -1;
    });
    Step([&] { SetHelpHandler(nullptr); });
    // This runs last, after every other step.
    Step(ClearProgramFolders);
}

void MDIfrmBike::closeEvent(QCloseEvent *event)
{
    // A card that stays open with what was typed on it (Cancel, or a store it
    // refused) keeps the program running.
    if (!m_unloaded) {
        // Starts true, so an UnloadDataForms that throws does not block closing.
        bool closed = true;
        Step([&] { SetStatus(GetLangString(500), true); });
        Step([&] { closed = UnloadDataForms(); });
        // When a window refuses, the ready text returns and the close is ignored. m_unloaded stays
        // false, so a later close asks again.
        if (!closed) {
            Step([&] { SetStatus(QString()); });
            event->ignore();
            return;
        }
    }
    // Also reached with m_unloaded already true; then MDIForm_Unload returns at once and the close
    // is simply accepted.
    MDIForm_Unload();
    event->accept();
}

// ---- texts ---------------------------------------------------------------------

void MDIfrmBike::UpdateControls()
{
    // Re-texts both toolbars and the menus in the current language. It runs at start-up and after
    // each change of language.
    SetToolbarTexts(CommandToolbarButtons(), m_tb1);
    SetToolbarTexts(DataToolbarButtons(), m_tb2);
    SetMainMenuTexts(m_menus, m_items);
}

// ---- state shared with the data windows ---------------------------------------------

QString MDIfrmBike::StatusPanelText(int panel) const
{
    // Panels are numbered from 1. An out-of-range number gives an empty string, while the setter
    // throws for it.
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1)->text() : QString();
}

void MDIfrmBike::SetStatusPanelText(int panel, const QString &text)
{
    if (panel < 1 || panel > m_panels.size())
        throw VbError(VbErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    QLabel *label = m_panels.at(panel - 1);
    label->setText(text);
    // repaint rather than update, so the text shows at once, even during long work before control
    // returns to the event loop.
    label->repaint();
}

bool MDIfrmBike::IsDatabaseOpen() const
{
    // Reads the caption: any text beyond ProductCaption, such as the file title DatabaseOpened
    // appends, counts as an open database.
    return windowTitle() != ProductCaption;
}

void MDIfrmBike::SetToolbar2Visible(bool visible)
{
    m_toolbar2->setVisible(visible);
}

bool MDIfrmBike::IsToolbar2Visible() const
{
    // Uses isHidden rather than isVisible, so the answer holds while the main window itself is not
    // yet shown.
    return !m_toolbar2->isHidden();
}

void MDIfrmBike::EnableCommand(const QString &key, bool enabled)
{
    // Toolbar keys are tried first, so a key that names both a button and a menu item switches
    // only the button.
    if (QAction *a = m_tb1.value(key)) {
        a->setEnabled(enabled);
        return;
    }
    // mnuTool switches the items mnuTool(0) to mnuTool(7) together.
    if (key == QLatin1String("mnuTool")) {
        for (int i = 0; i < 8; ++i)
            m_items.value(QStringLiteral("mnuTool(%1)").arg(i))->setEnabled(enabled);
        return;
    }
    // An unknown key does nothing.
    if (QAction *a = m_items.value(key))
        a->setEnabled(enabled);
}

bool MDIfrmBike::IsCommandEnabled(const QString &key) const
{
    if (QAction *a = m_tb1.value(key))
        return a->isEnabled();
    // The whole Record menu reports the state of its first item.
    if (key == QLatin1String("mnuTool"))
        return m_items.value(QStringLiteral("mnuTool(0)"))->isEnabled();
    if (QAction *a = m_items.value(key))
        return a->isEnabled();
    // An unknown key reads as disabled.
    return false;
}

void MDIfrmBike::SetButtonValue(const QString &key, int value)
{
    // Any nonzero value presses the button; keys that are not on Toolbar1 are ignored.
    if (QAction *a = m_tb1.value(key))
        a->setChecked(value != 0);
}

int MDIfrmBike::ButtonValue(const QString &key) const
{
    QAction *a = m_tb1.value(key);
    return a && a->isChecked() ? 1 : 0;
}

void MDIfrmBike::SetMousePointer(int pointer)
{
    // Only a step into or out of 11 touches the override cursor. For example, the calls 11, 11, 0
    // set the wait cursor once and restore it once.
    const bool busy = pointer == 11;
    if (busy && m_pointer != 11)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (!busy && m_pointer == 11)
        QApplication::restoreOverrideCursor();
    m_pointer = pointer;
}

QWidget *MDIfrmBike::ActiveForm() const
{
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    if (!sub) {
        // Without focus (no window system focus, offscreen) the top-most child counts.
        const auto list = m_mdi->subWindowList(QMdiArea::StackingOrder);
        // Walks from the end of the stacking list, the top-most window, to the first window that
        // is not hidden.
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            if (!(*it)->isHidden()) {
                sub = *it;
                break;
            }
    }
    // Returns the widget inside the sub-window; its objectName is what ActiveFormName reports.
    return sub ? sub->widget() : nullptr;
}

QString MDIfrmBike::ActiveFormName() const
{
    QWidget *w = ActiveForm();
    return w ? w->objectName() : QString();
}

void MDIfrmBike::SetDatabaseCommands(bool open)
{
    // Database menu items are shown or hidden, while database buttons are only enabled or
    // disabled, so the toolbar keeps its layout.
    for (const QString &item : DatabaseMenuItems())
        m_items.value(item)->setVisible(open);
    for (const QString &key : DatabaseButtons())
        m_tb1.value(key)->setEnabled(open);
}

void MDIfrmBike::SetCommandHandler(const QString &command, std::function<void()> handler)
{
    // An empty function removes the command's handler; a new one replaces any earlier handler.
    if (handler)
        m_handlers.insert(command, std::move(handler));
    else
        m_handlers.remove(command);
}

void MDIfrmBike::RunCommand(const QString &command)
{
    // The active window gets the command first. The installed handler runs only when
    // RunRecordCommand does not take it, and a command with neither does nothing.
    if (RunRecordCommand(command, ActiveForm()))
        return;
    if (auto handler = m_handlers.value(command))
        handler();
}

void MDIfrmBike::FormUnloaded(const QString &name)
{
    // A data window shown from the data toolbar gives the toolbar back when
    // it goes, even one that does not do so itself.
    if (m_toolbar2Windows.removeAll(name) > 0 && m_toolbar2Windows.isEmpty() && IsDatabaseOpen())
        SetToolbar2Visible(true);
}

// ---- File menu and recent files ------------------------------------------------------

void MDIfrmBike::LoadRecentFiles()
{
    m_recentMenu->Load(AppName);
}

void MDIfrmBike::AddRecentFile(const QString &path)
{
    m_recentMenu->Add(AppName, path);
}

QStringList MDIfrmBike::RecentMenuCaptions() const
{
    return m_recentMenu->Captions();
}

bool MDIfrmBike::CloseCurrentDatabase()
{
    // The data windows close first; if one stays open, nothing else changes and false is returned.
    if (!UnloadDataForms())
        return false;
    // With no database open this still returns true, so the caller may go on to create or open
    // one.
    if (IsDatabaseOpen()) {
        CloseDb();
        SetToolbar2Visible(false);
        setWindowTitle(ProductCaption);
    }
    return true;
}

void MDIfrmBike::mnuFileItem_Click(int index)
{
    // Index 0 creates a database and index 1 asks for one to open; index 2 passes the check and
    // only closes the current database.
    if (index < 0 || index > 2)
        return;
    try {
        if (!CloseCurrentDatabase())
            return;
        if (index == 0)
            NewDatabase();
        else if (index == 1)
            OpenDatabaseAsked();
    } catch (const VbError &) {
        // A cancelled dialog or a failure ends the command without a message.
    }
}

void MDIfrmBike::mnuRecent_Click(int index)
{
    // Recent items count from 1 and match mnuRecent(1..n); index 0 is the separator.
    if (index < 1 || index > m_recentMenu->Count())
        return;
    try {
        const QString path = m_recentMenu->Path(index);
        // A file that has gone stops the command before anything is closed, so the current
        // database stays open.
        if (!RecentFileStillThere(path) || !CloseCurrentDatabase())
            return;
        OpenDb(path);
    } catch (const VbError &) {
    }
}

void MDIfrmBike::mnuSetPrint_Click() { PrinterSetup(); }
void MDIfrmBike::mnuPrint_Click() { PrintActiveWindow(ActiveForm()); }

void MDIfrmBike::mnuExit_Click(int index)
{
    // Only index 1 closes the window. The close goes through closeEvent, where data windows may
    // refuse it.
    if (index == 1)
        close();
}

// ---- Tools menu ----------------------------------------------------------------------------

void MDIfrmBike::mnuState_Click() { WindowRegistry::Show(QStringLiteral("frmStates")); }
void MDIfrmBike::mnuRipara_Click() { DatabaseTool(518, QStringLiteral("frmRepair"), false); }
void MDIfrmBike::mnuCompatta_Click() { DatabaseTool(504, QStringLiteral("frmCompact"), true); }
void MDIfrmBike::mnuConverti_Click() { DatabaseTool(505, QStringLiteral("frmConvert"), true); }
void MDIfrmBike::mnuImportDB_Click() { WindowRegistry::Show(QStringLiteral("frmImport"), true); }
void MDIfrmBike::mnuTxtImport_Click() { WindowRegistry::Show(QStringLiteral("frmTxtImport"), true); }
void MDIfrmBike::mnuImport_Click() { ImportRecordings(); }
void MDIfrmBike::mnuXmlImport_Click() { RunXmlImport(); }
void MDIfrmBike::mnuWebImport_Click() { WebImport(); }
void MDIfrmBike::mnuExportTxt_Click() { ExportActiveWindow(ActiveForm(), byname::Export); }
void MDIfrmBike::mnuSaveXML_Click() { ExportActiveWindow(ActiveForm(), byname::ExportXml); }
void MDIfrmBike::mnuSaveCrs_Click() { ExportActiveWindow(ActiveForm(), byname::ExportCrs); }

void MDIfrmBike::mnuBar_Click(int)
{
    QAction *item = m_items.value(QStringLiteral("mnuBar(1)"));
    // Toggles from the menu check, not from the toolbar, so the two stay together; the int
    // argument is ignored.
    const bool show = !item->isChecked();
    item->setChecked(show);
    m_toolbar1->setVisible(show);
}

// ---- Record menu ---------------------------------------------------------------------------

void MDIfrmBike::mnuTool_Click(int index)
{
    try {
        // Indexes 1 and 4 do nothing. Indexes 2, 3 and 5 go through RunCommand, so the active
        // window can take them first.
        if (index == 0)
            WindowRegistry::Show(QStringLiteral("frmFind"), true);
        else if (index == 2 || index == 3)
            RunCommand(index == 2 ? QStringLiteral("SortAsc") : QStringLiteral("SortDes"));
        else if (index == 5)
            RunCommand(QStringLiteral("Filter"));
        else if (index == 6)
            WindowRegistry::Show(QStringLiteral("DataFilter"), true);
        else if (index == 7)
            RemoveFilterFromMenu(ButtonValue(QStringLiteral("RemoveFilter")) != 0, ActiveForm());
    } catch (const VbError &) {
    }
}

// ---- Help menu and the pop-up menus -------------------------------------------------------

void MDIfrmBike::mnuGuida_Click(int index)
{
    if (index == 0)
        ShowHelpContents();
    else if (index == 1)
        ShowHelpSearch();
    else if (index == 2)
        QuickHelp();
}

void MDIfrmBike::QuickHelp()
{
    ShowQuickHelp(this);
}

void MDIfrmBike::mnuMail_Click() { WriteMailToAuthor(); }
void MDIfrmBike::mnuHomePage_Click() { OpenHomePage(); }

void MDIfrmBike::mnuHelp_Click(int index)
{
    // Only index 1 acts: it shows the About box modally, and the box is destroyed on return.
    if (index != 1)
        return;
    frmAbout about(this);
    about.exec();
}

void MDIfrmBike::mnuVAM_Click() { ShowChart(ChartHandoff::Kind::Climbs); }
void MDIfrmBike::mnuVelocita_Click() { ShowChart(ChartHandoff::Kind::Trainings); }

// ---- toolbars ----------------------------------------------------------------------------

void MDIfrmBike::Toolbar1_ButtonClick(const QString &key)
{
    try {
        // RemoveFilter and HrImport are handled here. Any other key is matched against the command
        // buttons and runs the menu item of its button; a button without a menu item does nothing.
        if (key == QLatin1String("RemoveFilter")) {
            RemoveFilterButtonClicked(m_tb1.value(key), ActiveForm());
        } else if (key == QLatin1String("HrImport")) {
            WindowRegistry::Show(QStringLiteral("frmHRate"));
        } else {
            // The other buttons run the command of their menu item.
            for (const ToolbarButton &b : CommandToolbarButtons())
                if (b.menuItem && key == QLatin1String(b.key))
                    RunMainMenuItem(this, *FindMainMenuItem(QString::fromLatin1(b.menuItem)));
        }
    } catch (const VbError &) {
        // Commands of the command toolbar end silently on an error.
    }
}

void MDIfrmBike::Toolbar2_ButtonClick(const QString &key)
{
    // Every button but the last shows the data window registered for its key.
    const bool exit = key == QLatin1String("b0");
    // b0 is the exit button and needs no registration; any other key without a registered data
    // window is ignored.
    const DataWindowRegistration *found = WindowRegistry::DataWindowForKey(key);
    if (!exit && !found)
        return;
    // With b0 and no registration, a default-built registration fills row, but exit keeps it from
    // reaching OpenDataWindow.
    const DataWindowRegistration row = found ? *found : DataWindowRegistration();
    // The wait cursor stays on while the window opens and is set back to 0 below.
    SetMousePointer(11);
    // The data toolbar goes before the window shows, and the workspace takes
    // the room it leaves at once, so a window centred as it opens is centred
    // in the workspace it keeps.
    const bool shown = !exit && OpenDataWindow(row, [this] {
        SetToolbar2Visible(false);
        if (layout())
            layout()->activate();
    });
    // The window name is recorded once, so FormUnloaded can give the toolbar back when that window
    // closes.
    if (shown) {
        if (!m_toolbar2Windows.contains(row.name))
            m_toolbar2Windows << row.name;
        SetToolbar2Visible(false);
    }
    SetStatus(QString());
    SetMousePointer(0);
    // Exit runs after the cursor and status are reset, and takes the same path as the File menu's
    // Exit.
    if (exit)
        mnuExit_Click(1);
}

// ---- the status bar -------------------------------------------------------------------------

void MDIfrmBike::ShowStatus(const QString &text, bool wait)
{
    QString message;
    g_statusIdle = text.isEmpty();
    // An empty text gives the ready string with a leading space; with wait, the text fills the
    // language's wait pattern; otherwise the text shows as given.
    if (text.isEmpty())
        message = QLatin1Char(' ') + GetLangString(28020);
    else if (wait)
        message = FormatLangString(GetLangString(28021), {text});
    else
        message = text;
    // Panel 1 always exists, so this call stays clear of the setter's range error.
    SetStatusPanelText(1, message);
}
