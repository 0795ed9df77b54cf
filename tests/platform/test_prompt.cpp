/*
 * Tests the message box and common-dialog layer in two modes. In scripted mode,
 * TestSupport::Script() supplies answers, file names, filter indexes, colours, fonts and printer
 * choices, consumed in order, and records each prompt shown with its kind, text, title, style and
 * request. In real mode, RealDialogs sets the provider to null so real Qt dialogs open, and
 * OnModal drives them from the event loop while the blocking call waits. Scripted tests check how
 * CommonDialog's properties become a request, how answers flow back into FileName, FilterIndex,
 * Color and the font fields, and when a cancel raises VbError; real tests check how style numbers,
 * filters and flags turn into Qt widgets.
 */
#include "TestSupport.h"
#include "platform/error/VbError.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPrinterInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

TEST(Prompt, MsgBoxRecordsAndAnswersFromScript)
{
    auto &s = TestSupport::Script();
    s.answers.push_back(Vb::No);
    // The queued No answers this box; the style recorded below is 4 + 32 + 256 = 292, the same sum
    // as YesNo + Question + DefaultButton2.
    EXPECT_EQ(MsgBox("Delete?", Vb::YesNo + Vb::Question + Vb::DefaultButton2, "T"), Vb::No);
    // Unscripted: the first button.
    EXPECT_EQ(MsgBox("Sure?", Vb::YesNoCancel), Vb::Yes);
    // With the answer queue empty, each box takes its first button, so a plain message returns OK.
    EXPECT_EQ(MsgBox("Info"), Vb::OK);
    ASSERT_EQ(s.shown.size(), 3u);
    EXPECT_EQ(s.shown[0].style, 4 + 32 + 256);
    EXPECT_EQ(s.shown[0].title, "T");
    EXPECT_EQ(s.messages(), QStringList({"Delete?", "Sure?", "Info"}));
}

TEST(Prompt, MsgBoxWithoutTitleShowsTheProgramName)
{
    SetPromptAppTitle("Vettaro");
    MsgBox("x");
    EXPECT_EQ(TestSupport::Script().shown.back().title, "Vettaro");
    // Clearing the title again stops later tests in this binary from finding it on untitled boxes.
    SetPromptAppTitle(QString());
}

TEST(Prompt, FileDialogCancelRaisesCancelErrorOnlyWhenAsked)
{
    // No file is scripted, so both dialogs below count as cancelled.
    CommonDialog d;
    d.FileName = "keep.txt";
    d.CancelError = true;
    try {
        d.ShowOpen();
        FAIL() << "no error on cancel";
    } catch (const VbError &e) {
        // 32755 is the number the cancel error carries when CancelError is set.
        EXPECT_EQ(e.Number(), 32755);
    }
    d.CancelError = false;
    EXPECT_NO_THROW(d.ShowSave());
    // A quiet cancel leaves FileName as it was before the dialog.
    EXPECT_EQ(d.FileName, "keep.txt");
    EXPECT_EQ(TestSupport::Script().shown.back().kind, "save");
}

TEST(Prompt, SaveDialogPassesRequestAndAddsDefaultExt)
{
    auto &s = TestSupport::Script();
    // The first answer has no extension, so DefaultExt is appended to give route.xml; the second
    // already ends in .XML, differing only in case, and is kept as typed.
    s.files.push_back(QString("/tmp/some/route"));
    s.files.push_back(QString("/tmp/some/route.XML"));
    CommonDialog d;
    d.DialogTitle = "Export";
    d.Filter = "XML file|*.xml|All|*.*";
    // FilterIndex counts description|pattern pairs from 1, so 2 is "All|*.*"; it goes into the
    // request and comes back unchanged.
    d.FilterIndex = 2;
    d.DefaultExt = "xml";
    d.InitDir = "/tmp";
    d.ShowSave();
    EXPECT_EQ(d.FileName, "/tmp/some/route.xml");
    EXPECT_EQ(d.FileTitle, "route.xml");
    EXPECT_EQ(d.FilterIndex, 2);
    const auto &req = s.shown.back().request;
    EXPECT_TRUE(req.save);
    EXPECT_EQ(req.filter, "XML file|*.xml|All|*.*");
    EXPECT_EQ(req.initDir, "/tmp");
    EXPECT_EQ(s.shown.back().text, "Export");
    d.ShowSave();
    EXPECT_EQ(d.FileName, "/tmp/some/route.XML");   // an extension of its own stays
}

