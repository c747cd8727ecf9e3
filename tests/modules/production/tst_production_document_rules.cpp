// The production documents as their screens edit them, without a screen: each keeps its stored
// definition's program and tables, names every lookup once, and a lookup's code and what a pick fills are
// fields of the table the lookup stands on; the item list the lookups share takes live items only.

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_definition.h"
#include "modules/production/bomdtl_rules.h"
#include "modules/production/issue_rules.h"
#include "modules/production/issueplan_rules.h"
#include "modules/production/issueprod_rules.h"
#include "modules/production/prodin_rules.h"
#include "modules/production/production_document_rules.h"

#include <QtTest>

class tst_production_document_rules : public QObject
{
    Q_OBJECT
private slots:
    void itemList_liveItemsOnly();
    void screenDocuments_data();
    void screenDocuments();
};

namespace {

using TDefinitionOf = const TDocumentDefinition &(*)();

// The names a layout gives its table's fields.
QStringList layout_fields(const TDocumentTable &table)
{
    // The dataset is built from the layout string only to read its field names. They are
    // upper-cased so that the field checks below ignore case.
    TdbOClientDataset ds;
    ds.setFieldLayout(QString::fromLatin1(table.Dataset.layout));
    QStringList names;
    for (int i = 0; i < ds.FieldCount(); ++i)
        names << ds.Field(i)->FieldName().toUpper();
    return names;
}

} // namespace

// Lets a data row carry a function that returns a definition.
Q_DECLARE_METATYPE(TDefinitionOf)

void tst_production_document_rules::itemList_liveItemsOnly()
{
    // Items with status 'X' must stay out of the shared item list.
    QVERIFY(production_item_list_sql().contains(QStringLiteral("b.status<>'X'")));
}

void tst_production_document_rules::screenDocuments_data()
{
    // Each row pairs a screen's definition with the stored one and lists the lookup names
    // expected, in order.
    QTest::addColumn<TDefinitionOf>("screen");
    QTest::addColumn<TDefinitionOf>("stored");
    QTest::addColumn<QStringList>("lookups");
    QTest::newRow("plan") << TDefinitionOf(issueplan_screen_document) << TDefinitionOf(issueplan_document)
                          << QStringList{QStringLiteral("ITEMNO")};
    QTest::newRow("bill") << TDefinitionOf(bomdtl_screen_document) << TDefinitionOf(bomdtl_document)
                          << QStringList{QStringLiteral("ITEMNO"), QStringLiteral("ProductNo")};
    QTest::newRow("issue") << TDefinitionOf(issue_screen_document) << TDefinitionOf(issue_document)
                           << QStringList{QStringLiteral("ITEMNOH"), QStringLiteral("WHVNOH"),
                                          QStringLiteral("ITEMNO"), QStringLiteral("UNITNO"),
                                          QStringLiteral("WHVNO")};
    QTest::newRow("receipt") << TDefinitionOf(issueprod_screen_document) << TDefinitionOf(issueprod_document)
                             << QStringList{QStringLiteral("ITEMNOH"), QStringLiteral("WHVNO"),
                                            QStringLiteral("DEPTVNO"), QStringLiteral("PlanNo"),
                                            QStringLiteral("ITEMNO")};
    QTest::newRow("from stock") << TDefinitionOf(prodin_screen_document) << TDefinitionOf(prodin_document)
                                << QStringList{QStringLiteral("ITEMNOH"), QStringLiteral("ITEMNO")};
}

void tst_production_document_rules::screenDocuments()
{
    QFETCH(TDefinitionOf, screen);
    QFETCH(TDefinitionOf, stored);
    QFETCH(QStringList, lookups);
    const TDocumentDefinition &d = screen();
    // The screen must keep the stored program id, prefix, and header and line table names.
    QCOMPARE(d.ProgramId, stored().ProgramId);
    QCOMPARE(d.Prefix, stored().Prefix);
    QCOMPARE(QString::fromLatin1(d.HeaderTable.Dataset.table),
             QString::fromLatin1(stored().HeaderTable.Dataset.table));
    QCOMPARE(QString::fromLatin1(d.LineTable.Dataset.table),
             QString::fromLatin1(stored().LineTable.Dataset.table));
    const QStringList headerFields = layout_fields(d.HeaderTable);
    const QStringList lineFields = layout_fields(d.LineTable);
    QStringList names;
    for (const TDocumentLookup &l : d.Lookups) {
        // A lookup with no Name is known by its Field.
        const QString name = l.Name.isEmpty() ? l.Field : l.Name;
        names << name;
        // OnLines chooses the table: the lookup's field, and each field it fills, must be one of
        // that table's layout fields.
        const QStringList &fields = l.OnLines ? lineFields : headerFields;
        QVERIFY2(fields.contains(l.Field.toUpper()), qPrintable(name + QStringLiteral(": ") + l.Field));
        QVERIFY2(!l.Columns.isEmpty(), qPrintable(name));
        for (const TDocumentFill &f : l.Fills) {
            QVERIFY2(fields.contains(f.Field.toUpper()),
                     qPrintable(name + QStringLiteral(" fills ") + f.Field));
            // Each fill must take a list column above 0.
            QVERIFY2(f.ListColumn > 0, qPrintable(name + QStringLiteral(" fills ") + f.Field));
        }
    }
    // Names are compared as lists, so an extra, missing, repeated or reordered lookup fails.
    QCOMPARE(names, lookups);
}

QTEST_GUILESS_MAIN(tst_production_document_rules)
#include "tst_production_document_rules.moc"
