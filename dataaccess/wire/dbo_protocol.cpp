/*
 * Encodes and decodes the protocol's payloads, cuts a byte stream into length-prefixed frames, and
 * seals frames after the handshake. Writer and Reader are the hand-written codec behind the
 * encode_ and decode_ functions. DboAnswerReader and DboAnswerWriter work on the same record
 * layout where it lies; the writer patches its record count in at byte 9 and can turn its bytes
 * into a 'P' part. DboSealer derives a per-direction key with the handshake HMAC and numbers
 * frames with a counter, so both ends must seal and open frames in the same order. DboFrameReader
 * buffers incoming bytes and hands out whole payloads, and stays failed after a length over its
 * limit.
 */
#include "dataaccess/wire/dbo_protocol.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/ini_file.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QtEndian>

#include <cstring>

#include <sodium.h>

namespace {

// One length-prefixed string of a payload at p, its bytes left in place: a length of all ones is a null
// string. Moves p past it; false (p unmoved) when it runs past end.
bool take_string(const char *&p, const char *end, QByteArrayView *utf8, bool *isNull)
{
    // Fewer than four bytes cannot hold the length, so the string is cut off.
    if (end - p < 4)
        return false;
    const quint32 n = qFromBigEndian<quint32>(p);
    if (n == 0xffffffffu) {
        p += 4;
        *isNull = true;
        *utf8 = QByteArrayView();
        return true;
    }
    // The comparison is done in 64 bits, so a length near 4 GiB cannot wrap the pointer sum; with
    // 10 bytes left after the length, n = 11 fails.
    if (n > quint64(end - p - 4))
        return false;
    *isNull = false;
    *utf8 = QByteArrayView(p + 4, qsizetype(n));
    p += 4 + n;
    return true;
}

// The payload codec: big-endian 32-bit integers, strings as UTF-8 with a 32-bit byte length
// (0xFFFFFFFF for a null string), byte arrays likewise. Written by hand: large answers are mostly
// short strings, and this is several times faster than QDataStream's UTF-16.
class Writer
{
public:
    // Every payload starts with the magic and the kind byte (5 bytes) before any field.
    explicit Writer(char kind, qsizetype reserve = 64)
    {
        m_out.reserve(reserve);
        u32(DBO_MAGIC);
        m_out.append(kind);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToBigEndian<quint32>(v, b);
        m_out.append(b, 4);
    }
    void str(const QString &v)
    {
        if (v.isNull()) {
            u32(0xffffffffu);
            return;
        }
        // Reserve room for the worst case, write the UTF-8 in place, then fix length and size.
        const qsizetype at = m_out.size();
        // One UTF-16 unit encodes to at most 3 UTF-8 bytes, and a surrogate pair of two units to
        // 4, so size*3 bounds the output; "é" reserves 3 and takes 2, and the resize below trims
        // the field to 4+2.
        m_out.resize(at + 4 + v.size() * 3);
        char *dst = m_out.data() + at + 4;
        // A stateless encoder starts fresh for each string and carries nothing over to the next
        // one.
        QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const qsizetype n = utf8.appendToBuffer(dst, QStringView(v)) - dst;
        // The length is known only after encoding, so it goes into the 4 bytes held back at at.
        qToBigEndian<quint32>(quint32(n), m_out.data() + at);
        m_out.resize(at + 4 + n);
    }
    void bytes(const QByteArray &v)
    {
        // Byte arrays have no null form: an empty array is written as length 0.
        u32(quint32(v.size()));
        m_out.append(v);
    }
    void list(const QStringList &l)
    {
        u32(quint32(l.size()));
        for (const QString &v : l)
            str(v);
    }
    // Moves the buffer out and leaves the writer empty, so it is called once at the end.
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

class Reader
{
public:
    Reader(const QByteArray &in, char kind)
        : m_p(in.constData())
        , m_end(in.constData() + in.size())
    {
        quint32 magic = 0;
        // The header is the magic and then the expected kind byte; a mismatch leaves ok() false,
        // and every decoder checks ok() before reading fields.
        m_ok = u32(&magic) && magic == DBO_MAGIC && m_p < m_end && *m_p == kind;
        ++m_p;
    }
    bool ok() const { return m_ok; }
    // True only when every byte was consumed, so decoders refuse payloads with trailing bytes.
    bool atEnd() const { return m_ok && m_p == m_end; }
    qsizetype left() const { return m_end - m_p; }
    bool u32(quint32 *v)
    {
        // Any failed read clears m_ok, so ok() and atEnd() report the failure afterwards.
        if (m_end - m_p < 4)
            return m_ok = false;
        *v = qFromBigEndian<quint32>(m_p);
        m_p += 4;
        return true;
    }
    bool str(QString *v)
    {
        QByteArrayView utf8;
        bool isNull = false;
        if (!take_string(m_p, m_end, &utf8, &isNull))
            return m_ok = false;
        *v = isNull ? QString() : utf8.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(utf8);
        return true;
    }
    bool bytes(QByteArray *v, quint32 max)
    {
        quint32 n = 0;
        // The length must be within max and within the bytes left before anything is copied.
        if (!u32(&n) || n > max || n > quint64(m_end - m_p))
            return m_ok = false;
        *v = QByteArray(m_p, qsizetype(n));
        m_p += n;
        return true;
    }
    // A lying element count is caught before anything is reserved: every element takes 4 bytes at least.
    bool list(QStringList *l)
    {
        quint32 n = 0;
        // With 40 bytes left, at most 10 elements are possible; a count of 11 fails before the
        // reserve.
        if (!u32(&n) || n > quint64(left()) / 4)
            return m_ok = false;
        l->clear();
        l->reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            QString v;
            if (!str(&v))
                return false;
            l->append(std::move(v));
        }
        return true;
    }

private:
    const char *m_p;
    const char *m_end;
    bool m_ok = true;
};

// Handshake payload: the header and then each part as a length-prefixed byte array.
QByteArray encode_bytes(char kind, std::initializer_list<QByteArray> parts)
{
    Writer w(kind);
    for (const QByteArray &p : parts)
        w.bytes(p);
    return w.take();
}

bool decode_bytes(const QByteArray &in, char kind, std::initializer_list<QByteArray *> parts)
{
    Reader r(in, kind);
    if (!r.ok())
        return false;
    for (QByteArray *p : parts)
        if (!r.bytes(p, 1024)) // handshake fields are small
            return false;
    // Bytes after the last part make the payload malformed.
    return r.atEnd();
}

} // namespace

