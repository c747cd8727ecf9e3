#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Wire format between the client datasets and the request server.
//
// Transport: every message is one frame, a 4-byte big-endian payload length followed by the payload.
// A payload starts with the 4-byte magic DBO_MAGIC and one kind byte, then QDataStream (Qt_6_0) data:
//   'C' challenge  server -> client  32 random bytes (the server's nonce)
//   'A' auth       client -> server  32 random bytes (the client's nonce), HMAC proof of the client
//   'K' accept     server -> client  HMAC proof of the server
//   'Q' request    client -> server  DboRequest
//   'P' part       server -> client  records of an answer that goes on in the next frame
//   'R' answer     server -> client  DboAnswer
// The proofs are HMAC-SHA256 with the shared connection key over a role tag and both nonces, so neither
// side ever sends the key and a recorded proof is useless for another connection. A client that sends
// anything but a correct proof as its first frame is disconnected and can run nothing.
//
// Every frame after the handshake is sealed (DboSealer): XChaCha20-Poly1305 with a key per session and
// direction, derived from the connection key and both nonces, and a nonce that counts the frames. A relay
// can neither read a sealed frame nor change, replay, drop or reorder one unnoticed: the receiver closes
// the connection at the first frame that does not open.
//
// An answer is one 'R' frame, or for a large result some 'P' frames and then the closing 'R': the server
// sends the rows as it fetches them, in frames of about DBO_ANSWER_PART_BYTES, so the client reads one
// frame while the server fetches the next. A part has the layout of an answer (status 200, a record
// count, the records); the answer's records are those of its parts and then those of the closing frame,
// in order. A closing frame with a failure status voids the parts before it: the request failed as a
// whole (a query error after some rows, the answer over the server's limit).
//
// Values travel as text, one field per column:
//   - SQL NULL is a null QString; the empty text is an empty, non-null QString.
//   - integers and decimals in the C locale ("-12", "1234.50"); doubles as the shortest text that reads
//     back to the same double (QString::number(v, 'g', QLocale::FloatingPointShortest));
//   - booleans "1" / "0";
//   - DATE "yyyy-MM-dd", TIMESTAMP "yyyy-MM-dd HH:mm:ss.zzz", TIME "HH:mm:ss";
//   - binary blobs in base64; text (memo) blobs and strings as they are.
//
// "MetaSql" answers start with a record of column descriptions "name;type;size". The type is one of
// ftsmallint, ftinteger, ftword, ftboolean, ftfloat, ftcurrency, ftbcd, ftdate, fttime, ftdatetime,
// ftbytes, ftvarbytes, ftautoinc, ftblob, ftmemo, ftgraphic, ftfmtmemo, fttypedbinary or ftString.
// The size is the width in characters for ftString columns, the number of decimals for ftbcd columns
// and 0 for the others.
//
// Function codes served: MetaSql, ExecSql, ExecCacheSQL, GETDBTABLES, NextPacket, KillPacket (trimmed,
// any case); another code is answered with status 404 and "Unknown function code: <code>".
//   MetaSql      SQL = the query lines (joined by "\n"). Answer: descriptions record, one record per row.
//   ExecSql      SQL = one statement (lines joined by "\n"). Answer: no records.
//   ExecCacheSQL SQL = the statements, one per list entry (an entry may hold line breaks), run in order
//                in one transaction. Answer: no records. A statement that ends with DBO_KEYED_ROW_MARK
//                (the update or delete of a row as a client read it, or the insert of a row whose key
//                must still be free) must touch a row and find its key free: when it touches none or the
//                key is taken, the whole request is rolled back and answered with DBO_STATUS_ROW_CHANGED
//                (ExecSql's that touches none too); when it changes more than one row (ExecSql's too), with
//                DBO_STATUS_UPDATE_FAILED. A request whose statements hold more characters together than
//                the server reads in one (SRVMAXREQUESTCHARS; MetaSql's and ExecSql's too) is refused. A
//                request of more statements than the server takes in one save (SRVMAXSAVESTATEMENTS) is
//                refused with DBO_STATUS_UPDATE_FAILED, nothing of it run.
//                A request that lost an update conflict or a deadlock to a concurrent one is rolled back
//                and run again by the server, a few times, before it reports the failure; one that
//                waited out the lock time-out for a row is refused at once with a message that says so.
//   GETDBTABLES  no SQL. Answer: one record holding the names of the database's tables.
// Large answers come in packets:
//   MetaSql with PacketSize n > 0 answers the descriptions and the first n rows; when more rows remain it
//     ends with the record {"_dbODataPacket", file name, rows known, rows sent so far, file size in bytes}.
//     That answer leaves as soon as one row past the first n is known, and the server goes on fetching
//     the rest into the packet file meanwhile: "rows known" and the size are what the file held then
//     (the whole count once the fetch has ended).
//     A PacketFile in a MetaSql request names this client's earlier packet file, which is deleted first
//     (a fetch still filling it stops).
//   NextPacket   PacketFile = that file name, PacketSize = n (SQL is not looked at). The server keeps
//     count of the rows of each packet file it has sent. Answer: the next up to n rows (no descriptions
//     record), ending with the marker record again, with the new count of rows sent, while rows remain
//     after them; it waits for rows the server is still fetching. A fetch that failed after the first
//     page gives status 400 with its message once its missing rows are asked for. The file stays until
//     KillPacket or until a MetaSql request names it.
//   KillPacket   PacketFile = that file name. Deletes it; status 200 also when it is gone already.
//   A packet file name that is not a plain "_dbO....dbt" name of this server run gives status 400.
//
// Status codes: 200 success; 400 failed query; 409 a keyed row changed meanwhile; 500 failed statement;
// 501 no transaction; 510 failed commit. Failures of the connection itself are reported by
// TdbOClientConnection::request() with:
//   DBO_STATUS_CONNECT_FAILED (10061)  no server could be reached at Server:Port (refused, unknown host,
//                                      unreachable, connect time-out); the record holds the socket text
//   DBO_STATUS_KEY_REFUSED    (10013)  the server did not accept our connection key, or it failed to
//                                      prove it knows the key
//   DBO_STATUS_CONNECTION_LOST(10054)  the connection broke or sent a malformed frame mid-request
//   DBO_STATUS_TIMEOUT        (10060)  no answer within the connection's time-out
//   DBO_STATUS_BUSY           (10036)  a request made while another waits waits its turn; only one nested
//                                      deeper than the client allows (a runaway timer) is refused with it
// In every failure answer the single record holds one field: the message.

