// Remarks and pictures as the record-edit forms store them with a record's save, against a real
// database: what is stored is what is read back (a short and a long remark, a quote in the text), a new
// remark replaces the stored one, an empty one removes it; a picture keeps its size and bytes and its
// description is cut to what the column holds; the library's remarks are read by code range.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/record_edit_rules.h"
#include "framework/zimage_rules.h"
#include "framework/remark_rules.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

class tst_remark_rules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // One fixture is shared by every test, so resetting it here ends the database session only
    // after all of them have run.
    void cleanupTestCase() { m_fx.reset(); }
    void remark_storedAsRead_data();
    void remark_storedAsRead();
    void remark_emptyRemovesIt();
    void library_byCodeRange();
    void picture_storedAsRead();

private:
    // Sends statements as a record's save does; the raised message, empty when stored.
    QString send(const QStringList &statements);

    // Rows stored by one test stay visible to the next, which is why each test uses its own IDs.
    std::unique_ptr<DataModuleFixture> m_fx;
};

void tst_remark_rules::initTestCase()
{
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
}

QString tst_remark_rules::send(const QStringList &statements)
{
    // All statements go out together through cds_remark2. A raised error comes back as text
    // instead of escaping the test.
    return raised_message([&] { store_in_one_request(*m_fx->zdm->cds_remark2, statements); });
}

void tst_remark_rules::remark_storedAsRead_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("replacement");
    QTest::addRow("short, with a quote") << "TLSHORT"
                                         << "Deliver to O'Brien\nbefore noon"
                                         << "Call first";
    // The long remark is 600 characters plus a line break near its end, so both its length and the
    // newline must survive the round trip.
    QTest::addRow("long") << "TLLONG" << QString(600, QLatin1Char('x')) + QStringLiteral("\nend")
                          << QString(300, QLatin1Char('y'));
}

void tst_remark_rules::remark_storedAsRead()
{
    QFETCH(QString, id);
    QFETCH(QString, content);
    QFETCH(QString, replacement);
    // The fields are, in order: line limit, font name, font size, content width and content, as
    // the comparisons below read them back.
    const TStoredRemark remark{4, QStringLiteral("Courier"), 11, 300, content};
    QString message = send(store_remark_statements(id, remark));
    QVERIFY2(message.isEmpty(), qPrintable(message));
    std::optional<TStoredRemark> read = load_record_remark(id);
    QVERIFY(read.has_value());
    QCOMPARE(read->content, content);
    QCOMPARE(read->fontName, QStringLiteral("Courier"));
    QCOMPARE(read->fontSize, 11);
    QCOMPARE(read->lineLimit, 4);
    QCOMPARE(read->contentWidth, 300);

    // stored again: the new one replaces it, there is never a second row
    message = send(store_remark_statements(id, {2, QStringLiteral("Arial"), 9, 120, replacement}));
    QVERIFY2(message.isEmpty(), qPrintable(message));
    read = load_record_remark(id);
    QVERIFY(read.has_value());
    QCOMPARE(read->content, replacement);
    QCOMPARE(read->fontName, QStringLiteral("Arial"));
    QCOMPARE(read->lineLimit, 2);
    // A record remark is not a library remark, so the same ID is not found in the library.
    QVERIFY(!load_library_remark(id).has_value());
}

void tst_remark_rules::remark_emptyRemovesIt()
{
    const QString id = QStringLiteral("TLGONE");
    // A default remark for an ID produces no statements at all.
    QCOMPARE(store_remark_statements(id, {}), QStringList{});
    QString message =
        send(store_remark_statements(id, {0, QStringLiteral("Arial"), 9, 100, QStringLiteral("x")}));
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QVERIFY(load_record_remark(id).has_value());
    const QStringList statements =
        store_remark_statements(id, {0, QStringLiteral("Arial"), 9, 100, QString()});
    // Emptying the content of a remark yields a single statement, and sending it removes the
    // stored row.
    QCOMPARE(statements.size(), 1);
    message = send(statements);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QVERIFY(!load_record_remark(id).has_value());
}

