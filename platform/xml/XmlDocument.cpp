#include "XmlDocument.h"

#include "platform/shell/Cp1252.h"
#include "platform/shell/PaintNowAndThen.h"
#include "platform/shell/ReadLimits.h"
#include "platform/xml/XmlPrescan.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_set>
#include <utility>

namespace xml {

// ---- nodes -------------------------------------------------------------------

// Every element, attribute and character of a document, kept once.
struct XmlStore {
    std::deque<XmlNode> nodes;   // a deque: a node never moves once made
    std::vector<std::pair<QString, QString>> attributes;
    QString text;                // the document's text, in document order
};

XmlNode::XmlNode(QString name, const XmlNode *parent, const XmlStore *store)
    : m_name(std::move(name)), m_parent(parent), m_store(store)
{
}

XmlNode::~XmlNode() = default;

bool XmlNode::hasAttribute(const QString &name) const
{
    for (quint32 i = 0; i < m_attributeCount; ++i)
        if (m_store->attributes[m_firstAttribute + i].first == name)
            return true;
    return false;
}

QString XmlNode::attribute(const QString &name, const QString &defaultValue) const
{
    for (quint32 i = 0; i < m_attributeCount; ++i) {
        const auto &a = m_store->attributes[m_firstAttribute + i];
        if (a.first == name)
            return a.second;
    }
    return defaultValue;
}

QString XmlNode::text() const
{
    return QStringView(m_store->text).mid(m_textBegin, m_textEnd - m_textBegin).trimmed().toString();
}

const XmlNode *XmlNode::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return m_children[size_t(index)];
}

std::vector<const XmlNode *> XmlNode::selectNodes(const QString &path) const
{
    const XmlNode *start = this;
    if (path.startsWith(QLatin1Char('/')))
        while (start->m_parent)
            start = start->m_parent;
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    std::vector<const XmlNode *> current{start};
    for (const QString &step : steps) {
        std::vector<const XmlNode *> next;
        for (const XmlNode *node : current)
            for (const XmlNode *c : node->m_children)
                if (step == QLatin1String("*") || c->m_name == step)
                    next.push_back(c);
        current.swap(next);
        if (current.empty())
            break;
    }
    if (steps.isEmpty() && !path.startsWith(QLatin1Char('/')))
        return {};
    return current;
}

const XmlNode *XmlNode::selectSingleNode(const QString &path) const
{
    const auto nodes = selectNodes(path);
    return nodes.empty() ? nullptr : nodes.front();
}

// ---- reading in pieces ---------------------------------------------------------

namespace {

constexpr qsizetype PieceBytes = 1024 * 1024;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes of a document in pieces of about a megabyte, from memory or from
// a file, each ending before a character's first byte in UTF-8, so no UTF-8
// character is ever cut in two.
class ByteSource {
public:
    explicit ByteSource(QByteArrayView bytes) : m_bytes(bytes) {}
    explicit ByteSource(QFile &file) : m_file(&file) {}

