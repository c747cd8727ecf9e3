/*
 * Checks the dbo wire protocol end to end. Requests and answers round-trip through their encoders
 * and decoders with NULL kept apart from empty text. Answers split into 'P' parts and a closing
 * 'R' frame come back together in order, every decoder refuses malformed payloads, and a frame
 * reader cuts a byte stream into payloads under a size limit. It also checks port parsing from
 * port text, handshake proofs and nonces, the connection key kept in an ini file, and the sealer
 * that hides and authenticates each frame under a running count. Each slot builds its own inputs,
 * so the slots share no state.
 */
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class tst_dbo_protocol : public QObject
{
    Q_OBJECT
private slots:
    void request_roundTrip();
    void answer_keepsNullApartFromEmpty();
    void answerParts_readInPlaceWholeAndInOrder();
    void malformedPayloads_areRejected_data();
    void malformedPayloads_areRejected();
    void frameReader_cutsStreamAndRefusesOversize();
    void portFromPortText_data();
    void portFromPortText();
    void proofs_dependOnKeyRoleAndNonces();
    void connectionKey_createdOnceAndKept();
    void sealer_opensOnlyTheOtherEndsNextFrame();
};

void tst_dbo_protocol::request_roundTrip()
{
    DboRequest r;
    // The blanks around the code are kept on purpose: the comparison below shows the decoder does
    // not trim them.
    r.FunctionCode = QStringLiteral(" MetaSql ");
    r.SQL = {QStringLiteral("select * from t"), QString(), QStringLiteral("where a='中文'")};
    r.PacketSize = 10;
    r.PacketFile = QStringLiteral("_dbOx.dbt");
    DboRequest back;
    QVERIFY(decode_request(encode_request(r), &back));
    QCOMPARE(back.FunctionCode, r.FunctionCode);
    QCOMPARE(back.SQL, r.SQL);
    QCOMPARE(back.PacketSize, 10);
    QCOMPARE(back.PacketFile, r.PacketFile);
    // With no Params set, decoding gives back none, not one empty list per statement.
    QVERIFY(back.Params.isEmpty());
    // A request's kind is 'Q', as an answer part's is 'P' and a closing answer's 'R' further on.
    QCOMPARE(payload_kind(encode_request(r)), 'Q');

    // The values of marks travel with their statements, a NULL apart from an empty text.
    r.Params = {{QStringLiteral("O'Brien"), QString(), QStringLiteral("")}, {}, {QStringLiteral("中文")}};
    QVERIFY(decode_request(encode_request(r), &back));
    QCOMPARE(back.SQL, r.SQL);
    QCOMPARE(back.Params, r.Params);
    // QCOMPARE on lists cannot tell a null QString from an empty one, so isNull is checked field
    // by field.
    QVERIFY(back.Params.at(0).at(1).isNull());
    QVERIFY(!back.Params.at(0).at(2).isNull());
    // The session's language travels with a request that names it, with or without marks.
    r.Language = QStringLiteral("E");
    QVERIFY(decode_request(encode_request(r), &back));
    QCOMPARE(back.Language, QStringLiteral("E"));
    QCOMPARE(back.Params, r.Params);
    // With the marks cleared, the language must still come through on its own.
    r.Params.clear();
    QVERIFY(decode_request(encode_request(r), &back));
    QCOMPARE(back.Language, QStringLiteral("E"));
    QVERIFY(back.Params.isEmpty());
    // An answer is not a request.
    QVERIFY(!decode_request(encode_answer(DboAnswer{200, {}}), &back));
}

void tst_dbo_protocol::answer_keepsNullApartFromEmpty()
{
    DboAnswer a;
    a.Status = 200;
    // The second record holds a null field beside an empty one, and the third has no fields at
    // all; each must come back as sent.
    a.Records = {{QStringLiteral("A;ftString;10"), QStringLiteral("B;ftinteger;0")},
                 {QString(), QStringLiteral("")},
                 {}};
    DboAnswer back;
    QVERIFY(decode_answer(encode_answer(a), &back));
    QCOMPARE(back.Status, 200);
    // Three records show the empty record is not dropped.
    QCOMPARE(back.Records.size(), 3);
    QVERIFY(back.Records.at(1).at(0).isNull());
    QVERIFY(!back.Records.at(1).at(1).isNull());
    QVERIFY(back.Records.at(1).at(1).isEmpty());
    QVERIFY(back.Records.at(2).isEmpty());
}

