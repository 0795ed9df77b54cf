// "Save Profile As...": the type follows the filter index, the name is
// completed, every writer failure is told, a cancel writes nothing.
#include "window_fixture.h"

#include "FileFaults.h"

#include "core/UserFolders.h"
#include "platform/shell/Shell.h"
#include "profile/PictureExport.h"

#include <QImageReader>
#include <QScopeGuard>
#include <QSvgRenderer>

namespace {
// Reads a key from the "frmAltimetria" section, where the save dialog stores its folder and
// filter. "<missing>" tells an unset key from an empty one.
QString Key(const QString &key)
{
    return GetSetting(AppName, QStringLiteral("frmAltimetria"), key, QStringLiteral("<missing>"));
}
} // namespace

// Each test starts with the profile window open, the converter copied into the program folder, and
// an empty output folder under the temporary path.
class ProfileExportTest : public ProfileWindowTest {
protected:
    void SetUp() override
    {
        // The base SetUp opens the database with the two climbs and shows the main window, which
        // OpenProfile needs.
        ProfileWindowTest::SetUp();
        // The converter of the program folder writes the PNG.
        QFile::copy(QDir(TestSupport::BinDir()).filePath(QStringLiteral("bmp2png")), ProgramPath(QStringLiteral("bmp2png")));
        // Owner read, write and execute are set so the copied converter can be run from the
        // program folder.
        QFile::setPermissions(ProgramPath(QStringLiteral("bmp2png")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_profile = OpenProfile();
        ASSERT_NE(m_profile, nullptr);
        // mkpath also succeeds when the folder already exists.
        QDir().mkpath(Out(QString()));
    }
    // An empty name gives the folder path with a trailing slash. That is why stored folders are
    // compared with Out(QString()).chopped(1).
    QString Out(const QString &name) const { return TempPath(QStringLiteral("out/") + name); }
    // Saves with the name typed and the filter chosen.
    void Save(const QString &typed, int filter)
    {
        // The name and the filter index are queued before the menu is triggered, and the scripted
        // dialog takes them in order.
        TestSupport::Script().files.push_back(Out(typed));
        TestSupport::Script().filterIndexes.push_back(filter);
        // Goes through the menu action a user would choose, not through the slot.
        m_profile->MenuItem(QStringLiteral("mnuSaveBmp"))->trigger();
    }
    // Found through the window registry in SetUp; the fixture never deletes it.
    frmAltimetria *m_profile = nullptr;
};

TEST_F(ProfileExportTest, TypeFollowsTheFilterIndex)
{
    // Every written picture, raster or SVG, must keep the drawing's size.
    const QSize size = m_profile->Picture1()->Image().size();
    struct Case {
        const char *typed;
        int filter;
        const char *written;
        const char *format;
    };
    // Filters 1 to 4 are BMP, JPEG, PNG and SVG. A typed extension that does not match the chosen
    // filter gets the filter's extension appended: "route.jpg" under filter 1 becomes
    // "route.jpg.bmp". "Route.BMP" under filter 1 also becomes "Route.BMP.bmp". A matching
    // extension is kept, as "already.png" under filter 3 is.
    const Case cases[] = {
        {"route", 2, "route.jpg", "jpeg"},           {"route.jpg", 1, "route.jpg.bmp", "bmp"},
        {"Route.BMP", 1, "Route.BMP.bmp", "bmp"},    {"plain", 1, "plain.bmp", "bmp"},
        {"pic", 3, "pic.png", "png"},                {"vector", 4, "vector.svg", nullptr},
        {"already.png", 3, "already.png", "png"},
    };
    for (const Case &c : cases) {
        Save(QString::fromLatin1(c.typed), c.filter);
        const QString path = Out(QString::fromLatin1(c.written));
        // On failure, lists the files in the output folder and every message shown, to show what
        // was written instead.
        ASSERT_TRUE(QFile::exists(path)) << c.written << " in " << QDir(Out(QString())).entryList(QDir::Files).join(' ').toStdString()
                                         << " / " << TestSupport::Script().messages().join('|').toStdString();
        // A null format marks the SVG case, which is checked through QSvgRenderer and its default
        // size.
        if (c.format) {
            QImageReader reader(path);
            EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.written;
            EXPECT_EQ(reader.size(), size) << c.written;
        } else {
            QSvgRenderer svg(path);
            EXPECT_TRUE(svg.isValid());
            EXPECT_EQ(svg.defaultSize(), size);
        }
    }
    // None of the seven saves may show a message.
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty()) << TestSupport::Script().messages().join('|').toStdString();
    // The dialog offered the four types with the profile's name.
    const auto &shown = TestSupport::Script().shown.back();
    EXPECT_EQ(shown.kind, QStringLiteral("save"));
    // The proposed name is the window's title, the climb's name.
    EXPECT_EQ(shown.request.fileName, m_profile->windowTitle());
    EXPECT_EQ(shown.request.flags, 6);
    EXPECT_EQ(shown.request.filter, GetLangString(2501));
}

// Saving x.png beside the user's x.bmp must neither change nor remove the bitmap.
TEST_F(ProfileExportTest, PngLeavesTheUsersBitmapAlone)
{
    QFile bmp(Out(QStringLiteral("x.bmp")));
    ASSERT_TRUE(bmp.open(QIODevice::WriteOnly));
    bmp.write("the user's own file");
    bmp.close();
    Save(QStringLiteral("x.png"), 3);
    EXPECT_TRUE(QFile::exists(Out(QStringLiteral("x.png"))));
    QFile again(Out(QStringLiteral("x.bmp")));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("the user's own file"));
    // Exactly the two files remain, so no other file is left beside the PNG.
    EXPECT_EQ(QDir(Out(QString())).entryList(QDir::Files).size(), 2);
}