    void rewind()
    {
        m_pos = 0;
        m_carry.clear();
        if (m_file && !m_file->seek(0))
            m_failed = true;
    }
    // The next piece; false at the end (or when the file cannot be read).
    bool next(QByteArray &piece)
    {
        piece = std::move(m_carry);
        m_carry = QByteArray();
        if (m_file) {
            // A file that grows while it is read is read no further than
            // past the cap, and then refused.
            if (m_pos > MaxDocumentBytes)
                return false;
            const qint64 want = PieceBytes - piece.size();
            const qsizetype had = piece.size();
            piece.resize(had + want);
            const qint64 got = m_file->read(piece.data() + had, want);
            if (got < 0)
                m_failed = true;
            piece.resize(had + std::max<qint64>(got, 0));
            m_pos += std::max<qint64>(got, 0);
        } else {
            const qsizetype take = std::min(PieceBytes - piece.size(), m_bytes.size() - m_pos);
            piece.append(m_bytes.sliced(m_pos, take));
            m_pos += take;
        }
        const bool more = m_file ? !m_file->atEnd() : m_pos < m_bytes.size();
        if (more && !piece.isEmpty()) {
            // The last character's first byte among the last four bytes: a
            // character starting there may go on in the next piece.
            qsizetype b = piece.size() - 1;
            while (b > 0 && b > piece.size() - 4 && IsContinuation(piece[b]))
                --b;
            if (b > 0 && static_cast<unsigned char>(piece[b]) >= 0xC0) {
                m_carry = piece.mid(b);
                piece.truncate(b);
            }
        }
        return !piece.isEmpty() && !m_failed;
    }
    qint64 bytesRead() const { return m_pos; }
    bool failed() const { return m_failed; }
    QString errorString() const { return m_file ? m_file->errorString() : QString(); }

private:
    QByteArrayView m_bytes;
    QFile *m_file = nullptr;
    qint64 m_pos = 0;
    QByteArray m_carry;
    bool m_failed = false;
};

// The document's text in pieces, decoded as the whole file would be:
// UTF-16 with its byte order mark, or without one when the first character
// is one of the ASCII range in UTF-16 ("<", a blank: a document in UTF-8 or
// Windows-1252 never holds a NUL, which XML does not allow), else UTF-8
// when all of it is valid UTF-8, else Windows-1252 (the rule of every reader,
// DecodeOutsideText: a first pass over the bytes tells).
class TextPieces {
public:
    explicit TextPieces(ByteSource &source) : m_source(source)
    {
        QByteArray piece;
        const bool any = m_source.next(piece);
        if (any && (piece.startsWith("\xFF\xFE") || piece.startsWith("\xFE\xFF"))) {
            m_kind = Utf16;
        } else if (any && piece.size() >= 2 && piece[0] != '\0' && piece[1] == '\0') {
            m_kind = Utf16;
            m_utf16 = QStringDecoder(QStringDecoder::Utf16LE);
        } else if (any && piece.size() >= 2 && piece[0] == '\0' && piece[1] != '\0') {
            m_kind = Utf16;
            m_utf16 = QStringDecoder(QStringDecoder::Utf16BE);
        } else {
            // Valid UTF-8 pieces, each cut before a character, make valid UTF-8.
            bool valid = true;
            for (bool first = true, more = any; more && valid; more = m_source.next(piece), first = false)
                valid = (first ? WithoutUtf8Mark(piece) : QByteArrayView(piece)).isValidUtf8();
            m_kind = valid ? Utf8 : Cp1252;
        }
        m_source.rewind();
    }
    // The next piece of text; false at the end.
    bool next(QString &text)
    {
        QByteArray piece;
        if (!m_source.next(piece)) {
            text = std::exchange(m_held, QString());
            return !text.isEmpty();
        }
        const bool first = std::exchange(m_first, false);
        const QByteArrayView body = first && m_kind != Utf16 ? WithoutUtf8Mark(piece) : QByteArrayView(piece);
        switch (m_kind) {
        case Utf16:
            text = m_held + m_utf16(body);
            break;
        case Utf8:
            text = m_held + m_utf8(body);
            break;
        case Cp1252:
            text = m_held + FromCp1252(body);
            break;
        }
        m_held.clear();
        // A character of two UTF-16 units cut at the end waits for its second.
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            m_held = text.back();
            text.chop(1);
        }
        return true;
    }

private:
    enum Kind { Utf8, Utf16, Cp1252 };
    ByteSource &m_source;
    Kind m_kind = Utf8;
    // Kept from piece to piece: only the first piece may start with a byte
    // order mark to drop.
    QStringDecoder m_utf8{QStringDecoder::Utf8};
    QStringDecoder m_utf16{QStringDecoder::Utf16};
    QString m_held;
    bool m_first = true;
};