void tst_dbo_protocol::answerParts_readInPlaceWholeAndInOrder()
{
    // The writer gathers records. finishPart emits them as a 'P' frame and starts afresh, and
    // finish emits what remains as the closing 'R' frame carrying the status.
    DboAnswerWriter w(DBO_STATUS_OK);
    const auto add = [&w](const QStringList &rec) {
        // The field count is given before the fields, and the lambda keeps the two in step.
        w.addRecord(int(rec.size()));
        for (const QString &v : rec)
            w.addField(v);
    };
    add({QStringLiteral("A;ftString;10"), QStringLiteral("B;ftinteger;0")});
    add({QStringLiteral("中文"), QStringLiteral("1")});
    // first holds two records, second one and closing one, four in all.
    const QByteArray first = w.finishPart();
    add({QString(), QStringLiteral("")});
    const QByteArray second = w.finishPart();
    add({QStringLiteral("z"), QStringLiteral("3")});
    const QByteArray closing = w.finish();
    QCOMPARE(payload_kind(first), 'P');
    QCOMPARE(payload_kind(second), 'P');
    QCOMPARE(payload_kind(closing), 'R');

    // Gathered as QStringLists, the parts and the closing frame give the records in order.
    QList<QStringList> records;
    QVERIFY(decode_answer_part(first, &records));
    QVERIFY(decode_answer_part(second, &records));
    DboAnswer last;
    QVERIFY(decode_answer(closing, &last));
    // The closing frame carries the writer's DBO_STATUS_OK, read back as 200.
    QCOMPARE(last.Status, 200);
    // decode_answer_part appended both parts to records, so the closing frame's records go after
    // them.
    records += last.Records;
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.at(1), (QStringList{QStringLiteral("中文"), QStringLiteral("1")}));
    QVERIFY(records.at(2).at(0).isNull());
    QVERIFY(!records.at(2).at(1).isNull());
    QCOMPARE(records.at(3), (QStringList{QStringLiteral("z"), QStringLiteral("3")}));
    // A part is not an answer, nor an answer a part.
    DboAnswer wrong;
    QVERIFY(!decode_answer(first, &wrong));
    QVERIFY(!decode_answer_part(closing, &records));
    // A failure answer is not a part either.
    QVERIFY(!decode_answer_part(encode_answer(DboAnswer::failure(400, QStringLiteral("x"))), &records));

    // Read in place: the bytes of each field, null apart from empty, unread fields skipped.
    DboAnswerReader r(second);
    // ok() reports whether the header parsed before any record is read.
    QVERIFY(r.ok());
    QCOMPARE(r.kind(), 'P');
    QCOMPARE(r.status(), 200);
    QCOMPARE(r.recordCount(), 1u);
    quint32 n = 0;
    QByteArrayView v;
    bool isNull = false;
    QVERIFY(r.nextRecord(&n));
    QCOMPARE(n, 2u);
    // nextField gives a view into the payload and a null flag, so a null field comes out with
    // isNull set.
    QVERIFY(r.nextField(&v, &isNull) && isNull);
    QVERIFY(r.nextField(&v, &isNull) && !isNull && v.isEmpty());
    // Past the last record nextRecord returns false, and atEnd then confirms every byte was
    // consumed cleanly.
    QVERIFY(!r.nextRecord(&n));
    QVERIFY(r.atEnd());
    DboAnswerReader skipping(first);
    // The first record's two fields are never read; nextRecord skips them, so the next field read
    // is the second record's "中文".
    QVERIFY(skipping.nextRecord(&n) && skipping.nextRecord(&n));
    QVERIFY(skipping.nextField(&v, &isNull));
    QCOMPARE(QString::fromUtf8(v), QStringLiteral("中文"));
    // The unread "1" is skipped too, and the reader still ends cleanly.
    QVERIFY(!skipping.nextRecord(&n));
    QVERIFY(skipping.atEnd());
}

