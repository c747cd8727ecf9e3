/* What the administration screens may not undo, whichever screen or statement tries: a number once
   handed out is never handed out again, a month that was locked, closed or has documents stays, a
   month end closes both ledgers or neither, and a deleted user leaves no rights behind.
   The refusals are exceptions, so the statement that tried changes nothing. */

CREATE EXCEPTION E_COUNTER_USED 'This counter has handed out numbers and cannot be deleted';
CREATE EXCEPTION E_PERIOD_KEPT 'This month cannot be deleted';
CREATE EXCEPTION E_MONTHEND_UNDONE 'Month end undone';

/* A document number is unique within its header table for the money documents as for the others
   (the screens test a typed number with a query; this holds under two saves at once). */
CREATE UNIQUE INDEX UX_APH_VTXNO ON APH (VTXNO);
CREATE UNIQUE INDEX UX_ARH_VTXNO ON ARH (VTXNO);
CREATE UNIQUE INDEX UX_OTHERTRANH_TRANNO ON OTHERTRANH (TRANNO);

/* Amounts convert by multiplying with the rate: a rate of 0 or below is no rate. */
ALTER TABLE RV_RATE ADD CONSTRAINT CK_RV_RATE_ABOVE_ZERO CHECK (RATE IS NULL OR RATE > 0);

SET TERM ^ ;

/* A counter that has handed out numbers goes on from its last one: deleted, the next draw would
   start again at 1 and repeat every number it gave. */
CREATE OR ALTER TRIGGER RV_SEQ_BD_KEEP_USED FOR RV_SEQ
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (COALESCE(OLD.NUM, 0) > 0) THEN
        EXCEPTION E_COUNTER_USED '计数器 ' || TRIM(OLD.KEYNO) || ' 已发出 ' || OLD.NUM
            || ' 个编号,不能删除,否则编号会重复!';
END^

/* A month row goes only while it is open, unlocked and without documents: deleting a locked or
   closed month would reopen it (the lock test answers "not locked" for a month without a row), and
   documents of the month would lose their period. Documents are those of every document type
   (RV_DOC's TABLENAME and DATENAME) dated in the business month, the 21st of the month before to the
   20th. */
CREATE OR ALTER TRIGGER RV_PERIOD_BD_KEEP FOR RV_PERIOD
ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE d1 DATE;
DECLARE VARIABLE d2 DATE;
DECLARE VARIABLE tbl VARCHAR(31);
DECLARE VARIABLE col VARCHAR(31);
DECLARE VARIABLE doc VARCHAR(15);
DECLARE VARIABLE n INTEGER;
BEGIN
    IF (UPPER(TRIM(COALESCE(OLD.ISLOCKED, 'N'))) = 'Y') THEN
        EXCEPTION E_PERIOD_KEPT '月份 ' || TRIM(OLD.TRANYEAR) || ' 已锁定,不能删除!';
    IF (SUBSTRING(COALESCE(OLD.ACCOUNTMONTHSTATUS, '') FROM 32 FOR 1) = 'C'
        OR SUBSTRING(COALESCE(OLD.TRADINGMONTHSTATUS, '') FROM 32 FOR 1) = 'C') THEN
        EXCEPTION E_PERIOD_KEPT '月份 ' || TRIM(OLD.TRANYEAR) || ' 已月结,不能删除!';
    IF (CHAR_LENGTH(TRIM(OLD.TRANYEAR)) = 6 AND TRIM(OLD.TRANYEAR) SIMILAR TO '[0-9]{6}'
        AND SUBSTRING(OLD.TRANYEAR FROM 5 FOR 2) BETWEEN '01' AND '12') THEN
    BEGIN
        d2 = CAST(SUBSTRING(OLD.TRANYEAR FROM 1 FOR 4) || '-' || SUBSTRING(OLD.TRANYEAR FROM 5 FOR 2) || '-20'
                  AS DATE);
        d1 = DATEADD(1 DAY TO DATEADD(-1 MONTH TO d2));
        FOR SELECT DOCID, UPPER(TRIM(TABLENAME)), UPPER(TRIM(DATENAME)) FROM RV_DOC
             WHERE TRIM(COALESCE(TABLENAME, '')) <> '' AND TRIM(COALESCE(DATENAME, '')) <> ''
              INTO :doc, :tbl, :col
        DO
        BEGIN
            /* only names of existing tables and columns go into the statement */
            IF (EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                         WHERE TRIM(RDB$RELATION_NAME) = :tbl AND TRIM(RDB$FIELD_NAME) = :col)) THEN
            BEGIN
                EXECUTE STATEMENT ('select count(*) from "' || tbl || '" where cast("' || col
                                   || '" as date) between ? and ?') (d1, d2)
                    INTO :n;
                IF (n > 0) THEN
                    EXCEPTION E_PERIOD_KEPT '月份 ' || TRIM(OLD.TRANYEAR) || ' 有 ' || TRIM(doc)
                        || ' 单据,不能删除!';
            END
        END
    END
