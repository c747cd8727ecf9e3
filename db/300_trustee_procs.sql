/* Trustee procedures and the rules the database keeps for the trustee documents.

   SP_CHECK_CASENO answers how many open job cases (status other than "X") carry the case number and the
   HCB number given; an empty one of the two is not compared, both empty give 0. The MPF scheme lines and
   the other-transaction vouchers refuse a case the answer does not find.

   One MPF header per case: the screen tests it before its save, the unique index stops two workstations
   saving a header for the same case at the same moment (the screen tells that clerk as its test does). A voucher names a case on one line only.

   A voucher's AMOUNT is the sum of its lines' amounts, kept here whatever a client sends: a new header
   takes the sum of its lines, each insert, change or delete of a line sets it again in the same
   transaction, and an UPDATE from a client keeps the stored amount. */

CREATE UNIQUE INDEX UX_MPFH_CASENO ON MPFH (CASENO);
CREATE UNIQUE INDEX UX_OTHERTRANL_CASENO ON OTHERTRANL (KEYNO, CASENO);
CREATE INDEX IX_JOBCASE_CASENO ON JOBCASE (CASENO);
CREATE INDEX IX_JOBCASE_COURTNO ON JOBCASE (COURTNO);

SET TERM ^ ;

CREATE OR ALTER PROCEDURE SP_CHECK_CASENO (ICASENO VARCHAR(15), ICOURTNO VARCHAR(15))
RETURNS (ORESULT INTEGER)
AS
DECLARE VARIABLE caseno VARCHAR(15);
DECLARE VARIABLE courtno VARCHAR(15);
BEGIN
    caseno = COALESCE(TRIM(ICASENO), '');
    courtno = COALESCE(TRIM(ICOURTNO), '');
    ORESULT = 0;
    IF (caseno <> '' OR courtno <> '') THEN
        SELECT COUNT(*) FROM JOBCASE j
         WHERE COALESCE(j.STATUS, '') <> 'X'
           AND (:caseno = '' OR j.CASENO = :caseno)
           AND (:courtno = '' OR j.COURTNO = :courtno)
          INTO :ORESULT;
    SUSPEND;
END^

CREATE OR ALTER PROCEDURE OTHERTRAN_TOTAL (IKEYNO VARCHAR(15))
AS
BEGIN
    IF (IKEYNO IS NULL) THEN
        EXIT;
    BEGIN
        RDB$SET_CONTEXT('USER_TRANSACTION', 'OTHERTRAN_TOTAL', 'Y');
        UPDATE OTHERTRANH
           SET AMOUNT = ROUND(COALESCE((SELECT SUM(l.AMOUNT) FROM OTHERTRANL l WHERE l.KEYNO = :IKEYNO), 0), 2)
         WHERE KEYNO = :IKEYNO;
        RDB$SET_CONTEXT('USER_TRANSACTION', 'OTHERTRAN_TOTAL', NULL);
        WHEN ANY DO
        BEGIN
            RDB$SET_CONTEXT('USER_TRANSACTION', 'OTHERTRAN_TOTAL', NULL);
            EXCEPTION;
        END
    END
END^

CREATE OR ALTER TRIGGER OTHERTRANH_BIU FOR OTHERTRANH
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    IF (INSERTING OR NEW.KEYNO IS DISTINCT FROM OLD.KEYNO) THEN
        NEW.AMOUNT = ROUND(COALESCE((SELECT SUM(AMOUNT) FROM OTHERTRANL WHERE KEYNO = NEW.KEYNO), 0), 2);
    ELSE IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'OTHERTRAN_TOTAL') IS NULL) THEN
        NEW.AMOUNT = OLD.AMOUNT;
END^

CREATE OR ALTER TRIGGER OTHERTRANL_AIUD_TOTAL FOR OTHERTRANL
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
    IF (INSERTING) THEN
        EXECUTE PROCEDURE OTHERTRAN_TOTAL(NEW.KEYNO);
    ELSE IF (DELETING) THEN
        EXECUTE PROCEDURE OTHERTRAN_TOTAL(OLD.KEYNO);
    ELSE IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO) THEN
    BEGIN
        EXECUTE PROCEDURE OTHERTRAN_TOTAL(OLD.KEYNO);
        EXECUTE PROCEDURE OTHERTRAN_TOTAL(NEW.KEYNO);
    END
    ELSE IF (NEW.AMOUNT IS DISTINCT FROM OLD.AMOUNT) THEN
        EXECUTE PROCEDURE OTHERTRAN_TOTAL(NEW.KEYNO);
END^

SET TERM ; ^