void tst_dbo_protocol::malformedPayloads_areRejected_data()
{
    QTest::addColumn<QByteArray>("payload");
    DboRequest r;
    r.FunctionCode = QStringLiteral("MetaSql");
    r.SQL = {QStringLiteral("select 1 from rdb$database")};
    // Most rows are altered copies of this valid request.
    const QByteArray good = encode_request(r);

    QTest::newRow("empty") << QByteArray();
    // The last three bytes are dropped.
    QTest::newRow("truncated") << good.left(good.size() - 3);
    QTest::newRow("trailing bytes") << good + QByteArray("xx");
    QByteArray badMagic = good;
    badMagic[0] = 'Z';
    QTest::newRow("wrong magic") << badMagic;
    // Header, function code "", then an SQL line count of 2^32-1 with nothing behind it.
    QByteArray lying = good.left(5);
    // With over four billion lines announced and none present, decoding has to fail on the missing
    // bytes.
    lying += QByteArray::fromHex("00000000ffffffff");
    QTest::newRow("lying line count") << lying;
    // Sixty-four 0xff bytes.
    QTest::newRow("noise") << QByteArray(64, '\xff');
    // Values for two statements where there is one.
    DboRequest marked = r;
    // Two lists of values against a single SQL line.
    marked.Params = {{QStringLiteral("1")}, {QStringLiteral("2")}};
    QTest::newRow("values for more statements than sent") << encode_request(marked);
    DboAnswerWriter w(DBO_STATUS_OK);
    w.addRecord(1);
    w.addField(QStringLiteral("abc"));
    const QByteArray part = w.finishPart();
    QByteArray lyingRecords = part;
    // The four bytes at offset 9 become all ones, which the row name calls a record count the part
    // cannot hold.
    lyingRecords.replace(9, 4, QByteArray::fromHex("ffffffff"));
    QTest::newRow("part with a lying record count") << lyingRecords;
    QByteArray lyingField = part;
    // The four bytes at offset 17 become a field length that runs past the end.
    lyingField.replace(17, 4, QByteArray::fromHex("00001000"));
    QTest::newRow("part with a field past its end") << lyingField;
    // One byte short.
    QTest::newRow("part cut short") << part.left(part.size() - 1);
}

void tst_dbo_protocol::malformedPayloads_areRejected()
{
    // Every row must be refused by all three decoders, so a payload of one kind is also tried
    // against the others.
    QFETCH(QByteArray, payload);
    DboRequest r;
    QVERIFY(!decode_request(payload, &r));
    DboAnswer a;
    QVERIFY(!decode_answer(payload, &a));
    QList<QStringList> records;
    QVERIFY(!decode_answer_part(payload, &records));
    // Read in place, it never reaches a clean end.
    DboAnswerReader reader(payload);
    quint32 n = 0;
    QByteArrayView v;
    bool isNull = false;
    // Records and fields are walked until the reader stops. atEnd staying false shows it reports
    // the fault rather than a clean end, even for the empty payload.
    while (reader.nextRecord(&n))
        for (quint32 i = 0; i < n && reader.nextField(&v, &isNull); ++i) {
        }
    QVERIFY(!reader.atEnd());
}

