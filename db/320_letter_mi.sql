/* The rows of the missing-income letters.

   The office keeps no table of the pay slips a bankrupt has handed in, so the periods a letter asks for are
   derived from the bankruptcy-order date (JOBCASE.BOOKDATE): the half-years since that date, each running
   from its first day to the day before the next one starts ("2020年1月15日至2020年7月14日"). A letter asks for
   every half-year that has ended by the due date, at most the ten of the first five years of the
   bankruptcy: year k of the bankruptcy (oyearK, "第k"; the letter adds "年") over its two half-years
   (odateline 2k-1 and 2k). A case none of whose half-years has ended yet gets no letter. A due date earlier
   than 1901 is the empty date of the screens: the periods then run up to today, and oduedate returns the
   date as given (the letter leaves such a date empty).

   SP_LETTER_MI (case-number range as the numbers before the slash, HCB number or "ALL", BO dates from and
   to, due date; dates as "yyyy/MM/dd" or "mm/dd/yyyy") lists the open cases whose BO date lies in the
   range. Its optional seventh argument, 1 from the batch screen, leaves out the cases that were already
   reminded: a recorded missing-income letter (LETTERREC, type "MI", ISTEMPDATAFLAG "N") issued after the
   end of the last half-year it would ask for. A stored case number without a number before its slash is
   listed only for the whole range (0 to 2147483647), with ocase_no empty.

   SP_LETTER_MI_1 (batch key, letter type, due date) lists the cases of one print batch: the open cases
   whose HCB number has a LETTERREC row of that type with ISTEMPDATAFLAG the batch key. */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE SP_LETTER_MI_DATE (ITEXT VARCHAR(30))
RETURNS (ODATE DATE)
AS
DECLARE VARIABLE txt VARCHAR(30);
BEGIN
    ODATE = NULL;
    txt = TRIM(COALESCE(ITEXT, ''));
    IF (txt = '') THEN
        EXIT;
    BEGIN
        /* year first ("2024/01/31") is read through the ISO form; otherwise month first ("01/31/2024") */
        IF (POSITION('/' IN txt) = 5) THEN
            ODATE = CAST(REPLACE(txt, '/', '-') AS DATE);
        ELSE
            ODATE = CAST(txt AS DATE);
        WHEN ANY DO
            ODATE = NULL;
    END
END^

CREATE OR ALTER PROCEDURE SP_LETTER_MI_DATE_TEXT (IDATE DATE)
RETURNS (OTEXT VARCHAR(30))
AS
BEGIN
    OTEXT = EXTRACT(YEAR FROM IDATE) || '年' || EXTRACT(MONTH FROM IDATE) || '月' || EXTRACT(DAY FROM IDATE)
            || '日';
END^

/* One case's letter row, or none when no half-year has ended by the cut-off date. */
CREATE OR ALTER PROCEDURE SP_LETTER_MI_CASE (IKEYNO VARCHAR(15), ICOURTNO VARCHAR(15), IDUEDATE DATE,
                                             IREMINDED INTEGER)
RETURNS (OBODATE TIMESTAMP, OCASENO VARCHAR(15), OHCBNO VARCHAR(15), OENAME VARCHAR(60), OTENOR INTEGER,
         ODUEDATE TIMESTAMP, OCONFIRMEDFLAG VARCHAR(1), OCASE_NO INTEGER, OCASE_YEAR INTEGER,
         OADDR1 VARCHAR(60), OADDR2 VARCHAR(60), OADDR3 VARCHAR(60), OLONGCASENO VARCHAR(30),
         ODATELINE1 VARCHAR(250), ODATELINE2 VARCHAR(250), ODATELINE3 VARCHAR(250), ODATELINE4 VARCHAR(250),
         ODATELINE5 VARCHAR(250), ODATELINE6 VARCHAR(250), ODATELINE7 VARCHAR(250), ODATELINE8 VARCHAR(250),
         ODATELINE9 VARCHAR(250), ODATELINE10 VARCHAR(250), OYEAR1 VARCHAR(10), OYEAR2 VARCHAR(10),
         OYEAR3 VARCHAR(10), OYEAR4 VARCHAR(10), OYEAR5 VARCHAR(10))
