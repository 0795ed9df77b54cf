#include "platform/xml/XmlPrescan.h"

#include "platform/shell/ReadLimits.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xml {

// The end of the run of characters from p[from] on (not a mark itself)
// up to the first of the marks.
template <size_t N>
qsizetype Prescan::RunEnd(const char16_t *p, qsizetype from, qsizetype n, const Marks<N> &marks)
{
    // Most runs between tags are short: a mark right after is seen at once.
    const qsizetype next = from + 1;
    if (next == n || std::find(marks.begin(), marks.end(), p[next]) != marks.end())
        return next;
    return next + FindAny(p + next, n - next, marks);
}

// The index of the first of the marks among p[0 .. n), or n: eight
// characters at a time where the processor allows it.
template <size_t N>
qsizetype Prescan::FindAny(const char16_t *p, qsizetype n, const Marks<N> &marks)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    __m128i wanted[N];
    for (size_t k = 0; k < N; ++k)
        wanted[k] = _mm_set1_epi16(short(marks[k]));
    for (; i + 8 <= n; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        __m128i found = _mm_cmpeq_epi16(eight, wanted[0]);
        for (size_t k = 1; k < N; ++k)
            found = _mm_or_si128(found, _mm_cmpeq_epi16(eight, wanted[k]));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(found)))
            return i + std::countr_zero(mask) / 2;
    }
#endif
    for (; i < n; ++i)
        for (const char16_t mark : marks)
            if (p[i] == mark)
                return i;
    return n;
}

bool Prescan::pass(QStringView text)
{
    if (m_stray)
        return true;
    const char16_t *const p = text.utf16();
    const qsizetype n = text.size();
    m_piece = p;
    // The state most characters change is kept in locals, handed back
    // before step() and taken again after it.
    State state = m_state;
    qint64 run = m_runChars;
    char16_t quote = m_quote;
    bool inReference = m_inReference;
    bool inProlog = m_inProlog;
    const auto handBack = [&] {
        m_state = state;
        m_runChars = run;
        m_quote = quote;
        m_inReference = inReference;
    };
    constexpr qint64 MaxRun = readlimits::MaxXmlValueChars;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        // Past the first element most characters only move a count, or
        // step from a tag to a text and back: those are taken here, and
        // a run of plain text or of a value is taken whole. The rest goes
        // through step(), which takes every character the same way.
        if (!inProlog) {
            if (state == Text) {
                if (c == u'<') {
                    inReference = false;
                    state = Less;
                    run = 1;
                    continue;
                }
                if (c != u'&' && !inReference) {
                    const qsizetype end = RunEnd(p, i, n, Marks<2>{{u'<', u'&'}});
                    if (end - i > MaxRun - run) {
                        handBack();
                        return refuseAt(p, i + (MaxRun - run), runTooLong());
                    }
                    run += end - i;
                    i = end - 1;
                    continue;
                }
            } else if (state == StartTag) {
                if (quote) {
                    if (c == quote) {
                        inReference = false;
                        quote = 0;
                        continue;
                    }
                    if (c != u'&' && !inReference) {
                        const qsizetype end = RunEnd(p, i, n, Marks<2>{{quote, u'&'}});
                        if (end - i > MaxRun - m_valueChars) {
                            handBack();
                            return refuseAt(p, i + (MaxRun - m_valueChars), valueTooLong());
                        }
                        m_valueChars += end - i;
                        i = end - 1;
                        continue;
                    }
                } else {
                    if (++run > MaxRun) {
                        handBack();
                        return refuseAt(p, i, runTooLong());
                    }
                    if (c == u'>') {
                        state = Text;
                        run = 0;
                    } else if (c == u'"' || c == u'\'') {
                        quote = c;
                        m_valueChars = 0;
                    } else if (c == u'=' && ++m_count > readlimits::MaxXmlAttributesPerElement) {
                        handBack();
                        return refuseAt(p, i, tooManyAttributes());
                    }
                    continue;
                }
            } else if (state == Less) {
                if (c != u'!' && c != u'?') {
                    if (++run > MaxRun) {
                        handBack();
                        return refuseAt(p, i, runTooLong());
                    }
                    if (c == u'/') {
                        state = EndTag;
                    } else {
                        state = StartTag;
                        quote = 0;
                        m_count = 0;
                    }
                    continue;
                }
            } else if (state == EndTag) {
                if (++run > MaxRun) {
                    handBack();
                    return refuseAt(p, i, runTooLong());
                }
                if (c == u'>') {
                    state = Text;
                    run = 0;
                }
                continue;
            } else if (state == Comment || state == Cdata) {
                if (c != u'>' && c != (state == Comment ? u'-' : u']')) {
                    if (++run > MaxRun) {
                        handBack();
                        return refuseAt(p, i, runTooLong());
                    }
                    m_marks = 0;
                    continue;
                }
            } else if (state == Pi) {
                if (c != u'>') {
                    if (++run > MaxRun) {
                        handBack();
                        return refuseAt(p, i, runTooLong());
                    }
                    continue;
                }
            }
        }
        handBack();
        m_at = i;
        if (!step(QChar(c))) {
            movePosition(p, i + 1);
            return false;
        }
        if (m_stray)
            return true;
        state = m_state;
        run = m_runChars;
        quote = m_quote;
        inReference = m_inReference;
        inProlog = m_inProlog;
    }
    handBack();
    for (qsizetype i = std::max<qsizetype>(0, n - 3); i < n; ++i) {
        m_before[0] = m_before[1];
        m_before[1] = m_before[2];
        m_before[2] = p[i];
    }
    m_started = m_started || n > 0;
    movePosition(p, n);
    return true;
}