inline constexpr quint32 DBO_MAGIC = 0x64624f31; // "dbO1"

inline constexpr int DBO_STATUS_OK = 200;
inline constexpr int DBO_STATUS_QUERY_FAILED = 400;
inline constexpr int DBO_STATUS_UPDATE_FAILED = 500;
inline constexpr int DBO_STATUS_NO_TRANSACTION = 501;
inline constexpr int DBO_STATUS_COMMIT_FAILED = 510;
// A keyed statement of an ExecCacheSQL request found its row no longer as it was read (another
// workstation changed or deleted it meanwhile): nothing of the request was stored.
inline constexpr int DBO_STATUS_ROW_CHANGED = 409;
inline constexpr int DBO_STATUS_CONNECT_FAILED = 10061;
inline constexpr int DBO_STATUS_KEY_REFUSED = 10013;
inline constexpr int DBO_STATUS_CONNECTION_LOST = 10054;
inline constexpr int DBO_STATUS_TIMEOUT = 10060;
inline constexpr int DBO_STATUS_BUSY = 10036;

// Largest frame the server accepts from a client; larger ones close that connection.
inline constexpr quint32 DBO_MAX_REQUEST_FRAME = 16u * 1024u * 1024u;
// The handshake frames have a fixed size; before the key is proven the server reads no more than that.
inline constexpr quint32 DBO_MAX_HANDSHAKE_FRAME = 5 + 2 * (4 + 32);
// Largest answer frame a client accepts (a whole 100,000-row result must fit).
inline constexpr quint32 DBO_MAX_ANSWER_FRAME = 1024u * 1024u * 1024u;
// An answer's rows leave in a part once the part holds this many bytes.
inline constexpr qsizetype DBO_ANSWER_PART_BYTES = 128 * 1024;