QByteArray encode_request(const DboRequest &req)
{
    // Field order: function code, SQL list, packet size, packet file, then the optional params and
    // language; decode_request reads them in the same order.
    Writer w('Q');
    w.str(req.FunctionCode);
    w.list(req.SQL);
    // The signed size travels as its 32-bit two's complement and is cast back on decode, so -1
    // goes as 0xFFFFFFFF and returns as -1.
    w.u32(quint32(qint32(req.PacketSize)));
    w.str(req.PacketFile);
    // The values of the marks follow only when there are any, and the language only when it is named, so a
    // request without them is as before.
    if (!req.Params.isEmpty() || !req.Language.isEmpty()) {
        w.u32(quint32(req.Params.size()));
        for (const QStringList &values : req.Params)
            w.list(values);
    }
    // The language comes only after a params count, which is written (possibly 0) whenever a
    // language is present, so the decoder can tell the two apart by position.
    if (!req.Language.isEmpty())
        w.str(req.Language);
    return w.take();
}

bool decode_request(const QByteArray &in, DboRequest *req)
{
    Reader r(in, 'Q');
    // Decoding goes into a local, so *req is untouched on any failure.
    DboRequest d;
    quint32 packet = 0;
    if (!r.ok() || !r.str(&d.FunctionCode) || !r.list(&d.SQL) || !r.u32(&packet) || !r.str(&d.PacketFile))
        return false;
    if (!r.atEnd()) {
        quint32 n = 0;
        // The params count must be 0 or exactly one entry per SQL statement.
        if (!r.u32(&n) || (n != 0 && n != quint32(d.SQL.size())))
            return false;
        d.Params.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            QStringList values;
            if (!r.list(&values))
                return false;
            d.Params.append(std::move(values));
        }
        // After the params there is either the end of the payload or exactly one language string
        // and then the end.
        if (!r.atEnd() && (!r.str(&d.Language) || !r.atEnd()))
            return false;
    }
    d.PacketSize = qint32(packet);
    *req = std::move(d);
    return true;
}

