/* Internal keys, document numbers and the server clock.
   The program reads these procedures by their output column names (TKEYNO, ODOCNO, OTIMESTAMP) and
   calls them with "select ... from PROC(...)"; every side effect happens before the one SUSPEND, so a
   caller that fetches the first row has done all the work. */

CREATE EXCEPTION E_UNKNOWN_GENERATOR 'Unknown key generator';
CREATE EXCEPTION E_DOCNO_SETUP 'Document numbering is not set up';
CREATE EXCEPTION E_DOCNO_FULL 'Document numbers are used up';
CREATE EXCEPTION E_DOCNO_BUSY 'Document number counter is busy, try again';
CREATE EXCEPTION E_COUNTER_FLOOR 'A counter cannot go below the numbers stored under it';

SET TERM ^ ;

/* A new key from one of the four key generators. The name is taken in any case and with blanks;
   an empty name means "genno". Each generator gives a fixed-width, zero-padded number so that keys
   sort in the order they were drawn:
     genno  14 digits  (internal keys; 15-character key columns leave room for one letter)
     itemno  8 digits  (item codes)
     no8     8 digits  (vendor codes "V" + key, contract numbers "HT" + key)
     no1     6 digits  (customer codes "C" + key)
   A number that outgrows its width keeps all its digits rather than being cut. */
CREATE OR ALTER PROCEDURE GENKEYNO (IGENNAME VARCHAR(31))
RETURNS (TKEYNO VARCHAR(15))
AS
DECLARE VARIABLE g VARCHAR(31);
DECLARE VARIABLE n BIGINT;
DECLARE VARIABLE w SMALLINT;
BEGIN
    g = LOWER(TRIM(COALESCE(IGENNAME, '')));
    IF (g = '') THEN
        g = 'genno';
    IF (g = 'genno') THEN
    BEGIN
        n = GEN_ID(GENNO, 1);
        w = 14;
    END
    ELSE IF (g = 'itemno') THEN
    BEGIN
        n = GEN_ID(ITEMNO, 1);
        w = 8;
    END
    ELSE IF (g = 'no8') THEN
    BEGIN
        n = GEN_ID(NO8, 1);
        w = 8;
    END
    ELSE IF (g = 'no1') THEN
    BEGIN
        n = GEN_ID(NO1, 1);
        w = 6;
    END
    ELSE
        EXCEPTION E_UNKNOWN_GENERATOR 'Unknown key generator: ' || g;

    TKEYNO = CAST(n AS VARCHAR(20));
    IF (CHAR_LENGTH(TKEYNO) < w) THEN
        TKEYNO = LPAD(TKEYNO, w, '0');
    SUSPEND;
END^

/* A name of the database's catalogue as a quoted identifier: a statement built from it reads it as that
   one name, whatever characters it holds. The one way the procedures write a catalogue name into
   EXECUTE STATEMENT. */
CREATE OR ALTER FUNCTION QUOTED_NAME (INAME VARCHAR(63))
RETURNS VARCHAR(130)
DETERMINISTIC
AS
BEGIN
    RETURN '"' || REPLACE(TRIM(INAME), '"', '""') || '"';
END^

/* True when ICOLUMN is a column of ITABLE and ITABLE is one of the database's own stored tables (names
   as the catalogue keeps them): not a system or monitoring table, a view or a temporary table. A
   procedure that builds a statement from names kept in a table (RV_DOC) reads only such tables. */
CREATE OR ALTER FUNCTION USER_TABLE_COLUMN (ITABLE VARCHAR(63), ICOLUMN VARCHAR(63))
RETURNS BOOLEAN
AS
BEGIN
    RETURN EXISTS (SELECT 1 FROM RDB$RELATIONS r
                     JOIN RDB$RELATION_FIELDS f ON f.RDB$RELATION_NAME = r.RDB$RELATION_NAME
                    WHERE r.RDB$RELATION_NAME = :ITABLE AND f.RDB$FIELD_NAME = :ICOLUMN
                      AND COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(r.RDB$RELATION_TYPE, 0) = 0
                      AND r.RDB$VIEW_BLR IS NULL);
END^