// The dialog asks (flag 2) about the name it returns. A name completed after
// it (from the filter chosen, or by the caller's rule) is asked about here in
// the same words, where that file exists; No keeps it and offers the dialog
// again with the name and filter chosen.
TEST(Prompt, SaveAsksBeforeACompletedNameReplacesAFile)
{
    // These files exist so that the completed names collide with them and the replace question is
    // triggered.
    QTemporaryDir dir;
    for (const char *name : {"pic.svg", "typed", "route.jpg.bmp"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const SaveNameRule pictures = AppendExtension({".bmp", ".jpg", ".png", ".svg"});
    // filter is the index the script reports as chosen, with 4 being svg; flags 6 carries bit 2,
    // which asks on replace, while 4 alone lacks it.
    const struct {
        const char *typed;
        int filter;
        int flags;
        SaveNameRule rule;
        const char *written;
        bool asked;
    } cases[] = {
        {"pic", 4, 6, {}, "pic.svg", true},                 // completed from the filter
        {"pic", 4, 6, pictures, "pic.svg", true},
        {"route.jpg", 1, 6, pictures, "route.jpg.bmp", true},   // completed by the rule
        {"pic.svg", 4, 6, pictures, "pic.svg", false},     // the dialog's own name: it asked
        {"typed", 0, 6, {}, "typed", false},                // nothing completed (no such filter)
        {"new", 4, 6, pictures, "new.svg", false},          // no such file
        {"pic", 4, 4, pictures, "pic.svg", false},          // no question asked of the dialog either
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.filter));
        auto &s = TestSupport::ResetScript();
        CommonDialog d;
        d.DialogTitle = "Save As...";
        d.Filter = "Images (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg|Portable Network Graphics (*.png)|*.png|"
                   "Scalable Vector Graphics (*.svg)|*.svg";
        d.Flags = c.flags;
        d.CancelError = true;
        // Each case queues two identical dialog answers and the replies No, Yes. An asked case
        // therefore shows save, question, save, question, and an unasked case stops after the
        // first save.
        s.files = {dir.filePath(QLatin1String(c.typed)), dir.filePath(QLatin1String(c.typed))};
        s.filterIndexes = {c.filter, c.filter};
        s.answers = {Vb::No, Vb::Yes};
        d.ShowSave(c.rule);
        EXPECT_EQ(d.FileName, dir.filePath(QLatin1String(c.written)));
        EXPECT_EQ(d.FilterIndex, c.filter);
        if (!c.asked) {
            EXPECT_EQ(s.shown.size(), 1u);
            continue;
        }
        // Asked, No, the dialog again with the name and filter chosen, asked, Yes.
        ASSERT_EQ(s.shown.size(), 4u);
        // The question names the completed file, e.g. pic.svg, not the typed pic.
        const QString question = QFileInfo(d.FileName).fileName() + " already exists.\nDo you want to replace it?";
        for (const size_t i : {1u, 3u}) {
            EXPECT_EQ(s.shown[i].kind, "msgbox");
            EXPECT_EQ(s.shown[i].text, question);
            EXPECT_EQ(s.shown[i].style, Vb::YesNo + Vb::Exclamation + Vb::DefaultButton2);
            EXPECT_EQ(s.shown[i].title, "Save As...");
        }
        EXPECT_EQ(s.shown[2].kind, "save");
        // The second dialog is offered the name as typed, so the completion is applied again after
        // it.
        EXPECT_EQ(s.shown[2].request.fileName, dir.filePath(QLatin1String(c.typed)));
        EXPECT_EQ(s.shown[2].request.filterIndex, c.filter);
    }
    // No, then a cancel: the error of a cancel, the file untouched.
    auto &s = TestSupport::ResetScript();
    CommonDialog d;
    d.Filter = "Scalable Vector Graphics (*.svg)|*.svg";
    d.Flags = 6;
    // std::nullopt makes the second dialog a cancel, which comes after save and one question,
    // giving three prompts.
    s.files = {dir.filePath("pic"), std::nullopt};
    s.answers = {Vb::No};
    EXPECT_THROW(d.ShowSave(), VbError);
    EXPECT_EQ(s.shown.size(), 3u);
}

