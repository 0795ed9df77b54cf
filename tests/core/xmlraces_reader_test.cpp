// Reading races files: result codes and the values read.
#include "xmlraces_fixture.h"
#include "platform/xml_http_server.h"

#include "core/XmlRaces.h"
#include "platform/shell/ReadLimits.h"

#include <functional>

namespace {

QByteArray RaceFile(const QByteArray &attributes, const QByteArray &body)
{
    // Wraps the attributes and body in one race inside races, after a UTF-8 declaration, with CRLF
    // line ends.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<races>\r\n  <race " + attributes + ">" + body
           + "</race>\r\n</races>\r\n";
}

// n attributes a0="1" a1="1" ...
QByteArray Attributes(int n)
{
    // For example, n = 2 gives ` a0="1" a1="1"`.
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += " a" + QByteArray::number(i) + "=\"1\"";
    return out;
}

// The text in UTF-16 without a byte order mark, in either byte order.
QByteArray Utf16(const QByteArray &utf8, bool little)
{
    // Writes each UTF-16 unit as two bytes: low byte first when little, high byte first otherwise.
    // For example, 'à' (U+00E0) gives E0 00 when little and 00 E0 when not.
    QByteArray out;
    for (const QChar c : QString::fromUtf8(utf8)) {
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        out.append(little ? low : high);
        out.append(little ? high : low);
    }
    return out;
}

// sampleNumber is always 9, and the counts checked below follow the sample elements present (for
// example 1 in the last case), not this attribute.
QByteArray Samples(const QByteArray &samples) { return "<samples sampleNumber=\"9\">" + samples + "</samples>"; }

// Its length is written with a comma. The web import test below stores it as 3.5 with heights 100
// and 400 and two sample rows.
const QByteArray kValidRace = RaceFile("idName=\"Web climb\" type=\"climb\"",
                                   "<lenght>3,5</lenght><startHeight>100</startHeight><endHeight>400</endHeight>"
                                   + Samples("<sample><distance>0</distance><height>100</height></sample>"
                                             "<sample><distance>3.5</distance><height>400</height></sample>"));

// Put ahead of the prolog cases so that what is measured against the bound comes after a
// well-formed declaration.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// The valid race from its document element on.
const QByteArray kValidRaces = kValidRace.mid(kValidRace.indexOf("<races>"));

} // namespace

using XmlReader = ExchangeDbTest;