QByteArray encode_answer(const DboAnswer &a)
{
    // A payload already built in wire form is returned as it is; Status and Records are not looked
    // at.
    if (!a.Encoded.isEmpty())
        return a.Encoded;
    // The estimate is 16 bytes for the header, status and count, plus 4 per record and 12 per
    // field, judged by the width of the first record; 100 records of 5 fields reserve 16 + 100*64
    // = 6416 bytes.
    qsizetype estimate = 16;
    if (!a.Records.isEmpty())
        estimate += a.Records.size() * (4 + a.Records.first().size() * 12);
    Writer w('R', estimate);
    w.u32(quint32(qint32(a.Status)));
    w.u32(quint32(a.Records.size()));
    for (const QStringList &rec : a.Records)
        w.list(rec);
    return w.take();
}

namespace {

bool decode_records(Reader &r, int *status, QList<QStringList> *records)
{
    quint32 st = 0, n = 0;
    // Shared by 'R' and 'P': status, record count, then the records; the count is capped at bytes
    // left/4, as in Reader::list.
    if (!r.ok() || !r.u32(&st) || !r.u32(&n) || n > quint64(r.left()) / 4)
        return false;
    *status = qint32(st);
    // Records are appended after any already present, so the reserve adds to the existing size.
    records->reserve(records->size() + n);
    for (quint32 i = 0; i < n; ++i) {
        QStringList rec;
        if (!r.list(&rec))
            return false;
        records->append(std::move(rec));
    }
    return r.atEnd();
}

} // namespace

bool decode_answer(const QByteArray &in, DboAnswer *a)
{
    Reader r(in, 'R');
    DboAnswer d;
    if (!decode_records(r, &d.Status, &d.Records))
        return false;
    *a = std::move(d);
    return true;
}

bool decode_answer_part(const QByteArray &in, QList<QStringList> *records)
{
    Reader r(in, 'P');
    QList<QStringList> got;
    int status = 0;
    // A part must carry the OK status; its records are appended only once the whole part decoded,
    // so *records is unchanged on failure.
    if (!decode_records(r, &status, &got) || status != DBO_STATUS_OK)
        return false;
    records->append(std::move(got));
    return true;
}

DboAnswerReader::DboAnswerReader(const QByteArray &payload)
    : m_p(payload.constData())
    , m_end(payload.constData() + payload.size())
{
    // 13 bytes = 4 magic + 1 kind + 4 status + 4 count; a shorter payload or a wrong magic leaves
    // m_ok false from its initializer.
    if (payload.size() < 13 || qFromBigEndian<quint32>(m_p) != DBO_MAGIC)
        return;
    m_kind = m_p[4];
    m_status = qint32(qFromBigEndian<quint32>(m_p + 5));
    m_records = qFromBigEndian<quint32>(m_p + 9);
    m_p += 13;
    // Every record takes 4 bytes at least: a lying count is caught before anyone reserves for it.
    m_ok = (m_kind == 'R' || m_kind == 'P') && m_records <= quint64(m_end - m_p) / 4;
}

bool DboAnswerReader::nextRecord(quint32 *fieldCount)
{
    // Fields the caller left unread are skipped.
    QByteArrayView skip;
    bool isNull = false;
    while (m_ok && m_fieldsLeft > 0)
        nextField(&skip, &isNull);
    // Reading stops once recordCount records have been begun; any bytes after them show up as
    // atEnd() false.
    if (!m_ok || m_read == m_records)
        return false;
    if (m_end - m_p < 4)
        return m_ok = false;
    const quint32 n = qFromBigEndian<quint32>(m_p);
    m_p += 4;
    // The field count is checked against bytes left/4, as the record count is.
    if (n > quint64(m_end - m_p) / 4)
        return m_ok = false;
    ++m_read;
    m_fieldsLeft = n;
    *fieldCount = n;
    return true;
}

bool DboAnswerReader::nextField(QByteArrayView *utf8, bool *isNull)
{
    // Reading past the record's fields or a cut string fails the whole reader, not only this call.
    if (!m_ok || m_fieldsLeft == 0 || !take_string(m_p, m_end, utf8, isNull))
        return m_ok = false;
    --m_fieldsLeft;
    return true;
}