// The declaration's encoding as the reader would apply it: the text is
// handed over as UTF-8 whatever the bytes were, so a valid encoding name in
// the declaration is made "UTF-8" (an invalid one stays, for the reader to
// refuse).
void DeclareUtf8(QString &text)
{
    if (!text.startsWith(QLatin1String("<?xml")) || text.size() < 6 || !text.at(5).isSpace())
        return;
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    if (end < 0)
        return;
    static const QRegularExpression encoding(
        QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1"));
    // The declaration alone is matched (a short copy): an encoding named
    // after it is text, not part of the declaration.
    const QRegularExpressionMatch m = encoding.match(text.left(end));
    if (m.hasMatch())
        text.replace(m.capturedStart(2), m.capturedLength(2), QStringLiteral("UTF-8"));
}

// The document's text as Qt's reader reads it: UTF-8, pulled a few kilobytes
// at a time, so the reader runs over a token of any length in one pass.
// Each piece is counted by the prescan before the reader gets it.
class TextDevice : public QIODevice {
public:
    explicit TextDevice(TextPieces &pieces) : m_pieces(pieces)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return (m_buffer.size() - m_pos) + (m_done ? 0 : PieceBytes) + QIODevice::bytesAvailable();
    }
    // Why the text was cut short (empty when it was not).
    const QString &refusal() const { return m_refusal; }
    const Prescan &prescan() const { return m_prescan; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        while (m_buffer.size() - m_pos < maxSize && !m_done)
            produce();
        const qint64 n = std::min<qint64>(maxSize, m_buffer.size() - m_pos);
        std::memcpy(data, m_buffer.constData() + m_pos, size_t(n));
        m_pos += n;
        if (m_pos > PieceBytes) {
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void produce()
    {
        QString piece;
        if (!m_pieces.next(piece)) {
            m_done = true;
            return;
        }
        if (std::exchange(m_first, false))
            DeclareUtf8(piece);
        if (!m_prescan.pass(piece)) {
            refuse(m_prescan.why());
            return;
        }
        m_buffer += piece.toUtf8();
        // The reader stops where a plain text starts, in this piece, and is
        // handed the piece whole so that it tells what it met there.
        if (m_prescan.strayBeforeElement())
            m_done = true;
        // The window that reads stays painted.
        m_paint();
    }
    void refuse(const QString &why)
    {
        if (m_refusal.isEmpty())
            m_refusal = why;
        m_done = true;
        m_buffer.clear();
        m_pos = 0;
    }

    TextPieces &m_pieces;
    Prescan m_prescan;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_done = false;
    bool m_first = true;
    QString m_refusal;
    PaintNowAndThen m_paint;
};

// Names repeat from element to element: each distinct one is kept once and
// shared (up to a few thousand of them).
class Names {
public:
    QString get(QStringView name)
    {
        const auto it = m_names.find(name);
        if (it != m_names.end())
            return *it;
        QString s = name.toString();
        if (m_names.size() < 4096)
            m_names.insert(s);
        return s;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView v) const { return qHash(v); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };
    std::unordered_set<QString, Hash, Equal> m_names;
};

} // namespace

// ---- parsing -----------------------------------------------------------------

struct XmlBuilder {
    static std::unique_ptr<XmlNode> Build(ByteSource &source, XmlParseError &error)
    {
        auto fail = [&error](int code, const QString &reason, qint64 line, qint64 column) {
            error = XmlParseError{code, reason, line, column};
            return nullptr;
        };
        TextPieces pieces(source);
        if (source.failed())
            return fail(ParseErrorCode::NotFound, source.errorString(), 0, 0);

        auto document = std::make_unique<XmlNode>(QStringLiteral("#document"), nullptr, nullptr);
        document->m_ownedStore = std::make_unique<XmlStore>();
        XmlStore &store = *document->m_ownedStore;
        document->m_store = &store;
        QString &all = store.text;
        Names names;

        TextDevice device(pieces);
        QXmlStreamReader reader(&device);
        std::vector<XmlNode *> open{document.get()};
        bool sawElement = false;
        qint64 elements = 0;
        QString over;
        while (!reader.atEnd() && over.isEmpty()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                const QXmlStreamAttributes attributes = reader.attributes();
                if (++elements > readlimits::MaxXmlElements)
                    over = QStringLiteral("The document has more than %1 elements.").arg(readlimits::MaxXmlElements);
                else if (qint64(open.size()) > readlimits::MaxXmlDepth)
                    over = QStringLiteral("The elements nest more than %1 levels deep.").arg(readlimits::MaxXmlDepth);
                else if (attributes.size() > readlimits::MaxXmlAttributesPerElement)
                    over = QStringLiteral("An element has more than %1 attributes.")
                               .arg(readlimits::MaxXmlAttributesPerElement);
                else if (qint64(store.attributes.size()) + attributes.size() > readlimits::MaxXmlAttributes)
                    over = QStringLiteral("The document has more than %1 attributes.").arg(readlimits::MaxXmlAttributes);
                if (!over.isEmpty())
                    break;
                XmlNode *parent = open.back();
                XmlNode &node = store.nodes.emplace_back(names.get(reader.name()), parent, &store);
                node.m_firstAttribute = quint32(store.attributes.size());
                for (const QXmlStreamAttribute &a : attributes)
                    store.attributes.emplace_back(names.get(a.qualifiedName()), a.value().toString());
                node.m_attributeCount = quint32(store.attributes.size()) - node.m_firstAttribute;
                node.m_textBegin = node.m_textEnd = all.size();
                parent->m_children.push_back(&node);
                open.push_back(&node);
                sawElement = true;
                break;
            }
            case QXmlStreamReader::EndElement:
                open.back()->m_textEnd = all.size();
                open.pop_back();
                break;
            case QXmlStreamReader::Characters:
                if (open.size() > 1)
                    all.append(reader.text());
                break;
            default:
                break;
            }
        }
        if (!over.isEmpty())
            return fail(ParseErrorCode::OverLimit, over, reader.lineNumber(), reader.columnNumber());
        if (!device.refusal().isEmpty())
            return fail(ParseErrorCode::OverLimit, device.refusal(), device.prescan().line(), device.prescan().column());
        if (source.failed())
            return fail(ParseErrorCode::NotFound, source.errorString(), 0, 0);
        if (reader.hasError() || !sawElement) {
            return fail(ParseErrorCode::NotWellFormed,
                        reader.hasError() ? reader.errorString() : QStringLiteral("The document has no element."),
                        reader.lineNumber(), reader.columnNumber());
        }
        all.squeeze();
        return document;
    }
};