void tst_remark_rules::library_byCodeRange()
{
    QSqlDatabase db = m_fx->db.connection();
    for (const char *id : {"TLA", "TLB", "TLC", "TL'D"})
        TESTDB_EXEC(db, QStringLiteral("insert into RV_REMARK (REMARKID, REMARKCONTENT, CONTENTWIDTH) values "
                                       "('%1', 'text of %1', 200)")
                            .arg(QString::fromLatin1(id).replace(QLatin1String("'"), QLatin1String("''"))));
    // Reads a range through the library functions and keeps only IDs that start with TL, so rows
    // already in the database do not upset the comparisons.
    const auto codes = [](const QString &from, const QString &to, bool ordered) {
        TdbOClientDataset rows;
        read_remark_library(&rows, remark_library_statement(from, to, ordered));
        QStringList ids;
        const TDataField *id = rows.FindField(QStringLiteral("REMARKID"));
        // If the result has no REMARKID column, id is null, the loop stops at once and the list
        // stays empty.
        for (int r = 0; id && r < rows.RecordCount(); ++r) {
            const QString code = rows.FieldValue(r, id->Index()).toString().trimmed();
            if (code.startsWith(QLatin1String("TL")))
                ids << code;
        }
        return ids;
    };
    QCOMPARE(codes(QStringLiteral("TLB"), QStringLiteral("TLC"), true), (QStringList{"TLB", "TLC"}));
    // With no upper bound, only the "from" code itself is read, not everything after it.
    QCOMPARE(codes(QStringLiteral("TL'D"), QString(), true), QStringList{"TL'D"});
    // With neither bound every row is read. When ordered, the quote sorts before letters, so TL'D
    // comes first.
    QCOMPARE(codes(QString(), QString(), true), (QStringList{"TL'D", "TLA", "TLB", "TLC"}));
    // Unordered rows arrive in no fixed order, so they are sorted before the comparison.
    QStringList unordered = codes(QString(), QString(), false);
    unordered.sort();
    QCOMPARE(unordered, (QStringList{"TL'D", "TLA", "TLB", "TLC"}));
    const std::optional<TStoredRemark> one = load_library_remark(QStringLiteral("TL'D"));
    QVERIFY(one.has_value());
    QCOMPARE(one->content, QStringLiteral("text of TL'D"));
    QCOMPARE(one->contentWidth, 200);
}

void tst_remark_rules::picture_storedAsRead()
{
    // The 5000 bytes step by 7 modulo 256 and so cover every byte value, zero included. Any text
    // conversion or cutting of the blob would change them.
    QByteArray jpeg(5000, '\0');
    for (int i = 0; i < jpeg.size(); ++i)
        jpeg[i] = char(i * 7);
    // The path is longer than 120 characters and contains a quote. The stored description must be
    // its first 120 characters.
    const QString path = QStringLiteral("C:/pictures/O'Brien/") + QString(130, QLatin1Char('p'));
    const QString id = QStringLiteral("TLPIC'1");
    QString message = send(store_picture_statements(id, {path, 200, 150, jpeg}));
    QVERIFY2(message.isEmpty(), qPrintable(message));
    const std::optional<TStoredPicture> read = load_stored_picture(id);
    QVERIFY(read.has_value());
    QCOMPARE(read->description, path.left(120));
    QCOMPARE(read->width, 200);
    QCOMPARE(read->height, 150);
    QCOMPARE(read->content, jpeg);
    // TLPIC is a prefix of the stored ID. Not finding it shows that lookups match the whole ID.
    QVERIFY(!load_stored_picture(QStringLiteral("TLPIC")).has_value());

    message = send({delete_picture_statement(id)});
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QVERIFY(!load_stored_picture(id).has_value());
}

QTEST_GUILESS_MAIN(tst_remark_rules)
#include "tst_remark_rules.moc"
