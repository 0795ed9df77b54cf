#pragma once
// The check a document's text passes before Qt's reader sees it (the
// document reader's own, in XmlDocument.cpp): it follows the markup and
// refuses a text past one of the bounds of ReadLimits.h, with the line and
// column where it stands.
#include <QChar>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>

namespace xml {

// Follows the text before Qt's reader sees it, markup by markup, and counts
// what the reader would spend time and memory on:
//
// - the attributes of each start tag: a start tag runs from "<" and a name to
//   the first ">" outside quotes, and no "<" can stand inside it (not even in
//   a quoted value), so each of its attributes has its "=" outside quotes
//   before the next "<": the count never falls below what the reader would
//   collect;
// - what comes before the document element's start tag (the tag itself not
//   counted): comments, processing instructions and the document type with
//   its quoted literals, its internal subset and the comments in it are
//   passed over whole, so a "<" inside them starts no element;
// - references to declared entities ("&name;" other than the five predefined
//   ones and the character references "&#...;", and "%name;" inside the
//   document type), each of which may bring up to the reader's expansion
//   limit of 4,096 characters, and references of any kind;
// - the characters of each attribute value, and those from one "<" that
//   starts markup to the next (a text, a comment, a section of character
//   data, a tag's name): the reader keeps each of them whole.
//
// It runs over every character before the reader does, so it costs little
// beside the reader: a run of plain text or of a value is passed over whole,
// its marks found eight characters at a time, and the line and column are
// counted only where a piece ends or the text is refused.
class Prescan {
public:
    // False once a bound is passed; why() then says which.
    //
    // Anything but blanks before the document element, outside markup (the
    // first character of a plain text, say), is where the reader stops and
    // tells the document as not well-formed, whatever follows: the scan ends
    // there (strayBeforeElement()), and what follows is neither counted nor
    // bounded, since the reader never reads it.
    bool pass(QStringView text);
    const QString &why() const { return m_why; }
    bool strayBeforeElement() const { return m_stray; }
    // Where the scan stands: the line and column of the last character
    // taken, or of the one refused.
    qint64 line() const { return m_line; }
    qint64 column() const { return m_column; }

private:
    enum State { Text, Less, Bang, BangDash, Comment, Cdata, Pi, Doctype, EndTag, StartTag };

    template <size_t N>
    using Marks = std::array<char16_t, N>;

    template <size_t N>
    static qsizetype RunEnd(const char16_t *p, qsizetype from, qsizetype n, const Marks<N> &marks);

    template <size_t N>
    static qsizetype FindAny(const char16_t *p, qsizetype n, const Marks<N> &marks);

    static QString runTooLong();
    static QString valueTooLong();
    static QString tooManyAttributes();

    bool refuseAt(const char16_t *p, qsizetype at, const QString &why);

    void movePosition(const char16_t *p, qsizetype n);

    char16_t before(qsizetype back) const;

    bool refuse(const QString &why);

    bool step(QChar c);

    bool advance(QChar c);

    bool doctype(QChar c);

    static int Utf8Bytes(QChar c);
    static bool IsBlank(QChar c);
    static bool IsNameStart(QChar c);

    void endReference() { m_inReference = false; }

    bool reference(QChar c, bool parameters);

    State m_state = Text;
    State m_inner = Text;         // inside the document type: a comment or instruction
    char16_t m_before[3] = {};    // the last three characters of the pieces before
    const char16_t *m_piece = nullptr;
    qsizetype m_at = 0;           // where in the piece step() stands
    int m_marks = 0;              // "-" or "]" just before
    int m_depth = 0;              // brackets of the document type
    bool m_inProlog = true;
    qint64 m_prologBytes = 0;     // as UTF-8
    qint64 m_runChars = 0;
    qint64 m_valueChars = 0;
    char16_t m_quote = 0;
    int m_count = 0;
    bool m_inReference = false;
    QChar m_referenceMark;
    QChar m_referenceName[5];
    qsizetype m_referenceLength = 0;
    qint64 m_references = 0;
    qint64 m_allReferences = 0;
    qint64 m_line = 1;
    qint64 m_column = 0;
    bool m_started = false;       // a piece was taken
    bool m_stray = false;         // a character that cannot stand before the first element
    QString m_why;
};

} // namespace xml