void tst_dbo_protocol::frameReader_cutsStreamAndRefusesOversize()
{
    // Payloads above 100 bytes are refused.
    DboFrameReader reader(100);
    // The empty frame shows that a zero-length payload is a frame of its own, not the end of the
    // stream.
    const QByteArray stream = dbo_frame("abc") + dbo_frame("") + dbo_frame("defg");
    QByteArray p;
    // Fed one byte at a time, the payloads come out whole and in order.
    QList<QByteArray> got;
    for (char c : stream) {
        reader.append(QByteArray(1, c));
        while (reader.next(&p))
            got << p;
    }
    QCOMPARE(got, (QList<QByteArray>{"abc", "", "defg"}));
    QVERIFY(!reader.failed());
    // Several frames and a piece of the next in one read.
    got.clear();
    // Three whole frames plus the first five bytes of the next; the rest of that frame arrives in
    // the next append.
    reader.append(stream + stream.left(5));
    while (reader.next(&p))
        got << p;
    reader.append(stream.mid(5));
    while (reader.next(&p))
        got << p;
    QCOMPARE(got, (QList<QByteArray>{"abc", "", "defg", "abc", "", "defg"}));
    // After six payloads nothing partial is left held.
    QVERIFY(!reader.hasPartial());

    DboFrameReader small(100);
    // Only 10 bytes of a 101-byte payload arrive, yet the reader fails, so the size is checked
    // from the header before the payload comes.
    small.append(dbo_frame(QByteArray(101, 'x')).left(10));
    QVERIFY(!small.next(&p));
    QVERIFY(small.failed());

    // A large frame arriving in pieces holds about its own size, not what growing by doubling leaves,
    // and gives that back once it is taken.
    constexpr qsizetype kFrame = 8 * 1024 * 1024;
    // A 16 MiB limit admits the 8 MiB frame.
    DboFrameReader large(16 * 1024 * 1024);
    const QByteArray frame = dbo_frame(QByteArray(kFrame, 'y'));
    qsizetype mostHeld = 0;
    // 8 MiB in 64 KiB pieces is 128 appends.
    for (qsizetype at = 0; at < frame.size(); at += 64 * 1024) {
        large.append(frame.mid(at, 64 * 1024));
        mostHeld = qMax(mostHeld, large.heldBytes());
    }
    // The bound is the frame plus one piece, where growth by doubling could reach 16 MiB.
    QVERIFY2(mostHeld < kFrame + 64 * 1024, qPrintable(QString::number(mostHeld)));
    QVERIFY(large.next(&p));
    QCOMPARE(p.size(), kFrame);
    // Once the payload is taken, under 64 KiB stays held.
    QVERIFY2(large.heldBytes() < 64 * 1024, qPrintable(QString::number(large.heldBytes())));
}

void tst_dbo_protocol::portFromPortText_data()
{
    // The server's port text is read in its first four characters; a connection's Port whole.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("port");
    // With width 4 only "5001" is read, and the rest is ignored.
    QTest::newRow("5001") << QStringLiteral("5001 - ZORevirize") << 4 << 5001;
    QTest::newRow("8001") << QStringLiteral("8001 - ZORevirize") << 4 << 8001;
    // "60 -" gives 60, so reading stops at the first non-digit.
    QTest::newRow("60") << QStringLiteral("60 - ZORevirize") << 4 << 60;
    QTest::newRow("bare") << QStringLiteral("8001") << 4 << 8001;
    // The fifth digit lies beyond the width, so 50011 reads as 5001.
    QTest::newRow("only four characters") << QStringLiteral("50011") << 4 << 5001;
    QTest::newRow("no digits") << QStringLiteral("abc") << 4 << 0;
    QTest::newRow("empty") << QString() << 4 << 0;
    // PORT_TEXT_WHOLE reads the whole text, giving all five digits.
    QTest::newRow("whole: five digits") << QStringLiteral("50011") << PORT_TEXT_WHOLE << 50011;
    QTest::newRow("whole: port text") << QStringLiteral("5001 - ZORevirize") << PORT_TEXT_WHOLE << 5001;
    QTest::newRow("whole: blanks around") << QStringLiteral(" 43567 ") << PORT_TEXT_WHOLE << 43567;
    QTest::newRow("whole: highest") << QStringLiteral("65535") << PORT_TEXT_WHOLE << 65535;
    // 65536 does not fit a port, so 0 comes back, as for no digits.
    QTest::newRow("whole: past the highest") << QStringLiteral("65536") << PORT_TEXT_WHOLE << 0;
    // Full-width digits are refused.
    QTest::newRow("whole: not-ASCII digits") << QStringLiteral("５００１") << PORT_TEXT_WHOLE << 0;
    QTest::newRow("whole: empty") << QString() << PORT_TEXT_WHOLE << 0;
}

void tst_dbo_protocol::portFromPortText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, port);
    QCOMPARE(int(port_from_port_text(text, width)), port);
}