/* 1 when a prefix (as typed, any case) is one of a document type's own thirty (RV_DOC.PREFIXID to
   PREFIXID30), 0 when it is not, null when the type has no numbering row. */
CREATE OR ALTER FUNCTION DOC_PREFIX_OWN (IDOCID VARCHAR(15), IPREFIX VARCHAR(10))
RETURNS SMALLINT
AS
DECLARE VARIABLE p VARCHAR(10);
BEGIN
    p = UPPER(TRIM(COALESCE(IPREFIX, '')));
    RETURN (SELECT FIRST 1
                   IIF(:p IN (UPPER(TRIM(PREFIXID)), UPPER(TRIM(PREFIXID2)), UPPER(TRIM(PREFIXID3)),
                              UPPER(TRIM(PREFIXID4)), UPPER(TRIM(PREFIXID5)), UPPER(TRIM(PREFIXID6)),
                              UPPER(TRIM(PREFIXID7)), UPPER(TRIM(PREFIXID8)), UPPER(TRIM(PREFIXID9)),
                              UPPER(TRIM(PREFIXID10)), UPPER(TRIM(PREFIXID11)), UPPER(TRIM(PREFIXID12)),
                              UPPER(TRIM(PREFIXID13)), UPPER(TRIM(PREFIXID14)), UPPER(TRIM(PREFIXID15)),
                              UPPER(TRIM(PREFIXID16)), UPPER(TRIM(PREFIXID17)), UPPER(TRIM(PREFIXID18)),
                              UPPER(TRIM(PREFIXID19)), UPPER(TRIM(PREFIXID20)), UPPER(TRIM(PREFIXID21)),
                              UPPER(TRIM(PREFIXID22)), UPPER(TRIM(PREFIXID23)), UPPER(TRIM(PREFIXID24)),
                              UPPER(TRIM(PREFIXID25)), UPPER(TRIM(PREFIXID26)), UPPER(TRIM(PREFIXID27)),
                              UPPER(TRIM(PREFIXID28)), UPPER(TRIM(PREFIXID29)), UPPER(TRIM(PREFIXID30))),
                       1, 0)
              FROM RV_DOC
             WHERE DOCID = :IDOCID);
END^

/* The highest sequence number stored under a counter (RV_SEQ's TYPEID, PREFIXID, YEARNO, MONTHNO,
   DAYNO): over every document type that draws from it (the type, and the prefix among the type's own,
   or the type's first prefix when the numbers show no prefix), the numbers in the type's table
   (RV_DOC's TABLENAME and NUMNAME) that have the shape the type's method gives for the counter's date,
   with the sequence read from the nines' place. OHIGHEST is 0 and ODOCNO empty when none is stored.
   Typed numbers of that shape count as well: a draw must not hand them out again. */
CREATE OR ALTER PROCEDURE COUNTER_HIGHEST (ITYPEID VARCHAR(1), IPREFIXID VARCHAR(2), IYEARNO SMALLINT,
                                          IMONTHNO SMALLINT, IDAYNO SMALLINT)
