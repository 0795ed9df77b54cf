/*
 * Asks where to save a printed document as a PDF, proposing a file name built from the document's
 * name, and gives back the chosen path, or nothing when the user cancels.
 */
#include "core/PrintToFile.h"

#include "core/LangClient.h"
#include "core/ProfileExport.h"
#include "core/UserFolders.h"
#include "platform/error/VbError.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>

std::optional<QString> AskPrintFile(const QString &documentName)
{
    CommonDialog dlg;
    dlg.CancelError = true;
    dlg.InitDir = SpecialFolders.Personal().isEmpty() ? Shell::DocumentsFolder() : SpecialFolders.Personal();
    dlg.DialogTitle = GetLangString(28050);
    dlg.Filter = GetLangString(28051);
    dlg.DefaultExt = QStringLiteral("pdf");
    dlg.Flags = 6;   // ask before replacing a file, no read-only box
    // A name of only blanks gives way to the application's name, so the proposal never rests on an
    // empty name.
    const QString name = documentName.trimmed().isEmpty() ? QCoreApplication::applicationName() : documentName;
    dlg.FileName = ProposedFileName(name) + QStringLiteral(".pdf");
    try {
        // CancelError makes a cancelled dialog raise a VbError; every VbError from the dialog is
        // caught here and turned into no file.
        dlg.ShowSave(AppendExtension({QStringLiteral(".pdf")}, Qt::CaseInsensitive));
    } catch (const VbError &) {
        return std::nullopt;
    }
    return dlg.FileName;
}
