/*
 * Encodes and decodes the messages of a length-framed client/server protocol: SQL requests,
 * tabular answers, and a handshake of challenge, auth and accept messages whose proofs are HMACs
 * of a key over both nonces. Every payload starts with the same 5-byte header, a 32-bit magic and
 * a kind byte, which payload_kind reads so a receiver can pick the decoder. Decoders refuse short,
 * oversized or trailing input. dbo_frame adds a 4-byte big-endian length to a payload, and
 * DboFrameReader splits a byte stream back into payloads.
 */
#include "dataaccess/dbo_protocol.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

QDataStream &prepared(QDataStream &s)
{
    // Fixing the stream version keeps the encoding of strings and byte arrays the same on both
    // ends.
    s.setVersion(QDataStream::Qt_6_0);
    return s;
}

void write_header(QDataStream &s, char kind)
{
    // QDataStream writes big-endian by default, so the header is the magic's 4 bytes then the kind
    // byte, the same layout payload_kind reads without a stream.
    s << DBO_MAGIC << quint8(kind);
}

bool read_header(QDataStream &s, char kind)
{
    quint32 magic = 0;
    quint8 k = 0;
    s >> magic >> k;
    // A truncated payload sets the stream status, so a 3-byte input fails here whatever the magic
    // comparison would give.
    return s.status() == QDataStream::Ok && magic == DBO_MAGIC && k == quint8(kind);
}

// Lists are written by hand so that a lying element count is caught before anything is reserved:
// every element takes at least 4 bytes, so a count larger than the bytes left is malformed.
void write_list(QDataStream &s, const QStringList &list)
{
    s << quint32(list.size());
    for (const QString &v : list)
        s << v;
}

bool read_list(QDataStream &s, QStringList *list)
{
    quint32 n = 0;
    s >> n;
    // With 12 bytes left after the count, n may be at most 3; a count of 4, or of 4 billion,
    // returns false before reserve runs.
    if (s.status() != QDataStream::Ok || n > quint64(s.device()->bytesAvailable()) / 4)
        return false;
    // The list is cleared only after the count passes; on a failing element it keeps the strings
    // read so far, so callers decode into a local list.
    list->clear();
    list->reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        QString v;
        s >> v;
        if (s.status() != QDataStream::Ok)
            return false;
        list->append(v);
    }
    return true;
}

bool finished(const QDataStream &s)
{
    // atEnd rejects trailing bytes, so a valid message followed by extra data is refused as a
    // whole.
    return s.status() == QDataStream::Ok && s.atEnd();
}

QByteArray encode_bytes(char kind, std::initializer_list<QByteArray> parts)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    prepared(s);
    write_header(s, kind);
    for (const QByteArray &p : parts)
        s << p;
    return out;
}

bool decode_bytes(const QByteArray &in, char kind, std::initializer_list<QByteArray *> parts)
{
    QDataStream s(in);
    prepared(s);
    if (!read_header(s, kind))
        return false;
    for (QByteArray *p : parts) {
        // Handshake fields are small; QDataStream reads a lying length in chunks, so this is safe.
        s >> *p;
        // Each field is capped at 1024 bytes; on failure the outputs already read keep their
        // values, so callers must test the result before using them.
        if (s.status() != QDataStream::Ok || p->size() > 1024)
            return false;
    }
    return finished(s);
}

} // namespace

QByteArray encode_request(const DboRequest &r)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    prepared(s);
    write_header(s, 'Q');
    // The write order here must match the read order in decode_request; PacketSize goes as a fixed
    // 32-bit signed value.
    s << r.FunctionCode;
    write_list(s, r.SQL);
    s << qint32(r.PacketSize) << r.PacketFile;
    return out;
}

bool decode_request(const QByteArray &in, DboRequest *r)
{
    QDataStream s(in);
    prepared(s);
    if (!read_header(s, 'Q'))
        return false;
    DboRequest d;
    qint32 packet = 0;
    s >> d.FunctionCode;
    if (s.status() != QDataStream::Ok || !read_list(s, &d.SQL))
        return false;
    s >> packet >> d.PacketFile;
    if (!finished(s))
        return false;
    // Nothing reaches *r until the whole message decoded and the stream ended, so on false the
    // caller's request is unchanged.
    d.PacketSize = packet;
    *r = std::move(d);
    return true;
}

QByteArray encode_answer(const DboAnswer &a)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    prepared(s);
    write_header(s, 'R');
    s << qint32(a.Status) << quint32(a.Records.size());
    for (const QStringList &rec : a.Records)
        write_list(s, rec);
    return out;
}