DboAnswerWriter::DboAnswerWriter(int status, qsizetype reserve)
    : m_status(status)
{
    // The header comes from Writer, so the layout matches; the kind is 'R' unless finishPart
    // changes it.
    Writer w('R', qMax<qsizetype>(reserve, 64));
    w.u32(quint32(qint32(status)));
    w.u32(0); // the record count, filled in by finish()
    m_out = w.take();
}

char *DboAnswerWriter::grow(qsizetype n)
{
    // Room is made in large steps and the bytes are written in place: appending piece by piece costs
    // more than the values themselves in an answer of many small fields.
    const qsizetype at = m_out.size();
    // When room runs short, capacity at least doubles or gets n plus 4096 spare; capacity 64, at
    // 60, n 10 gives max(128, 4166) = 4166.
    if (m_out.capacity() - at < n)
        m_out.reserve(qMax(m_out.capacity() * 2, at + n + 4096));
    m_out.resize(at + n);
    return m_out.data() + at;
}

void DboAnswerWriter::addRecord(int fieldCount)
{
    // The caller must follow with exactly fieldCount fields; nothing here counts them.
    qToBigEndian<quint32>(quint32(fieldCount), grow(4));
    ++m_records;
}

void DboAnswerWriter::addField(const QString &value)
{
    if (value.isNull()) {
        addNullField();
        return;
    }
    const qsizetype at = m_out.size();
    // Same worst-case reserve as Writer::str; the length slot is found again through m_out.data()
    // after encoding because grow may have moved the buffer.
    char *dst = grow(4 + value.size() * 3) + 4;
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype n = utf8.appendToBuffer(dst, QStringView(value)) - dst;
    qToBigEndian<quint32>(quint32(n), m_out.data() + at);
    m_out.resize(at + 4 + n);
}

void DboAnswerWriter::addLatin1Field(const char *text, qsizetype length)
{
    // Only ASCII is written this way, which is valid UTF-8 as it stands.
    char *dst = grow(4 + length);
    // The bytes are copied unchanged, with no conversion.
    qToBigEndian<quint32>(quint32(length), dst);
    if (length > 0)
        memcpy(dst + 4, text, size_t(length));
}

void DboAnswerWriter::addUtf8Field(const QByteArray &utf8)
{
    // UTF-8 bytes are already in wire form and go through the same raw copy.
    addLatin1Field(utf8.constData(), utf8.size());
}

void DboAnswerWriter::addNullField()
{
    qToBigEndian<quint32>(0xffffffffu, grow(4));
}

void DboAnswerWriter::addRawRecords(const char *bytes, qsizetype length, quint32 count)
{
    // Appended without any check; count must equal the number of records in bytes for the header
    // count to match.
    m_out.append(bytes, length);
    m_records += count;
}

QByteArray DboAnswerWriter::finish()
{
    qToBigEndian<quint32>(m_records, m_out.data() + 9); // after magic, kind and status
    // Resets the count for reuse; m_out is moved out and left empty.
    m_records = 0;
    return std::move(m_out);
}

QByteArray DboAnswerWriter::finishPart()
{
    // The capacity is read before finish() moves the buffer away.
    const qsizetype room = m_out.capacity();
    // Byte 4 is the kind: overwriting it with 'P' turns this payload into a part.
    m_out[4] = 'P';
    QByteArray part = finish();
    *this = DboAnswerWriter(m_status, room);
    return part;
}

QByteArray encode_challenge(const QByteArray &serverNonce)
{
    return encode_bytes('C', {serverNonce});
}

bool decode_challenge(const QByteArray &in, QByteArray *serverNonce)
{
    // A challenge is valid only with a nonce of exactly DBO_NONCE_SIZE bytes.
    return decode_bytes(in, 'C', {serverNonce}) && serverNonce->size() == DBO_NONCE_SIZE;
}

QByteArray encode_auth(const QByteArray &clientNonce, const QByteArray &proof)
{
    return encode_bytes('A', {clientNonce, proof});
}

bool decode_auth(const QByteArray &in, QByteArray *clientNonce, QByteArray *proof)
{
    // Only the client nonce's size is checked here; the proof is taken as it came, up to 1024
    // bytes.
    return decode_bytes(in, 'A', {clientNonce, proof}) && clientNonce->size() == DBO_NONCE_SIZE;
}