// ---- document ----------------------------------------------------------------

XmlDocument::XmlDocument(QObject *parent) : QObject(parent) {}

XmlDocument::~XmlDocument()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

bool XmlDocument::IsWebAddress(const QString &source)
{
    const QUrl url(source.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void XmlDocument::setReadyState(int state)
{
    if (m_readyState == state)
        return;
    m_readyState = state;
    emit readyStateChanged(state);
}

void XmlDocument::fail(int code, const QString &reason)
{
    m_document.reset();
    m_error = XmlParseError{code, reason, 0, 0};
    setReadyState(ReadyState::Complete);
}

void XmlDocument::failTooLarge()
{
    fail(ParseErrorCode::TooLarge, QStringLiteral("The document is larger than %1 MB.")
                                       .arg(MaxDocumentBytes / (1024 * 1024)));
}

void XmlDocument::parse(const QByteArray &bytes)
{
    m_error = XmlParseError{};
    if (bytes.size() > MaxDocumentBytes) {
        failTooLarge();
        return;
    }
    if (bytes.isEmpty()) {
        fail(ParseErrorCode::Empty, QStringLiteral("The document is empty."));
        return;
    }
    ByteSource source{QByteArrayView(bytes)};
    m_document = XmlBuilder::Build(source, m_error);
    setReadyState(ReadyState::Complete);
}

void XmlDocument::parseFile(QFile &file)
{
    // A file is read in pieces (twice: once to tell its encoding), so its
    // bytes are never all in memory beside the tree.
    m_error = XmlParseError{};
    if (file.size() == 0) {
        fail(ParseErrorCode::Empty, QStringLiteral("The document is empty."));
        return;
    }
    ByteSource source{file};
    m_document = XmlBuilder::Build(source, m_error);
    // A file that grew past the cap meanwhile is refused whatever was read.
    if (source.bytesRead() > MaxDocumentBytes) {
        failTooLarge();
        return;
    }
    setReadyState(ReadyState::Complete);
}

void XmlDocument::loadXml(const QByteArray &data)
{
    abort();
    m_document.reset();
    setReadyState(ReadyState::Loading);
    parse(data);
}

bool XmlDocument::load(const QString &source)
{
    abort();
    m_document.reset();
    m_error = XmlParseError{};
    m_readyState = ReadyState::Uninitialized;
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        return false;

    if (IsWebAddress(trimmed)) {
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        QNetworkRequest request{QUrl(trimmed)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        if (!m_async)
            request.setTransferTimeout(60000);   // nobody waits on a synchronous load for ever
        setReadyState(ReadyState::Loading);
        m_reply = m_network->get(request);
        // Qt's network thread reads ahead of this one into the reply's own
        // buffer: bounded, it waits for each piece to be taken here, so no
        // more than the cap and a piece are ever held.
        m_reply->setReadBufferSize(PieceBytes);
        m_received.clear();
        connect(m_reply, &QNetworkReply::finished, this, &XmlDocument::onReplyFinished);
        // A server may send without end: stop once what was taken passes the
        // cap, or at once when the headers announce more than the cap (a
        // slow sender would otherwise be waited for until the time-out).
        auto refuseWhenTooLarge = [this](qint64 bytes) {
            if (m_reply && bytes > MaxDocumentBytes) {
                QNetworkReply *reply = m_reply;
                m_reply = nullptr;
                reply->disconnect(this);
                reply->abort();
                reply->deleteLater();
                m_received = QByteArray();
                failTooLarge();
            }
        };
        connect(m_reply, &QIODevice::readyRead, this, [this, refuseWhenTooLarge] {
            if (!m_reply)
                return;
            m_received += m_reply->readAll();
            refuseWhenTooLarge(m_received.size());
        });
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this, refuseWhenTooLarge] {
            if (!m_reply)
                return;
            bool known = false;
            const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known)
                refuseWhenTooLarge(declared);
        });
        if (!m_async)
            waitForComplete(-1);
        return true;
    }

    QString path = trimmed;
    const QUrl url(trimmed);
    if (url.isValid() && url.scheme().size() > 1) {   // one letter is a drive, not a scheme
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            return false;
        path = url.toLocalFile();
    }
    setReadyState(ReadyState::Loading);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(ParseErrorCode::NotFound, file.errorString());
        return true;
    }
    if (file.size() > MaxDocumentBytes) {   // refused before a byte is read
        failTooLarge();
        return true;
    }
    // A pipe or device is read whole (up to the cap) and parsed from memory.
    if (file.isSequential())
        parse(file.read(MaxDocumentBytes + 1));
    else
        parseFile(file);
    return true;
}

