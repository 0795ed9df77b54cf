// The string tables and the libraries built from them: every table holds the
// same numbers, every number the code asks for, and the libraries give back
// exactly what their table says.
#include "TestSupport.h"
#include "core/LangClient.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ComRegistryFile.h"
#include "platform/files/Causes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks the per-language string tables (strings.tsv under each locale folder) and the libraries
// built from them. ReadTable parses a table into a Table, whose texts the tests compare across
// locales, against the numbers NumbersAskedFor finds in the sources, against the blocks in
// InBlocks and against the platform's failure causes. The LangLibraryTest fixture points the
// object registry at the build's file and resets the languages before and after each test, so one
// test's language state never reaches the next. kLocales puts English first, and the translation
// test skips it with mid(1).
const QStringList kLocales = {"1033", "1040", "3082", "1031", "1036"};

// exists stays false when the file cannot be opened. Problems are collected, not asserted, so one
// failure can list every bad line of a table at once.
struct Table {
    bool exists = false;
    QMap<int, QString> texts;
    QStringList problems;
};

QString Unescape(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 't' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? QChar('\n') : s[i + 1] == 't' ? QChar('\t') : QChar('\\');
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

Table ReadTable(const QString &locale)
{
    Table t;
    QFile f(QStringLiteral(VETTARO_LANG_SOURCE_DIR "/%1/strings.tsv").arg(locale));
    if (!f.open(QIODevice::ReadOnly))
        return t;
    t.exists = true;
    const QByteArray bytes = f.readAll();
    const QString text = QString::fromUtf8(bytes);
    // fromUtf8 puts replacement characters where the bytes are not valid UTF-8, so encoding the
    // text back gives different bytes only in that case.
    if (text.toUtf8() != bytes)
        t.problems << "not valid UTF-8";
    const QStringList lines = text.split('\n');
    // The key is digits followed by exactly one tab; a line without the tab or with a non-digit
    // key counts as malformed.
    static const QRegularExpression line(QStringLiteral("^([0-9]+)\\t(.*)$"));
    for (int i = 0; i < lines.size(); ++i) {
        // A table that ends in a new line splits into one last empty element, and only that one is
        // skipped. An empty line anywhere else is reported as malformed.
        if (lines[i].isEmpty() && i == lines.size() - 1)
            break;
        const auto m = line.match(lines[i]);
        if (!m.hasMatch()) {
            t.problems << QStringLiteral("line %1 malformed: %2").arg(i + 1).arg(lines[i]);
            continue;
        }
        const int id = m.captured(1).toInt();
        // A repeated number is reported, and insert then replaces the earlier text with the later
        // one.
        if (t.texts.contains(id))
            t.problems << QStringLiteral("number %1 twice").arg(id);
        // A text that is empty or only spaces is reported but still stored.
        if (m.captured(2).trimmed().isEmpty())
            t.problems << QStringLiteral("number %1 has no text").arg(id);
        t.texts.insert(id, Unescape(m.captured(2)));
    }
    return t;
}

QSet<int> Ids(const Table &t)
{
    const QList<int> keys = t.texts.keys();
    // The result is a set so the translation test can take set differences both ways.
    return QSet<int>(keys.begin(), keys.end());
}

// The placeholders "%1", "%2" ... a text holds, in order of number.
QStringList Placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("%[0-9]+"));
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured(0);
    // Sorting compares which placeholders a text holds, and how often, whatever order a
    // translation puts them in. The sort is by string, so "%10" comes before "%2".
    out.sort();
    return out;
}

// Every literal number the program's sources ask for.
QMap<int, QString> NumbersAskedFor()
{
    QMap<int, QString> found;
    // The program's sources are found one folder above the language folder; each listed folder is
    // searched with its subfolders.
    const QDir root(QStringLiteral(VETTARO_LANG_SOURCE_DIR "/.."));
    // Only a literal number inside GetLangString( ) is matched; a number passed through a name or
    // an expression is not found. The map keeps, for each number, the last file found asking for
    // it.
    static const QRegularExpression call(QStringLiteral("GetLangString\\s*\\(\\s*([0-9]+)\\s*\\)"));
    for (const char *folder : {"app", "core", "platform", "records", "profile", "athletes",
                               "recordings", "tools", "LumoTabPrt"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(source); m.hasNext();)
                found.insert(m.next().captured(1).toInt(), root.relativeFilePath(path));
        }
    }
    return found;
}

