/*
 * Holds the lists, checks and document definition for other-transaction vouchers, one line per
 * case. The definition is built once in othertran_document and wires header and line callbacks
 * into a document session. A new header takes its prefix from the document type's row; a new line
 * gets a payment number from the "genno" key and the amount of the last confirmed line. CheckLine
 * runs the standalone checks in a fixed order and then writes the normalized values back. The
 * checks stop a step by raising AppError through raise_error, and the session value under
 * kLastLineAmount carries the last amount from LineConfirming to the next NewLineValues.
 */
#include "trustee/othertran_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "trustee/case_number_rules.h"

namespace {

// Equals the 15-character width of the PAYMENTNO column in the line dataset below.
const int kPaymentNoLength = 15;
const QString kPaymentPrefix = QStringLiteral("ST");

// Reads one cell of any row, not only the current one, by turning the field name into a column
// index and taking that entry from the row's value list; trimmed, so padded stored text compares
// equal to typed text.
QString line_text(const TdbOClientDataset &lines, int row, const char *field)
{
    return lines.RowValues(row)
        .value(lines.FieldByName(QString::fromLatin1(field))->Index())
        .toString()
        .trimmed();
}

// The case numbers of the voucher's other lines, as they stand in the client.
QStringList other_cases(const TdbOClientDataset &lines)
{
    QStringList cases;
    // The current row is skipped so that a line being re-checked is not compared with itself.
    for (int row = 0; row < lines.RowCount(); ++row)
        if (row != lines.CurrentRow())
            cases << line_text(lines, row, "CASENO");
    return cases;
}

// Serves both CheckLineAllowed and CheckDeleteLine: no line may be added or removed before the
// header has a type, because the pay-to rule and the case balance both read the header's VTYPE.
void require_type(const TDocumentSession &s)
{
    if (s.HeaderTrimmed(QStringLiteral("VTYPE")).isEmpty())
        raise_error(QStringLiteral("Error: Type is empty!"));
}

} // namespace

const QStringList &othertran_types()
{
    // A function-local static, built on first use; kOtherTranMiscType sits eighth of the fifteen.
    static const QStringList types = {
        QStringLiteral("1st Dividend Paid"),
        QStringLiteral("2nd Dividend Paid"),
        QStringLiteral("3rd Dividend Paid"),
        QStringLiteral("4th Dividend Paid"),
        QStringLiteral("5th Dividend Paid"),
        QStringLiteral("6th Dividend Paid"),
        QStringLiteral("Actual Trustee Income (16%)"),
        kOtherTranMiscType,
        QStringLiteral("Actual Dividend Income (1%)"),
        QStringLiteral("Ad Valorem Fee"),
        QStringLiteral("Balance of Guaranteed Trustee Income"),
        QStringLiteral("Other Dividend Paid"),
        QStringLiteral("Payments by Bankrupt"),
        QStringLiteral("Release Charge"),
        QStringLiteral("Balance from Official Receiver"),
    };
    return types;
}

bool othertran_needs_pay_to(const QString &type)
{
    // A case-sensitive substring test. The six numbered dividend types and "Other Dividend Paid"
    // match, seven in all, while "Actual Dividend Income (1%)" does not because it lacks "Paid".
    return type.contains(QLatin1String("Dividend Paid"));
}

const QStringList &othertran_misc_descriptions()
{
    static const QStringList list = {QStringLiteral("Test01"), QStringLiteral("Test02"),
                                     QStringLiteral("Test03")};
    return list;
}

bool othertran_description_is_list(const QString &type)
{
    // Only the type is trimmed; the comparison is exact and case-sensitive.
    return type.trimmed() == kOtherTranMiscType;
}

TCaseBalance othertran_case_balance(const TJobCase &jobCase, const QString &type)
{
    Q_UNUSED(jobCase);
    Q_UNUSED(type);
    return {100.0, 100.0};
}

void othertran_check_amount_not_zero(double amount)
{
    // Rounds to cents before comparing, so 0.001 counts as zero and is refused, just as 0 is.
    if (round_to(2, amount) == 0.0)
        raise_error(QStringLiteral("Amount zero!"));
}

