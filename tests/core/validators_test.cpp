/*
 * Tests the key filters, the checks run when a field loses focus, and the parsing of decimals and
 * times. The first tests call each filter directly with a key code and the field's text. Each
 * filter either keeps the key (Accepted), clears it to 0 (Refused) or clears it and reports Enter.
 * The later tests install the same filters on real QLineEdit fields and send them key events.
 * Effects and LocaleScope set the beep and tab callbacks and the locale for one test each, so the
 * counts and decimal marks a test expects do not depend on the tests run before it.
 */
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Validators.h"
#include "core/ValueParsing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTime>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// Counts calls to the two callbacks handed to SetValidatorEffects. The first is counted in beeps,
// one per refused key or failed check, and the second in tabs, one per Enter. The tests compare
// these totals against the refusals they made.
struct Effects {
    int beeps = 0, tabs = 0;
    Effects()
    {
        SetValidatorEffects([this] { ++beeps; }, [this] { ++tabs; });
        // Cleared so that a keypad code left by an earlier test cannot make KeyPressDecimal read a
        // plain key as the keypad decimal key.
        LastKeyCode = 0;
    }
    // The lambdas capture this, so the effects are reset before the counters are destroyed.
    ~Effects() { ResetValidatorEffects(); }
};
}

TEST(Validators, KeyPressInteger)
{
    Effects fx;
    int16_t k = '5';
    // "123" under a limit of 4 has room for one digit, so '5' passes and k comes back unchanged.
    EXPECT_EQ(KeyPressInteger(k, "123", 4), KeyVerdict::Accepted);
    EXPECT_EQ(k, '5');
    k = '5';
    EXPECT_EQ(KeyPressInteger(k, "1234", 4), KeyVerdict::Refused);   // full field, even over a selection
    EXPECT_EQ(k, 0);
    // Backspace (8) passes even when the field is full.
    k = 8;
    EXPECT_EQ(KeyPressInteger(k, "1234", 4), KeyVerdict::Accepted);
    // A letter, a comma, a minus, a space and a code beyond Latin-1 are each refused. With the
    // full field before them, that makes six beeps.
    for (int16_t bad : {int16_t('a'), int16_t(','), int16_t('-'), int16_t(' '), int16_t(0x20AC)}) {
        k = bad;
        EXPECT_EQ(KeyPressInteger(k, "", 4), KeyVerdict::Refused);
    }
    k = '1';
    // A limit of 0 leaves no room even in an empty field, which is the seventh beep.
    EXPECT_EQ(KeyPressInteger(k, "", 0), KeyVerdict::Refused);
    // 13 is Enter. Its verdict is Enter, k is cleared, and it counts the one tab, so the totals
    // are 7 beeps and 1 tab.
    k = 13;
    EXPECT_EQ(KeyPressInteger(k, "12", 4), KeyVerdict::Enter);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(fx.beeps, 7);
    EXPECT_EQ(fx.tabs, 1);
}

TEST(Validators, KeyPressDecimalTypesSeparatorOnlyFromKeypad)
{
    Effects fx;
    TestSupport::LocaleScope it(QLocale(QLocale::Italian, QLocale::Italy));
    // 110 is both the keypad decimal key's code and the character 'n'. Only LastKeyCode tells them
    // apart: here it says keypad, so the Italian separator ',' replaces the key.
    int16_t k = 110;
    LastKeyCode = 110;   // keypad decimal key
    EXPECT_EQ(KeyPressDecimal(k), KeyVerdict::Accepted);
    EXPECT_EQ(k, ',');
    k = 110;
    // With the code of the letter N, the same 110 is a typed 'n' and is refused.
    LastKeyCode = 78;    // the letter N
    EXPECT_EQ(KeyPressDecimal(k), KeyVerdict::Refused);
    EXPECT_EQ(k, 0);
    // Either mark typed directly passes unchanged, whatever the locale's separator.
    for (int16_t ok : {int16_t('0'), int16_t('9'), int16_t(8), int16_t(','), int16_t('.')}) {
        k = ok;
        EXPECT_EQ(KeyPressDecimal(k), KeyVerdict::Accepted);
        EXPECT_EQ(k, ok);
    }
    k = 'x';
    EXPECT_EQ(KeyPressDecimal(k), KeyVerdict::Refused);
    k = 13;
    EXPECT_EQ(KeyPressDecimal(k), KeyVerdict::Enter);
    // The two beeps are the 'n' and the 'x'.
    EXPECT_EQ(fx.beeps, 2);
    EXPECT_EQ(fx.tabs, 1);
    // The same keypad key gives '.' once the locale is US English.
    TestSupport::LocaleScope en(QLocale(QLocale::English, QLocale::UnitedStates));
    k = 110;
    LastKeyCode = 110;
    KeyPressDecimal(k);
    EXPECT_EQ(k, '.');
}