AS
DECLARE VARIABLE bo DATE;
DECLARE VARIABLE cutoff DATE;
DECLARE VARIABLE k INTEGER;
DECLARE VARIABLE pstart DATE;
DECLARE VARIABLE pend DATE;
DECLARE VARIABLE lastend DATE;
DECLARE VARIABLE line VARCHAR(250);
DECLARE VARIABLE starttext VARCHAR(30);
DECLARE VARIABLE endtext VARCHAR(30);
DECLARE VARIABLE tail VARCHAR(15);
DECLARE VARIABLE slash INTEGER;
BEGIN
    SELECT FIRST 1 j.BOOKDATE, TRIM(j.CASENO), TRIM(j.COURTNO), j.CLIENTNAME, j.ADDRESS1, j.ADDRESS2,
           j.ADDRESS3, COALESCE(NULLIF(TRIM(j.LONGCASENO), ''), TRIM(j.CASENO))
      FROM JOBCASE j
     WHERE j.KEYNO = :IKEYNO AND j.COURTNO = :ICOURTNO
      INTO :OBODATE, :OCASENO, :OHCBNO, :OENAME, :OADDR1, :OADDR2, :OADDR3, :OLONGCASENO;
    IF (OBODATE IS NULL) THEN
        EXIT;
    bo = CAST(OBODATE AS DATE);
    ODUEDATE = IDUEDATE;
    cutoff = IIF(IDUEDATE IS NULL OR IDUEDATE < DATE '1901-01-01', CURRENT_DATE, IDUEDATE);

    OTENOR = 0;
    k = 0;
    WHILE (k < 10) DO
    BEGIN
        /* a BO date typed far ahead (9999-11-01) has no half-year that ends within the calendar; counting
           on would pass the last date a timestamp holds */
        IF (bo > DATEADD(-6 * (k + 1) MONTH TO DATE '9999-12-31')) THEN
            LEAVE;
        pstart = DATEADD(6 * k MONTH TO bo);
        pend = DATEADD(-1 DAY TO DATEADD(6 * (k + 1) MONTH TO bo));
        IF (pend > cutoff) THEN
            LEAVE;
        EXECUTE PROCEDURE SP_LETTER_MI_DATE_TEXT(pstart) RETURNING_VALUES :starttext;
        EXECUTE PROCEDURE SP_LETTER_MI_DATE_TEXT(pend) RETURNING_VALUES :endtext;
        line = starttext || '至' || endtext;
        IF (k = 0) THEN ODATELINE1 = line;
        IF (k = 1) THEN ODATELINE2 = line;
        IF (k = 2) THEN ODATELINE3 = line;
        IF (k = 3) THEN ODATELINE4 = line;
        IF (k = 4) THEN ODATELINE5 = line;
        IF (k = 5) THEN ODATELINE6 = line;
        IF (k = 6) THEN ODATELINE7 = line;
        IF (k = 7) THEN ODATELINE8 = line;
        IF (k = 8) THEN ODATELINE9 = line;
        IF (k = 9) THEN ODATELINE10 = line;
        IF (k = 0) THEN OYEAR1 = '第1';
        IF (k = 2) THEN OYEAR2 = '第2';
        IF (k = 4) THEN OYEAR3 = '第3';
        IF (k = 6) THEN OYEAR4 = '第4';
        IF (k = 8) THEN OYEAR5 = '第5';
        lastend = pend;
        OTENOR = OTENOR + 1;
        k = k + 1;
    END
    IF (OTENOR = 0) THEN
        EXIT;
    IF (IREMINDED = 1 AND EXISTS (SELECT 1 FROM LETTERREC l
                                   WHERE l.COURTNO = :ICOURTNO AND l.LETTERTYPE = 'MI'
                                     AND l.ISTEMPDATAFLAG = 'N'
                                     AND l.ISSUEDATE >= DATEADD(1 DAY TO :lastend))) THEN
        EXIT;
    /* all ten half-years asked for: the list of this case is complete */
    OCONFIRMEDFLAG = IIF(OTENOR = 10, 'Y', 'N');

    EXECUTE PROCEDURE SP_TRUSTEE_CASE_NUMBER(OCASENO) RETURNING_VALUES :OCASE_NO;
    OCASE_YEAR = NULL;
    slash = POSITION('/' IN COALESCE(OCASENO, ''));
    IF (slash > 0) THEN
    BEGIN
        tail = TRIM(SUBSTRING(OCASENO FROM slash + 1));
        IF (tail SIMILAR TO '[0-9]{1,9}') THEN
            OCASE_YEAR = CAST(tail AS INTEGER);
    END
    SUSPEND;
END^

CREATE OR ALTER PROCEDURE SP_LETTER_MI (IFROMNO INTEGER, ITONO INTEGER, ICOURTNO VARCHAR(15),
                                        IFROMBODATE VARCHAR(30), ITOBODATE VARCHAR(30), IDUEDATE VARCHAR(30),
                                        IREMINDED INTEGER = 0)