QString Prescan::runTooLong()
{
    return QStringLiteral("The document holds more than %1 characters between two tags.")
        .arg(readlimits::MaxXmlValueChars);
}

QString Prescan::valueTooLong()
{
    return QStringLiteral("An attribute value holds more than %1 characters.").arg(readlimits::MaxXmlValueChars);
}

QString Prescan::tooManyAttributes()
{
    return QStringLiteral("An element has more than %1 attributes.").arg(readlimits::MaxXmlAttributesPerElement);
}

// Refuses the text at p[at], the line and column standing there.
bool Prescan::refuseAt(const char16_t *p, qsizetype at, const QString &why)
{
    movePosition(p, at + 1);
    return refuse(why);
}

// Moves the line and column past p[0 .. n).
void Prescan::movePosition(const char16_t *p, qsizetype n)
{
    qint64 lines = 0;
    qsizetype lastBreak = -1;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi16(short(u'\n'));
    for (; i + 8 <= n; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(eight, lineFeed)))) {
            lines += std::popcount(mask) / 2;
            lastBreak = i + (31 - std::countl_zero(mask)) / 2;
        }
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == u'\n') {
            ++lines;
            lastBreak = i;
        }
    }
    m_line += lines;
    m_column = lastBreak < 0 ? m_column + n : n - 1 - lastBreak;
}

// The character `back` places before the one step() takes (1 to 3),
// in this piece or at the end of the ones before.
char16_t Prescan::before(qsizetype back) const
{
    return m_at >= back ? m_piece[m_at - back] : m_before[3 - (back - m_at)];
}

bool Prescan::refuse(const QString &why)
{
    m_why = why;
    return false;
}

bool Prescan::step(QChar c)
{
    // A byte order mark at the very start is dropped by the reader.
    if (m_inProlog && m_state == Text && !IsBlank(c) && c != QLatin1Char('<')
        && !(c == QChar(0xFEFF) && !m_started && m_at == 0)) {
        m_stray = true;
        return true;
    }
    const bool inValue = m_state == StartTag && m_quote;
    // A "<" is counted once the next character tells it starts no element.
    if (m_inProlog && !(m_state == Text && c == QLatin1Char('<')) && !(m_state == Less && IsNameStart(c))) {
        m_prologBytes += (m_state == Less ? 1 : 0) + Utf8Bytes(c);
        if (m_prologBytes > readlimits::MaxXmlPrologBytes)
            return refuse(QStringLiteral("The document has more than %1 KB before its first element.")
                              .arg(readlimits::MaxXmlPrologBytes / 1024));
    }
    // A run is the text between two tags, or the markup from a "<" to
    // the ">" that ends it (attribute values apart, bounded on their
    // own): the "<" after a text starts the next run, and the run of a
    // text starts after the ">" before it.
    const bool opensMarkup = m_state == Text && c == QLatin1Char('<');
    if (!inValue && !opensMarkup && ++m_runChars > readlimits::MaxXmlValueChars)
        return refuse(runTooLong());
    const State was = m_state;
    const bool taken = advance(c);
    if (m_state == Text && was != Text)
        m_runChars = 0;
    return taken;
}

