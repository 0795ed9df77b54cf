/*
 * Builds export file names and asks where to save them. ProposedFileName makes a name the file
 * system accepts, and AskExportFile proposes that name in the folder last used for the same
 * settings key. AskExportFile lets the dialog's cancel error pass to its caller. Run inside
 * RunFileCommand's body, a cancel ends the command silently, and any other failure is shown.
 */
#include "core/ProfileExport.h"

#include "core/Globals.h"
#include "core/LangClient.h"
#include "core/UserFolders.h"
#include "platform/error/VbError.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Feedback.h"
#include "platform/ui/Prompt.h"

#include <QFileInfo>


QString ProposedFileName(const QString &Name)
{
    // These characters, along with control characters, each become an underscore.
    static const QString Refused = QStringLiteral("\"/\\:*?<>|");
    QString out;
    out.reserve(Name.size());
    for (const QChar c : Name)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control || Refused.contains(c))
                   ? QChar(u'_')
                   : c;
    // Leading and trailing dots and spaces are stripped: " .report. " becomes "report", and a name
    // of only dots becomes "_".
    while (!out.isEmpty() && (out.front() == QLatin1Char('.') || out.front().isSpace()))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == QLatin1Char('.') || out.back().isSpace()))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString AskExportFile(const QString &Id, const QString &Section, const QString &Key, int TitleString,
                      int FilterString, const QString &Extension)
{
    CommonDialog dlg;
    dlg.CancelError = true;
    dlg.InitDir = GetSetting(AppName, Section, Key, SpecialFolders.Personal());
    dlg.DialogTitle = GetLangString(TitleString);
    dlg.DefaultExt = Extension;
    dlg.Filter = GetLangString(FilterString);
    dlg.Flags = 6;
    dlg.FileName = ProposedFileName(Id) + QLatin1Char('.') + Extension;
    // The name is completed (and a file it names replaced only when the
    // user says so) before anything touches the disk.
    dlg.ShowSave(AppendExtension({QLatin1Char('.') + Extension}));
    // Reached only after a file was chosen, since a cancel has already thrown; its folder becomes
    // the next export's starting place.
    SaveSetting(AppName, Section, Key, QFileInfo(dlg.FileName).absolutePath());
    return dlg.FileName;
}

void RunFileCommand(const std::function<void()> &Body)
{
    try {
        Body();
    } catch (const VbError &e) {
        // A cancelled dialog ends the command without a message.
        if (e.Number() == VbErr::CancelError)
            return;
        ShowDataError(e);
    } catch (...) {
        ShowDataError();
    }
}