// The blocks of numbers the windows own.
bool InBlocks(int id)
{
    // The ranges are inclusive. 133 and 170 fall in gaps between them, and the first test expects
    // the English table to lack both.
    static const QList<QPair<int, int>> blocks = {
        {101, 132}, {134, 169}, {200, 211}, {500, 548}, {1000, 1009}, {1502, 1503}, {1506, 1508},
        {2000, 2039}, {2500, 2517}, {2519, 2519}, {3000, 3033}, {3500, 3513}, {4000, 4003},
        {4500, 4512}, {5000, 5008}, {5500, 5512}, {6000, 6006}, {7000, 7053}, {7500, 7534},
        {8000, 8030}, {8500, 8520}, {9000, 9073}, {9500, 9534}, {10000, 10009}, {10500, 10501},
        {11000, 11001}, {11500, 11507}, {12000, 12014}, {12500, 12518}, {13000, 13071},
        {13500, 13505}, {14000, 14010}, {14500, 14502}, {15000, 15021}, {15500, 15518},
        {15520, 15525}, {16000, 16000}, {17000, 17024}, {17500, 17531}, {18000, 18002},
        {19000, 19012}, {19500, 19502}, {20000, 20012}, {20500, 20502}, {22000, 22003},
        {22500, 22506}, {23000, 23025}, {23500, 23521}, {24000, 24023}, {24500, 24502},
        {25000, 25012}, {25500, 25504}, {26000, 26014}, {26500, 26504}, {27000, 27004},
        {27500, 27501}, {28000, 28028}};
    for (const auto &b : blocks)
        if (id >= b.first && id <= b.second)
            return true;
    return false;
}

} // namespace

TEST(LangTables, EnglishTableCoversEveryBlock)
{
    const Table en = ReadTable("1033");
    ASSERT_TRUE(en.exists);
    EXPECT_TRUE(en.problems.isEmpty()) << qPrintable(en.problems.join('\n'));
    // The upper bound 30000 lies above the last block end, 28028.
    for (int id = 1; id < 30000; ++id) {
        if (InBlocks(id)) {
            EXPECT_TRUE(en.texts.contains(id)) << "missing " << id;
        }
    }
    EXPECT_FALSE(en.texts.contains(170));
    EXPECT_FALSE(en.texts.contains(133));
    EXPECT_EQ(en.texts.value(9500), "All %1 climb data will be deleted.");
    EXPECT_EQ(en.texts.value(28021), "%1. Wait...");
}

TEST(LangTables, TranslationsHoldTheSameNumbersPlaceholdersAndFilterParts)
{
    const Table en = ReadTable("1033");
    int translations = 0;
    // A locale without a table is skipped; the test is reported as skipped only when no translated
    // table exists at all.
    for (const QString &locale : kLocales.mid(1)) {
        const Table t = ReadTable(locale);
        if (!t.exists)
            continue;
        ++translations;
        SCOPED_TRACE(locale.toStdString());
        EXPECT_TRUE(t.problems.isEmpty()) << qPrintable(t.problems.join('\n'));
        const QSet<int> missing = Ids(en) - Ids(t), extra = Ids(t) - Ids(en);
        EXPECT_TRUE(missing.isEmpty()) << "missing " << missing.size() << " e.g. "
                                       << (missing.isEmpty() ? 0 : *missing.begin());
        EXPECT_TRUE(extra.isEmpty()) << "extra " << extra.size();
        for (auto it = en.texts.cbegin(); it != en.texts.cend(); ++it) {
            const QString translated = t.texts.value(it.key());
            // The program fills the same values in, and a file-dialog filter
            // keeps its description|pattern pairs.
            EXPECT_EQ(Placeholders(translated), Placeholders(it.value())) << it.key();
            // Comparing the count of '|' keeps the description and pattern pairs of a file-dialog
            // filter intact: a translation with one '|' too few would join two parts.
            EXPECT_EQ(translated.count('|'), it.value().count('|')) << it.key();
        }
    }
    if (translations == 0)
        GTEST_SKIP() << "no translated table yet";
}

// The sample grids' column captions name the keys under which the column
// widths are stored, so each language keeps the captions other installations
// have stored their widths under.
TEST(LangTables, SampleGridCaptionsKeepTheirStoredKeys)
{
    const struct {
        const char *locale;
        QStringList captions;
    } cases[] = {{"1033", {"Distance", "Altitude", "Notes", "Icon"}},
                 {"1040", {"Distanza", "Altezza", "Note", "Icona"}},
                 {"3082", {"Distancia", "Altitud", "Notas", "Icono"}},
                 {"1031", {"Länge", "Höhe", "Note", "Icon"}},
                 {"1036", {"Longueur", "Hauteur", "Notes", "Icône"}}};
    for (const auto &c : cases) {
        const Table t = ReadTable(QLatin1String(c.locale));
        ASSERT_TRUE(t.exists) << c.locale;
        for (int i = 0; i < 4; ++i) {
            // The climbs captions sit at 9070 to 9073 and the routes captions at 7050 to 7053, and
            // both must match the same list for their locale.
            EXPECT_EQ(t.texts.value(9070 + i), c.captions[i]) << c.locale << " climbs column " << i;
            EXPECT_EQ(t.texts.value(7050 + i), c.captions[i]) << c.locale << " routes column " << i;
        }
    }
}