RETURNS (OHIGHEST BIGINT, ODOCNO VARCHAR(80))
AS
DECLARE VARIABLE typeid VARCHAR(1);
DECLARE VARIABLE prefix VARCHAR(2);
DECLARE VARIABLE tbl VARCHAR(130);
DECLARE VARIABLE col VARCHAR(130);
DECLARE VARIABLE method VARCHAR(20);
DECLARE VARIABLE usecoprefix VARCHAR(1);
DECLARE VARIABLE useprefix VARCHAR(1);
DECLARE VARIABLE firstprefix VARCHAR(2);
DECLARE VARIABLE ownprefix SMALLINT;
DECLARE VARIABLE coprefix VARCHAR(10);
DECLARE VARIABLE width SMALLINT;
DECLARE VARIABLE body VARCHAR(40);
DECLARE VARIABLE lead VARCHAR(80);
DECLARE VARIABLE pattern VARCHAR(80);
DECLARE VARIABLE ninesat SMALLINT;
DECLARE VARIABLE pos SMALLINT;
DECLARE VARIABLE total SMALLINT;
DECLARE VARIABLE n BIGINT;
DECLARE VARIABLE docno VARCHAR(80);
BEGIN
    OHIGHEST = 0;
    ODOCNO = '';
    typeid = COALESCE(NULLIF(TRIM(ITYPEID), ''), 'A');
    prefix = UPPER(TRIM(COALESCE(IPREFIXID, '')));
    coprefix = '';
    SELECT FIRST 1 UPPER(TRIM(COALESCE(PREFIX, ''))) FROM SETUP ORDER BY SEQNO INTO :coprefix;
    coprefix = COALESCE(coprefix, '');
    FOR SELECT UPPER(TRIM(TABLENAME)), UPPER(TRIM(NUMNAME)), LOWER(TRIM(COALESCE(SEQMETHOD, ''))),
               USECOPREFIX, USEPREFIX, UPPER(TRIM(COALESCE(PREFIXID, ''))),
               DOC_PREFIX_OWN(DOCID, :prefix)
          FROM RV_DOC
         WHERE COALESCE(NULLIF(TRIM(TYPEID), ''), 'A') = :typeid
           AND TRIM(COALESCE(TABLENAME, '')) <> '' AND TRIM(COALESCE(NUMNAME, '')) <> ''
          INTO :tbl, :col, :method, :usecoprefix, :useprefix, :firstprefix, :ownprefix
    DO
    BEGIN
        width = CHAR_LENGTH(method) - CHAR_LENGTH(REPLACE(method, '9', ''));
        /* the type draws from this counter, and its method shows exactly the counter's date parts */
        IF (width > 0
            AND IIF(COALESCE(useprefix, '') = 'Y', ownprefix = 1, prefix = firstprefix)
            AND (POSITION('yy' IN method) > 0) = (COALESCE(IYEARNO, 0) <> 0)
            AND (POSITION('mm' IN method) > 0) = (COALESCE(IMONTHNO, 0) <> 0)
            AND (POSITION('dd' IN method) > 0) = (COALESCE(IDAYNO, 0) <> 0)
            /* only a column of one of the database's own tables goes into the statement */
            AND USER_TABLE_COLUMN(:tbl, :col)) THEN
        BEGIN
            /* the number as SP_GETNEWDOCNO builds it, the nines left open */
            body = REPLACE(method, RPAD('', width, '9'), RPAD('', width, '_'));
            body = REPLACE(body, 'yyyy', LPAD(CAST(COALESCE(IYEARNO, 0) AS VARCHAR(4)), 4, '0'));
            body = REPLACE(body, 'yy', LPAD(CAST(MOD(COALESCE(IYEARNO, 0), 100) AS VARCHAR(2)), 2, '0'));
            body = REPLACE(body, 'mm', LPAD(CAST(COALESCE(IMONTHNO, 0) AS VARCHAR(2)), 2, '0'));
            body = REPLACE(body, 'dd', LPAD(CAST(COALESCE(IDAYNO, 0) AS VARCHAR(2)), 2, '0'));
            lead = IIF(COALESCE(usecoprefix, '') = 'Y', coprefix, '')
                   || IIF(COALESCE(useprefix, '') = 'Y', prefix, '');
            ninesat = POSITION(RPAD('', width, '_') IN body);
            pos = CHAR_LENGTH(lead) + ninesat;
            total = CHAR_LENGTH(lead) + CHAR_LENGTH(body);
            /* the prefixes are taken as they are, not as wildcards */
            pattern = REPLACE(REPLACE(REPLACE(lead, '\', '\\'), '_', '\_'), '%', '\%') || body;
            /* what every such number starts with, which the number's index finds */
            lead = lead || LEFT(body, ninesat - 1);
            n = NULL;
            docno = NULL;
            tbl = QUOTED_NAME(tbl);
            col = QUOTED_NAME(col);
            EXECUTE STATEMENT ('select first 1 ' || col || ', cast(substring(' || col || ' from ' || pos
                               || ' for ' || width || ') as bigint) from ' || tbl || ' where ' || col
                               || ' starting with cast(? as varchar(80)) and char_length(' || col
                               || ') = ? and ' || col || ' like cast(? as varchar(80)) escape ''\'''
                               || ' and substring(' || col || ' from ' || pos || ' for '
                               || width || ') similar to ''[0-9]+'' order by 2 desc')
                (lead, total, pattern)
                INTO :docno, :n;
            IF (n IS NOT NULL AND n > OHIGHEST) THEN
            BEGIN
                OHIGHEST = n;
                ODOCNO = docno;
            END
        END
    END
    SUSPEND;
END^

/* The next document number of a document type (RV_DOC.DOCID), for a date and a prefix.

   How the number is built:
     [company prefix SETUP.PREFIX, when USECOPREFIX = 'Y']
     [the prefix, when USEPREFIX = 'Y']
     the sequence method with yyyy, yy, mm, dd taken from the given date and the run of nines
     replaced by the sequence number, zero-padded to the number of nines.
   Only the nineteen methods of the document type screen are accepted; any other method (also an
   empty one) would number every document the same, so it is refused with a message.

   Which counter (RV_SEQ) is advanced:
     TYPEID and the prefix, plus the date parts the method shows: a method with dd counts per day,
     one with mm per month (DAYNO 0), one with only the year per year (MONTHNO 0, DAYNO 0), and one
     without a date ("99999", "999999") runs on for ever (YEARNO 0 as well). A counter that restarted
     while the number shows no date part would repeat numbers.
     When USEPREFIX is 'N' the number does not show the prefix, so all prefixes of the type share
     the counter of the type's first prefix; separate counters would repeat numbers.
   NUM holds the last sequence number used; the next is NUM + DOCINCREMENT (an increment below 1
   counts as 1), so a new counter starts at the increment, or after the highest number of its shape
   already stored (COUNTER_HIGHEST: a typed one).

   The prefix must be one of the type's thirty prefixes; an empty prefix means the first one.
   Refusals raise an exception with the reason: no such type, a foreign prefix, an unknown method,
   a sequence that outgrew its nines (the numbers would no longer sort), or a number longer than the
   15 characters the document number columns hold.

   Two callers drawing at the same moment: the counter row is advanced by an UPDATE first and read
   back from that UPDATE, so the row lock serialises them. The draw runs in its own short autonomous
   transaction: the counter is committed at once and its lock is not held while the caller's
   transaction goes on, and the loser of a race (a concurrent update of the same row, or a concurrent
   first insert caught by the counter's unique index) retries in a fresh transaction that sees the
   winner's committed value, whatever isolation the caller uses (up to 50 attempts). An attempt that
   waited out the whole lock time-out is not retried: the counter is held by a transaction that did not
   end meanwhile, which may be the caller's own (it changed the counter row itself), and that one its
   autonomous draw can never outwait; the time-out goes to the caller at once. A caller that does not
   wait for locks at all (a save in the server's write lane) gets a lock conflict back at once as well:
   its save is run again where it may wait, instead of this draw spinning through its attempts (a
   concurrent first insert is still tried again, as it needs no wait). A drawn number stays
   used even when the caller's own work is rolled back, as with any separate number request. */
CREATE OR ALTER PROCEDURE SP_GETNEWDOCNO (IDOCID VARCHAR(15), IDATE TIMESTAMP, IPREFIX VARCHAR(10))
RETURNS (ODOCNO VARCHAR(15))
AS
DECLARE VARIABLE docid VARCHAR(15);
DECLARE VARIABLE prefix VARCHAR(10);
DECLARE VARIABLE typeid VARCHAR(1);
DECLARE VARIABLE firstprefix VARCHAR(2);
DECLARE VARIABLE method VARCHAR(20);
DECLARE VARIABLE usecoprefix VARCHAR(1);
DECLARE VARIABLE useprefix VARCHAR(1);
DECLARE VARIABLE inc INTEGER;
DECLARE VARIABLE prefixok SMALLINT;
DECLARE VARIABLE coprefix VARCHAR(10);
DECLARE VARIABLE seqprefix VARCHAR(2);
DECLARE VARIABLE d DATE;
DECLARE VARIABLE y SMALLINT;
DECLARE VARIABLE m SMALLINT;
DECLARE VARIABLE dd SMALLINT;
DECLARE VARIABLE cy SMALLINT;
DECLARE VARIABLE cm SMALLINT;
DECLARE VARIABLE cd SMALLINT;
DECLARE VARIABLE width SMALLINT;
DECLARE VARIABLE counterkey VARCHAR(60);
DECLARE VARIABLE num INTEGER;
DECLARE VARIABLE attempts SMALLINT;
DECLARE VARIABLE locktimeout INTEGER;
DECLARE VARIABLE tried TIMESTAMP;
DECLARE VARIABLE seqtext VARCHAR(20);
DECLARE VARIABLE body VARCHAR(40);
DECLARE VARIABLE docno VARCHAR(80);
BEGIN
    docid = UPPER(TRIM(COALESCE(IDOCID, '')));
    prefix = UPPER(TRIM(COALESCE(IPREFIX, '')));
    IF (IDATE IS NULL) THEN
        EXCEPTION E_DOCNO_SETUP 'Document number of ' || docid || ': no date given';
    d = CAST(IDATE AS DATE);

    prefixok = NULL;
    SELECT FIRST 1 COALESCE(TRIM(TYPEID), 'A'), TRIM(COALESCE(PREFIXID, '')),
           LOWER(TRIM(COALESCE(SEQMETHOD, ''))), USECOPREFIX, USEPREFIX, DOCINCREMENT,
           CASE WHEN :prefix = '' THEN 1
                ELSE DOC_PREFIX_OWN(DOCID, :prefix) END
      FROM RV_DOC
     WHERE DOCID = :docid
      INTO :typeid, :firstprefix, :method, :usecoprefix, :useprefix, :inc, :prefixok;
    IF (prefixok IS NULL) THEN
        EXCEPTION E_DOCNO_SETUP 'Document type ' || docid || ' has no numbering settings';
    IF (prefixok = 0) THEN
        EXCEPTION E_DOCNO_SETUP 'Prefix ' || prefix || ' is not a prefix of document type ' || docid;
    IF (prefix = '') THEN
        prefix = UPPER(firstprefix);
    IF (typeid = '') THEN
        typeid = 'A';
    IF (inc IS NULL OR inc < 1) THEN
        inc = 1;

    IF (method NOT IN ('yymmdd9999', 'yymm9999', 'yymm99999', 'yymm999999', 'yy9999', 'yy99999',
                       'yy/9999', 'yy-9999', '9999/yy', 'yy/99999', '99999', '999999', 'yymm99',
                       'yymm999', 'yyyy9999', 'yymm99999999', 'yymmdd99999', 'yymmdd999999',
                       'yymmdd9999999')) THEN
        EXCEPTION E_DOCNO_SETUP 'Document type ' || docid || ' has no valid sequence method ('
            || method || ')';

    y = EXTRACT(YEAR FROM d);
    m = EXTRACT(MONTH FROM d);
    dd = EXTRACT(DAY FROM d);
    cy = 0;
    cm = 0;
    cd = 0;
    IF (POSITION('yy' IN method) > 0) THEN
        cy = y;
    IF (POSITION('mm' IN method) > 0) THEN
        cm = m;
    IF (POSITION('dd' IN method) > 0) THEN
        cd = dd;

    seqprefix = prefix;
    IF (COALESCE(useprefix, '') <> 'Y') THEN
        seqprefix = UPPER(firstprefix);

    /* The same expression as the counter's unique index, so the lookup uses it. */
    counterkey = typeid || '|' || seqprefix || '|' || cy || '|' || cm || '|' || cd;

    /* Every part of the method turns into as many characters as it has (yyyy, yy, mm, dd and the
       nines), so the length is known before a number is drawn. */
    coprefix = '';
    IF (COALESCE(usecoprefix, '') = 'Y') THEN
        SELECT FIRST 1 UPPER(TRIM(COALESCE(PREFIX, ''))) FROM SETUP ORDER BY SEQNO INTO :coprefix;
    coprefix = COALESCE(coprefix, '');
    IF (CHAR_LENGTH(coprefix) + IIF(COALESCE(useprefix, '') = 'Y', CHAR_LENGTH(prefix), 0)
        + CHAR_LENGTH(method) > 15) THEN
        EXCEPTION E_DOCNO_SETUP 'Document numbers of ' || docid || ' would be longer than 15 characters;'
            || ' shorten the sequence method or the prefixes';
    width = CHAR_LENGTH(method) - CHAR_LENGTH(REPLACE(method, '9', ''));

    num = NULL;
    attempts = 0;
    /* The engine reports a lock time-out as a deadlock: only the time waited tells them apart. It looks
       at its waits about once a second, so a time-out may end up to a second early. */
    locktimeout = CAST(COALESCE(RDB$GET_CONTEXT('SYSTEM', 'LOCK_TIMEOUT'), '-1') AS INTEGER);
    WHILE (num IS NULL) DO
    BEGIN
        attempts = attempts + 1;
        tried = CAST('NOW' AS TIMESTAMP);
        BEGIN
            IN AUTONOMOUS TRANSACTION DO
            BEGIN
                /* the counters' guard (179_admin_rights.sql) lets a draw pass for every clerk */
                EXECUTE PROCEDURE POSTING_MARK_SET('COUNTER_DRAW', :counterkey);
                UPDATE RV_SEQ SET NUM = COALESCE(NUM, 0) + :inc
                 WHERE COALESCE(TYPEID, '') || '|' || COALESCE(PREFIXID, '') || '|'
                       || COALESCE(YEARNO, 0) || '|' || COALESCE(MONTHNO, 0) || '|'
                       || COALESCE(DAYNO, 0) = :counterkey
                RETURNING NUM INTO :num;
                IF (ROW_COUNT = 0) THEN
                BEGIN
                    /* A new counter starts after any number of its shape already stored (typed, or
                       kept from before): it would hand that number out again. */
                    SELECT OHIGHEST FROM COUNTER_HIGHEST(:typeid, :seqprefix, :cy, :cm, :cd) INTO :num;
                    num = COALESCE(num, 0) + inc;
                    INSERT INTO RV_SEQ (KEYNO, TYPEID, PREFIXID, YEARNO, MONTHNO, DAYNO, NUM)
                    VALUES ((SELECT TKEYNO FROM GENKEYNO('genno')), :typeid, :seqprefix, :cy, :cm, :cd,
                            :num);
                END
                EXECUTE PROCEDURE POSTING_MARK_CLEAR('COUNTER_DRAW', :counterkey);
                /* Raised here, the autonomous transaction is undone and the counter stays put. */
                IF (CHAR_LENGTH(CAST(num AS VARCHAR(20))) > width) THEN
                    EXCEPTION E_DOCNO_FULL 'Document numbers of ' || docid || ' prefix ' || prefix
                        || ' are used up (' || width || ' digits); choose a sequence method with more'
                        || ' digits';
            END
            WHEN GDSCODE update_conflict, GDSCODE lock_conflict, GDSCODE deadlock, GDSCODE no_dup,
                 GDSCODE unique_key_violation DO
            BEGIN
                num = NULL;
                IF (locktimeout = 0 AND GDSCODE NOT IN (335544349, 335544665)) THEN
                    EXCEPTION;
                IF (locktimeout > 0 AND DATEDIFF(MILLISECOND FROM tried TO CAST('NOW' AS TIMESTAMP))
                    >= MAXVALUE(locktimeout * 1000 - 1000, locktimeout * 500)) THEN
                    EXCEPTION;
                IF (attempts >= 50) THEN
                    EXCEPTION E_DOCNO_BUSY;
            END
        END
    END
    seqtext = LPAD(CAST(num AS VARCHAR(20)), width, '0');

    /* The nines go first: the date digits put in later may themselves contain nines. */
    body = REPLACE(method, RPAD('', width, '9'), seqtext);
    body = REPLACE(body, 'yyyy', LPAD(CAST(y AS VARCHAR(4)), 4, '0'));
    body = REPLACE(body, 'yy', LPAD(CAST(MOD(y, 100) AS VARCHAR(2)), 2, '0'));
    body = REPLACE(body, 'mm', LPAD(CAST(m AS VARCHAR(2)), 2, '0'));
    body = REPLACE(body, 'dd', LPAD(CAST(dd AS VARCHAR(2)), 2, '0'));

    docno = body;
    IF (COALESCE(useprefix, '') = 'Y') THEN
        docno = prefix || docno;
    ODOCNO = coprefix || docno;
    SUSPEND;
END^

/* A counter never goes below the highest number stored under it (COUNTER_HIGHEST): the next draw
   would hand out a number a document already carries, and its save would fail. A draw only raises its
   counter, which needs no look; a counter set lower, moved to other date parts or added is looked at. */
CREATE OR ALTER TRIGGER RV_SEQ_BIU_FLOOR FOR RV_SEQ
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE highest BIGINT;
DECLARE VARIABLE docno VARCHAR(80);
BEGIN
    IF (UPDATING AND COALESCE(NEW.NUM, 0) >= COALESCE(OLD.NUM, 0)
        AND NEW.TYPEID IS NOT DISTINCT FROM OLD.TYPEID AND NEW.PREFIXID IS NOT DISTINCT FROM OLD.PREFIXID
        AND NEW.YEARNO IS NOT DISTINCT FROM OLD.YEARNO AND NEW.MONTHNO IS NOT DISTINCT FROM OLD.MONTHNO
        AND NEW.DAYNO IS NOT DISTINCT FROM OLD.DAYNO) THEN
        EXIT;
    SELECT OHIGHEST, ODOCNO FROM COUNTER_HIGHEST(NEW.TYPEID, NEW.PREFIXID, NEW.YEARNO, NEW.MONTHNO, NEW.DAYNO)
      INTO :highest, :docno;
    IF (COALESCE(NEW.NUM, 0) < highest) THEN
        EXCEPTION E_COUNTER_FLOOR '计数器 ' || TRIM(COALESCE(NEW.KEYNO, '')) || ' 不能小于 ' || highest
            || ': 单据编号 [' || TRIM(docno) || '] 已经使用,否则编号会重复!';
END^

/* The database server's clock, so that every workstation stamps records with the same time. */
CREATE OR ALTER PROCEDURE GET_SERVERTIMESTAMP
RETURNS (OTIMESTAMP TIMESTAMP)
AS
BEGIN
    OTIMESTAMP = CURRENT_TIMESTAMP;
    SUSPEND;
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT USAGE ON EXCEPTION E_UNKNOWN_GENERATOR TO WOLAN;
GRANT USAGE ON EXCEPTION E_DOCNO_SETUP TO WOLAN;
GRANT USAGE ON EXCEPTION E_DOCNO_FULL TO WOLAN;
GRANT USAGE ON EXCEPTION E_DOCNO_BUSY TO WOLAN;
GRANT USAGE ON EXCEPTION E_COUNTER_FLOOR TO WOLAN;
GRANT EXECUTE ON PROCEDURE COUNTER_HIGHEST TO PROCEDURE SP_GETNEWDOCNO;
GRANT SELECT ON RV_DOC TO FUNCTION DOC_PREFIX_OWN;
GRANT EXECUTE ON FUNCTION DOC_PREFIX_OWN TO PROCEDURE COUNTER_HIGHEST;
GRANT EXECUTE ON FUNCTION QUOTED_NAME TO PROCEDURE COUNTER_HIGHEST;
GRANT EXECUTE ON FUNCTION USER_TABLE_COLUMN TO PROCEDURE COUNTER_HIGHEST;
GRANT EXECUTE ON FUNCTION DOC_PREFIX_OWN TO PROCEDURE SP_GETNEWDOCNO;
GRANT EXECUTE ON PROCEDURE COUNTER_HIGHEST TO TRIGGER RV_SEQ_BIU_FLOOR;
GRANT EXECUTE ON PROCEDURE GENKEYNO TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_GETNEWDOCNO TO WOLAN;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_SET TO PROCEDURE SP_GETNEWDOCNO;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_CLEAR TO PROCEDURE SP_GETNEWDOCNO;
GRANT EXECUTE ON PROCEDURE GET_SERVERTIMESTAMP TO WOLAN;
GRANT USAGE ON SEQUENCE GENNO TO PROCEDURE GENKEYNO;
GRANT USAGE ON SEQUENCE ITEMNO TO PROCEDURE GENKEYNO;
GRANT USAGE ON SEQUENCE NO1 TO PROCEDURE GENKEYNO;
GRANT USAGE ON SEQUENCE NO8 TO PROCEDURE GENKEYNO;