bool decode_answer(const QByteArray &in, DboAnswer *a)
{
    QDataStream s(in);
    prepared(s);
    if (!read_header(s, 'R'))
        return false;
    DboAnswer d;
    qint32 status = 0;
    quint32 n = 0;
    s >> status >> n;
    // Every record carries at least its own 4-byte count, so the same bound applies: 40 bytes
    // after the count allow at most 10 records.
    if (s.status() != QDataStream::Ok || n > quint64(s.device()->bytesAvailable()) / 4)
        return false;
    d.Status = status;
    d.Records.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        QStringList rec;
        if (!read_list(s, &rec))
            return false;
        d.Records.append(std::move(rec));
    }
    if (!finished(s))
        return false;
    *a = std::move(d);
    return true;
}

QByteArray encode_challenge(const QByteArray &serverNonce)
{
    return encode_bytes('C', {serverNonce});
}

bool decode_challenge(const QByteArray &in, QByteArray *serverNonce)
{
    // The nonce must also have exactly DBO_NONCE_SIZE bytes; on a size mismatch this returns false
    // although *serverNonce already holds the bytes.
    return decode_bytes(in, 'C', {serverNonce}) && serverNonce->size() == DBO_NONCE_SIZE;
}

QByteArray encode_auth(const QByteArray &clientNonce, const QByteArray &proof)
{
    return encode_bytes('A', {clientNonce, proof});
}

bool decode_auth(const QByteArray &in, QByteArray *clientNonce, QByteArray *proof)
{
    // Only the client nonce is size-checked; the proof is bounded by the 1024-byte cap alone.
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
    // Fewer than 5 bytes or a wrong big-endian magic give 0; otherwise byte 4 is the kind, such as
    // 'Q', 'R', 'C', 'A' or 'K'.
    if (payload.size() < 5 || qFromBigEndian<quint32>(payload.constData()) != DBO_MAGIC)
        return 0;
    return payload.at(4);
}

QByteArray dbo_proof(const QByteArray &key, const char *role, const QByteArray &serverNonce,
                     const QByteArray &clientNonce)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData(role, qstrlen(role));
    // The zero byte ends the role text, so with fixed-size nonces after it, role and nonce bytes
    // cannot shift into each other and different roles give different MAC inputs.
    mac.addData("\0", 1);
    mac.addData(serverNonce);
    mac.addData(clientNonce);
    return mac.result();
}

bool dbo_proof_matches(const QByteArray &expected, const QByteArray &given)
{
    // An empty expected proof never matches, not even an empty given one.
    if (expected.size() != given.size() || expected.isEmpty())
        return false;
    unsigned char diff = 0;
    // Every byte is compared without an early exit, so the running time depends on the length and
    // not on where the first difference lies.
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected.at(i) ^ given.at(i));
    return diff == 0;
}

QByteArray dbo_random_bytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    QRandomGenerator *g = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        out[i] = char(g->bounded(256));
    return out;
}

QByteArray dbo_frame(const QByteArray &payload)
{
    QByteArray out(4, Qt::Uninitialized);
    // A 5-byte payload becomes 00 00 00 05 followed by the payload, 9 bytes in all.
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    out.append(payload);
    return out;
}

bool DboFrameReader::next(QByteArray *payload)
{
    // Fewer than 4 buffered bytes means the length is not known yet: false without failing, so the
    // caller waits for more data.
    if (m_failed || m_buffer.size() < 4)
        return false;
    const quint32 len = qFromBigEndian<quint32>(m_buffer.constData());
    // A declared length above m_max latches m_failed, and every later call returns false at the
    // first check whatever arrives.
    if (len > m_max) {
        m_failed = true;
        return false;
    }
    // quint64 keeps 4 + len from wrapping; when the body is still partial the buffer is left
    // untouched for the next call.
    if (quint64(m_buffer.size()) < 4 + quint64(len))
        return false;
    *payload = m_buffer.mid(4, len);
    // Only this frame is removed, so further complete frames stay buffered and the caller loops on
    // next until it returns false.
    m_buffer.remove(0, 4 + len);
    return true;
}

quint16 port_from_port_text(const QString &portText)
{
    // At most the first 4 characters count, so the value stays below 10000 and always fits
    // quint16.
    const QString head = portText.left(4);
    int value = 0;
    int digits = 0;
    for (QChar c : head) {
        // QChar::isDigit also accepts non-ASCII decimal digits, all with code points above '9', so
        // only '0' to '9' are taken.
        if (!c.isDigit() || c.unicode() > '9')
            break;
        value = value * 10 + (c.unicode() - '0');
        ++digits;
    }
    // Reading stops at the first other character: "8080" gives 8080, "80a1" gives 80, and an empty
    // text or one starting with a letter gives 0.
    return digits ? quint16(value) : 0;
}