inline constexpr int DBO_NONCE_SIZE = 32;

// Ends the text of a statement that must touch a row (see ExecCacheSQL); a comment to the database.
inline const QString DBO_KEYED_ROW_MARK = QStringLiteral(" /*keyed row*/");

// The record that ends a packet answer: marker, file name, total rows, rows sent, buffer size.
inline const QString DBO_PACKET_MARKER = QStringLiteral("_dbODataPacket");

struct DboRequest
{
    QString FunctionCode;
    QStringList SQL;
    int PacketSize = 0;
    QString PacketFile;
    // For an "ExecCacheSQL" request: the values of the '?' marks of SQL[i] as texts (a null QString is
    // NULL), empty for a statement without marks. Either empty or one entry per statement.
    QList<QStringList> Params;
    // The language of the client's session ("E" English, any other code Chinese): the server's own texts
    // in the answer follow it. Empty: English.
    QString Language;
};

struct DboAnswer
{
    int Status = 0;
    QList<QStringList> Records; // a null QString field = SQL NULL
    // Set by a server object that wrote a large answer straight into wire form (DboAnswerWriter): the
    // whole payload, which encode_answer then returns as it is; Records is not used.
    QByteArray Encoded;

    static DboAnswer failure(int status, const QString &message)
    {
        DboAnswer a;
        a.Status = status;
        a.Records.append(QStringList{message});
        return a;
    }
    // The message of a failure answer (its first field), empty for success.
    QString message() const
    {
        return Records.isEmpty() || Records.first().isEmpty() ? QString() : Records.first().first();
    }
};

// Payloads (without the length prefix). decode_* return false on anything malformed, never crash.
QByteArray encode_request(const DboRequest &);
bool decode_request(const QByteArray &, DboRequest *);
QByteArray encode_answer(const DboAnswer &);
bool decode_answer(const QByteArray &, DboAnswer *);
// The records of a 'P' part, appended to *records.
bool decode_answer_part(const QByteArray &, QList<QStringList> *records);

// Reads the records of an answer or part payload where they lie, field by field, so a client can turn
// them into values of its own without making a QStringList of each record first.
class DboAnswerReader
{
public:
    explicit DboAnswerReader(const QByteArray &payload); // 'R' or 'P'
    bool ok() const { return m_ok; }                     // false once anything was malformed
    char kind() const { return m_kind; }
    int status() const { return m_status; }
    quint32 recordCount() const { return m_records; }
    // The next record's field count; false at the end or when malformed (then ok() is false too).
    bool nextRecord(quint32 *fieldCount);
    // The next field of the record: its UTF-8 bytes, or null (SQL NULL) with *isNull set.
    bool nextField(QByteArrayView *utf8, bool *isNull);
    // Every record read, and nothing after them.
    bool atEnd() const { return m_ok && m_read == m_records && m_fieldsLeft == 0 && m_p == m_end; }

private:
    const char *m_p = nullptr;
    const char *m_end = nullptr;
    bool m_ok = false;
    char m_kind = 0;
    int m_status = 0;
    quint32 m_records = 0;
    quint32 m_read = 0;
    quint32 m_fieldsLeft = 0;
};

// Builds an answer payload record by record, so a large result never exists as records first.
class DboAnswerWriter
{
public:
    explicit DboAnswerWriter(int status, qsizetype reserve = 0);
    void addRecord(int fieldCount);      // followed by exactly fieldCount fields
    void addField(const QString &value); // a null QString is SQL NULL
    void addLatin1Field(const char *text, qsizetype length);
    void addUtf8Field(const QByteArray &utf8);
    void addNullField();
    // Records already in wire form, as the calls above write them (a slice of another writer's data).
    void addRawRecords(const char *bytes, qsizetype length, quint32 count);
    qsizetype size() const { return m_out.size(); }
    const char *data() const { return m_out.constData(); }
    quint32 recordCount() const { return m_records; }
    QByteArray finish(); // the payload; the writer is empty afterwards
    // The records so far as a 'P' part of a longer answer; the writer starts over, empty, keeping its
    // status and room for as much again.
    QByteArray finishPart();

private:
    char *grow(qsizetype n); // n more bytes at the end, to be written by the caller