void XmlDocument::onReplyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    m_received += reply->readAll();
    QByteArray received = std::exchange(m_received, QByteArray());
    if (reply->error() != QNetworkReply::NoError) {
        const int code = reply->error() == QNetworkReply::OperationCanceledError
                             ? ParseErrorCode::Aborted : ParseErrorCode::NetworkError;
        fail(code, reply->errorString());
        return;
    }
    parse(received);
}

void XmlDocument::abort()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_received = QByteArray();
    fail(ParseErrorCode::Aborted, QStringLiteral("The load was stopped."));
}

bool XmlDocument::waitForComplete(double timeoutSeconds)
{
    if (m_readyState == ReadyState::Complete)
        return true;
    if (m_readyState == ReadyState::Uninitialized)
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &XmlDocument::readyStateChanged, &loop, [&loop](int state) {
        if (state == ReadyState::Complete)
            loop.quit();
    });
    if (timeoutSeconds >= 0)
        timer.start(int(timeoutSeconds * 1000.0));
    loop.exec();
    return m_readyState == ReadyState::Complete;
}

const XmlNode *XmlDocument::documentElement() const
{
    return m_document ? m_document->child(0) : nullptr;
}

std::vector<const XmlNode *> XmlDocument::selectNodes(const QString &path) const
{
    if (!m_document)
        return {};
    return m_document->selectNodes(path);
}

const XmlNode *XmlDocument::selectSingleNode(const QString &path) const
{
    const auto nodes = selectNodes(path);
    return nodes.empty() ? nullptr : nodes.front();
}

// ---- on-line state -------------------------------------------------------------

namespace {
std::optional<bool> g_connectedOverride;
}

void SetInternetConnectedOverride(std::optional<bool> connected)
{
    g_connectedOverride = connected;
}

bool InternetConnected()
{
    if (g_connectedOverride)
        return *g_connectedOverride;
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend()) {
        if (QNetworkInformation *info = QNetworkInformation::instance()) {
            switch (info->reachability()) {
            case QNetworkInformation::Reachability::Online:
                return true;
            case QNetworkInformation::Reachability::Disconnected:
                return false;
            default:
                break;   // unknown or local only: look at the interfaces
            }
        }
    }
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries())
            if (!entry.ip().isLoopback() && !entry.ip().isLinkLocal() && !entry.ip().isNull())
                return true;
    }
    return false;
}

} // namespace xml
