/*
 * Routes the program's dialogs through a replaceable PromptProvider: Prompts() returns the
 * provider set by SetPromptProvider, or else the Qt-backed default. CommonDialog builds a request
 * from its fields, asks the provider, copies the answer back into those fields, and raises the
 * Cancel error on a cancel when CancelError is set. ScriptedPromptProvider records each dialog
 * asked for and answers from queued scripts, so tests run without windows. Title, parent, texts
 * and help handler are module-wide settings read at each call, and each real modal run is wrapped
 * in a KeyboardBack.
 */
#include "Prompt.h"

#include "platform/error/VbError.h"
#include "platform/ui/FontPicker.h"
#include "platform/ui/KeyboardBack.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QCoreApplication>
#include <QPrinter>

namespace {

// Settings written by the Set… functions and read by every dialog; g_parent is a QPointer, so once
// the parent window is destroyed dialogs open with no parent.
QString g_appTitle;
QPointer<QWidget> g_parent;
HelpHandler g_helpHandler;
std::function<QString(int)> g_textOf;


// The real dialogs; a message box takes its icon, buttons and default button
// from the style number.
class QtPromptProvider : public PromptProvider {
public:
    int messageBox(const QString &text, int style, const QString &title) override
    {
        // Declared before the box, so it is destroyed after it: the window and focus captured here
        // are given back only once the box is gone.
        const KeyboardBack keyboardBack;
        QMessageBox box(g_parent);
        box.setText(text);
        box.setWindowTitle(title.isEmpty() ? PromptAppTitle() : title);
        // Bits 0x70 of the style pick the icon; a value matching none of the four shows no icon.
        switch (style & 0x70) {
        case Vb::Critical: box.setIcon(QMessageBox::Critical); break;
        case Vb::Question: box.setIcon(QMessageBox::Question); break;
        case Vb::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Vb::Information: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct Btn { QMessageBox::StandardButton qt; int result; };
        std::vector<Btn> buttons;
        // The low three bits pick the button set, and an unknown value gives OK alone; the order
        // in the vector is the order the default-button flags count in.
        switch (style & 0x7) {
        case Vb::OKCancel: buttons = {{QMessageBox::Ok, Vb::OK}, {QMessageBox::Cancel, Vb::Cancel}}; break;
        case Vb::AbortRetryIgnore:
            buttons = {{QMessageBox::Abort, Vb::Abort}, {QMessageBox::Retry, Vb::Retry}, {QMessageBox::Ignore, Vb::Ignore}};
            break;
        case Vb::YesNoCancel:
            buttons = {{QMessageBox::Yes, Vb::Yes}, {QMessageBox::No, Vb::No}, {QMessageBox::Cancel, Vb::Cancel}};
            break;
        case Vb::YesNo: buttons = {{QMessageBox::Yes, Vb::Yes}, {QMessageBox::No, Vb::No}}; break;
        case Vb::RetryCancel: buttons = {{QMessageBox::Retry, Vb::Retry}, {QMessageBox::Cancel, Vb::Cancel}}; break;
        default: buttons = {{QMessageBox::Ok, Vb::OK}}; break;
        }
        QMessageBox::StandardButtons set;
        for (const Btn &b : buttons)
            set |= b.qt;
        box.setStandardButtons(set);
        // DefaultButton3 is tested first; a default beyond the set falls back to the first button,
        // e.g. DefaultButton3 on YesNo gives def 2, which is not below size 2, so Yes is the
        // default.
        size_t def = 0;
        if (style & Vb::DefaultButton3)
            def = 2;
        else if (style & Vb::DefaultButton2)
            def = 1;
        if (def >= buttons.size())
            def = 0;
        box.setDefaultButton(buttons[def].qt);
        // Escape answers Cancel (or No, or the only button) as the system box does.
        for (const Btn &b : buttons)
            if (b.result == Vb::Cancel)
                box.setEscapeButton(b.qt);
        box.exec();
        // The clicked standard button is matched against the offered ones; when nothing matches,
        // the fallbacks below decide.
        const auto clicked = box.standardButton(box.clickedButton());
        for (const Btn &b : buttons)
            if (b.qt == clicked)
                return b.result;
        // Closed without a button: Cancel when offered, else the last button.
        for (const Btn &b : buttons)
            if (b.result == Vb::Cancel)
                return Vb::Cancel;
        // E.g. YesNo closed from the title bar answers No, and AbortRetryIgnore answers Ignore.
        return buttons.back().result;
    }

    std::optional<FileDialogResult> fileDialog(const FileDialogRequest &r) override
    {
        const KeyboardBack keyboardBack;
        QFileDialog dlg(g_parent, r.title);
        ConfigureFileDialog(dlg, r);
        // Built exactly as ConfigureFileDialog builds them, so the chosen filter's position here
        // is its position in the dialog.
        const QStringList filters = QtNameFilters(r.filter);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        FileDialogResult res;
        res.fileName = dlg.selectedFiles().constFirst();
        // Only an open dialog with MultiSelectFlag reports the full list; fileName is always the
        // first selected file.
        if (!r.save && (r.flags & MultiSelectFlag))
            res.fileNames = dlg.selectedFiles();
        // With filters the answer is the 1-based position of the chosen one; a filter not found
        // gives -1 + 1 = 0, which the next line raises to 1. With no filters the request's index
        // comes back unchanged.
        res.filterIndex = filters.isEmpty() ? r.filterIndex : int(filters.indexOf(dlg.selectedNameFilter())) + 1;
        if (res.filterIndex < 1)
            res.filterIndex = 1;
        return res;
    }

    std::optional<QColor> colorDialog(const QColor &initial) override
    {
        const KeyboardBack keyboardBack;
        // getColor answers an invalid colour when the user cancels, which is reported as no
        // answer.
        const QColor c = QColorDialog::getColor(initial, g_parent);
        if (!c.isValid())
            return std::nullopt;
        return c;
    }

    std::optional<FontDialogResult> fontDialog(const FontDialogRequest &request) override
    {
        const KeyboardBack keyboardBack;
        FontPicker dlg(request, g_parent);
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return dlg.result();
    }

    bool printerDialog(QPrinter *printer) override
    {
        // With no printer nothing is shown, and the answer is the same as a cancel.
        if (!printer)
            return false;
        const KeyboardBack keyboardBack;
        QPrintDialog dlg(printer, g_parent);
        UseSetupWording(dlg);
        return dlg.exec() == QDialog::Accepted;
    }

    void help(const QString &helpFile, int command, const QString &keyword) override
    {
        // Without a handler a help request does nothing.
        if (g_helpHandler)
            g_helpHandler(helpFile, command, keyword);
    }
};

// A function-local static, empty until SetPromptProvider is called; Prompts() uses the Qt default
// while it is empty.
std::shared_ptr<PromptProvider> &Current()
{
    static std::shared_ptr<PromptProvider> current;
    return current;
}

PromptProvider &Default()
{
    // QtPromptProvider keeps no state of its own, so one shared instance serves every call.
    static QtPromptProvider provider;
    return provider;
}

[[noreturn]] void RaiseCancel()
{
    // Raised by every CommonDialog Show… method that was cancelled while CancelError is set.
    RaiseError(VbErr::CancelError, QStringLiteral("Cancel was selected."));
}

// The printer the printer set-up dialog works on when the caller gave none;
// it lives as long as the program.
QPrinter *SharedPrinter()
{
    // Made on the first call and never deleted; a CommonDialog with no Printer of its own gets
    // this one, so settings chosen in one set-up are seen by the next.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return printer;
}

} // namespace

// Applies a request to a file dialog: title, accept and file mode, overwrite question, name
// filters, default suffix, starting folder and name.
void ConfigureFileDialog(QFileDialog &dlg, const FileDialogRequest &r)
{
    dlg.setWindowTitle(r.title);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog that offers to create a missing file must let the user
    // name one; CommonDialog asks whether to create it.
    if (!r.save && (r.flags & MultiSelectFlag))
        dlg.setFileMode(QFileDialog::ExistingFiles);
    else
        dlg.setFileMode(r.save || (r.flags & 0x2000) ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Without flag 2 a save dialog asks nothing about an existing file; with it, Qt asks about the
    // name typed, and MayReplace asks about a completed name that differs.
    if (r.save && !(r.flags & 0x2))
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = QtNameFilters(r.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // The 1-based index is clamped into range, e.g. 0 selects the first filter and 5 of 3
        // filters selects the third.
        const int idx = qBound(1, r.filterIndex, int(filters.size())) - 1;
        dlg.selectNameFilter(filters.at(idx));
    }
    // A saved name without extension is completed after the dialog, from the
    // filter chosen (CompleteSaveName), not from the default extension.
    if (!r.defaultExt.isEmpty() && !r.save)
        dlg.setDefaultSuffix(r.defaultExt);
    QString dir = r.initDir;
    QString name = r.fileName;
    if (!name.isEmpty()) {
        const QFileInfo fi(name);
        // A name with a slash sets both the folder and the name, overriding initDir:
        // "/home/a/b.txt" gives folder /home/a and name b.txt. A bare name keeps initDir.
        if (name.contains(QLatin1Char('/'))) {
            dir = fi.absolutePath();
            name = fi.fileName();
        }
    }
    if (!dir.isEmpty())
        dlg.setDirectory(dir);
    if (!name.isEmpty())
        dlg.selectFile(name);
}

// Forwards to the request form with effects on and returns only the font, dropping any colour
// chosen.
std::optional<QFont> PromptProvider::fontDialog(const QFont &initial)
{
    FontDialogRequest request;
    request.font = initial;
    request.effects = true;
    const auto res = fontDialog(request);
    if (!res)
        return std::nullopt;
    return res->font;
}

PromptProvider &Prompts()
{
    if (Current())
        return *Current();
    return Default();
}

std::shared_ptr<PromptProvider> SetPromptProvider(std::shared_ptr<PromptProvider> provider)
{
    // The previous provider is handed back so a caller can restore it; passing null returns to the
    // Qt default.
    std::shared_ptr<PromptProvider> old = std::move(Current());
    Current() = std::move(provider);
    return old;
}

void SetPromptAppTitle(const QString &title) { g_appTitle = title; }

// An empty title set here falls back to the application's name.
QString PromptAppTitle()
{
    if (!g_appTitle.isEmpty())
        return g_appTitle;
    return QCoreApplication::applicationName();
}

void SetPromptParent(QWidget *parent) { g_parent = parent; }

void SetPromptTexts(std::function<QString(int number)> textOf) { g_textOf = std::move(textOf); }

HelpHandler SetHelpHandler(HelpHandler handler)
{
    HelpHandler old = std::move(g_helpHandler);
    g_helpHandler = std::move(handler);
    return old;
}

int MsgBox(const QString &text, int style, const QString &title)
{
    // The title is completed before the provider sees it, so a scripted provider records the title
    // actually shown.
    return Prompts().messageBox(text, style, title.isEmpty() ? PromptAppTitle() : title);
}

QStringList SplitMultiSelection(const QString &fileName)
{
    // Takes a NUL-separated folder followed by names, as RunFileDialog builds it, e.g. "/d",
    // "a.txt", "b.txt" gives /d/a.txt and /d/b.txt. A single part is a plain path and comes back
    // as it is; empty parts are skipped.
    const QStringList parts = fileName.split(QChar(0), Qt::SkipEmptyParts);
    if (parts.size() <= 1)
        return parts;
    QStringList paths;
    const QDir folder(parts.constFirst());
    for (qsizetype i = 1; i < parts.size(); ++i)
        paths << folder.filePath(parts.at(i));
    return paths;
}

// ---------------------------------------------------------------- CommonDialog

namespace {
FileDialogRequest MakeRequest(const CommonDialog &d, bool save)
{
    FileDialogRequest r;
    r.title = d.DialogTitle;
    r.filter = d.Filter;
    r.filterIndex = d.FilterIndex;
    r.defaultExt = d.DefaultExt;
    r.initDir = d.InitDir;
    r.fileName = d.FileName;
    r.flags = d.Flags;
    r.save = save;
    return r;
}

// The default extension goes on a name typed without one, whichever dialog
// gave it, so a scripted answer and a real one end alike.
QString WithDefaultExt(const QString &fileName, const QString &defaultExt, bool save)
{
    // Only a name without a suffix is completed, and in an open dialog only one that does not
    // exist; a leading dot on the extension is dropped, so "notes" with ".txt" gives "notes.txt".
    if (fileName.isEmpty() || defaultExt.isEmpty())
        return fileName;
    const QFileInfo fi(fileName);
    if (!fi.suffix().isEmpty())
        return fileName;
    if (!save && fi.exists())
        return fileName;
    QString ext = defaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return fileName + QLatin1Char('.') + ext;
}

} // namespace

QString CompleteSaveName(const QString &fileName, const QString &filter, int filterIndex, const QString &defaultExt)
{
    // The filter alternates descriptions and patterns, so index i has its patterns at 2(i-1)+1.
    // With "Text|*.txt;*.log|All|*.*", index 1 gives *.txt and "a" becomes "a.txt"; index 2 gives
    // *.*, which holds a wildcard after "*.", so the default extension is used instead, as it is
    // for an index out of range.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    const QStringList parts = filter.split(QLatin1Char('|'));
    const int patternAt = 2 * (filterIndex - 1) + 1;
    if (filterIndex >= 1 && patternAt < parts.size()) {
        const QString first = parts.at(patternAt).section(QLatin1Char(';'), 0, 0).trimmed();
        if (first.startsWith(QLatin1String("*.")) && first.size() > 2 && !first.mid(2).contains(QLatin1Char('*'))
            && !first.mid(2).contains(QLatin1Char('?')))
            return fileName + first.mid(1);
    }
    return WithDefaultExt(fileName, defaultExt, true);
}

namespace {

// The name a save writes: completed from the chosen filter, then by the
// caller's rule.
QString SavedName(const CommonDialog &d, const FileDialogResult &res, const SaveNameRule &rule)
{
    // The caller's rule sees the completed name and the chosen filter index.
    const QString name = CompleteSaveName(res.fileName, d.Filter, res.filterIndex, d.DefaultExt);
    return rule ? rule(name, res.filterIndex) : name;
}

// A text the prompt layer words itself, in the interface language when the
// application gave it.
QString PromptText(int number, const char *english)
{
    // An empty text from the application counts as none, and the English text is used.
    const QString text = g_textOf ? g_textOf(number) : QString();
    return text.isEmpty() ? QString::fromUtf8(english) : text;
}

// Whether the user lets `chosen` be written: the dialog asked (with flag 2)
// about the name it gave; a file under any other name is asked about here,
// with the dialog's own question and answers.
bool MayReplace(const CommonDialog &d, const QString &given, const QString &chosen, const QString &title)
{
    const QFileInfo file(chosen);
    // No question is needed without flag 2, when the dialog already asked about this very name, or
    // when nothing stands at it; isSymLink also catches a dangling link, which exists() does not
    // report.
    if (!(d.Flags & 0x2) || chosen == given || !(file.exists() || file.isSymLink()))
        return true;
    QString question = PromptText(ReplaceQuestionText, "%1 already exists.\nDo you want to replace it?");
    question.replace(QLatin1String("%1"), file.fileName());
    // DefaultButton2 makes No the default, so Enter does not replace the file.
    return MsgBox(question, Vb::YesNo + Vb::Exclamation + Vb::DefaultButton2, title) == Vb::Yes;
}

void RunFileDialog(CommonDialog &d, bool save, const SaveNameRule &rule)
{
    FileDialogRequest request = MakeRequest(d, save);
    std::optional<FileDialogResult> res;
    QString chosen;
    // The dialog is shown again, starting from the user's last name and filter, until a name is
    // accepted or the dialog is cancelled.
    for (;;) {
        res = Prompts().fileDialog(request);
        if (!res) {
            if (d.CancelError)
                RaiseCancel();
            return;
        }
        if (save) {
            chosen = SavedName(d, *res, rule);
            if (MayReplace(d, res->fileName, chosen, request.title))
                break;
            // The dialog reopens with the name as the user typed it, not the completed one, so
            // completion is not applied twice.
            request.fileName = res->fileName;
            request.filterIndex = res->filterIndex;
            continue;
        }
        chosen = WithDefaultExt(res->fileName, d.DefaultExt, false);
        // A name that does not exist, in a dialog that offers to create one:
        // the user confirms, or chooses again.
        if (!(d.Flags & 0x2000) || d.CreatePromptText.isEmpty() || QFileInfo::exists(chosen))
            break;
        // %1 becomes the full path of the missing file.
        QString question = d.CreatePromptText;
        question.replace(QLatin1String("%1"), chosen);
        if (MsgBox(question, Vb::YesNo + Vb::Question, request.title) == Vb::Yes)
            break;
        // The dialog reopens with the completed name, and the user chooses again.
        request.fileName = chosen;
    }
    d.FileName = chosen;
    d.FileTitle = QFileInfo(d.FileName).fileName();
    // E.g. /d/a.txt and /d/b.txt are stored as "/d", "a.txt", "b.txt" joined by NUL, which
    // SplitMultiSelection reverses; FileTitle is cleared, since no single title fits.
    if (!save && (d.Flags & MultiSelectFlag) && res->fileNames.size() > 1) {
        // The folder, then the names, as the system dialog hands them over;
        // the names are taken from the folder of the first file.
        const QString folder = QFileInfo(res->fileNames.constFirst()).absolutePath();
        QStringList parts{folder};
        for (const QString &f : std::as_const(res->fileNames))
            parts << QFileInfo(f).fileName();
        d.FileName = parts.join(QChar(0));
        d.FileTitle.clear();
    }
    // The index of the filter the user ended on is kept for the next dialog.
    d.FilterIndex = res->filterIndex;
}
} // namespace

void CommonDialog::ShowOpen() { RunFileDialog(*this, false, {}); }

void CommonDialog::ShowSave(const SaveNameRule &rule) { RunFileDialog(*this, true, rule); }

SaveNameRule AppendExtension(QStringList extensions, Qt::CaseSensitivity cs)
{
    return [extensions = std::move(extensions), cs](const QString &fileName, int filterIndex) {
        // One extension serves every filter; otherwise the filter's 1-based index picks it, and an
        // index out of range gives an empty one. Either way a name that already ends in the
        // extension, or an empty extension, leaves the name as it is: "report" with ".csv" gives
        // "report.csv".
        const QString ext = extensions.size() == 1 ? extensions.constFirst() : extensions.value(filterIndex - 1);
        return ext.isEmpty() || fileName.endsWith(ext, cs) ? fileName : fileName + ext;
    };
}

void CommonDialog::ShowColor()
{
    // Color keeps red in its low byte, then green, then blue: 0x0000FF is pure red.
    const QColor initial(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    const auto res = Prompts().colorDialog(initial);
    if (!res) {
        if (CancelError)
            RaiseCancel();
        return;
    }
    // Packed back in the same byte order that was read above.
    Color = res->red() | (res->green() << 8) | (res->blue() << 16);
}

void CommonDialog::ShowFont()
{
    QFont initial;
    if (!FontName.isEmpty())
        initial.setFamily(FontName);
    if (FontSize > 0)
        initial.setPointSizeF(FontSize);
    initial.setBold(FontBold);
    initial.setItalic(FontItalic);
    initial.setUnderline(FontUnderline);
    initial.setStrikeOut(FontStrikethru);
    FontDialogRequest request;
    request.font = initial;
    request.color = QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    // One flag bit turns on both the effects and the colour choice; another limits the choice to
    // scalable faces.
    request.effects = request.colorOffered = (Flags & 0x100) != 0;
    request.scalableOnly = (Flags & 0x40000) != 0;
    const auto res = Prompts().fontDialog(request);
    if (!res) {
        if (CancelError)
            RaiseCancel();
        return;
    }
    // A face given by a name that is not installed comes back under that name.
    FontName = res->font.family();
    FontSize = res->font.pointSizeF();
    FontBold = res->font.bold();
    FontItalic = res->font.italic();
    // Underline, strike-out and colour are taken back only when the dialog offered them; otherwise
    // the earlier values stay.
    if (request.effects) {
        FontUnderline = res->font.underline();
        FontStrikethru = res->font.strikeOut();
        if (res->color.isValid())
            Color = res->color.red() | (res->color.green() << 8) | (res->color.blue() << 16);
    }
}

void CommonDialog::ShowPrinter()
{
    if (!Printer)
        Printer = SharedPrinter();
    // A refused or cancelled set-up raises only when CancelError is set; otherwise the printer
    // keeps its earlier settings.
    if (!Prompts().printerDialog(Printer) && CancelError)
        RaiseCancel();
}

void CommonDialog::ShowHelp() { Prompts().help(HelpFile, HelpCommand, HelpKey); }

// ------------------------------------------------------ ScriptedPromptProvider

namespace {
// The next scripted answer, or nullopt when the script has run out.
template <typename T>
std::optional<T> TakeNext(std::deque<T> &script)
{
    // An empty script answers as a cancel.
    if (script.empty())
        return std::nullopt;
    T next = std::move(script.front());
    script.pop_front();
    return next;
}

ScriptedPromptProvider::Shown Record(const QString &kind, const QString &text = QString(), int style = 0,
                                     const QString &title = QString())
{
    ScriptedPromptProvider::Shown s;
    s.kind = kind;
    s.text = text;
    s.style = style;
    s.title = title;
    return s;
}
} // namespace

// The call is recorded first; with no scripted answer it gives the first button of the set, e.g.
// Yes for YesNoCancel.
int ScriptedPromptProvider::messageBox(const QString &text, int style, const QString &title)
{
    shown.push_back(Record(QStringLiteral("msgbox"), text, style, title));
    if (const auto a = TakeNext(answers))
        return *a;
    switch (style & 0x7) {
    case Vb::AbortRetryIgnore: return Vb::Abort;
    case Vb::YesNoCancel:
    case Vb::YesNo: return Vb::Yes;
    case Vb::RetryCancel: return Vb::Retry;
    default: return Vb::OK;
    }
}

std::optional<FileDialogResult> ScriptedPromptProvider::fileDialog(const FileDialogRequest &request)
{
    Shown s = Record(request.save ? QStringLiteral("save") : QStringLiteral("open"), request.title, request.flags);
    s.request = request;
    shown.push_back(s);
    // files holds optional names: a queued nullopt and an empty queue both answer as a cancel.
    const std::optional<QString> f = TakeNext(files).value_or(std::nullopt);
    if (!f)
        return std::nullopt;
    FileDialogResult r;
    r.fileName = *f;
    // A scripted multi-selection lists whole paths joined by NUL, each taken as it stands, with no
    // folder part in front; fileName is the first of them.
    if (!request.save && (request.flags & MultiSelectFlag) && f->contains(QChar(0))) {
        r.fileNames = f->split(QChar(0), Qt::SkipEmptyParts);
        r.fileName = r.fileNames.value(0);
    }
    // Without a scripted index, the request's own index comes back.
    r.filterIndex = request.filterIndex;
    if (!filterIndexes.empty()) {
        r.filterIndex = filterIndexes.front();
        filterIndexes.pop_front();
    }
    return r;
}

std::optional<QColor> ScriptedPromptProvider::colorDialog(const QColor &initial)
{
    shown.push_back(Record(QStringLiteral("color"), initial.name()));
    return TakeNext(colors).value_or(std::nullopt);
}

std::optional<FontDialogResult> ScriptedPromptProvider::fontDialog(const FontDialogRequest &request)
{
    Shown s = Record(QStringLiteral("font"), request.font.family());
    s.font = request;
    shown.push_back(s);
    return TakeNext(fonts).value_or(std::nullopt);
}

bool ScriptedPromptProvider::printerDialog(QPrinter *printer)
{
    shown.push_back(Record(QStringLiteral("printer")));
    // An empty queue answers as a cancel; on an accept, printerChoice may change the printer as a
    // user would.
    const bool ok = TakeNext(printers).value_or(false);
    if (ok && printerChoice)
        printerChoice(printer);
    return ok;
}

void ScriptedPromptProvider::help(const QString &helpFile, int command, const QString &keyword)
{
    // The help call's fields are stored in Shown's text, style and title slots: keyword, command
    // and help file.
    shown.push_back(Record(QStringLiteral("help"), keyword, command, helpFile));
}

QStringList ScriptedPromptProvider::messages() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("msgbox"))
            out << s.text;
    return out;
}

// Turns "desc|*.ext|desc2|*.a;*.b" into Qt's "desc (*.ext)" filters. Most
// descriptions already end in their patterns ("Profile Files (*.txt)"); those
// are kept as they are instead of showing the patterns twice.
QStringList QtNameFilters(const QString &filter)
{
    // Spaces and semicolons are ignored in the comparison, so "Profile Files (*.txt)" with pattern
    // "*.txt" is kept as it is, while "Images" with "*.png;*.jpg" becomes "Images (*.png *.jpg)".
    // A trailing description with no pattern is dropped.
    const auto compact = [](QString t) {
        t.remove(QLatin1Char(' '));
        t.remove(QLatin1Char(';'));
        return t;
    };
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts.at(i).trimmed();
        const QString tail = QStringLiteral("(%1)").arg(
            QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')).simplified());
        if (compact(desc).endsWith(compact(tail), Qt::CaseInsensitive))
            out << desc;
        else
            out << desc + QLatin1Char(' ') + tail;
    }
    return out;
}

void UseSetupWording(QDialog &printDialog)
{
    // The label is translated in Qt's QPlatformTheme context, so it follows the interface
    // language.
    for (QDialogButtonBox *box : printDialog.findChildren<QDialogButtonBox *>())
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
}