TEST(Prompt, ColorDialogUsesRedInTheLowByte)
{
    auto &s = TestSupport::Script();
    // Color keeps red in the low byte, so 0x0000FF reaches the dialog as #ff0000, and QColor(0x11,
    // 0x22, 0x33) comes back as 0x332211.
    s.colors.push_back(QColor(0x11, 0x22, 0x33));
    CommonDialog d;
    d.Color = 0x0000FF;
    d.ShowColor();
    EXPECT_EQ(s.shown.back().text, "#ff0000");
    EXPECT_EQ(d.Color, 0x332211);
    // The colour queue is now empty, so this call is a cancel; it throws and leaves Color as it
    // was.
    EXPECT_THROW(d.ShowColor(), VbError);
    EXPECT_EQ(d.Color, 0x332211);
}

TEST(Prompt, FontAndPrinterDialogs)
{
    auto &s = TestSupport::Script();
    QFont f("DejaVu Sans", 14);
    f.setBold(true);
    s.fonts.push_back(f);
    // true scripts an accepted printer dialog; the second call below finds the queue empty and is
    // cancelled.
    s.printers.push_back(true);
    CommonDialog d;
    d.ShowFont();
    EXPECT_EQ(d.FontName, "DejaVu Sans");
    EXPECT_DOUBLE_EQ(d.FontSize, 14);
    EXPECT_TRUE(d.FontBold);
    EXPECT_NO_THROW(d.ShowPrinter());
    EXPECT_NE(d.Printer, nullptr);
    EXPECT_THROW(d.ShowPrinter(), VbError);
    EXPECT_THROW(d.ShowFont(), VbError);
}

TEST(Prompt, HelpGoesToTheProvider)
{
    CommonDialog d;
    d.HelpFile = "/x/help.html";
    // The scripted record carries the help command in style, the key in text and the file in
    // title.
    d.HelpCommand = 0x105;
    d.HelpKey = "climb";
    d.ShowHelp();
    const auto &sh = TestSupport::Script().shown.back();
    EXPECT_EQ(sh.kind, "help");
    EXPECT_EQ(sh.style, 0x105);
    EXPECT_EQ(sh.text, "climb");
    EXPECT_EQ(sh.title, "/x/help.html");
}

TEST(Prompt, RealProviderHelpCallsTheInstalledHandler)
{
    // SetPromptProvider returns the previous provider; null selects the real one, whose help goes
    // to the installed handler.
    auto old = SetPromptProvider(nullptr);
    QString seen;
    int cmd = 0;
    SetHelpHandler([&](const QString &file, int c, const QString &) { seen = file; cmd = c; });
    CommonDialog d;
    d.HelpFile = "h";
    d.HelpCommand = 3;
    d.ShowHelp();
    // Handler and provider are restored before the checks, so later tests get the scripted
    // provider back.
    SetHelpHandler(nullptr);
    SetPromptProvider(old);
    EXPECT_EQ(seen, "h");
    EXPECT_EQ(cmd, 3);
}

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>

namespace {
// Runs f on the modal dialog once it is up, from the event loop.
template <class W, class F>
void OnModal(F f)
{
    // The modal dialog only exists once the call under test blocks in its own loop, so a 10 ms
    // timer polls for it. The timer stops and deletes itself on the first match, then runs f
    // inside that loop.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start(10);
}

struct RealDialogs {
    // The default member initializer swaps in the real provider, and the destructor restores the
    // old one even when a failed ASSERT leaves the test early.
    std::shared_ptr<PromptProvider> old = SetPromptProvider(nullptr);
    ~RealDialogs() { SetPromptProvider(old); }
};
}