TEST_F(XmlReader, ResultCodesAndValuesForEachKindOfInput)
{
    using Check = std::function<void(const ::Race &)>;
    struct Case {
        const char *what;
        QByteArray bytes;
        int code;
        Check check;
    };
    // As the cases show: 0 means read; 3 means not parsed, not XML or no file; 5 means parsed but
    // refused for its content or a read bound; 2 and 4 appear below for addresses and time-outs.
    const Case cases[] = {
        {"not well formed", "<races><race idName=\"a\"></races>", 3, {}},
        {"unescaped ampersand", RaceFile("idName=\"A & B\" type=\"climb\"", ""), 3, {}},
        {"empty file", "", 3, {}},
        {"no race element", "<races><route idName=\"x\"/></races>", 5, {}},
        {"another document element", "<routes><race idName=\"x\"/></routes>", 5, {}},
        {"a sample with one child", RaceFile("idName=\"x\"", Samples("<sample><distance>0</distance></sample>")), 5, {}},
        {"a non-numeric height",
         RaceFile("idName=\"x\"", Samples("<sample><distance>0</distance><height>abc</height></sample>")), 5, {}},
        {"a height beyond 16 bits",
         RaceFile("idName=\"x\"", Samples("<sample><distance>0</distance><height>40000</height></sample>")), 5, {}},
        {"a number with two decimal marks", RaceFile("idName=\"x\"", "<lenght>1.234,5</lenght>"), 5, {}},
        // More than a races file holds is refused as it is read, before the
        // tree holds it (the bounds of platform/shell/ReadLimits.h).
        {"a race of more attributes than an element may have",
         RaceFile("idName=\"x\"" + Attributes(readlimits::MaxXmlAttributesPerElement), ""), 5, {}},
        // A text that is no XML at all is a document that did not parse,
        // however long: its first character is where the reader stops. What
        // may stand before the first element (a comment, an instruction, the
        // document type) is still bounded, and the bound still refuses it.
        {"900 KB of plain text", QByteArray("Not a races file at all.\r\n").repeated(900 * 1024 / 26), 3, {}},
        {"900 KB of plain text after a declaration and a comment",
         kDeclaration + "<!-- notes -->\r\n" + QByteArray("Plain words, no markup.\r\n").repeated(900 * 1024 / 25), 3, {}},
        {"a comment past the bound before the first element",
         kDeclaration + "<!--" + QByteArray(readlimits::MaxXmlPrologBytes, 'c') + "-->" + kValidRaces, 5, {}},
        {"an instruction past the bound before the first element",
         kDeclaration + "<?note " + QByteArray(readlimits::MaxXmlPrologBytes, 'i') + "?>" + kValidRaces, 5, {}},
        {"a document type past the bound",
         kDeclaration + "<!DOCTYPE races [" + QByteArray(readlimits::MaxXmlPrologBytes, ' ') + "]>" + kValidRaces, 5, {}},
        {"a label nested deeper than the reader goes",
         RaceFile("idName=\"x\"", Samples("<sample><distance>0</distance><height>1</height><label>"
                                          + QByteArray("<b>").repeated(readlimits::MaxXmlDepth)
                                          + QByteArray("</b>").repeated(readlimits::MaxXmlDepth) + "</label></sample>")),
         5, {}},
        {"exactly climb", RaceFile("idName=\"x\" type=\"climb\"", ""), 0,
         [](const ::Race &r) { EXPECT_EQ(r.raceType(), 0); }},
        {"Climb with a capital", RaceFile("idName=\"x\" type=\"Climb\"", ""), 0,
         [](const ::Race &r) { EXPECT_EQ(r.raceType(), 1); }},
        {"no type at all", RaceFile("idName=\"x\"", ""), 0, [](const ::Race &r) { EXPECT_EQ(r.raceType(), 1); }},
        {"missing elements take their defaults", RaceFile("type=\"tour\"", ""), 0,
         [](const ::Race &r) {
             // A race with no idName reads as an empty name.
             EXPECT_EQ(r.raceName(), "");
             EXPECT_EQ(r.lenght(), 0.0f);
             EXPECT_EQ(r.City(), " ");   // one blank when there is no city
             EXPECT_EQ(r.province(), "");
             // There is a samples list even when the file has no samples element.
             ASSERT_TRUE(r.Samples());
             EXPECT_EQ(r.Samples()->Count(), 0);
         }},
        {"empty values read as 0",
         RaceFile("idName=\"x\"", "<lenght/><startHeight></startHeight><endHeight> </endHeight><city></city>"
                                  + Samples("<sample><distance></distance><height/></sample>")),
         0,
         [](const ::Race &r) {
             EXPECT_EQ(r.lenght(), 0.0f);
             EXPECT_EQ(r.StartHeight(), 0);
             EXPECT_EQ(r.endHeight(), 0);
             // An empty city element gives "", unlike the single blank given when city is absent.
             EXPECT_EQ(r.City(), "");
             ASSERT_EQ(r.Samples()->Count(), 1);
             // Items count from 1.
             EXPECT_EQ(r.Samples()->Item(1)->Distance(), 0.0f);
         }},
        {"either decimal mark, heights rounded half to even",
         RaceFile("idName=\"x\" type=\"climb\"",
              "<lenght>2,25</lenght><startHeight>12.5</startHeight><endHeight>13,5</endHeight>"
                  + Samples("<sample><distance> 0,5 </distance><height>-7.5</height></sample>"
                            "<sample><distance>1.5</distance><height>99</height></sample>")),
         0,
         [](const ::Race &r) {
             EXPECT_EQ(r.lenght(), 2.25f);
             // Heights round half to even: 12.5 gives 12, 13.5 gives 14 and -7.5 gives -8.
             // Distances are read after trimming, so " 0,5 " gives 0.5.
             EXPECT_EQ(r.StartHeight(), 12);
             EXPECT_EQ(r.endHeight(), 14);
             ASSERT_EQ(r.Samples()->Count(), 2);
             EXPECT_EQ(r.Samples()->Item(1)->Distance(), 0.5f);
             EXPECT_EQ(r.Samples()->Item(1)->Height(), -8);
             EXPECT_EQ(r.Samples()->Item(2)->Distance(), 1.5f);
         }},
        {"the label is the third of exactly three children",
         RaceFile("idName=\"x\"", Samples("<sample><d>0</d><h>1</h><label>three</label></sample>"
                                      "<sample><d>1</d><h>2</h><x>a</x><label>four</label></sample>"
                                      "<sample><d>2</d><h>3</h></sample>")),
         0,
         [](const ::Race &r) {
             // Children are read by position, not by name, since <d> and <h> serve as distance and
             // height.
             ASSERT_EQ(r.Samples()->Count(), 3);
             EXPECT_EQ(r.Samples()->Item(1)->Label(), "three");
             // The second sample has four children, so its label is ignored.
             EXPECT_EQ(r.Samples()->Item(2)->Label(), "");
             EXPECT_EQ(r.Samples()->Item(3)->Label(), "");
             // The third sample has only two children, so it has no label, but its height is still
             // read.
             EXPECT_EQ(r.Samples()->Item(3)->Height(), 3);
         }},
        // References to characters are no declared entities, whatever their
        // length; nor is "x%;" in a text.
        {"a city of 1,500 character references",
         RaceFile("idName=\"x\"", "<city>" + QByteArray("&#x00E9;").repeated(1500) + "</city><province>"
                                      + QByteArray("&#8364;x%;").repeated(1500) + "</province>"),
         0,
         [](const ::Race &r) {
             // Each &#x00E9; becomes é, 1500 times over.
             EXPECT_EQ(r.City(), QString(1500, QChar(0xE9)));
             // The &#8364; becomes the euro sign, and the "x%;" after it stays as literal text.
             EXPECT_EQ(r.province(), QString::fromUtf8("\xE2\x82\xACx%;").repeated(1500));
         }},
        {"UTF-16 without a byte order mark, little end first",
         Utf16(RaceFile("idName=\"Citt\xC3\xA0 \xE2\x82\xAC\"", "<city>Citt\xC3\xA0 \xE2\x82\xAC</city>")
                   .replace("UTF-8", "UTF-16"), true),
         0,
         [](const ::Race &r) {
             // The UTF-16 file reads back the same accented and euro text in both the attribute
             // and the element.
             EXPECT_EQ(r.raceName(), QString::fromUtf8("Citt\xC3\xA0 \xE2\x82\xAC"));
             EXPECT_EQ(r.City(), QString::fromUtf8("Citt\xC3\xA0 \xE2\x82\xAC"));
         }},
        {"UTF-16 without a byte order mark, big end first",
         Utf16(RaceFile("idName=\"x\"", "<city>Citt\xC3\xA0 \xE2\x82\xAC</city>").replace("UTF-8", "UTF-16"), false), 0,
         [](const ::Race &r) { EXPECT_EQ(r.City(), QString::fromUtf8("Citt\xC3\xA0 \xE2\x82\xAC")); }},
        {"only the first race is read",
         "<races><race idName=\"first\">" + Samples("<sample><d>0</d><h>1</h></sample>")
             + "</race><race idName=\"second\"><city>Elsewhere</city>"
             + Samples("<sample><d>5</d><h>6</h></sample>") + "</race></races>",
         0,
         [](const ::Race &r) {
             // The second race is ignored: the city stays the one blank and only one sample is
             // read.
             EXPECT_EQ(r.raceName(), "first");
             EXPECT_EQ(r.City(), " ");
             EXPECT_EQ(r.Samples()->Count(), 1);
         }},
    };
    for (const Case &c : cases) {
        // Every case rewrites the same file, and a fresh Race is made each time so no values carry
        // over from the previous case.
        const QString path = outFile("case.xml");
        WriteAll(path, c.bytes);
        ::Race race;
        // The third argument is the time-out, 5 here, as in each local read.
        EXPECT_EQ(ReadRaceXml(path, race, 5), c.code) << c.what;
        if (c.check) {
            SCOPED_TRACE(c.what);
            c.check(race);
        }
    }
    ::Race race;
    // A missing file gives 3, while an empty path and an ftp address give 2.
    EXPECT_EQ(ReadRaceXml(outFile("absent.xml"), race, 5), 3);
    EXPECT_EQ(ReadRaceXml("", race, 5), 2);
    EXPECT_EQ(ReadRaceXml("ftp://127.0.0.1/x.xml", race, 5), 2);
}

