/* What the administration screens may not undo, whichever screen or statement tries: a number once
   handed out is never handed out again, a month that was locked, closed or has documents stays, a
   month end closes both ledgers or neither, and what is a user's follows his id: renamed, he keeps it;
   deleted, it goes with him; made anew under an id, he finds nothing another left there.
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
            /* only names of the database's own tables and their columns go into the statement */
            IF (USER_TABLE_COLUMN(:tbl, :col)) THEN
            BEGIN
                EXECUTE STATEMENT ('select count(*) from ' || QUOTED_NAME(tbl) || ' where cast('
                                   || QUOTED_NAME(col) || ' as date) between ? and ?') (d1, d2)
                    INTO :n;
                IF (n > 0) THEN
                    EXCEPTION E_PERIOD_KEPT '月份 ' || TRIM(OLD.TRANYEAR) || ' 有 ' || TRIM(doc)
                        || ' 单据,不能删除!';
            END
        END
    END
END^

/* A user id in its one form, the form the login form and the server use: without the blanks around
   it (spaces, tabs, line breaks, the full-width space U+3000 and the no-break space U+00A0), in
   capitals. Every id is stored so (the triggers of RV_USR, RV_SECU, RV_MENUUSEROPTION and RV_USERMSG),
   so that one person is one id to the login, the session's binding, the guards and every table keyed
   by user id. */
/* @expand userid_normal
@end */

/* What is kept under a user's id is his: his rights (RV_SECU), his menu options (RV_MENUUSEROPTION),
   the messages he sent or received (RV_USERMSG), his archived report jobs (RV_RPTJOB.OWNER, which the
   report centre lists to their owner), his schedules (RV_SCHH.OWNERID, with their lines) and the users
   who are his equivalents (RV_USR.EQUALUSERID, whose rights are his). IFROM's rows become ITO's; with
   ITO empty they go (an equivalent is cleared). Passed by the guards of those tables under the mark
   USER_ROWS of IFROM, which only this procedure sets: the user's rename or delete was the guarded change.
   Audit stamps (FIRSTSTAFF, LASTSTAFF) and the support log's ISSUEBY and FOLLOWBY record who did
   something at the time and stay as written; his password hash and session number follow him in
   178_login.sql and 177_sessions.sql. */
CREATE OR ALTER PROCEDURE USER_ROWS_FOLLOW (IFROM VARCHAR(10), ITO VARCHAR(10))
AS
BEGIN
    IF (COALESCE(IFROM, '') = '') THEN
        EXIT;
    EXECUTE PROCEDURE POSTING_MARK_SET('USER_ROWS', :IFROM);
    IF (COALESCE(ITO, '') <> '') THEN
    BEGIN
        UPDATE RV_SECU SET USERID = :ITO WHERE USERID = :IFROM;
        UPDATE RV_MENUUSEROPTION SET USERID = :ITO WHERE USERID = :IFROM;
        UPDATE RV_USERMSG SET SENDFROMUSERID = :ITO WHERE SENDFROMUSERID = :IFROM;
        UPDATE RV_USERMSG SET SENDTOUSERID = :ITO WHERE SENDTOUSERID = :IFROM;
        UPDATE RV_RPTJOB SET OWNER = :ITO WHERE OWNER = :IFROM;
        UPDATE RV_SCHH SET OWNERID = :ITO WHERE OWNERID = :IFROM;
        UPDATE RV_USR SET EQUALUSERID = :ITO WHERE EQUALUSERID = :IFROM;
    END
    ELSE
    BEGIN
        DELETE FROM RV_SECU WHERE USERID = :IFROM;
        DELETE FROM RV_MENUUSEROPTION WHERE USERID = :IFROM;
        DELETE FROM RV_USERMSG WHERE SENDFROMUSERID = :IFROM OR SENDTOUSERID = :IFROM;
        DELETE FROM RV_RPTJOB WHERE OWNER = :IFROM;
        DELETE FROM RV_SCHL WHERE KEYNO IN (SELECT KEYNO FROM RV_SCHH WHERE OWNERID = :IFROM);
        DELETE FROM RV_SCHH WHERE OWNERID = :IFROM;
        UPDATE RV_USR SET EQUALUSERID = NULL WHERE EQUALUSERID = :IFROM;
    END
    EXECUTE PROCEDURE POSTING_MARK_CLEAR('USER_ROWS', :IFROM);
END^

/* In the same statement as the user's row: a rename carries what is his to the new id, a delete takes
   it along, and an id taken (made or renamed to) first loses whatever rows were left under it while no
   user had it, so that nobody starts with another's rights, messages or jobs. */
CREATE OR ALTER TRIGGER RV_USR_AIUD_FOLLOW FOR RV_USR
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    IF (INSERTING) THEN
        EXECUTE PROCEDURE USER_ROWS_FOLLOW(NEW.USERID, NULL);
    ELSE IF (DELETING) THEN
        EXECUTE PROCEDURE USER_ROWS_FOLLOW(OLD.USERID, NULL);
    ELSE IF (NEW.USERID <> OLD.USERID) THEN
    BEGIN
        EXECUTE PROCEDURE USER_ROWS_FOLLOW(NEW.USERID, NULL);
        EXECUTE PROCEDURE USER_ROWS_FOLLOW(OLD.USERID, NEW.USERID);
    END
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

GRANT EXECUTE ON PROCEDURE USER_ROWS_FOLLOW TO TRIGGER RV_USR_AIUD_FOLLOW;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_SET TO PROCEDURE USER_ROWS_FOLLOW;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_CLEAR TO PROCEDURE USER_ROWS_FOLLOW;
GRANT SELECT, UPDATE, DELETE ON RV_SECU TO PROCEDURE USER_ROWS_FOLLOW;
GRANT SELECT, UPDATE, DELETE ON RV_MENUUSEROPTION TO PROCEDURE USER_ROWS_FOLLOW;
GRANT SELECT, UPDATE, DELETE ON RV_USERMSG TO PROCEDURE USER_ROWS_FOLLOW;
GRANT SELECT, UPDATE, DELETE ON RV_RPTJOB TO PROCEDURE USER_ROWS_FOLLOW;
GRANT SELECT, UPDATE, DELETE ON RV_SCHH TO PROCEDURE USER_ROWS_FOLLOW;
GRANT SELECT, DELETE ON RV_SCHL TO PROCEDURE USER_ROWS_FOLLOW;
GRANT SELECT, UPDATE ON RV_USR TO PROCEDURE USER_ROWS_FOLLOW;
GRANT EXECUTE ON PROCEDURE SP_UPDATE_ACCMONTHEND TO PROCEDURE SP_MONTHEND_BOTH;
GRANT EXECUTE ON PROCEDURE SP_MONTHEND_BOTH TO PROCEDURE SP_UPDATE_MONTHEND;
GRANT EXECUTE ON PROCEDURE SP_UPDATE_MONTHEND TO WOLAN;
GRANT USAGE ON EXCEPTION E_COUNTER_USED TO WOLAN;
GRANT USAGE ON EXCEPTION E_PERIOD_KEPT TO WOLAN;
GRANT USAGE ON EXCEPTION E_MONTHEND_UNDONE TO WOLAN;
GRANT EXECUTE ON FUNCTION USER_TABLE_COLUMN TO TRIGGER RV_PERIOD_BD_KEEP;
GRANT EXECUTE ON FUNCTION QUOTED_NAME TO TRIGGER RV_PERIOD_BD_KEEP;