TEST(LangTables, EveryNumberTheCodeAsksForIsInEveryTable)
{
    const QMap<int, QString> asked = NumbersAskedFor();
    for (const QString &locale : kLocales) {
        const Table t = ReadTable(locale);
        if (!t.exists)
            continue;
        for (auto it = asked.cbegin(); it != asked.cend(); ++it)
            EXPECT_TRUE(t.texts.contains(it.key()))
                << "table " << locale.toStdString() << " lacks " << it.key() << " asked for in "
                << it.value().toStdString();
    }
}

// The platform names the causes of a failed write by their text numbers: each
// is in every table, and the English table holds the words the platform uses
// where no language is set.
TEST(LangTables, EveryCauseOfAFailureIsInEveryTable)
{
    int count = 0;
    // AllCauses returns the array and writes its length through the pointer.
    const files::CauseInfo *causes = files::AllCauses(&count);
    ASSERT_GT(count, 0);
    for (const QString &locale : kLocales) {
        const Table t = ReadTable(locale);
        ASSERT_TRUE(t.exists) << locale.toStdString();
        EXPECT_FALSE(t.texts.value(files::FailureFrameText).isEmpty()) << locale.toStdString();
        for (int i = 0; i < count; ++i) {
            EXPECT_FALSE(t.texts.value(causes[i].text).isEmpty()) << locale.toStdString() << " " << causes[i].text;
            if (locale == QLatin1String("1033")) {
                EXPECT_EQ(t.texts.value(causes[i].text), QString::fromUtf8(causes[i].english));
            }
        }
    }
    EXPECT_EQ(ReadTable("1033").texts.value(files::FailureFrameText), QStringLiteral("Path/File access error: %1: '%2'"));
}

// French puts a space before : ; ? and !; a plain one lets a message box
// wrap there and start a line with the sign, so the table holds a no-break
// space there.
TEST(LangTables, FrenchSignsNeverStartALine)
{
    const Table t = ReadTable("1036");
    ASSERT_TRUE(t.exists);
    // Only an ordinary space before the sign matches; a no-break space (U+00A0) does not, so it
    // passes.
    const QRegularExpression breakable(QStringLiteral(" [:;?!]"));
    for (auto it = t.texts.cbegin(); it != t.texts.cend(); ++it) {
        EXPECT_FALSE(it.value().contains(breakable)) << it.key() << " " << it.value().toStdString();
    }
}

class LangLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test reads the registry file of the build, and TearDown sets an empty name again so
        // the setting does not outlive the test.
        Com::SetMachineRegistryFile(TestSupport::BinDir() + "/com-registry.ini");
        ResetLanguages();
    }
    void TearDown() override
    {
        ResetLanguages();
        Com::SetMachineRegistryFile(QString());
    }
};

TEST_F(LangLibraryTest, EachBuiltLibraryGivesItsTableAndFailsOutsideIt)
{
    int libraries = 0;
    for (const QString &locale : kLocales) {
        const Table t = ReadTable(locale);
        if (!t.exists)
            continue;
        ++libraries;
        SCOPED_TRACE(locale.toStdString());
        Com::ObjectPtr object;
        ASSERT_NO_THROW(object = Com::CreateObject("VettaroLang" + locale + ".clsResLang"));
        for (auto it = t.texts.cbegin(); it != t.texts.cend(); ++it) {
            QVariantList args{it.key()};
            // The argument list is passed so the call can change it; the next line checks that the
            // number in it comes back unchanged.
            ASSERT_EQ(object->Invoke("GetResourceString", args).toString(), it.value()) << it.key();
            EXPECT_EQ(args.at(0).toInt(), it.key());
        }
        // Numbers outside the table must throw VbError with VT_E_RESOURCE_NAME_NOT_FOUND: the gaps
        // 170 and 133, zero, a negative number, 1010 just past the block that ends at 1009, and
        // 29000 above every block.
        for (int id : {170, 0, 133, 1010, 29000, -1}) {
            QVariantList args{id};
            try {
                object->Invoke("GetResourceString", args);
                ADD_FAILURE() << "number " << id << " gave a text";
            } catch (const VbError &e) {
                EXPECT_EQ(e.Number(), VT_E_RESOURCE_NAME_NOT_FOUND);
            }
        }
        QVariantList none;
        // A call without its argument, and a method the class does not serve, must both throw.
        EXPECT_THROW(object->Invoke("GetResourceString", none), VbError);
        QVariantList one{101};
        EXPECT_THROW(object->Invoke("GetText", one), VbError);
    }
    // The count of tables must equal the count of built libraries, so a table without a library,
    // or a library without a table, fails here.
    EXPECT_EQ(libraries, QDir(TestSupport::BinDir() + "/Lang").entryList({"VettaroLang*.so"}).size());
}