// "pic" saved as SVG beside a "pic.svg": the dialog asked nothing (no file
// "pic" exists), the completed name is asked about as the dialog asks, in the
// interface language. No keeps the earlier picture and offers the dialog
// again; Yes replaces it.
TEST_F(ProfileExportTest, ACompletedNameReplacesAFileOnlyWhenTheUserSaysSo)
{
    const QByteArray earlier("the user's earlier picture");
    QFile file(Out(QStringLiteral("pic.svg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    file.close();
    // Gives an empty array when the file cannot be opened, so the comparison fails instead of
    // reading nothing silently.
    const auto contents = [&] {
        QFile f(Out(QStringLiteral("pic.svg")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Kept as a pointer because ResetScript later returns the script anew, and a reference could
    // not be re-pointed.
    auto *s = &TestSupport::Script();
    // The second answer, nullopt, cancels the dialog that is offered again after No.
    s->files = {Out(QStringLiteral("pic")), std::nullopt};
    s->filterIndexes = {4};
    s->answers = {Vb::No};
    m_profile->MenuItem(QStringLiteral("mnuSaveBmp"))->trigger();
    // The three shown are the first save dialog, the replace question, and the save dialog offered
    // again.
    ASSERT_EQ(s->shown.size(), 3u);
    EXPECT_EQ(s->shown[1].text, QStringLiteral("pic.svg already exists.\nDo you want to replace it?"));
    EXPECT_EQ(s->shown[1].style, Vb::YesNo + Vb::Exclamation + Vb::DefaultButton2);
    EXPECT_EQ(s->shown[1].title, GetLangString(2500));
    EXPECT_EQ(s->shown[2].kind, QStringLiteral("save"));
    // The dialog offered again keeps the typed name and the chosen filter.
    EXPECT_EQ(s->shown[2].request.fileName, Out(QStringLiteral("pic")));
    EXPECT_EQ(s->shown[2].request.filterIndex, 4);
    EXPECT_EQ(contents(), earlier);
    // Only the earlier picture remains, untouched.
    EXPECT_EQ(QDir(Out(QString())).entryList(QDir::Files), QStringList{QStringLiteral("pic.svg")});

    // Asserts that the first code given is the one selected, so the question below is in that
    // language.
    ASSERT_EQ(SelectLanguage(QStringLiteral("1040"), QStringLiteral("1033")), QStringLiteral("1040"));
    s = &TestSupport::ResetScript();
    s->files = {Out(QStringLiteral("pic"))};
    s->filterIndexes = {4};
    s->answers = {Vb::Yes};
    m_profile->MenuItem(QStringLiteral("mnuSaveBmp"))->trigger();
    // The replace question is the only message, and it is in Italian.
    EXPECT_EQ(s->messages(), QStringList{QStringLiteral("pic.svg esiste gi\u00e0.\nSostituirlo?")});
    // Yes replaces the content, and the new file is a valid SVG.
    EXPECT_NE(contents(), earlier);
    EXPECT_TRUE(QSvgRenderer(Out(QStringLiteral("pic.svg"))).isValid());
}

TEST_F(ProfileExportTest, KeysOnlyAfterAConfirmedSave)
{
    // A cancelled dialog must store no key and write no file.
    TestSupport::Script().files.push_back(std::nullopt);   // cancel
    // Calls the slot directly, not through the menu action.
    m_profile->mnuSaveBmp_Click();
    EXPECT_EQ(Key(QStringLiteral("ImageDir")), QStringLiteral("<missing>"));
    EXPECT_EQ(Key(QStringLiteral("ImageFilter")), QStringLiteral("<missing>"));
    EXPECT_TRUE(QDir(Out(QString())).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty());

    Save(QStringLiteral("kept"), 3);
    // The folder is stored without its trailing slash.
    EXPECT_EQ(Key(QStringLiteral("ImageDir")), Out(QString()).chopped(1));
    EXPECT_EQ(Key(QStringLiteral("ImageFilter")), QStringLiteral("3"));
    EXPECT_EQ(Key(QStringLiteral("ImageExt")), QStringLiteral("bmp"));
    // The next dialog opens there with PNG chosen; a stored index out of range reads as 1.
    TestSupport::Script().files.push_back(std::nullopt);
    m_profile->mnuSaveBmp_Click();
    // The next dialog reads the stored folder and filter back.
    EXPECT_EQ(TestSupport::Script().shown.back().request.initDir, Out(QString()).chopped(1));
    EXPECT_EQ(TestSupport::Script().shown.back().request.filterIndex, 3);
    // "9" lies past the four filters, "abc" is no number, and "0" is below 1. Each reads back as
    // 1.
    for (const char *stored : {"9", "abc", "0"}) {
        SaveSetting(AppName, QStringLiteral("frmAltimetria"), QStringLiteral("ImageFilter"), QString::fromLatin1(stored));
        TestSupport::Script().files.push_back(std::nullopt);
        m_profile->mnuSaveBmp_Click();
        EXPECT_EQ(TestSupport::Script().shown.back().request.filterIndex, 1) << stored;
    }
    // A stored folder that is gone: where a first save starts (no pictures folder here: the home folder).
    SaveSetting(AppName, QStringLiteral("frmAltimetria"), QStringLiteral("ImageDir"), TempPath(QStringLiteral("gone")));
    TestSupport::Script().files.push_back(std::nullopt);
    m_profile->mnuSaveBmp_Click();
    EXPECT_EQ(TestSupport::Script().shown.back().request.initDir, Shell::HomeFolder());
}

// The first save of an account starts in its pictures folder, or in its home
// folder where that was never made (never where the program was started
// from); a save then starts the next one where it went.
TEST_F(ProfileExportTest, FirstSaveStartsInThePicturesFolderOrHome)
{
    // Kept under the temporary path, so each case decides whether it exists.
    const QString pictures = TempPath(QStringLiteral("Pictures"));
    struct Case {
        const char *what;
        bool picturesMade;
        const char *stored;   // nullptr: no folder stored yet
        QString expected;
    };
    const Case cases[] = {
        {"fresh account", false, nullptr, Shell::HomeFolder()},
        {"fresh account, stored folder gone", false, "gone", Shell::HomeFolder()},
        {"pictures folder made", true, nullptr, pictures},
        {"pictures folder made, stored folder gone", true, "gone", pictures},
    };
    // The initial folder must never be the current folder, where the program runs from.
    const QString programFolder = QDir::currentPath();
    // Restores the pictures folder setting however the test ends, including through an ASSERT.
    const auto restore = qScopeGuard([before = SpecialFolders.MyPictures()] { SpecialFolders.MyPictures(before); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SpecialFolders.MyPictures(pictures);
        // The pictures folder is made or removed first, then the stored folder is set to a path
        // that does not exist or deleted.
        if (c.picturesMade)
            ASSERT_TRUE(QDir().mkpath(pictures));
        else
            QDir(pictures).removeRecursively();
        if (c.stored)
            SaveSetting(AppName, QStringLiteral("frmAltimetria"), QStringLiteral("ImageDir"), TempPath(QLatin1String(c.stored)));
        else
            DeleteSetting(AppName, QStringLiteral("frmAltimetria"), QStringLiteral("ImageDir"));
        TestSupport::Script().files.push_back(std::nullopt);
        m_profile->MenuItem(QStringLiteral("mnuSaveBmp"))->trigger();
        const QString initDir = TestSupport::Script().shown.back().request.initDir;
        EXPECT_EQ(initDir, c.expected);
        // Whatever folder is chosen must exist.
        EXPECT_TRUE(QFileInfo(initDir).isDir());
        EXPECT_NE(initDir, programFolder);
    }
    // A real save to the output folder makes the next dialog start there.
    Save(QStringLiteral("kept"), 1);
    ASSERT_TRUE(QFile::exists(Out(QStringLiteral("kept.bmp"))));
    TestSupport::Script().files.push_back(std::nullopt);
    m_profile->MenuItem(QStringLiteral("mnuSaveBmp"))->trigger();
    EXPECT_EQ(TestSupport::Script().shown.back().request.initDir, Out(QString()).chopped(1));
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty());
}

TEST_F(ProfileExportTest, FailuresAreToldAndKeepTheOldFile)
{
    // A folder that does not exist, for every type.
    for (int filter = 1; filter <= 4; ++filter) {
        // The script is reset on each pass, so the count below covers this save's messages only.
        TestSupport::ResetScript();
        TestSupport::Script().files.push_back(TempPath(QStringLiteral("no/such/folder/p")));
        TestSupport::Script().filterIndexes.push_back(filter);
        m_profile->mnuSaveBmp_Click();
        // Filter 3, for example, gives ".png". The message names the path with that extension
        // completed.
        const QString ext = QStringList{".bmp", ".jpg", ".png", ".svg"}.at(filter - 1);
        ASSERT_EQ(TestSupport::Script().messages().size(), 1) << filter;
        const QString said = TestSupport::Script().messages().front();
        // The message starts with the formatted frame text for the full path, and its cause
        // follows.
        EXPECT_TRUE(said.startsWith(FormatLangString(GetLangString(2502), {TempPath(QStringLiteral("no/such/folder/p")) + ext})))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("folder not found"))) << said.toStdString();
    }
    // A disk that takes no more bytes: every type says so and the old file stays whole.
    for (int filter = 1; filter <= 4; ++filter) {
        const QString ext = QStringList{".bmp", ".jpg", ".png", ".svg"}.at(filter - 1);
        const QString name = QStringLiteral("full") + ext;
        QFile before(Out(name));
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("old picture");
        before.close();
        // Declared inside the loop, so each filter gets its own instance, destroyed before the
        // next pass.
        FailingDevice device;
        TestSupport::ResetScript();
        Save(name, filter);
        // The settings of the dialog cannot be stored either, and say so first.
        const QStringList said = TestSupport::Script().messages();
        ASSERT_FALSE(said.isEmpty()) << filter;
        // The write failure is the last message, after any about the settings.
        EXPECT_TRUE(said.back().startsWith(FormatLangString(GetLangString(2502), {Out(name)}))) << said.back().toStdString();
        EXPECT_TRUE(said.back().contains(QStringLiteral("disk full"))) << said.back().toStdString();
        QFile after(Out(name));
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        // The failed save leaves the earlier file's bytes whole.
        EXPECT_EQ(after.readAll(), QByteArray("old picture")) << filter;
    }
    // A profile deleted since the hand-off: SVG refused, the old file stays.
    QFile old(Out(QStringLiteral("old.svg")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Deletes every sample row while the window stays open, so SVG has no profile left to write.
    CurrentDb->Execute(QStringLiteral("DELETE FROM [CampioniSalite]"));
    TestSupport::ResetScript();
    Save(QStringLiteral("old.svg"), 4);
    // A single message reports the refusal.
    EXPECT_EQ(TestSupport::Script().messages().size(), 1);
    QFile again(Out(QStringLiteral("old.svg")));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("old"));
    // The converter missing: PNG told, nothing written.
    QFile::remove(ProgramPath(QStringLiteral("bmp2png")));
    TestSupport::ResetScript();
    Save(QStringLiteral("noconv"), 3);
    EXPECT_EQ(TestSupport::Script().messages().size(), 1);
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("noconv.png"))));
}

// The line that says why a save failed is in the interface language, from
// the frame to the cause.
TEST_F(ProfileExportTest, WhyASaveFailedIsToldInTheInterfaceLanguage)
{
    struct Case {
        const char *lang;
        const char *missingFolder, *fullDisk;
    };
    const Case cases[] = {
        {"1031", "Fehler beim Zugriff auf Pfad/Datei: Ordner nicht gefunden: '%1'",
         "Fehler beim Zugriff auf Pfad/Datei: Datenträger voll: '%1'"},
        {"1036", "Erreur d'accès au chemin ou au fichier\u00a0: dossier introuvable\u00a0: '%1'",
         "Erreur d'accès au chemin ou au fichier\u00a0: disque plein\u00a0: '%1'"},
        {"1033", "Path/File access error: folder not found: '%1'", "Path/File access error: disk full: '%1'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        // The language must really be taken, or the expected texts below would not apply.
        ASSERT_EQ(SelectLanguage(QLatin1String(c.lang), QStringLiteral("1033")), QLatin1String(c.lang));
        const QString missing = TempPath(QStringLiteral("no/such/folder/p.bmp"));
        TestSupport::ResetScript();
        TestSupport::Script().files.push_back(missing);
        TestSupport::Script().filterIndexes.push_back(1);
        m_profile->MenuItem(QStringLiteral("mnuSaveBmp"))->trigger();
        // The only message is the formatted frame, a newline, then the cause with the path in
        // quotes.
        EXPECT_EQ(TestSupport::Script().messages(),
                  QStringList{FormatLangString(GetLangString(2502), {missing}) + QLatin1Char('\n')
                              + QString::fromUtf8(c.missingFolder).arg(missing)});
        FailingDevice device;
        TestSupport::ResetScript();
        Save(QStringLiteral("full.bmp"), 1);
        // Settings messages may come first, so only the last one is compared.
        ASSERT_FALSE(TestSupport::Script().messages().isEmpty());
        EXPECT_EQ(TestSupport::Script().messages().back(),
                  FormatLangString(GetLangString(2502), {Out(QStringLiteral("full.bmp"))}) + QLatin1Char('\n')
                      + QString::fromUtf8(c.fullDisk).arg(Out(QStringLiteral("full.bmp"))));
    }
}

TEST(SaveDialogName, CompletedFromTheChosenFilter)
{
    // Description and pattern pairs are separated by "|", and the index picks a pair counting from
    // 1.
    const QString filter = QStringLiteral("Images (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg|All (*.*)|*.*");
    struct Case {
        const char *typed;
        int index;
        const char *result;
    };
    // Index 3 picks "*.*", and index 9 is past the three pairs; both fall back to "txt". A typed
    // ".png" is kept even under the Jpeg pair.
    const Case cases[] = {{"/t/route", 2, "/t/route.jpg"}, {"/t/route", 1, "/t/route.bmp"}, {"/t/route", 3, "/t/route.txt"},
                          {"/t/route.png", 2, "/t/route.png"}, {"/t/route", 9, "/t/route.txt"}};
    for (const Case &c : cases)
        EXPECT_EQ(CompleteSaveName(QString::fromLatin1(c.typed), filter, c.index, QStringLiteral("txt")),
                  QString::fromLatin1(c.result))
            << c.typed << " " << c.index;
}

// A name with quotes, slashes or control characters is proposed made safe for
// a file name; the chosen file is written under the name the user gives.
TEST_F(ProfileExportTest, ProposesANameSafeForAFile)
{
    // Quotes, slashes and tabs become "_". Apostrophes, ampersands and accented letters stay.
    const struct { const char *name, *proposed; } cases[] = {
        {"Col d'Izoard & \"Casse D\u00e9serte\"", "Col d'Izoard & _Casse D\u00e9serte_"},
        {"Giau/Falzarego\tloop", "Giau_Falzarego_loop"},
        {"Stelvio", "Stelvio"},
    };
    for (const auto &c : cases) {
        PictureExportSpec spec;
        spec.proposedName = QString::fromUtf8(c.name);
        TestSupport::Script().files.push_back(Out(QString::fromUtf8(c.proposed)));
        // Calls SavePictureAs directly with a spec that sets only the proposed name.
        SavePictureAs(spec, m_profile->Picture1()->Image(), {});
        EXPECT_EQ(TestSupport::Script().shown.back().request.fileName, QString::fromUtf8(c.proposed)) << c.name;
        // With no filter queued, the chosen name is written with ".bmp" added.
        EXPECT_TRUE(QFile::exists(Out(QString::fromUtf8(c.proposed) + QStringLiteral(".bmp")))) << c.name;
    }
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty()) << TestSupport::Script().messages().join('|').toStdString();
}