// Each description|pattern pair gives one Qt filter: semicolons become spaces inside appended
// parentheses, unless the description already holds the patterns, compared regardless of case. A
// description whose parentheses hold something else still gets the patterns appended, an empty
// pattern gives "()", and an empty or pipe-less filter gives no entries.
TEST(Prompt, NameFiltersShowEachPatternOnce)
{
    struct Case { const char *filter; QStringList expected; };
    const Case cases[] = {
        {"Pictures|*.png;*.bmp|Text|*.txt", {"Pictures (*.png *.bmp)", "Text (*.txt)"}},
        {"Profile Files (*.txt)|*.txt", {"Profile Files (*.txt)"}},
        {"Bitmap (*.bmp)|*.bmp|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg", {"Bitmap (*.bmp)", "JPEG (*.jpg;*.jpeg)"}},
        {"Races (*.XML)|*.xml", {"Races (*.XML)"}},
        {"Module (Vettaro)|*.so", {"Module (Vettaro) (*.so)"}},
        {"All files|", {"All files ()"}},
        {"", {}},
        {"odd", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

TEST(PromptReal, MessageBoxStyleNumbersGiveIconButtonsAndDefault)
{
    RealDialogs real;
    // 4 + 48 + 256 asks for Yes/No, the warning icon and the second button as default.
    QMessageBox::Icon icon{};
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton def{};
    QString title;
    OnModal<QMessageBox>([&](QMessageBox *b) {
        icon = b->icon();
        buttons = b->standardButtons();
        def = b->standardButton(b->defaultButton());
        title = b->windowTitle();
        b->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MsgBox("Delete?", 4 + 48 + 256, "Title"), Vb::No);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(def, QMessageBox::No);
    EXPECT_EQ(title, "Title");

    OnModal<QMessageBox>([&](QMessageBox *b) {
        icon = b->icon();
        buttons = b->standardButtons();
        b->button(QMessageBox::Cancel)->click();
    });
    // 1 + 16 gives OK/Cancel with the critical icon.
    EXPECT_EQ(MsgBox("?", 1 + 16), Vb::Cancel);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::Ok | QMessageBox::Cancel);
}

TEST(PromptReal, FileDialogTranslatesFilterAndIndex)
{
    RealDialogs real;
    QTemporaryDir dir;
    QStringList filters;
    QString selectedFilter;
    OnModal<QFileDialog>([&](QFileDialog *d) {
        filters = d->nameFilters();
        selectedFilter = d->selectedNameFilter();
        // Typed into the name box: selectFile leaves the box alone while it
        // has the focus, and the dialog would then accept its folder.
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(dir.filePath("out"));
        // The queued call runs accept after this handler returns, so the dialog reads the name box
        // as typed.
        QMetaObject::invokeMethod(d, "accept");
    });
    CommonDialog c;
    c.Filter = "Pictures|*.png;*.bmp|Text|*.txt";
    c.FilterIndex = 2;
    c.DefaultExt = "txt";
    c.InitDir = dir.path();
    c.ShowSave();
    // FilterIndex 2 selects the second Qt name filter, and DefaultExt turns "out" into out.txt.
    EXPECT_EQ(filters, QStringList({"Pictures (*.png *.bmp)", "Text (*.txt)"}));
    EXPECT_EQ(selectedFilter, "Text (*.txt)");
    EXPECT_EQ(c.FileName, dir.filePath("out.txt"));
    EXPECT_EQ(c.FilterIndex, 2);

    // A rejected real dialog raises VbError, just like a scripted cancel.
    OnModal<QFileDialog>([](QFileDialog *d) { d->reject(); });
    EXPECT_THROW(c.ShowOpen(), VbError);
}

// The printer set-up only keeps the choice: the print dialog it shows confirms
// with OK, not "Print", and offers printing to a PDF file beside the
// installed printers (on a machine without any, that is what it offers).
TEST(PromptReal, PrinterSetupConfirmsWithOkAndOffersPdf)
{
    RealDialogs real;
    QStringList confirm, printers;
    // Every button box is searched, because the OK button may sit in any of them.
    OnModal<QPrintDialog>([&](QPrintDialog *dlg) {
        for (QDialogButtonBox *box : dlg->findChildren<QDialogButtonBox *>())
            if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
                confirm << ok->text();
        if (auto *combo = dlg->findChild<QComboBox *>(QStringLiteral("printers")))
            for (int i = 0; i < combo->count(); ++i)
                printers << combo->itemText(i);
        dlg->reject();
    });
    QPrinter printer;
    CommonDialog d;
    d.Printer = &printer;
    d.CancelError = false;
    d.ShowPrinter();
    ASSERT_FALSE(confirm.isEmpty());
    for (const QString &text : confirm)
        EXPECT_EQ(text, QStringLiteral("OK")) << text.toStdString();
    // Exactly one entry names PDF, next to each installed printer.
    EXPECT_TRUE(printers.filter(QStringLiteral("PDF")).size() == 1) << printers.join('|').toStdString();
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        EXPECT_TRUE(printers.contains(name)) << name.toStdString();
}

// Several files chosen in a multiple-selection open dialog come back as the
// folder and the names separated by NUL; one file as its path; and the real
// dialog is set up to take several existing files only with the flag.
TEST(Prompt, MultipleSelectionGivesFolderAndNames)
{
    auto &s = TestSupport::Script();
    const QChar nul(0);
    // A multiple-selection answer is scripted as full paths joined by NUL; the model splits it
    // into the folder followed by bare names.
    s.files.push_back(QStringList{"/data/p/a.txt", "/data/p/b c.txt", "/data/p/d.txt"}.join(nul));
    s.files.push_back(QString("/data/p/only.txt"));
    CommonDialog d;
    d.Flags = 0x81604;
    d.DefaultExt = "txt";
    d.ShowOpen();
    EXPECT_EQ(d.FileName, QStringList({"/data/p", "a.txt", "b c.txt", "d.txt"}).join(nul));
    // SplitMultiSelection rebuilds the full paths. A single path comes back as a one-item list,
    // and an empty string as an empty list.
    EXPECT_EQ(SplitMultiSelection(d.FileName), QStringList({"/data/p/a.txt", "/data/p/b c.txt", "/data/p/d.txt"}));
    d.ShowOpen();
    EXPECT_EQ(d.FileName, "/data/p/only.txt");
    EXPECT_EQ(SplitMultiSelection(d.FileName), QStringList{"/data/p/only.txt"});
    EXPECT_TRUE(SplitMultiSelection(QString()).isEmpty());

    // ConfigureFileDialog sets ExistingFiles only when MultiSelectFlag is present, and
    // ExistingFile otherwise.
    FileDialogRequest r;
    r.flags = MultiSelectFlag;
    QFileDialog multi;
    ConfigureFileDialog(multi, r);
    EXPECT_EQ(multi.fileMode(), QFileDialog::ExistingFiles);
    r.flags = 0;
    QFileDialog single;
    ConfigureFileDialog(single, r);
    EXPECT_EQ(single.fileMode(), QFileDialog::ExistingFile);
}

// The font dialog carries the colour and the two effects only with flag 0x100,
// and offers scalable faces only with 0x40000.
TEST(Prompt, FontDialogColourAndEffectsFollowTheFlags)
{
    // 257 is 0x100 + 1, and 262401 is 0x40000 + 0x100 + 1. With flags 0 the scripted colour and
    // underline are dropped, so Color stays 0x0000FF and FontUnderline stays false.
    struct Case { int flags; bool effects, scalable; int colorAfter; bool underlineAfter; };
    const Case cases[] = {
        {0, false, false, 0x0000FF, false},
        {257, true, false, 0x332211, true},
        {262401, true, true, 0x332211, true},
    };
    for (const Case &c : cases) {
        auto &s = TestSupport::ResetScript();
        QFont f("DejaVu Serif", 11);
        f.setUnderline(true);
        s.fonts.push_back(FontDialogResult(f, QColor(0x11, 0x22, 0x33)));
        CommonDialog d;
        d.FontName = "Nowhere Sans";
        d.FontSize = 9;
        d.Color = 0x0000FF;
        d.Flags = c.flags;
        d.ShowFont();
        const FontDialogRequest &req = s.shown.back().font;
        EXPECT_EQ(req.font.family(), "Nowhere Sans") << c.flags;   // a face not installed is offered by its name
        // The request holds the current colour converted from the low-byte-red form: 0x0000FF
        // becomes pure red.
        EXPECT_EQ(req.color, QColor(255, 0, 0)) << c.flags;
        EXPECT_EQ(req.effects, c.effects) << c.flags;
        EXPECT_EQ(req.colorOffered, c.effects) << c.flags;
        EXPECT_EQ(req.scalableOnly, c.scalable) << c.flags;
        EXPECT_EQ(d.FontName, "DejaVu Serif");
        EXPECT_EQ(d.Color, c.colorAfter) << c.flags;
        EXPECT_EQ(d.FontUnderline, c.underlineAfter) << c.flags;
    }
    // An answer without a colour keeps the colour; a cancel keeps everything.
    auto &s = TestSupport::ResetScript();
    // A bare QFont answer carries no colour, so Color keeps 0x00FF00 while the size is still
    // taken.
    s.fonts.push_back(QFont("DejaVu Sans", 12));
    CommonDialog d;
    d.Flags = 257;
    d.Color = 0x00FF00;
    d.ShowFont();
    EXPECT_EQ(d.Color, 0x00FF00);
    EXPECT_DOUBLE_EQ(d.FontSize, 12);
    d.CancelError = false;
    // The queue is empty, so this is a cancel; with CancelError false it returns quietly and
    // changes nothing.
    d.ShowFont();
    EXPECT_EQ(d.FontName, "DejaVu Sans");
    EXPECT_EQ(d.Color, 0x00FF00);
}

#include "platform/ui/FontPicker.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>

TEST(PromptReal, FontPickerOffersColourEffectsAndScalableFaces)
{
    RealDialogs real;
    bool scalableOnly = false, effectsShown = false;
    OnModal<FontPicker>([&](FontPicker *p) {
        // The picker's child widgets are found by object name, so renaming them there breaks these
        // lookups.
        scalableOnly = p->findChild<QFontComboBox *>("face")->fontFilters() == QFontComboBox::ScalableFonts;
        effectsShown = !p->findChild<QGroupBox *>("effects")->isHidden();
        p->findChild<QCheckBox *>("bold")->setChecked(true);
        p->findChild<QCheckBox *>("strikeout")->setChecked(true);
        p->findChild<QComboBox *>("size")->setEditText("14");
        // Blue set in the picker comes back as 0xFF0000, because blue sits in the high byte.
        p->setColor(QColor(0, 0, 255));
        p->accept();
    });
    CommonDialog d;
    d.FontName = "Nowhere Sans";
    d.FontSize = 8;
    d.Flags = 262401;
    d.ShowFont();
    EXPECT_TRUE(scalableOnly);
    EXPECT_TRUE(effectsShown);
    EXPECT_EQ(d.FontName, "Nowhere Sans");   // the face was not touched
    EXPECT_DOUBLE_EQ(d.FontSize, 14);
    EXPECT_TRUE(d.FontBold);
    EXPECT_TRUE(d.FontStrikethru);
    EXPECT_EQ(d.Color, 0xFF0000);

    // Without flag 0x100 neither effects nor colour are shown; choosing a face keeps it.
    OnModal<FontPicker>([&](FontPicker *p) {
        scalableOnly = p->findChild<QFontComboBox *>("face")->fontFilters() == QFontComboBox::ScalableFonts;
        effectsShown = !p->findChild<QGroupBox *>("effects")->isHidden();
        auto *face = p->findChild<QFontComboBox *>("face");
        // The last face in the list is chosen, which gives a FontName other than the uninstalled
        // face.
        face->setCurrentIndex(face->count() - 1);
        p->accept();
    });
    d.Flags = 0;
    d.ShowFont();
    EXPECT_FALSE(scalableOnly);
    EXPECT_FALSE(effectsShown);
    EXPECT_NE(d.FontName, "Nowhere Sans");
    EXPECT_EQ(d.Color, 0xFF0000);

    // A rejected picker raises VbError and leaves FontName as it was.
    OnModal<FontPicker>([](FontPicker *p) { p->reject(); });
    const QString before = d.FontName;
    EXPECT_THROW(d.ShowFont(), VbError);
    EXPECT_EQ(d.FontName, before);
}