TEST(Validators, KeyPressTimeAndMaxLen)
{
    Effects fx;
    int16_t k = '5';
    // Seven characters leave room in a time of at most eight, "hh:mm:ss", so the next '5' is
    // refused once "12:30:00" is full.
    EXPECT_EQ(KeyPressTime(k, "12:30:0"), KeyVerdict::Accepted);
    k = '5';
    EXPECT_EQ(KeyPressTime(k, "12:30:00"), KeyVerdict::Refused);
    // Separators and backspace pass even on a full time.
    for (int16_t ok : {int16_t(':'), int16_t('.'), int16_t(8)}) {
        k = ok;
        EXPECT_EQ(KeyPressTime(k, "12:30:00"), KeyVerdict::Accepted);
    }
    k = 'a';
    EXPECT_EQ(KeyPressTime(k, ""), KeyVerdict::Refused);

    k = 'z';
    EXPECT_EQ(KeyPressMaxLen(k, "abc", 4), KeyVerdict::Accepted);
    k = 'z';
    EXPECT_EQ(KeyPressMaxLen(k, "abcd", 4), KeyVerdict::Refused);
    k = 8;
    EXPECT_EQ(KeyPressMaxLen(k, "abcd", 4), KeyVerdict::Accepted);
    k = 13;
    EXPECT_EQ(KeyPressMaxLen(k, "abcd", 4), KeyVerdict::Enter);
    k = 'z';
    EXPECT_EQ(KeyPressMaxLen(k, QString(100000, 'a'), 32767), KeyVerdict::Refused);
    EXPECT_EQ(fx.beeps, 4);
    EXPECT_EQ(fx.tabs, 1);
}