QByteArray encode_accept(const QByteArray &proof)
{
    return encode_bytes('K', {proof});
}

bool decode_accept(const QByteArray &in, QByteArray *proof)
{
    return decode_bytes(in, 'K', {proof});
}

char payload_kind(const QByteArray &payload)
{
    // At least 5 bytes are needed: the magic and the kind.
    if (payload.size() < 5 || qFromBigEndian<quint32>(payload.constData()) != DBO_MAGIC)
        return 0;
    return payload.at(4);
}

QByteArray dbo_proof(const QByteArray &key, const char *role, const QByteArray &serverNonce,
                     const QByteArray &clientNonce)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    // The role text is followed by a zero byte that marks its end, then the server nonce, then the
    // client nonce; both ends must feed the MAC in this order.
    mac.addData(role, qstrlen(role));
    mac.addData("\0", 1);
    mac.addData(serverNonce);
    mac.addData(clientNonce);
    return mac.result();
}

bool dbo_proof_matches(const QByteArray &expected, const QByteArray &given)
{
    // Sizes are compared first and unequal ones fail at once; an empty expected proof never
    // matches.
    if (expected.size() != given.size() || expected.isEmpty())
        return false;
    unsigned char diff = 0;
    // Every byte difference is ORed in without an early exit, so the time taken does not depend on
    // where the first mismatch lies.
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected.at(i) ^ given.at(i));
    return diff == 0;
}

QByteArray dbo_random_bytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // Each byte comes from the system generator as bounded(256), a value from 0 to 255.
    QRandomGenerator *g = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        out[i] = char(g->bounded(256));
    return out;
}

DboSealer::DboSealer(const QByteArray &key, const char *role, const QByteArray &serverNonce,
                     const QByteArray &clientNonce)
{
    // libsodium must be initialized before its ciphers are used; a failure ends the program.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    // A role such as "c2s" gives the tag "seal-c2s", so each direction's key differs from the
    // other's and from the handshake proofs made with "client" or "server".
    const QByteArray tag = QByteArrayLiteral("seal-") + role;
    m_key = dbo_proof(key, tag.constData(), serverNonce, clientNonce); // 32 bytes, the cipher's key size
}

namespace {

void frame_nonce(unsigned char *nonce, quint64 counter)
{
    // The 24-byte nonce is all zero except the counter, big-endian, in its last 8 bytes; counter 3
    // gives a nonce ending in 00 03.
    std::memset(nonce, 0, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    qToBigEndian<quint64>(counter, nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES - 8);
}

} // namespace

QByteArray DboSealer::seal(const QByteArray &payload)
{
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    // The counter advances with each sealed frame, so the other end must open the frames in the
    // order they were sealed.
    frame_nonce(nonce, m_counter++);
    QByteArray out(payload.size() + Overhead, Qt::Uninitialized);
    unsigned long long n = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char *>(out.data()), &n,
                                               reinterpret_cast<const unsigned char *>(payload.constData()),
                                               quint64(payload.size()), nullptr, 0, nullptr, nonce,
                                               reinterpret_cast<const unsigned char *>(m_key.constData()));
    // n is the payload size plus Overhead.
    out.resize(qsizetype(n));
    return out;
}

bool DboSealer::open(const QByteArray &sealed, QByteArray *payload)
{
    // Anything shorter than the authentication tag cannot be a sealed frame.
    if (sealed.size() < Overhead)
        return false;
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    frame_nonce(nonce, m_counter);
    QByteArray out(sealed.size() - Overhead, Qt::Uninitialized);
    unsigned long long n = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(out.data()), &n, nullptr,
            reinterpret_cast<const unsigned char *>(sealed.constData()), quint64(sealed.size()), nullptr, 0,
            nonce, reinterpret_cast<const unsigned char *>(m_key.constData()))
        != 0)
        return false;
    // The counter advances only after a successful open, so a frame that fails does not move it.
    ++m_counter;
    out.resize(qsizetype(n));
    *payload = std::move(out);
    return true;
}

QByteArray dbo_frame(const QByteArray &payload)
{
    // The 4-byte big-endian length comes first, then the payload.
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    out.append(payload);
    return out;
}