void othertran_check_balance(double amount, double available, double accumulated)
{
    // Only a strictly positive amount is a payment; a zero amount takes the credit branch, where
    // it passes whenever the accumulated figure is not negative.
    if (amount > 0) {
        // Example: amount 30 against 25 available gives -5 and is refused, while 25 against 25
        // gives 0 and passes.
        if (round_to(2, available - amount) < 0)
            raise_error(QStringLiteral("Error: Amount is greater than Balance Avaliable amount !"));
    } else if (round_to(2, amount + accumulated) < 0) {
        raise_error(QStringLiteral("Error: Amount+Acc Amt is less than 0 !"));
    }
}

void othertran_check_case_not_listed(const QString &caseNo, const QStringList &otherCases)
{
    // Both sides are normalized, so two differently typed forms of the same case number count as
    // the same case; the first match raises.
    const QString own = normalized_case_no(caseNo);
    for (const QString &other : otherCases)
        if (normalized_case_no(other) == own)
            raise_error(QStringLiteral("Error: Case No. is exist in detail !"));
}

QString othertran_payment_no(const QString &key)
{
    // Keys are zero-padded to a fixed width that leaves one character of the column free, not two: the
    // padding gives way to the prefix as far as it is zeros, the number itself is never cut.
    QString digits = key.trimmed();
    // With the 2-character prefix this leaves 13 characters for the digits.
    const qsizetype room = kPaymentNoLength - kPaymentPrefix.size();
    // Example: the key "000000000001234" (15 characters) loses two zeros to become
    // "0000000001234", giving "ST0000000001234". A 14-digit key with no leading zero stays 14 long
    // and is refused below.
    while (digits.size() > room && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // A blank key also ends up empty here and is refused, so the result always has at least one
    // digit after the prefix.
    if (digits.isEmpty() || digits.size() > room)
        raise_error(QStringLiteral("Payment No. %1%2 does not fit in %3 characters; contact EDP!")
                        .arg(kPaymentPrefix, key.trimmed())
                        .arg(kPaymentNoLength));
    return kPaymentPrefix + digits;
}

QString othertran_pay_to_list_sql()
{
    // Feeds the line lookup below, which shows VID and VDESC sorted by the description.
    return QStringLiteral("select VID,VDESC from OTHERTRANTYPE order by VDESC");
}

QString othertran_prefix_sql()
{
    // The document id is quoted through quoted_str, not spliced in bare.
    return QStringLiteral("select prefixid from rv_doc where docid=")
           + quoted_str(QStringLiteral("OTHERTRAN"));
}

// The id is trimmed before it is quoted, and only the first row's VDESC is used.
QString othertran_pay_to_description(const QString &payToId)
{
    // The query runs on the client connection under the "MetaSql" name, the same way the header
    // prefix is read.
    RoutineDataset work;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &work,
                     QStringLiteral("select VDESC from OTHERTRANTYPE where VID=")
                         + quoted_str(payToId.trimmed()));
    if (!work.hasRows())
        raise_error(QStringLiteral("Pay To [%1] is not in the Pay To list!").arg(payToId.trimmed()));
    return work.firstText(QStringLiteral("VDESC")).trimmed();
}

// Copies the case's key, numbers and client name into the open line, then its balance.
void othertran_take_case(TDocumentSession &s, const TJobCase &jobCase)
{
    s.SetLine(QStringLiteral("JOBCASEKEYNO"), jobCase.KeyNo);
    s.SetLine(QStringLiteral("CASENO"), jobCase.CaseNo);
    s.SetLine(QStringLiteral("COURTNO"), jobCase.CourtNo);
    s.SetLine(QStringLiteral("CLIENTNAME"), jobCase.ClientName);
    // The balance is asked for under the header's type, which require_type has made sure is set
    // before any line is allowed.
    const TCaseBalance balance = othertran_case_balance(jobCase, s.HeaderTrimmed(QStringLiteral("VTYPE")));
    s.SetLine(QStringLiteral("BALAMT"), balance.Available);
    s.SetLine(QStringLiteral("ACCAMT"), balance.Accumulated);
}