TEST(Validators, ParseDecimalAcceptsEitherMark)
{
    // In US English a comma is still read as the decimal mark, so "3,5" is 3.5. Two marks, words,
    // empty text, inf, nan and values beyond double are all refused.
    const struct { QLocale locale; const char *text; bool ok; double value; } cases[] = {
        {QLocale(QLocale::Italian, QLocale::Italy), "3,50", true, 3.5},
        {QLocale(QLocale::Italian, QLocale::Italy), "3.5", true, 3.5},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3,5", true, 3.5},   // not 35
        {QLocale(QLocale::English, QLocale::UnitedStates), " 12.25 ", true, 12.25},
        {QLocale(QLocale::English, QLocale::UnitedStates), "-0.5", true, -0.5},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,5.2", false, 0},
        {QLocale(QLocale::English, QLocale::UnitedStates), "abc", false, 0},
        {QLocale(QLocale::English, QLocale::UnitedStates), "", false, 0},
        {QLocale(QLocale::English, QLocale::UnitedStates), "inf", false, 0},
        {QLocale(QLocale::English, QLocale::UnitedStates), "nan", false, 0},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1e999", false, 0},
    };
    for (const auto &c : cases) {
        TestSupport::LocaleScope l(c.locale);
        double v = 0;
        EXPECT_EQ(ParseDecimal(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    // A megabyte of digits ending in 'x' is refused. No output pointer is passed, and only the
    // false result is checked.
    EXPECT_FALSE(ParseDecimal(QString(1 << 20, '9') + "x", nullptr));
}

TEST(Validators, LostFocusChecks)
{
    Effects fx;
    TestSupport::LocaleScope it(QLocale(QLocale::Italian, QLocale::Italy));
    QLineEdit box;
    box.setText("3,50");
    // A passed check writes the value back in the locale's shortest form: "3,50" becomes "3,5".
    EXPECT_TRUE(CheckDecimal(&box));
    EXPECT_EQ(box.text(), "3,5");
    box.setText("2.25");   // the other mark is read too, and written back in the locale's form
    EXPECT_TRUE(CheckDecimal(&box));
    EXPECT_EQ(box.text(), "2,25");
    box.setText("abc");
    // A failed check empties the field and beeps.
    EXPECT_FALSE(CheckDecimal(&box));
    EXPECT_EQ(box.text(), "");
    box.setText("1e300");   // beyond single precision
    EXPECT_FALSE(CheckDecimal(&box));
    box.setText("");
    // Empty text passes both checks.
    EXPECT_TRUE(CheckDecimal(&box));
    EXPECT_TRUE(CheckNumeric(&box, 3));

    box.setText("1000");
    // CheckNumeric with 3 allows at most three digits, so 1000 is refused and cleared. The four
    // beeps are abc, 1e300, 1000 and the 5000 ones.
    EXPECT_FALSE(CheckNumeric(&box, 3));
    EXPECT_EQ(box.text(), "");
    box.setText("999");
    EXPECT_TRUE(CheckNumeric(&box, 3));
    EXPECT_EQ(box.text(), "999");
    box.setText(QString(5000, '1'));
    EXPECT_FALSE(CheckNumeric(&box, 3));
    EXPECT_EQ(fx.beeps, 4);
}

TEST(Validators, CheckTime)
{
    Effects fx;
    TestSupport::LocaleScope it(QLocale(QLocale::Italian, QLocale::Italy));
    QLineEdit box;
    // The Italian form is hh:mm:ss with zero padding. A date alone gives midnight, and a date with
    // a time keeps only the time.
    const struct { const char *in; const char *out; } ok[] = {
        {"12:30:00", "12:30:00"}, {"1:2:3", "01:02:03"}, {"7:05", "07:05:00"},
        {"10/12/2026", "00:00:00"}, {"2026-12-10", "00:00:00"}, {"10/12/2026 08:30:00", "08:30:00"}};
    for (const auto &c : ok) {
        box.setText(c.in);
        EXPECT_TRUE(CheckTime(&box)) << c.in;
        EXPECT_EQ(box.text(), c.out) << c.in;
    }
    // An hour of 25, a minute of 61, bare separators and an 11-digit number are each refused and
    // cleared. With the 100000 colons that follow, this gives six beeps.
    for (const char *bad : {"abc", "25:00:00", "12:61", "::", QT_STRINGIFY(99999999999)}) {
        box.setText(bad);
        EXPECT_FALSE(CheckTime(&box)) << bad;
        EXPECT_EQ(box.text(), "");
    }
    box.setText(QString(100000, ':'));
    EXPECT_FALSE(CheckTime(&box));
    EXPECT_EQ(fx.beeps, 6);

    // In US English the time is shown in the locale's 12-hour form, whatever
    // space the locale's data puts before "PM"; typed with a plain space, it
    // is taken all the same.
    TestSupport::LocaleScope en(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *typed : {"13:05:09", "1:05:09 PM", "1:05:09 pm", "1:05:09PM"}) {
        box.setText(typed);
        EXPECT_TRUE(CheckTime(&box)) << typed;
        // simplified() folds any kind of space into a plain one, so the expected text holds
        // whichever space the locale data puts before PM. A 24-hour 13:05:09 is shown as 1:05:09
        // PM.
        EXPECT_EQ(box.text().simplified(), "1:05:09 PM") << typed;
    }
    // The US month/day order is taken as a date.
    box.setText("12/10/2026");
    EXPECT_TRUE(CheckTime(&box));
}

// A time shown by the program can be typed back as a keyboard types it, in
// every locale: a no-break or narrow no-break space of the locale's form
// (U+00A0, U+202F) typed as a plain space.
TEST(Validators, CheckTimeTakesTheShownTimeTypedWithPlainSpaces)
{
    Effects fx;
    QLineEdit box;
    const QTime t(13, 5, 9);
    const QList<QLocale> interfaceLocales = {
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Italian, QLocale::Italy),
        QLocale(QLocale::Spanish, QLocale::Spain), QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France)};
    // Runs over every locale Qt knows, not only the five in interfaceLocales.
    for (const QLocale &l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        TestSupport::LocaleScope scope(l);
        const QString shown = FormatTimeOfDay(t);
        QString typed = shown;
        // Turns each space of the shown form, including U+00A0 and U+202F, into the plain space a
        // keyboard types.
        for (QChar &c : typed) {
            if (c.isSpace())
                c = QLatin1Char(' ');
        }
        box.setText(shown);
        const bool shownTaken = CheckTime(&box);
        // Only the interface locales must read back their own shown time. Any other locale whose
        // form fails is skipped below.
        if (interfaceLocales.contains(l)) {
            EXPECT_TRUE(shownTaken) << l.name().toStdString() << " " << shown.toStdString();
        }
        if (!shownTaken)
            continue;   // a form Qt cannot read back (a script of its own), no concern of typing
        EXPECT_EQ(box.text(), shown) << l.name().toStdString();
        box.setText(typed);
        EXPECT_TRUE(CheckTime(&box)) << l.name().toStdString() << " " << typed.toStdString();
        // The typed form is written back exactly as the program shows it, with the locale's own
        // spaces.
        EXPECT_EQ(box.text(), shown) << l.name().toStdString();
        QTime read;
        // ParseDateTime reads the typed form as 13:05:09 too.
        EXPECT_TRUE(ParseDateTime(typed, &read) && read == t) << l.name().toStdString();
    }
}

TEST(Validators, SeparatorAndCommaToPoint)
{
    {
        TestSupport::LocaleScope it(QLocale(QLocale::German, QLocale::Germany));
        // The German locale's separator for the keypad code is ','.
        EXPECT_EQ(GetDecimalSeparator(110), ',');
    }
    TestSupport::LocaleScope en(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(GetDecimalSeparator(110), '.');
    EXPECT_EQ(CommaToPoint("1,5,2"), "1.5.2");
    EXPECT_EQ(CommaToPoint(""), "");
    // 70000 commas, a count beyond 16 bits, each become a point.
    EXPECT_EQ(CommaToPoint(QString(70000, ',')), QString(70000, '.'));
}

// ------------------------------------------------------------ on a real field

namespace {
// sendEvent delivers the press and its release at once and straight to w, so the text can be
// checked on the next line.
void Press(QWidget *w, int key, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}
}

TEST(FieldValidator, DecimalFieldFromKeyEvents)
{
    int beeps = 0;
    // No tab callback is counted here; the test checks instead that Enter moves the focus on to b.
    SetValidatorEffects([&] { ++beeps; }, nullptr);
    TestSupport::LocaleScope it(QLocale(QLocale::Italian, QLocale::Italy));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *a = new QLineEdit;
    auto *b = new QLineEdit;
    layout->addWidget(a);
    layout->addWidget(b);
    // Decimal filter with no length limit, plus DecimalCheck when the field is left.
    FieldValidator::Install(a, FieldValidator::Decimal, 0, FieldValidator::DecimalCheck);
    window.show();
    // The window must be active for the field to take the keyboard focus.
    TestSupport::Activate(window);
    a->setFocus();
    QApplication::processEvents();

    // Of the five keys, only '3', the keypad mark (turned into ',') and '5' reach the text. The
    // 'n' and the 'x' are the two beeps.
    Press(a, Qt::Key_3, "3");
    Press(a, Qt::Key_Period, ".", Qt::KeypadModifier);   // keypad decimal key: the locale's ","
    EXPECT_EQ(LastKeyCode, 110);
    Press(a, Qt::Key_5, "5");
    Press(a, Qt::Key_N, "n");                             // a plain letter n is refused
    EXPECT_EQ(LastKeyCode, 78);
    Press(a, Qt::Key_X, "x");
    EXPECT_EQ(a->text(), "3,5");
    EXPECT_EQ(beeps, 2);

    Press(a, Qt::Key_Return, "\r");                       // Enter: focus moves on, nothing typed
    QApplication::processEvents();
    EXPECT_EQ(a->text(), "3,5");
    EXPECT_TRUE(b->hasFocus());

    a->setFocus();
    QApplication::processEvents();
    // setText goes around the key filter, so "zz" reaches the field and only the check on leaving
    // can refuse it.
    a->setText("zz");
    b->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    // Leaving runs DecimalCheck, which empties the text, gives the focus back to a and beeps a
    // third time.
    EXPECT_EQ(a->text(), "");                             // refused on leaving, focus back
    EXPECT_TRUE(a->hasFocus());
    EXPECT_EQ(beeps, 3);
    // Called directly because no Effects object restores the callbacks in this test.
    ResetValidatorEffects();
}

TEST(FieldValidator, IntegerFieldKeepsItsLimit)
{
    // Empty callbacks, so a refused key here counts nothing and makes no sound.
    SetValidatorEffects([] {}, [] {});
    QLineEdit a;
    FieldValidator::Install(&a, FieldValidator::Integer, 3);
    for (const char *d : {"1", "2", "3", "4"})
        Press(&a, Qt::Key_0 + (d[0] - '0'), d);
    // The fourth digit is refused at the limit of 3.
    EXPECT_EQ(a.text(), "123");
    Press(&a, Qt::Key_Backspace, "\b");
    EXPECT_EQ(a.text(), "12");
    // Left moves the cursor from the end of "12" to between 1 and 2, so the 9 goes in there and
    // gives "192".
    Press(&a, Qt::Key_Left, "");                          // keys that type nothing pass
    Press(&a, Qt::Key_9, "9");
    EXPECT_EQ(a.text(), "192");
    ResetValidatorEffects();
}

// A full field whose text is selected takes what is typed over it: the
// selection gives way, so a time typed over the old one is not cut to
// ":43:00" and then emptied on leaving.
TEST(FieldValidator, TypingOverASelectionReplacesIt)
{
    int beeps = 0;
    SetValidatorEffects([&] { ++beeps; }, [] {});
    // Each case fills the field to its limit (8 for a time) before the typing starts.
    struct Case { FieldValidator::Filter filter; int maxLen; const char *old, *typed; };
    for (const Case &c : {Case{FieldValidator::Time, 0, "00:45:30", "00:43:00"},
                          Case{FieldValidator::Integer, 3, "190", "185"},
                          Case{FieldValidator::MaxLen, 4, "ABCD", "WXYZ"}}) {
        SCOPED_TRACE(c.old);
        QLineEdit a;
        FieldValidator::Install(&a, c.filter, c.maxLen);
        a.setText(QString::fromLatin1(c.old));
        // With the whole text selected, the first key replaces it and the rest fill the field
        // again up to its limit.
        a.selectAll();
        for (const char *t = c.typed; *t; ++t) {
            const char ch[2] = {*t, 0};
            // ':' maps to Key_Colon, capital letters to keys from Key_A, and digits to keys from
            // Key_0.
            const int key = *t == ':' ? Qt::Key_Colon : (*t >= 'A' ? Qt::Key_A + (*t - 'A') : Qt::Key_0 + (*t - '0'));
            Press(&a, key, ch);
        }
        EXPECT_EQ(a.text(), QString::fromLatin1(c.typed));
        // Without a selection the limit still holds.
        Press(&a, Qt::Key_1, "1");
        EXPECT_EQ(a.text(), QString::fromLatin1(c.typed));
    }
    EXPECT_EQ(beeps, 3);
    ResetValidatorEffects();
}

TEST(Validators, KeypadKeyCodes)
{
    struct Case { int key; Qt::KeyboardModifiers mods; int code; };
    // The keypad decimal key gives 110 whether the layout reports a period or a comma. Delete
    // gives 46 with or without the keypad flag, and keypad 5 is distinct from the digit key.
    const Case cases[] = {
        {Qt::Key_Period, Qt::KeypadModifier, 110},   // keypad decimal key, NumLock on
        {Qt::Key_Comma, Qt::KeypadModifier, 110},    // the same key on a comma layout
        {Qt::Key_Delete, Qt::KeypadModifier, 46},    // the same key with NumLock off is Delete
        {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_N, Qt::NoModifier, 78},
        {Qt::Key_5, Qt::KeypadModifier, 101},
    };
    for (const Case &c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(VirtualKeyCode(&e), c.code) << c.key;
    }
}