    QByteArray m_out;
    quint32 m_records = 0;
    int m_status = 0;
};

// Handshake payloads.
QByteArray encode_challenge(const QByteArray &serverNonce);
bool decode_challenge(const QByteArray &, QByteArray *serverNonce);
QByteArray encode_auth(const QByteArray &clientNonce, const QByteArray &proof);
bool decode_auth(const QByteArray &, QByteArray *clientNonce, QByteArray *proof);
QByteArray encode_accept(const QByteArray &proof);
bool decode_accept(const QByteArray &, QByteArray *proof);

// The payload kind byte ('C', 'A', 'K', 'Q', 'P', 'R'), or 0 when the payload has no valid header.
char payload_kind(const QByteArray &payload);

// HMAC-SHA256 proofs of the handshake; role is "client" or "server".
QByteArray dbo_proof(const QByteArray &key, const char *role, const QByteArray &serverNonce,
                     const QByteArray &clientNonce);
bool dbo_proof_matches(const QByteArray &expected, const QByteArray &given); // constant time
QByteArray dbo_random_bytes(int count);

// Seals and opens the frames of one direction of one session. Both ends make the same two sealers from
// the connection key and the handshake nonces; role "c2s" seals requests, "s2c" answers.
class DboSealer
{
public:
    static constexpr int Overhead = 16; // bytes a sealed payload is longer than the plain one

    DboSealer(const QByteArray &key, const char *role, const QByteArray &serverNonce,
              const QByteArray &clientNonce);
    QByteArray seal(const QByteArray &payload);
    // False when the frame was not sealed by the other end with this session's key as the next frame.
    bool open(const QByteArray &sealed, QByteArray *payload);

private:
    QByteArray m_key;
    quint64 m_counter = 0;
};

// Frames: the length prefix and a reader that cuts a byte stream into payloads.
QByteArray dbo_frame(const QByteArray &payload);

class DboFrameReader
{
public:
    explicit DboFrameReader(quint32 maxFrame)
        : m_max(maxFrame)
    {}
    void append(const QByteArray &bytes);
    // Takes the next whole payload; false when none is complete yet or the stream is bad (see failed()).
    bool next(QByteArray *payload);
    bool failed() const { return m_failed; }
    bool hasPartial() const { return bufferedSize() > 0; }
    qsizetype bufferedSize() const { return m_buffer.size() - m_at; }
    // The memory it holds: room for the frame coming in is made once its length is known, so a frame
    // holds about its own size rather than what growing by doubling would leave.
    qsizetype heldBytes() const { return m_buffer.capacity(); }
    void clear()
    {
        m_buffer.clear();
        m_at = 0;
        m_failed = false;
    }
    void setMaxFrame(quint32 maxFrame) { m_max = maxFrame; }

private:
    static constexpr qsizetype kKeptRoom = 256 * 1024;
    QByteArray m_buffer;
    qsizetype m_at = 0; // where the unread bytes begin: frames taken are dropped in one go, not one by one
    quint32 m_max;
    bool m_failed = false;
};

// The TCP port in the leading digits of a port text ("5001 - ZORevirize" -> 5001, "60 - ZORevirize" -> 60);
// 0 when there are none or they pass 65535. The server listens on the first four characters of its port
// text ("50011" -> 5001); a connection's Port, which may carry any port number, is read whole after
// trimming (width PORT_TEXT_WHOLE: " 43567 " -> 43567).
inline constexpr int PORT_TEXT_WHOLE = 0;
quint16 port_from_port_text(const QString &portText, int width = 4);

// The port text for key SRVPORT of qxclientinfo.ini: missing, empty or "6666" -> "5001 - ZORevirize",
// "9999" -> "8001 - ZORevirize", anything else -> "60 - ZORevirize"; the value is trimmed first.
QString port_text_for_srvport(const QString &srvport);

// The connection key shared by the server and its clients: key CONNKEY of section SYS of the ini file
// (default: qxclientinfo.ini beside the executable), created there with a random value when missing.
QByteArray dbo_connection_key(const QString &iniPath = QString());