TEST_F(XmlReader, OnlyWebAddressesNeedTheInternet)
{
    // Offline: a local file is still imported, under the race's idName, with its two sample rows.
    xml::SetInternetConnectedOverride(false);
    WriteAll(outFile("local.xml"), kValidRace);
    QString name;
    EXPECT_EQ(ImportRaceXml(outFile("local.xml"), name), 0);
    EXPECT_EQ(name, "Web climb");
    EXPECT_EQ(countOf("[CampioniSalite]", "Web climb"), 2);

    LoopbackHttpServer server;
    server.route("/race.xml", {200, kValidRace, 0, "text/xml"});
    // A web address gives 1 while offline, and the server is never asked.
    EXPECT_EQ(ImportRaceXml(server.url("/race.xml"), name), 1);
    EXPECT_EQ(server.requests(), 0);   // off line: not even asked
}

TEST_F(XmlReader, WebAddressesAgainstALoopbackServer)
{
    xml::SetInternetConnectedOverride(true);
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.route("/race.xml", {200, kValidRace, 0, "text/xml"});
    server.route("/page.html", {200, "<html><body><p>Welcome<br></body></html>", 0, "text/html"});
    server.route("/slow.xml", {200, kValidRace, 4000, "text/xml"});

    QString name;
    EXPECT_EQ(ImportRaceXml(server.url("/race.xml"), name), 0);
    EXPECT_EQ(name, "Web climb");
    const auto card = rows("SELECT Lunghezza, Quotainiziale, Quotafinale FROM [Dati Salite] WHERE IDPercorso=?",
                           {"Web climb"});
    ASSERT_EQ(card.size(), 1u);
    // 3.5 is the "3,5" length of kValidRace.
    EXPECT_EQ(card[0], (QVariantList{3.5, 100, 400}));
    EXPECT_EQ(countOf("[CampioniSalite]", "Web climb"), 2);

    name = "unchanged?";
    EXPECT_EQ(ImportRaceXml(server.url("/missing.xml"), name), 3);
    // The name is set to "" on failure, replacing what was there before.
    EXPECT_EQ(name, "");   // the name of what was read, whatever the code
    // The HTML page never closes its p and br, so it fails to parse and gives 3.
    EXPECT_EQ(ImportRaceXml(server.url("/page.html"), name), 3);

    // A wait ends at its time-out: the answer would come later (the server's
    // delay starts once the request has arrived, after the wait's), and it
    // would read well.
    ::Race race;
    // A delay of 4000 against a wait of 0.3 gives the time-out code 4.
    EXPECT_EQ(ReadRaceXml(server.url("/slow.xml"), race, 0.3f), 4);

    // The import passes its time-out on: a short one ends the wait first and
    // stores nothing, the default one waits for the slow answer.
    server.route("/slow2.xml", {200, RaceFile("idName=\"Slow climb\" type=\"climb\"", ""), 1200, "text/xml"});
    // The same slow answer (delay 1200) is cut off by a 0.3 time-out and nothing is stored. With
    // the default time-out it is stored once.
    EXPECT_EQ(ImportRaceXml(server.url("/slow2.xml"), name, 0.3), 4);
    EXPECT_EQ(countOf("[Dati Salite]", "Slow climb"), 0);
    EXPECT_EQ(ImportRaceXml(server.url("/slow2.xml"), name), 0);
    EXPECT_EQ(name, "Slow climb");
    EXPECT_EQ(countOf("[Dati Salite]", "Slow climb"), 1);
    // No script message was raised by any of these imports, failures included.
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty());
}
