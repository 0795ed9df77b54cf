/*
 * Opens, prints, exports and closes the windows registered as data windows. OpenDataWindow shows a
 * window that keeps its recordsets again as it stands. Otherwise it reopens each shared recordset
 * from CurrentDb, refuses the window when a required one is empty, then loads it, sets
 * DataFormName and shows it. Printing and exporting look up the active window's registration and
 * call its slots by name through CallByName.
 */
#include "core/DataWindows.h"

#include "core/DataGlobals.h"
#include "core/FormHelpers.h"
#include "core/LangClient.h"
#include "core/WindowInterfaces.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Feedback.h"
#include "platform/ui/Prompt.h"

#include <QStringList>
#include <QWidget>

namespace {
// Windows closed by UnloadDataForms, in this order.
const QStringList DataForms = {
    QStringLiteral("frmDatiPers"), QStringLiteral("frmDatiPerc"), QStringLiteral("frmAltimetria"),
    QStringLiteral("frmDatiSal"), QStringLiteral("frmPrestAll"), QStringLiteral("frmRiepilogo"),
    QStringLiteral("frmAngolo"), QStringLiteral("frmTempiAll"), QStringLiteral("frmTempiSal"),
    QStringLiteral("frmHitGrimpeur"), QStringLiteral("frmBrowser"), QStringLiteral("frmStates"),
    QStringLiteral("frmHRate")};
}

bool UnloadDataForms()
{
    for (const QString &name : DataForms)
        if (!WindowRegistry::Unload(name))
            return false;
    return true;
}

bool OpenDataWindow(const DataWindowRegistration &row, const std::function<void()> &beforeShow)
{
    // The recordsets this call opened; a refusal or a failure closes them again.
    QList<dao::RecordsetPtr *> opened;
    auto closeOpened = [&opened]() {
        for (dao::RecordsetPtr *rs : opened)
            CloseRecordset(*rs);
        opened.clear();
    };
    try {
        // A window that keeps the shared records it was opened with is shown
        // again as it is: opened anew, they would be closed under it.
        if (QWidget *open = row.keepRecordsets ? WindowRegistry::Find(row.name) : nullptr) {
            DataFormName = open->objectName();
            if (beforeShow)
                beforeShow();
            WindowRegistry::Show(row.name);
            return true;
        }
        SetStatus(GetLangString(row.statusText), true);
        bool empty = false;
        for (const DataWindowRegistration::SharedRecordset &shared : row.recordsets) {
            if (!shared.target)
                continue;
            // Each target is closed before it is reopened, so it never holds two recordsets at
            // once.
            CloseRecordset(*shared.target);
            // The VbError 91 thrown here lands in the catch below, which closes the recordsets
            // already opened and shows the data error.
            if (!CurrentDb)
                throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
            *shared.target = CurrentDb->OpenRecordset(shared.source);
            opened << shared.target;
        }
        // Emptiness is checked only after every recordset is open, so the refusal message is shown
        // once, whichever recordset is empty.
        for (const DataWindowRegistration::SharedRecordset &shared : row.recordsets)
            if (shared.target && shared.mustHaveRows && (*shared.target)->EOF_())
                empty = true;
        // Without keepRecordsets, the recordsets serve only this emptiness test and close before
        // the window loads.
        if (!row.keepRecordsets)
            closeOpened();
        if (empty) {
            // This matters for keepRecordsets windows; for the others the list is already cleared,
            // so this call does nothing.
            closeOpened();
            MsgBox(GetLangString(row.refusal), Vb::Exclamation);
            return false;
        }
        // Loading runs the window's load while DataFormName still names the previous one.
        QWidget *w = WindowRegistry::Load(row.name);
        if (!w)
            return false;
        DataFormName = w->objectName();
        if (beforeShow)
            beforeShow();
        WindowRegistry::Show(row.name);
        return true;
    } catch (...) {
        closeOpened();
        ShowDataError();
        return false;
    }
}

void PrintActiveWindow(QWidget *w)
{
    if (!w)
        return;   // nothing to print
    // A card with its sample panel open prints the samples without asking.
    if (auto *card = qobject_cast<SamplePanelInterface *>(w); card && card->samplePanelShown()) {
        CallByName(w, byname::MyPrint2);
        return;
    }
    const DataWindowRegistration *data = WindowRegistry::DataWindow(w->objectName());
    // Without a registration or a print question, the window's plain MyPrint runs.
    if (!data || !data->printQuestion) {
        CallByName(w, byname::MyPrint);
        return;
    }
    switch (MsgBox(GetLangString(data->printQuestion), Vb::YesNoCancel + Vb::Question)) {
    case Vb::Yes:
        CallByName(w, byname::MyPrint);
        break;
    case Vb::No:
        CallByName(w, byname::MyPrint1);
        break;
    // Cancel prints nothing.
    default:
        break;
    }
}

void ExportActiveWindow(QWidget *active, const char *method)
{
    const DataWindowRegistration *data = WindowRegistry::DataWindow(active ? active->objectName() : QString());
    // CallByName returns false for a window that lacks the slot; that result is ignored here.
    if (data && data->exports)
        CallByName(active, method);
}