RETURNS (OBODATE TIMESTAMP, OCASENO VARCHAR(15), OHCBNO VARCHAR(15), OENAME VARCHAR(60), OTENOR INTEGER,
         ODUEDATE TIMESTAMP, OCONFIRMEDFLAG VARCHAR(1), OCASE_NO INTEGER, OCASE_YEAR INTEGER,
         OADDR1 VARCHAR(60), OADDR2 VARCHAR(60), OADDR3 VARCHAR(60), OLONGCASENO VARCHAR(30),
         ODATELINE1 VARCHAR(250), ODATELINE2 VARCHAR(250), ODATELINE3 VARCHAR(250), ODATELINE4 VARCHAR(250),
         ODATELINE5 VARCHAR(250), ODATELINE6 VARCHAR(250), ODATELINE7 VARCHAR(250), ODATELINE8 VARCHAR(250),
         ODATELINE9 VARCHAR(250), ODATELINE10 VARCHAR(250), OYEAR1 VARCHAR(10), OYEAR2 VARCHAR(10),
         OYEAR3 VARCHAR(10), OYEAR4 VARCHAR(10), OYEAR5 VARCHAR(10))
AS
DECLARE VARIABLE wholerange CHAR(1);
DECLARE VARIABLE courtno VARCHAR(15);
DECLARE VARIABLE fromdate DATE;
DECLARE VARIABLE todate DATE;
DECLARE VARIABLE duedate DATE;
DECLARE VARIABLE keyno VARCHAR(15);
DECLARE VARIABLE jcourtno VARCHAR(15);
DECLARE VARIABLE caseno VARCHAR(15);
DECLARE VARIABLE number INTEGER;
BEGIN
    wholerange = IIF(COALESCE(IFROMNO, 0) <= 0 AND COALESCE(ITONO, 2147483647) = 2147483647, 'Y', 'N');
    courtno = UPPER(TRIM(COALESCE(ICOURTNO, '')));
    IF (courtno = '') THEN
        courtno = 'ALL';
    EXECUTE PROCEDURE SP_LETTER_MI_DATE(IFROMBODATE) RETURNING_VALUES :fromdate;
    EXECUTE PROCEDURE SP_LETTER_MI_DATE(ITOBODATE) RETURNING_VALUES :todate;
    EXECUTE PROCEDURE SP_LETTER_MI_DATE(IDUEDATE) RETURNING_VALUES :duedate;
    FOR SELECT j.KEYNO, j.COURTNO, j.CASENO
          FROM JOBCASE j
         WHERE COALESCE(j.STATUS, '') <> 'X'
           AND (:courtno = 'ALL' OR UPPER(TRIM(j.COURTNO)) = :courtno)
           AND (:fromdate IS NULL OR CAST(j.BOOKDATE AS DATE) >= :fromdate)
           AND (:todate IS NULL OR CAST(j.BOOKDATE AS DATE) <= :todate)
          INTO :keyno, :jcourtno, :caseno
    DO
    BEGIN
        EXECUTE PROCEDURE SP_TRUSTEE_CASE_NUMBER(caseno) RETURNING_VALUES :number;
        IF ((number IS NOT NULL AND number BETWEEN :IFROMNO AND :ITONO)
            OR (number IS NULL AND wholerange = 'Y')) THEN
            FOR SELECT OBODATE, OCASENO, OHCBNO, OENAME, OTENOR, ODUEDATE, OCONFIRMEDFLAG, OCASE_NO, OCASE_YEAR,
                       OADDR1, OADDR2, OADDR3, OLONGCASENO, ODATELINE1, ODATELINE2, ODATELINE3, ODATELINE4,
                       ODATELINE5, ODATELINE6, ODATELINE7, ODATELINE8, ODATELINE9, ODATELINE10, OYEAR1, OYEAR2,
                       OYEAR3, OYEAR4, OYEAR5
                  FROM SP_LETTER_MI_CASE(:keyno, :jcourtno, :duedate, COALESCE(:IREMINDED, 0))
                  INTO :OBODATE, :OCASENO, :OHCBNO, :OENAME, :OTENOR, :ODUEDATE, :OCONFIRMEDFLAG, :OCASE_NO,
                       :OCASE_YEAR, :OADDR1, :OADDR2, :OADDR3, :OLONGCASENO, :ODATELINE1, :ODATELINE2,
                       :ODATELINE3, :ODATELINE4, :ODATELINE5, :ODATELINE6, :ODATELINE7, :ODATELINE8,
                       :ODATELINE9, :ODATELINE10, :OYEAR1, :OYEAR2, :OYEAR3, :OYEAR4, :OYEAR5
            DO
                SUSPEND;
    END