bool Prescan::advance(QChar c)
{
    switch (m_state) {
    case Text:
        if (c == QLatin1Char('<')) {
            endReference();
            m_state = Less;
            m_runChars = 1;
            return true;
        }
        return reference(c, false);
    case Less:
        if (c == QLatin1Char('!')) {
            m_state = Bang;
        } else if (c == QLatin1Char('?')) {
            m_state = Pi;
        } else if (c == QLatin1Char('/')) {
            m_state = EndTag;
        } else {
            if (m_inProlog)
                m_inProlog = false;   // the document element's start tag
            m_state = StartTag;
            m_quote = 0;
            m_count = 0;
        }
        return true;
    case Bang:
        m_state = c == QLatin1Char('-') ? BangDash : c == QLatin1Char('[') ? Cdata : Doctype;
        m_marks = 0;
        m_depth = 0;
        m_quote = 0;
        m_inner = Text;
        return true;
    case BangDash:
        m_state = c == QLatin1Char('-') ? Comment : Doctype;
        m_marks = 0;
        return true;
    case Comment:
    case Cdata:
        // "-->" ends a comment, "]]>" a section of character data.
        if (c == QLatin1Char('>') && m_marks >= 2)
            m_state = Text;
        m_marks = c == QLatin1Char(m_state == Comment ? '-' : ']') ? m_marks + 1 : 0;
        return true;
    case Pi:
        if (c == QLatin1Char('>') && before(1) == u'?')
            m_state = Text;
        return true;
    case EndTag:
        if (c == QLatin1Char('>'))
            m_state = Text;
        return true;
    case Doctype:
        return doctype(c);
    case StartTag:
        if (m_quote) {
            if (c.unicode() == m_quote) {
                endReference();
                m_quote = 0;
                return true;
            }
            if (++m_valueChars > readlimits::MaxXmlValueChars)
                return refuse(valueTooLong());
            return reference(c, false);
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            m_quote = c.unicode();
            m_valueChars = 0;
        } else if (c == QLatin1Char('>')) {
            m_state = Text;
        } else if (c == QLatin1Char('=') && ++m_count > readlimits::MaxXmlAttributesPerElement) {
            return refuse(tooManyAttributes());
        }
        return true;
    }
    return true;
}

// The document type: quoted literals, the internal subset in brackets,
// and comments and processing instructions inside it; ">" outside all of
// them ends it.
bool Prescan::doctype(QChar c)
{
    if (m_inner == Comment) {
        if (c == QLatin1Char('>') && m_marks >= 2)
            m_inner = Text;
        m_marks = c == QLatin1Char('-') ? m_marks + 1 : 0;
        return true;
    }
    if (m_inner == Pi) {
        if (c == QLatin1Char('>') && before(1) == u'?')
            m_inner = Text;
        return true;
    }
    if (m_quote) {
        if (c.unicode() == m_quote) {
            endReference();
            m_quote = 0;
            return true;
        }
        return reference(c, true);
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        endReference();
        m_quote = c.unicode();
    } else if (c == QLatin1Char('[')) {
        ++m_depth;
    } else if (c == QLatin1Char(']')) {
        --m_depth;
    } else if (c == QLatin1Char('>') && m_depth <= 0) {
        endReference();
        m_state = Text;
        return true;
    } else if (c == QLatin1Char('-') && before(1) == u'-' && before(2) == u'!' && before(3) == u'<') {
        m_inner = Comment;
        m_marks = 0;
        return true;
    } else if (c == QLatin1Char('?') && before(1) == u'<') {
        m_inner = Pi;
        return true;
    }
    return reference(c, true);
}

// The bytes of the character in UTF-8 (a surrogate is half of four).
int Prescan::Utf8Bytes(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;
}

// The blanks XML allows between markup.
bool Prescan::IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// After "<": a character that starts an element's name, not other markup.
bool Prescan::IsNameStart(QChar c)
{
    return c != QLatin1Char('!') && c != QLatin1Char('?') && c != QLatin1Char('/');
}

// Follows "&name;" (and "%name;" where parameter entities are referred
// to); false past a bound.
bool Prescan::reference(QChar c, bool parameters)
{
    if (m_inReference) {
        if (c == QLatin1Char(';')) {
            m_inReference = false;
            static const char *const predefined[] = {"amp", "lt", "gt", "quot", "apos"};
            const QStringView name(m_referenceName, std::min<qsizetype>(m_referenceLength, 5));
            const bool declared
                = m_referenceMark == QLatin1Char('%')
                  || (!name.startsWith(QLatin1Char('#'))
                      && (m_referenceLength > 4
                          || std::none_of(std::begin(predefined), std::end(predefined),
                                          [&name](const char *p) { return name == QLatin1String(p); })));
            if (declared && ++m_references > readlimits::MaxXmlEntityReferences)
                return refuse(QStringLiteral("The document refers to declared entities more than %1 times.")
                                  .arg(readlimits::MaxXmlEntityReferences));
            if (++m_allReferences > readlimits::MaxXmlReferences)
                return refuse(QStringLiteral("The document holds more than %1 references.")
                                  .arg(readlimits::MaxXmlReferences));
            return true;
        }
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"')
            || c == QLatin1Char('\'') || c == QLatin1Char('&') || c == QLatin1Char('%')) {
            m_inReference = false;   // no reference: the mark stands alone
        } else {
            if (m_referenceLength < 5)
                m_referenceName[m_referenceLength] = c;
            ++m_referenceLength;
            return true;
        }
    }
    if (c == QLatin1Char('&') || (parameters && c == QLatin1Char('%'))) {
        m_inReference = true;
        m_referenceMark = c;
        m_referenceLength = 0;
    }
    return true;
}

} // namespace xml
