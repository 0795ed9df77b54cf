/*
 * Sets up the program-wide state when the program starts and clears it at the end: its folder and
 * name, the user's folders, the dialog texts, the stored language and the embedded font.
 */
#include "core/ProgramStart.h"

#include "core/DataGlobals.h"
#include "core/LangClient.h"
#include "core/UserFolders.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Feedback.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>

#include <optional>

namespace {
const QString SettingsSection = QStringLiteral("Settings");
}

void InitProgramFolders()
{
    if (AppPath.isEmpty())
        AppPath = QCoreApplication::applicationDirPath();
    SpecialFolders.InitFolders(AppPath);
}

void InitProgramName()
{
    if (AppName.isEmpty())
        AppName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    SetPromptAppTitle(QStringLiteral("Vettaro"));
    // The dialogs' own questions in the interface language, whichever it is.
    SetPromptTexts(&LangTextOrEmpty);
}

void ChooseStoredLanguage()
{
    const QString stored = GetSetting(AppName, SettingsSection, QStringLiteral("Language"));
    std::optional<VbError> failure;
    LangId = SelectLanguage(stored, QStringLiteral("1033"), &failure);
    // A failed selection is shown, but start-up goes on, and whichever language was selected is
    // stored back.
    if (failure)
        ShowDataError(*failure);
    SaveSetting(AppName, SettingsSection, QStringLiteral("Language"), LangId);
}

int AddProgramFont()
{
    QFile font(QStringLiteral(":/vettaro/font/Liqucry4.ttf"));
    // Returning -1 here matches addApplicationFontFromData's own failure value, so callers check a
    // single value.
    if (!font.open(QIODevice::ReadOnly))
        return -1;
    return QFontDatabase::addApplicationFontFromData(font.readAll());
}

void RemoveProgramFont(int id)
{
    // Only a font that was actually added is removed; the -1 of a failed add is skipped.
    if (id >= 0)
        QFontDatabase::removeApplicationFont(id);
}

void ClearProgramFolders()
{
    // Assigning a default-constructed SpecialFolder drops every folder that InitFolders set.
    SpecialFolders = SpecialFolder();
}