END^

CREATE OR ALTER PROCEDURE SP_LETTER_MI_1 (IBATCHKEY VARCHAR(15), ILETTERTYPE VARCHAR(15), IDUEDATE VARCHAR(30))
RETURNS (OBODATE TIMESTAMP, OCASENO VARCHAR(15), OHCBNO VARCHAR(15), OENAME VARCHAR(60), OTENOR INTEGER,
         ODUEDATE TIMESTAMP, OCONFIRMEDFLAG VARCHAR(1), OCASE_NO INTEGER, OCASE_YEAR INTEGER,
         OADDR1 VARCHAR(60), OADDR2 VARCHAR(60), OADDR3 VARCHAR(60), OLONGCASENO VARCHAR(30),
         ODATELINE1 VARCHAR(250), ODATELINE2 VARCHAR(250), ODATELINE3 VARCHAR(250), ODATELINE4 VARCHAR(250),
         ODATELINE5 VARCHAR(250), ODATELINE6 VARCHAR(250), ODATELINE7 VARCHAR(250), ODATELINE8 VARCHAR(250),
         ODATELINE9 VARCHAR(250), ODATELINE10 VARCHAR(250), OYEAR1 VARCHAR(10), OYEAR2 VARCHAR(10),
         OYEAR3 VARCHAR(10), OYEAR4 VARCHAR(10), OYEAR5 VARCHAR(10))
AS
DECLARE VARIABLE duedate DATE;
DECLARE VARIABLE keyno VARCHAR(15);
DECLARE VARIABLE jcourtno VARCHAR(15);
BEGIN
    EXECUTE PROCEDURE SP_LETTER_MI_DATE(IDUEDATE) RETURNING_VALUES :duedate;
    FOR SELECT j.KEYNO, j.COURTNO
          FROM JOBCASE j
         WHERE COALESCE(j.STATUS, '') <> 'X'
           AND EXISTS (SELECT 1 FROM LETTERREC l
                        WHERE l.COURTNO = j.COURTNO AND l.ISTEMPDATAFLAG = :IBATCHKEY
                          AND l.LETTERTYPE = :ILETTERTYPE)
          INTO :keyno, :jcourtno
    DO
        FOR SELECT OBODATE, OCASENO, OHCBNO, OENAME, OTENOR, ODUEDATE, OCONFIRMEDFLAG, OCASE_NO, OCASE_YEAR,
                   OADDR1, OADDR2, OADDR3, OLONGCASENO, ODATELINE1, ODATELINE2, ODATELINE3, ODATELINE4,
                   ODATELINE5, ODATELINE6, ODATELINE7, ODATELINE8, ODATELINE9, ODATELINE10, OYEAR1, OYEAR2,
                   OYEAR3, OYEAR4, OYEAR5
              FROM SP_LETTER_MI_CASE(:keyno, :jcourtno, :duedate, 0)
              INTO :OBODATE, :OCASENO, :OHCBNO, :OENAME, :OTENOR, :ODUEDATE, :OCONFIRMEDFLAG, :OCASE_NO,
                   :OCASE_YEAR, :OADDR1, :OADDR2, :OADDR3, :OLONGCASENO, :ODATELINE1, :ODATELINE2,
                   :ODATELINE3, :ODATELINE4, :ODATELINE5, :ODATELINE6, :ODATELINE7, :ODATELINE8,
                   :ODATELINE9, :ODATELINE10, :OYEAR1, :OYEAR2, :OYEAR3, :OYEAR4, :OYEAR5
        DO
            SUSPEND;
END^

/* The number before the slash of a stored case number, as a selectable row: the recorded-letter list
   selects its case range with it. */
CREATE OR ALTER PROCEDURE SP_LETTER_MI_CASE_NUMBER (ICASENO VARCHAR(15))
RETURNS (ONUMBER INTEGER)
AS
BEGIN
    EXECUTE PROCEDURE SP_TRUSTEE_CASE_NUMBER(ICASENO) RETURNING_VALUES :ONUMBER;
    SUSPEND;
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT EXECUTE ON PROCEDURE SP_LETTER_MI_DATE TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_LETTER_MI_DATE_TEXT TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_LETTER_MI_CASE TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_LETTER_MI TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_LETTER_MI_1 TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_LETTER_MI_CASE_NUMBER TO WOLAN;