void DboFrameReader::append(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // Consumed bytes are dropped once they are at least half the buffer, which keeps the copying
    // cost of remove spread over many frames.
    if (m_at > 0 && m_at >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    // Room for the whole frame once its length is known, and for no more than it.
    char head[4];
    const qsizetype buffered = bufferedSize();
    // Once the 4-byte length is available, partly buffered and partly new, it is read to size the
    // buffer; with 2 bytes buffered, 2 come from the buffer and 2 from bytes.
    if (buffered + bytes.size() >= 4) {
        for (qsizetype i = 0; i < 4; ++i)
            head[i] = i < buffered ? m_buffer.at(m_at + i) : bytes.at(i - buffered);
        const quint32 len = qFromBigEndian<quint32>(head);
        const qsizetype need = qMax(m_buffer.size() + bytes.size(), m_at + 4 + qsizetype(len));
        // Room is reserved only for lengths within the limit, so a huge claimed length allocates
        // nothing up front.
        if (len <= m_max && need > m_buffer.capacity())
            m_buffer.reserve(need);
    }
    m_buffer.append(bytes);
}

bool DboFrameReader::next(QByteArray *payload)
{
    if (m_failed || bufferedSize() < 4)
        return false;
    const quint32 len = qFromBigEndian<quint32>(m_buffer.constData() + m_at);
    // A length over the limit fails the reader for good; only clear() resets it.
    if (len > m_max) {
        m_failed = true;
        return false;
    }
    if (quint64(bufferedSize()) < 4 + quint64(len))
        return false;
    *payload = m_buffer.mid(m_at + 4, len);
    m_at += 4 + len;
    // When every buffered byte has been taken, the buffer is emptied instead of shifting bytes.
    if (m_at == m_buffer.size()) {
        // The room stays for the next frames, unless a large one made it: that goes with its frame.
        if (m_buffer.capacity() > kKeptRoom)
            m_buffer = QByteArray();
        else
            m_buffer.resize(0);
        m_at = 0;
    }
    return true;
}

quint16 port_from_port_text(const QString &portText, int width)
{
    // Whole texts are trimmed first; otherwise the first width characters are taken untrimmed.
    const QStringView head =
        width == PORT_TEXT_WHOLE ? QStringView(portText).trimmed() : QStringView(portText).left(width);
    quint32 value = 0;
    int digits = 0;
    // Reads the leading digits and stops at the first non-digit: "5001 - x" with width 4 gives
    // 5001, and "50011" gives "5001".
    for (QChar c : head) {
        if (c.unicode() < '0' || c.unicode() > '9')
            break;
        value = value * 10 + (c.unicode() - '0');
        // Checked after each digit, so "70000" read whole gives 0 and the value cannot overflow.
        if (value > 65535)
            return 0;
        ++digits;
    }
    // A text without a leading digit gives 0.
    return digits ? quint16(value) : 0;
}

QString port_text_for_srvport(const QString &srvport)
{
    const QString v = srvport.trimmed();
    if (v.isEmpty() || v == QLatin1String("6666"))
        return QStringLiteral("5001 - ZORevirize");
    if (v == QLatin1String("9999"))
        return QStringLiteral("8001 - ZORevirize");
    return QStringLiteral("60 - ZORevirize");
}

// ---- the connection key in qxclientinfo.ini ----

QByteArray dbo_connection_key(const QString &iniPath)
{
    const QString path =
        iniPath.isEmpty() ? application_folder() + QStringLiteral("qxclientinfo.ini") : iniPath;
    IniFile ini(path);
    const QString value = ini.value(QStringLiteral("SYS"), QStringLiteral("CONNKEY")).trimmed();
    if (!value.isEmpty())
        return value.toUtf8();
    // No key yet: make one and store it, so that this server and the workstations given a copy agree.
    const QString key = QString::fromLatin1(dbo_random_bytes(24).toHex());
    ini.set_value(QStringLiteral("SYS"), QStringLiteral("CONNKEY"), key);
    // A failed save only warns: the key is still returned for this run, but the next call finds no
    // stored value and makes a different one.
    try {
        ini.save();
    } catch (const AppError &e) {
        qWarning("Cannot store the connection key: %s", e.what());
    }
    return key.toUtf8();
}