void tst_dbo_protocol::proofs_dependOnKeyRoleAndNonces()
{
    const QByteArray sn = dbo_random_bytes(DBO_NONCE_SIZE), cn = dbo_random_bytes(DBO_NONCE_SIZE);
    // The proof binds the key, the role and both nonces.
    const QByteArray p = dbo_proof("key", "client", sn, cn);
    QVERIFY(dbo_proof_matches(p, dbo_proof("key", "client", sn, cn)));
    QVERIFY(!dbo_proof_matches(p, dbo_proof("kez", "client", sn, cn)));
    QVERIFY(!dbo_proof_matches(p, dbo_proof("key", "server", sn, cn)));
    // Swapping the nonces changes the proof, so their order counts.
    QVERIFY(!dbo_proof_matches(p, dbo_proof("key", "client", cn, sn)));
    // Two empty proofs do not match.
    QVERIFY(!dbo_proof_matches(QByteArray(), QByteArray()));

    QByteArray nonce, proof;
    // The auth message carries the client nonce and its proof.
    QVERIFY(decode_auth(encode_auth(cn, p), &nonce, &proof));
    QCOMPARE(nonce, cn);
    QCOMPARE(proof, p);
    // A five-byte nonce is refused by decode_challenge.
    QVERIFY(!decode_challenge(encode_challenge("short"), &nonce));
}

void tst_dbo_protocol::connectionKey_createdOnceAndKept()
{
    // The directory and the ini inside it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("qxclientinfo.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A CONNKEY under another section must not be taken as the key, and SRVPORT must survive
        // the write.
        f.write("[sys]\r\nSRVPORT=9999\r\n[Other]\r\nCONNKEY=not-this-one\r\n");
    }
    const QByteArray k1 = dbo_connection_key(ini);
    // The created key is at least 32 bytes.
    QVERIFY(k1.size() >= 32);
    QVERIFY(k1 != "not-this-one");
    // A second call returns the stored key instead of making a new one.
    QCOMPARE(dbo_connection_key(ini), k1);
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The other settings stay as they were.
    QVERIFY(text.contains(QStringLiteral("SRVPORT=9999")));
    QVERIFY(text.contains(QStringLiteral("CONNKEY=not-this-one")));
}

void tst_dbo_protocol::sealer_opensOnlyTheOtherEndsNextFrame()
{
    const QByteArray key = "seal-key", sn = dbo_random_bytes(DBO_NONCE_SIZE),
                     cn = dbo_random_bytes(DBO_NONCE_SIZE);
    // Both ends are built from the same key, direction and nonces, so each opens what the other
    // seals.
    DboSealer client(key, "c2s", sn, cn), server(key, "c2s", sn, cn);
    const QByteArray payload =
        encode_request(DboRequest{"ExecSql", {"update RV_USR set PASSWORD = 'x'"}, 0, {}});
    const QByteArray first = client.seal(payload);
    // Each sealed frame grows by exactly Overhead bytes.
    QCOMPARE(first.size(), payload.size() + DboSealer::Overhead);
    QVERIFY(!first.contains("RV_USR")); // not readable on the way

    QByteArray opened;
    QVERIFY(server.open(first, &opened));
    QCOMPARE(opened, payload);
    // The same frame is refused a second time.
    QVERIFY(!server.open(first, &opened)); // the same frame again

    const QByteArray second = client.seal(payload);
    QVERIFY(second != first); // each frame its own nonce
    QByteArray altered = second;
    // Flipping the top bit of the last byte must make the frame fail to open.
    altered[altered.size() - 1] = char(altered.at(altered.size() - 1) ^ 0x80);
    QVERIFY(!server.open(altered, &opened));
    // A frame shorter than Overhead is refused.
    QVERIFY(!server.open(second.left(DboSealer::Overhead - 1), &opened));
    // The refusals left the server expecting the second frame.
    QVERIFY(server.open(second, &opened)); // a refused frame does not move the count

    // Another session's keys, the other direction or another key open nothing.
    for (DboSealer other : {DboSealer(key, "c2s", sn, dbo_random_bytes(DBO_NONCE_SIZE)),
                            DboSealer(key, "s2c", sn, cn), DboSealer("other", "c2s", sn, cn)}) {
        // A fresh sender starts its count at the first frame, like each receiver, so only the
        // differing key, direction or nonce can cause the refusal.
        DboSealer sender(key, "c2s", sn, cn);
        QVERIFY(!other.open(sender.seal(payload), &opened));
    }
}

// QTEST_GUILESS_MAIN builds a main on QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_dbo_protocol)
#include "tst_dbo_protocol.moc"
