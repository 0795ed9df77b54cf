/*
 * Key filters and focus-out checks for a data window's text boxes, built on the parsers in
 * ValueParsing. The KeyPress functions take a character code by reference: they return a verdict,
 * and they set the code to 0 to swallow the key or change it to type another character. The Check
 * functions read a box's text, and on a refusal they beep, clear the box and take the focus back.
 * FieldValidator joins the two through one event filter. A key press stores LastKeyCode and runs
 * the filter. A focus-out queues the check, which runs once the focus change has finished. g_beep
 * and g_next can replace the beep and the Tab for tests.
 */
#include "Validators.h"

#include "core/Globals.h"
#include "platform/shell/Shell.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>
#include <cmath>

namespace {

std::function<void()> g_beep;
std::function<void()> g_next;

// A Tab keystroke to the focused control, as if the user had pressed it.
void NextControl()
{
    // A replacement from SetValidatorEffects wins, so tests see the move without a real focus
    // change.
    if (g_next) {
        g_next();
        return;
    }
    // The Tab is posted, not sent, so it arrives after the current key event is done. With no
    // focused widget nothing happens.
    if (QWidget *w = QApplication::focusWidget())
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

// Sets the code to 0 so the key types nothing.
KeyVerdict Refuse(int16_t &KeyAscii)
{
    RefusalBeep();
    KeyAscii = 0;
    return KeyVerdict::Refused;
}

KeyVerdict Enter(int16_t &KeyAscii)
{
    KeyAscii = 0;
    NextControl();
    return KeyVerdict::Enter;
}

// Character codes of '0' to '9'.
bool IsDigit(int16_t k) { return k >= 48 && k <= 57; }

// The most characters a time box takes digits to.
constexpr int TimeChars = 8;

void Invalid(QLineEdit *Box)
{
    RefusalBeep();
    Box->clear();
    Box->setFocus();
}

bool ReadsNumeric(const QString &text, int16_t MaxLen)
{
    // Counts characters, not digits. With MaxLen 3, "12" passes and "1234" fails, and a sign or a
    // separator takes one of the three places.
    return ParseDecimal(text, nullptr) && text.size() <= MaxLen;
}

// A number a single-precision field holds.
bool ReadsDecimal(const QString &text, double *value)
{
    // Refuses anything beyond the largest finite single-precision magnitude.
    return ParseDecimal(text, value) && std::fabs(*value) <= 3.402823466e38;
}
} // namespace

void RefusalBeep()
{
    if (g_beep)
        g_beep();
    else
        QApplication::beep();
}

void SetValidatorEffects(std::function<void()> beep, std::function<void()> nextControl)
{
    g_beep = std::move(beep);
    g_next = std::move(nextControl);
}

void ResetValidatorEffects()
{
    g_beep = nullptr;
    g_next = nullptr;
}

KeyVerdict KeyPressInteger(int16_t &KeyAscii, const QString &Text, int16_t MaxLen)
{
    // Backspace always passes, and a digit passes only below MaxLen. With MaxLen 2 and Text "12",
    // a third digit is refused.
    if (KeyAscii == 13)
        return Enter(KeyAscii);
    if (KeyAscii == 8 || (IsDigit(KeyAscii) && Text.size() < MaxLen))
        return KeyVerdict::Accepted;
    return Refuse(KeyAscii);
}

KeyVerdict KeyPressDecimal(int16_t &KeyAscii)
{
    if (KeyAscii == 13)
        return Enter(KeyAscii);
    // Only the keypad's decimal key stands for the separator; its key-down
    // stored 110 in LastKeyCode. The letter "n" has the same character code.
    if (KeyAscii == 110 && LastKeyCode == 110) {
        // The system separator, or 110 itself when Shell gives none that fits.
        KeyAscii = GetDecimalSeparator(110);
        return KeyVerdict::Accepted;
    }
    // Both ',' and '.' pass whatever the locale, because ParseDecimal rereads a comma as a point
    // when the locale refuses it.
    if (IsDigit(KeyAscii) || KeyAscii == 8 || KeyAscii == 44 || KeyAscii == 46)
        return KeyVerdict::Accepted;
    return Refuse(KeyAscii);
}

KeyVerdict KeyPressTime(int16_t &KeyAscii, const QString &Text)
{
    if (KeyAscii == 13)
        return Enter(KeyAscii);
    // '.' and ':' pass at any length, and digits pass only while fewer than 8 characters are
    // there. "12:34:56" takes no more digits.
    if (KeyAscii == 8 || KeyAscii == 46 || KeyAscii == 58 || (IsDigit(KeyAscii) && Text.size() < TimeChars))
        return KeyVerdict::Accepted;
    return Refuse(KeyAscii);
}

KeyVerdict KeyPressMaxLen(int16_t &KeyAscii, const QString &Text, int16_t MaxLen)
{
    if (KeyAscii == 13)
        return Enter(KeyAscii);
    // Any character passes while the text is shorter than MaxLen.
    if (KeyAscii == 8 || Text.size() < MaxLen)
        return KeyVerdict::Accepted;
    return Refuse(KeyAscii);
}

bool CheckNumeric(QLineEdit *Box, int16_t MaxLen)
{
    if (!Box || Box->text().isEmpty())
        return true;
    if (ReadsNumeric(Box->text(), MaxLen))
        return true;
    Invalid(Box);
    return false;
}

bool CheckDecimal(QLineEdit *Box)
{
    if (!Box || Box->text().isEmpty())
        return true;
    double v = 0;
    if (!ReadsDecimal(Box->text(), &v)) {
        Invalid(Box);
        return false;
    }
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // The value is rounded to single precision before printing with 7 significant digits and no
    // group separator. 0.1 then shows as "0.1", not as the float's longer expansion.
    Box->setText(Shell::NumberText(l, double(float(v)), 'g', 7));
    return true;
}

bool CheckTime(QLineEdit *Box)
{
    if (!Box || Box->text().isEmpty())
        return true;
    QTime t;
    // A date alone reads as midnight, so a box given only a date shows midnight's time.
    if (!ParseDateTime(Box->text(), &t)) {
        Invalid(Box);
        return false;
    }
    Box->setText(FormatTimeOfDay(t));
    return true;
}

int16_t VirtualKeyCode(const QKeyEvent *e)
{
    const int k = e->key();
    // Keypad keys get their own codes, so the decimal filter can tell the keypad's point from the
    // letter "n".
    if (e->modifiers() & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return int16_t(96 + (k - Qt::Key_0));
        switch (k) {
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return 110;
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    // Qt gives the same code for "a" and "A", so both map to 65.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return int16_t(65 + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return int16_t(48 + (k - Qt::Key_0));
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    default: return 0;
    }
}

int16_t KeyAsciiOf(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return 0;
    default: break;
    }
    const QString t = e->text();
    // Control characters and codes that don't fit int16_t read as 0, which means the key types
    // nothing.
    if (t.size() != 1 || t.at(0).unicode() < 32 || t.at(0).unicode() > 0x7FFF)
        return 0;
    return int16_t(t.at(0).unicode());
}

// ---------------------------------------------------------------- FieldValidator

FieldValidator::FieldValidator(QLineEdit *box, Filter filter, int maxLen, Check check)
    : QObject(box), m_box(box), m_filter(filter), m_maxLen(maxLen), m_check(check)
{
    // The box is the QObject parent, so the validator is deleted with the box.
    if (box)
        box->installEventFilter(this);
}

FieldValidator *FieldValidator::Install(QLineEdit *box, Filter filter, int maxLen, Check check)
{
    return new FieldValidator(box, filter, maxLen, check);
}

FieldValidator *FieldValidator::Install(QLineEdit *box, Filter filter, int maxLen, std::function<void()> check)
{
    // An empty function means NoCheck, so focus-out does nothing.
    auto *v = new FieldValidator(box, filter, maxLen, check ? OwnCheck : NoCheck);
    v->m_own = std::move(check);
    return v;
}

bool FieldValidator::reads(Check check, const QString &text, int maxLen)
{
    if (text.isEmpty())
        return true;
    double number = 0;
    QTime time;
    switch (check) {
    // The bound keeps maxLen inside int16_t, the type the shared helpers take.
    case Numeric: return ReadsNumeric(text, int16_t(qBound(0, maxLen, 32767)));
    case DecimalCheck: return ReadsDecimal(text, &number);
    case TimeCheck: return ParseDateTime(text, &time);
    case NoCheck:
    case OwnCheck: break;
    }
    return true;
}

bool FieldValidator::run(Check check, QLineEdit *box, int maxLen)
{
    switch (check) {
    case Numeric: return CheckNumeric(box, int16_t(qBound(0, maxLen, 32767)));
    case DecimalCheck: return CheckDecimal(box);
    case TimeCheck: return CheckTime(box);
    case NoCheck:
    case OwnCheck: break;
    }
    return true;
}

bool FieldValidator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box)
        return false;
    if (event->type() == QEvent::KeyPress && m_filter != NoFilter) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Shortcuts (copy, paste, undo ...) are not typed characters.
        if (ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return false;
        // Stored on every filtered key press, before any early return, so KeyPressDecimal sees the
        // code of this very key.
        LastKeyCode = VirtualKeyCode(ke);
        int16_t ka = KeyAsciiOf(ke);
        // Keys that type nothing (Tab, Delete, arrows) go to the box unfiltered.
        if (ka == 0)
            return false;
        // The keypad's point types '.' or ',' depending on the layout. Forcing 110 routes it
        // through the separator branch.
        if (m_filter == Decimal && LastKeyCode == 110)
            ka = 110;
        const int16_t typed = KeyAsciiOf(ke);
        // A typed character replaces the selected text, so the limits count
        // the text without it: a full field typed over keeps what is typed.
        QString text = m_box->text();
        if (m_box->hasSelectedText())
            text.remove(m_box->selectionStart(), m_box->selectedText().size());
        const int16_t max = int16_t(qBound(0, m_maxLen, 32767));
        const int limit = m_filter == Integer ? max : m_filter == Time ? TimeChars : -1;
        // Say Integer with maxLen 3 and "123" in the box. A fourth digit calls m_onLimit in place
        // of the beep and is swallowed. With "2" selected the text counts as "13", so the digit
        // passes.
        if (m_onLimit && limit >= 0 && IsDigit(ka) && text.size() >= limit) {
            m_onLimit();
            return true;
        }
        switch (m_filter) {
        case Integer: KeyPressInteger(ka, text, max); break;
        case Decimal: KeyPressDecimal(ka); break;
        case Time: KeyPressTime(ka, text); break;
        case MaxLen: KeyPressMaxLen(ka, text, max); break;
        case NoFilter: break;
        }
        // 0 swallows the key.
        if (ka == 0)
            return true;
        // A changed code, such as the separator for the keypad point, is inserted by hand and the
        // original key is dropped.
        if (ka != typed) {
            m_box->insert(QString(QChar(char16_t(ka))));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut && m_check != NoCheck) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to another window or a popup comes back, so no check runs.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        // After the focus change has finished, so the check may take it back.
        QTimer::singleShot(0, this, [this] {
            if (m_check == OwnCheck)
                m_own();
            else
                run(m_check, m_box, m_maxLen);
        });
    }
    return false;
}