TEST_F(LangLibraryTest, ClientReadsTextsThroughTheEnglishLibrary)
{
    LoadLanguages(TestSupport::BinDir());
    ASSERT_TRUE(Languages.Find("1033"));
    LangId = SelectLanguage("1033", "1033");
    ASSERT_EQ(LangId, "1033");
    EXPECT_EQ(GetLangString(101), "Create new Vettaro Database");
    EXPECT_EQ(GetLangString(9500), "All %1 climb data will be deleted.");   // placeholders untouched
    // Unlike the library, the client answers a number missing from the table with "No" and the
    // number instead of throwing.
    EXPECT_EQ(GetLangString(170), "No170");
    EXPECT_EQ(GetLangString(28020), "Ready.");
    // Example: %1 takes "Rossi" and %2 takes "Mario" in text 519.
    EXPECT_EQ(FormatLangString(GetLangString(519), {"Rossi", "Mario"}), "Rossi Mario Climb Performances");
}

TEST_F(LangLibraryTest, ObjectsOutOfAnUnregisteredOrUnknownClassAreRefused)
{
    try {
        Com::CreateObject("VettaroLang9999.clsResLang");
        ADD_FAILURE() << "created an unregistered class";
    } catch (const VbError &e) {
        // An unregistered class must fail with error number 429.
        EXPECT_EQ(e.Number(), 429);
    }
    // A library asked for a class it does not serve.
    QTemporaryDir dir;
    const QString registry = dir.filePath("registry.ini");
    {
        const QString english =
            QFileInfo(TestSupport::BinDir() + "/Lang/VettaroLang1033.so").absoluteFilePath();
        QSettings ini(registry, QSettings::IniFormat);
        ini.setValue("Classes/Other.clsResLang", english);
        ini.setValue("Classes/VettaroLang1033.clsResLang", english);
    }
    Com::SetMachineRegistryFile(registry);
    // The name Other.clsResLang is registered to the English library, but that library does not
    // serve the class, so creation must throw.
    EXPECT_THROW(Com::CreateObject("Other.clsResLang"), VbError);
    EXPECT_NO_THROW(Com::CreateObject("vettarolang1033.CLSRESLANG"));   // identifiers ignore case
}

// A build registers the five libraries at once: each registration reads,
// changes and writes the whole registry file, and none may lose another's
// entry.
TEST(LangRegistration, RegistrationsAtOnceKeepEveryEntry)
{
    const QString regsvr = QDir(TestSupport::BinDir()).filePath("../build-tools/vettaro-regsvr");
    ASSERT_TRUE(QFileInfo::exists(regsvr)) << regsvr.toStdString();
    const QStringList locales{"1033", "1040", "3082", "1031", "1036"};
    QTemporaryDir dir;
    // Each round uses a fresh registry file, so five rounds give concurrent writes five chances to
    // lose an entry.
    for (int round = 0; round < 5; ++round) {
        const QString registry = dir.filePath(QStringLiteral("com-registry-%1.ini").arg(round));
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const QString &locale : locales) {
            runs.push_back(std::make_unique<QProcess>());
            // All five processes are started before any is waited on, so their registrations run
            // at the same time.
            runs.back()->start(regsvr, {"--registry", registry,
                                        TestSupport::BinDir() + "/Lang/VettaroLang" + locale + ".so"});
        }
        for (auto &run : runs) {
            // A registration still running after 30 s fails the test here instead of hanging it.
            ASSERT_TRUE(run->waitForFinished(30000));
            EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
        }
        for (const QString &locale : locales)
            EXPECT_FALSE(ComRegistryFile::Lookup(registry, "VettaroLang" + locale + ".clsResLang").isEmpty())
                << locale.toStdString() << " round " << round;
    }
}
