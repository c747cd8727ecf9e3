/* Procedures of the administration screens. The user list reads the output columns by name. */

SET TERM ^ ;

/* The user list: one row per user of the range and program in which the user holds at least one 'Y',
   with the rights string (twelve 'Y'/'N'), the program's twelve captions joined by commas (empty ones
   kept, so item n is function n) and, when the rights come from the equivalent user because the user
   has no row of his own, that user's id in OSECUREBYUSERID. The super users (SUPERVISOR and level 99)
   hold every position of every program. A user without any granted program still gets one row, with
   OPROGRAMID null, so that the list shows him. The stored grants are listed whatever the user's status:
   the list shows who would have which rights, the status column says whether he may log in. */
CREATE OR ALTER PROCEDURE SP_ZUSRMAS1 (IFROMUSER VARCHAR(30), ITOUSER VARCHAR(30))
RETURNS (OUSERID VARCHAR(10), ONAME VARCHAR(20), OSECTION VARCHAR(20), OLEVELNO SMALLINT,
         OUSERTYPENO VARCHAR(1), OEQUALUSERID VARCHAR(10), OSTATUS VARCHAR(1), OPROGRAMID VARCHAR(10),
         OPGMDESCRIPTION VARCHAR(120), OFUNCTIONAUTH VARCHAR(12), OFUNCTIONLIST VARCHAR(200),
         OSECUREBYUSERID VARCHAR(50))
AS
DECLARE VARIABLE fromuser VARCHAR(30);
DECLARE VARIABLE touser VARCHAR(30);
DECLARE VARIABLE super SMALLINT;
DECLARE VARIABLE equaluser VARCHAR(10);
DECLARE VARIABLE pgm VARCHAR(10);
DECLARE VARIABLE pgmdesc VARCHAR(120);
DECLARE VARIABLE captions VARCHAR(200);
DECLARE VARIABLE rights VARCHAR(12);
DECLARE VARIABLE securedby VARCHAR(50);
DECLARE VARIABLE rowuser VARCHAR(10);
DECLARE VARIABLE listed SMALLINT;
BEGIN
    fromuser = COALESCE(IFROMUSER, '');
    touser = COALESCE(ITOUSER, '');
    FOR SELECT USERID, NAME, SECTION, COALESCE(LEVELNO, 0), USERTYPENO, EQUALUSERID,
               COALESCE(STATUS, 'O')
          FROM RV_USR
         WHERE USERID >= :fromuser AND USERID <= :touser
         ORDER BY USERID
          INTO :OUSERID, :ONAME, :OSECTION, :OLEVELNO, :OUSERTYPENO, :OEQUALUSERID, :OSTATUS
    DO
    BEGIN
        super = IIF(OUSERID = 'SUPERVISOR' OR OLEVELNO >= 99, 1, 0);
        equaluser = UPPER(TRIM(COALESCE(OEQUALUSERID, '')));
        IF (equaluser = OUSERID OR NOT EXISTS (SELECT 1 FROM RV_USR WHERE USERID = :equaluser
                                               AND COALESCE(STATUS, 'O') <> 'X')) THEN
            equaluser = '';
        listed = 0;
        FOR SELECT PROGRAMID,
                   COALESCE(NULLIF(TRIM(DESCRIPTION), ''), DESCRIPTION_C),
                   COALESCE(FUNCTION1, '') || ',' || COALESCE(FUNCTION2, '') || ','
                   || COALESCE(FUNCTION3, '') || ',' || COALESCE(FUNCTION4, '') || ','
                   || COALESCE(FUNCTION5, '') || ',' || COALESCE(FUNCTION6, '') || ','
                   || COALESCE(FUNCTION7, '') || ',' || COALESCE(FUNCTION8, '') || ','
                   || COALESCE(FUNCTION9, '') || ',' || COALESCE(FUNCTION10, '') || ','
                   || COALESCE(FUNCTION11, '') || ',' || COALESCE(FUNCTION12, '')
              FROM RV_PGM
             ORDER BY PROGRAMID
              INTO :pgm, :pgmdesc, :captions
        DO
        BEGIN
            rights = NULL;
            securedby = '';
            IF (super = 1) THEN
                rights = 'YYYYYYYYYYYY';
            ELSE
            BEGIN
                /* his own row, else the equivalent user's */
                rowuser = NULL;
                SELECT FIRST 1
                       IIF(FUNCTION1 = 'Y', 'Y', 'N') || IIF(FUNCTION2 = 'Y', 'Y', 'N')
                       || IIF(FUNCTION3 = 'Y', 'Y', 'N') || IIF(FUNCTION4 = 'Y', 'Y', 'N')
                       || IIF(FUNCTION5 = 'Y', 'Y', 'N') || IIF(FUNCTION6 = 'Y', 'Y', 'N')
                       || IIF(FUNCTION7 = 'Y', 'Y', 'N') || IIF(FUNCTION8 = 'Y', 'Y', 'N')
                       || IIF(FUNCTION9 = 'Y', 'Y', 'N') || IIF(FUNCTION10 = 'Y', 'Y', 'N')
                       || IIF(FUNCTION11 = 'Y', 'Y', 'N') || IIF(FUNCTION12 = 'Y', 'Y', 'N'),
                       USERID
                  FROM RV_SECU
                 WHERE PROGRAMID = :pgm AND (USERID = :OUSERID OR (USERID = :equaluser AND :equaluser <> ''))
                 ORDER BY IIF(USERID = :OUSERID, 0, 1)
                  INTO :rights, :rowuser;
                IF (rights IS NOT NULL AND rowuser <> OUSERID) THEN
                    securedby = rowuser;
            END
            IF (rights IS NOT NULL AND POSITION('Y' IN rights) > 0) THEN
            BEGIN
                OPROGRAMID = pgm;
                OPGMDESCRIPTION = pgmdesc;
                OFUNCTIONAUTH = rights;
                OFUNCTIONLIST = captions;
                OSECUREBYUSERID = securedby;
                listed = 1;
                SUSPEND;
            END
        END
        IF (listed = 0) THEN
        BEGIN
            OPROGRAMID = NULL;
            OPGMDESCRIPTION = NULL;
            OFUNCTIONAUTH = 'NNNNNNNNNNNN';
            OFUNCTIONLIST = ',,,,,,,,,,,';
            OSECUREBYUSERID = '';
            SUSPEND;
        END
    END
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT EXECUTE ON PROCEDURE SP_ZUSRMAS1 TO WOLAN;