const TDocumentDefinition &othertran_document()
{
    // An immediately invoked lambda fills the definition once, so every caller shares the same
    // instance and the callbacks stored in it.
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d;
        d.ProgramId = QStringLiteral("OTHERTRAN");
        // The numbering takes the prefix of the document type's row.
        d.Prefix.clear();
        // Each column is written as name;type;size, and the last string gives the key, which for
        // the header is KEYNO alone.
        d.HeaderTable.Dataset = {
            "cds_othertranh", "OTHERTRANH",
            "KEYNO;ftString;15;PREFIXID;ftString;2;TRANNO;ftString;15;BOOKDATE;ftDateTime;0;"
            "VTYPE;ftString;60;AMOUNT;ftFloat;0;REMARK;ftString;60;STATUS;ftString;1;"
            "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
            "LASTSTAFF;ftString;10",
            "KEYNO;ftString;"};
        // Lines are keyed by KEYNO and ISEQ together; PAYMENTNO is 15 wide to match
        // kPaymentNoLength.
        d.LineTable.Dataset = {
            "cds_othertranl", "OTHERTRANL",
            "KEYNO;ftString;15;ISEQ;ftInteger;0;CASENO;ftString;15;COURTNO;ftString;15;"
            "CLIENTNAME;ftString;60;BALAMT;ftFloat;0;ACCAMT;ftFloat;0;AMOUNT;ftFloat;0;"
            "PAYTOID;ftString;30;PAYTO;ftString;100;CHEQUENO;ftString;20;REMARK;ftString;60;"
            "JOBCASEKEYNO;ftString;15;PAYMENTNO;ftString;15",
            "KEYNO;ftString;ISEQ;ftInteger;"};
        // The lines keep no audit columns; a new one starts with an empty cheque number.
        d.LineTable.Stamped = false;
        // Runs on every new record of the line dataset, before NewLineValues.
        d.LineTable.NewRecord = [](TdbOClientDataset &ds) {
            ds.FieldByName(QStringLiteral("CHEQUENO"))->setValue(QString(QLatin1StringView("")));
        };
        d.NumberField = QStringLiteral("TRANNO");
        d.NumberCaption = QStringLiteral("Trans No. :");
        d.LineKeyField.clear();
        // Amount lines: each line's AMOUNT is summed into the header's AMOUNT, and the sum is
        // marked as kept by the database.
        d.LineKind = TDocumentDefinition::TLineKind::AmountLines;
        d.LineAmountField = QStringLiteral("AMOUNT");
        d.LineSumField = QStringLiteral("AMOUNT");
        d.SumsKeptByDatabase = true;
        d.LineZeroFields = {QStringLiteral("BALAMT"), QStringLiteral("ACCAMT")};
        // The nine titles pair by position with the nine columns below; a ":n" suffix on a column
        // gives its width, and the last two columns have none.
        d.GridTitles =
            QStringLiteral("HCB No.,Case No.,Client Name,Balance Avaliable,Amount,Cheque No.,Remark,"
                           "PaymentNo,Seq");
        d.GridColumns = QStringLiteral("courtno:60,caseno:60,clientname:100,balamt:60,amount:60,chequeno:60,"
                                       "Remark:100,PaymentNo,iseq");
        // The pay-to lookup works on the lines' PAYTOID, lists VID and VDESC from the pay-to
        // table, and shows VDESC as the name.
        TDocumentLookup payTo;
        payTo.Field = QStringLiteral("PAYTOID");
        payTo.OnLines = true;
        payTo.Caption = QStringLiteral(" Pay To :");
        payTo.Sql = othertran_pay_to_list_sql();
        payTo.Columns = {{QStringLiteral("VID"), QStringLiteral("Pay To ID"), 100},
                         {QStringLiteral("VDESC"), QStringLiteral("Pay To"), 400}};
        payTo.NameFields = {QStringLiteral("VDESC")};
        payTo.VisibleRows = 20;
        d.Lookups = {payTo};

        // A new header starts with no type and no number; the prefix is read from the document
        // type's row each time.
        d.NewHeaderValues = [](TDocumentSession &s) {
            s.SetHeader(QStringLiteral("VTYPE"), QString());
            s.SetHeader(QStringLiteral("TRANNO"), QString());
            RoutineDataset work;
            run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &work,
                             othertran_prefix_sql());
            s.SetHeader(QStringLiteral("PREFIXID"), work.firstText(QStringLiteral("prefixid")).trimmed());
        };
        d.CheckLineAllowed = require_type;
        d.CheckDeleteLine = require_type;
        // The text fields are blanked, and a payment number is drawn from the "genno" key for each
        // new line. The amount proposed is the last confirmed line's amount, or 0.0 when the
        // session holds none.
        d.NewLineValues = [](TDocumentSession &s) {
            for (const char *f :
                 {"CASENO", "COURTNO", "CLIENTNAME", "JOBCASEKEYNO", "PAYTOID", "PAYTO", "REMARK"})
                s.SetLine(QString::fromLatin1(f), QString());
            s.SetLine(QStringLiteral("PAYMENTNO"),
                      othertran_payment_no(next_key_no(QStringLiteral("genno"))));
            s.SetLine(QStringLiteral("AMOUNT"), s.Values.value(kLastLineAmount, 0.0).toDouble());
        };
        // Every check runs before any value is written back: case and court present, amount,
        // pay-to, case existence, balance, then duplicates.
        d.CheckLine = [](TDocumentSession &s) {
            const QString caseNo = s.LineTrimmed(QStringLiteral("CASENO"));
            const QString courtNo = s.LineTrimmed(QStringLiteral("COURTNO"));
            if (caseNo.isEmpty())
                raise_error(QStringLiteral("Case No. empty!"));
            if (courtNo.isEmpty())
                raise_error(QStringLiteral("Court No. empty!"));
            // Rounded once, so that the checks and the stored value agree; for example, 10.004
            // becomes 10.00 and is then refused as zero.
            const double amount = round_to(2, s.LineFloat(QStringLiteral("AMOUNT")));
            othertran_check_amount_not_zero(amount);
            // Uppercased before both the lookup and storage, so "ab1" is looked up and kept as
            // "AB1".
            const QString payToId = s.LineTrimmed(QStringLiteral("PAYTOID")).toUpper();
            if (payToId.isEmpty() && othertran_needs_pay_to(s.HeaderTrimmed(QStringLiteral("VTYPE"))))
                raise_error(QStringLiteral("Pay To is empty!"));
            if (!jobcase_exists(caseNo, courtNo))
                raise_error(QStringLiteral("Billing From Case No. or HCB No. is not exist!"));
            othertran_check_balance(amount, s.LineFloat(QStringLiteral("BALAMT")),
                                    s.LineFloat(QStringLiteral("ACCAMT")));
            // Compares against every other row of the client dataset, including lines not yet
            // saved.
            othertran_check_case_not_listed(caseNo, other_cases(s.Lines()));
            // What the line keeps: the case number as stored, the amount in cents, the pay-to's name.
            s.SetLine(QStringLiteral("CASENO"), normalized_case_no(caseNo));
            s.SetLine(QStringLiteral("AMOUNT"), amount);
            s.SetLine(QStringLiteral("PAYTOID"), payToId);
            // An empty pay-to id clears PAYTO. Otherwise the description lookup can still raise,
            // after CASENO, AMOUNT and PAYTOID have already been written to the line.
            s.SetLine(QStringLiteral("PAYTO"),
                      payToId.isEmpty() ? QString() : othertran_pay_to_description(payToId));
        };
        // Stores the kept amount so that the next new line proposes it.
        d.LineConfirming = [](TDocumentSession &s) {
            s.Values.insert(kLastLineAmount, s.LineFloat(QStringLiteral("AMOUNT")));
        };
        d.CheckHeader = [](TDocumentSession &s) {
            if (s.HeaderTrimmed(QStringLiteral("VTYPE")).isEmpty())
                raise_error(QStringLiteral("Type is empty!"));
        };
        return d;
    }();
    return d;
}