END^

/* A user's rights and menu rows go with the user, in the same statement: a user created again under
   the same id starts without the rights of the one deleted. */
CREATE OR ALTER TRIGGER RV_USR_AD_RIGHTS FOR RV_USR
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
    DELETE FROM RV_SECU WHERE USERID = OLD.USERID;
    DELETE FROM RV_MENUUSEROPTION WHERE USERID = OLD.USERID;
END^

/* The month end of both ledgers of one business month as one step: accounting, then trading. When
   either refuses, neither is done and OResult says why; empty when both were done. The two run in one
   statement of their own (SP_MONTHEND_BOTH), which the refusal undoes as a whole; its reason comes
   back in a context variable, which the undo leaves. */
CREATE OR ALTER PROCEDURE SP_MONTHEND_BOTH (IYEAR INTEGER, IMONTH INTEGER)
AS
DECLARE VARIABLE r VARCHAR(200);
BEGIN
    SELECT ORESULT FROM SP_UPDATE_ACCMONTHEND('A', :IYEAR, :IMONTH) INTO :r;
    IF (COALESCE(r, '') = '') THEN
        SELECT ORESULT FROM SP_UPDATE_ACCMONTHEND('T', :IYEAR, :IMONTH) INTO :r;
    IF (COALESCE(r, '') <> '') THEN
    BEGIN
        RDB$SET_CONTEXT('USER_TRANSACTION', 'WOLAN_MONTHEND_REFUSAL', r);
        EXCEPTION E_MONTHEND_UNDONE;
    END
END^

CREATE OR ALTER PROCEDURE SP_UPDATE_MONTHEND (IYEAR INTEGER, IMONTH INTEGER)
RETURNS (ORESULT VARCHAR(200))
AS
BEGIN
    ORESULT = '';
    RDB$SET_CONTEXT('USER_TRANSACTION', 'WOLAN_MONTHEND_REFUSAL', NULL);
    BEGIN
        EXECUTE PROCEDURE SP_MONTHEND_BOTH(:IYEAR, :IMONTH);
        WHEN EXCEPTION E_MONTHEND_UNDONE DO
            ORESULT = COALESCE(RDB$GET_CONTEXT('USER_TRANSACTION', 'WOLAN_MONTHEND_REFUSAL'), 'Month end refused');
    END
    SUSPEND;
END^

SET TERM ; ^

GRANT DELETE ON RV_SECU TO TRIGGER RV_USR_AD_RIGHTS;
GRANT DELETE ON RV_MENUUSEROPTION TO TRIGGER RV_USR_AD_RIGHTS;
GRANT EXECUTE ON PROCEDURE SP_UPDATE_ACCMONTHEND TO PROCEDURE SP_MONTHEND_BOTH;
GRANT EXECUTE ON PROCEDURE SP_MONTHEND_BOTH TO PROCEDURE SP_UPDATE_MONTHEND;
GRANT EXECUTE ON PROCEDURE SP_UPDATE_MONTHEND TO WOLAN;
GRANT USAGE ON EXCEPTION E_COUNTER_USED TO WOLAN;
GRANT USAGE ON EXCEPTION E_PERIOD_KEPT TO WOLAN;
GRANT USAGE ON EXCEPTION E_MONTHEND_UNDONE TO WOLAN;
