/* Rights of a user for a program, the programs a user's menus show, and the menu definition.
   The program reads the output columns by name: OFUNCTIONAUTH, OFUNCTIONLIST, OUSERSECUREDPGMID and
   MENUID, MENUTITLE, PROGRAMID, PARENTMENUID, DESCRIPTION. */

SET TERM ^ ;

/* The rights string (twelve 'Y'/'N', position n = FUNCTIONn) and the function list (the twelve
   function captions of the program catalogue, joined by commas, empty captions kept so that item n
   is always function n).
   - The user "SUPERVISOR" and users of level 99 (the super users) get every position.
   - Any other valid user gets the row of RV_SECU for the program; without a row of his own, the row
     of his equivalent user (EQUALUSERID, when that user is valid); without either, nothing.
   - An unknown or cancelled user, or a program missing from the catalogue, gets nothing.
   - Every valid user holds the password change (ZPASS) whatever RV_SECU says: each may change his
     own password, and the server changes only the password of the user logged in on the connection.
   - Nobody, the super users included, gets a command the program does not offer: a position 1 to
     11 whose function caption in the catalogue is empty. Position 12, the right to see prices and
     amounts, is no command and stays as granted; so do the rights of a program without any caption,
     which offers no commands to limit.
   The second argument is kept for the callers' signature; nothing depends on it. The third names the
   program whose rights are asked, the fourth the program whose captions form the function list
   (the third when the fourth is empty). */
CREATE OR ALTER PROCEDURE SP_ZGETUSERSECUREDFUNCTION (
    IUSERID VARCHAR(30), IFLAG VARCHAR(10), IPROGRAMID VARCHAR(30), IPROGRAMID2 VARCHAR(30))
RETURNS (OFUNCTIONAUTH VARCHAR(12), OFUNCTIONLIST VARCHAR(200))
AS
DECLARE VARIABLE userid VARCHAR(30);
DECLARE VARIABLE pgm VARCHAR(30);
DECLARE VARIABLE listpgm VARCHAR(30);
DECLARE VARIABLE ustatus VARCHAR(1);
DECLARE VARIABLE ulevel SMALLINT;
DECLARE VARIABLE equaluser VARCHAR(10);
DECLARE VARIABLE found SMALLINT;
DECLARE VARIABLE pgmfound SMALLINT;
DECLARE VARIABLE rights VARCHAR(12);
DECLARE VARIABLE offered VARCHAR(12);
DECLARE VARIABLE masked VARCHAR(12);
DECLARE VARIABLE i SMALLINT;
BEGIN
    userid = UPPER(TRIM(COALESCE(IUSERID, '')));
    pgm = UPPER(TRIM(COALESCE(IPROGRAMID, '')));
    listpgm = UPPER(TRIM(COALESCE(IPROGRAMID2, '')));
    IF (listpgm = '') THEN
        listpgm = pgm;
    OFUNCTIONAUTH = 'NNNNNNNNNNNN';
    OFUNCTIONLIST = ',,,,,,,,,,,';

    SELECT COALESCE(FUNCTION1, '') || ',' || COALESCE(FUNCTION2, '') || ',' || COALESCE(FUNCTION3, '')
           || ',' || COALESCE(FUNCTION4, '') || ',' || COALESCE(FUNCTION5, '') || ','
           || COALESCE(FUNCTION6, '') || ',' || COALESCE(FUNCTION7, '') || ',' || COALESCE(FUNCTION8, '')
           || ',' || COALESCE(FUNCTION9, '') || ',' || COALESCE(FUNCTION10, '') || ','
           || COALESCE(FUNCTION11, '') || ',' || COALESCE(FUNCTION12, '')
      FROM RV_PGM WHERE PROGRAMID = :listpgm
      INTO :OFUNCTIONLIST;

    pgmfound = 0;
    IF (EXISTS (SELECT 1 FROM RV_PGM WHERE PROGRAMID = :pgm)) THEN
        pgmfound = 1;

    found = 0;
    SELECT 1, COALESCE(STATUS, 'O'), COALESCE(LEVELNO, 0), UPPER(TRIM(COALESCE(EQUALUSERID, '')))
      FROM RV_USR WHERE USERID = :userid
      INTO :found, :ustatus, :ulevel, :equaluser;

    IF (pgmfound = 1 AND found = 1 AND ustatus <> 'X') THEN
    BEGIN
        IF (userid = 'SUPERVISOR' OR ulevel >= 99) THEN
            OFUNCTIONAUTH = 'YYYYYYYYYYYY';
        ELSE
        BEGIN
            rights = NULL;
            SELECT IIF(FUNCTION1 = 'Y', 'Y', 'N') || IIF(FUNCTION2 = 'Y', 'Y', 'N')
                   || IIF(FUNCTION3 = 'Y', 'Y', 'N') || IIF(FUNCTION4 = 'Y', 'Y', 'N')
                   || IIF(FUNCTION5 = 'Y', 'Y', 'N') || IIF(FUNCTION6 = 'Y', 'Y', 'N')
                   || IIF(FUNCTION7 = 'Y', 'Y', 'N') || IIF(FUNCTION8 = 'Y', 'Y', 'N')
                   || IIF(FUNCTION9 = 'Y', 'Y', 'N') || IIF(FUNCTION10 = 'Y', 'Y', 'N')
                   || IIF(FUNCTION11 = 'Y', 'Y', 'N') || IIF(FUNCTION12 = 'Y', 'Y', 'N')
              FROM RV_SECU WHERE USERID = :userid AND PROGRAMID = :pgm
              INTO :rights;
            IF (rights IS NULL AND equaluser <> '' AND equaluser <> userid
                AND EXISTS (SELECT 1 FROM RV_USR WHERE USERID = :equaluser
                            AND COALESCE(STATUS, 'O') <> 'X')) THEN
                SELECT IIF(FUNCTION1 = 'Y', 'Y', 'N') || IIF(FUNCTION2 = 'Y', 'Y', 'N')
                       || IIF(FUNCTION3 = 'Y', 'Y', 'N') || IIF(FUNCTION4 = 'Y', 'Y', 'N')
                       || IIF(FUNCTION5 = 'Y', 'Y', 'N') || IIF(FUNCTION6 = 'Y', 'Y', 'N')
                       || IIF(FUNCTION7 = 'Y', 'Y', 'N') || IIF(FUNCTION8 = 'Y', 'Y', 'N')
                       || IIF(FUNCTION9 = 'Y', 'Y', 'N') || IIF(FUNCTION10 = 'Y', 'Y', 'N')
                       || IIF(FUNCTION11 = 'Y', 'Y', 'N') || IIF(FUNCTION12 = 'Y', 'Y', 'N')
                  FROM RV_SECU WHERE USERID = :equaluser AND PROGRAMID = :pgm
                  INTO :rights;
            IF (rights IS NOT NULL) THEN
                OFUNCTIONAUTH = rights;
            IF (pgm = 'ZPASS') THEN
                OFUNCTIONAUTH = 'YYYYYYYYYYYN';
        END
        offered = NULL;
        SELECT IIF(TRIM(COALESCE(FUNCTION1, '')) = '', 'N', 'Y') || IIF(TRIM(COALESCE(FUNCTION2, '')) = '', 'N', 'Y')
               || IIF(TRIM(COALESCE(FUNCTION3, '')) = '', 'N', 'Y') || IIF(TRIM(COALESCE(FUNCTION4, '')) = '', 'N', 'Y')
               || IIF(TRIM(COALESCE(FUNCTION5, '')) = '', 'N', 'Y') || IIF(TRIM(COALESCE(FUNCTION6, '')) = '', 'N', 'Y')
               || IIF(TRIM(COALESCE(FUNCTION7, '')) = '', 'N', 'Y') || IIF(TRIM(COALESCE(FUNCTION8, '')) = '', 'N', 'Y')
               || IIF(TRIM(COALESCE(FUNCTION9, '')) = '', 'N', 'Y')
               || IIF(TRIM(COALESCE(FUNCTION10, '')) = '', 'N', 'Y')
               || IIF(TRIM(COALESCE(FUNCTION11, '')) = '', 'N', 'Y')
               || IIF(TRIM(COALESCE(FUNCTION12, '')) = '', 'N', 'Y')
          FROM RV_PGM WHERE PROGRAMID = :pgm
          INTO :offered;
        IF (POSITION('Y' IN COALESCE(offered, '')) > 0) THEN
        BEGIN
            masked = '';
            i = 1;
            WHILE (i <= 12) DO
            BEGIN
                masked = masked || IIF(i = 12 OR SUBSTRING(offered FROM i FOR 1) = 'Y',
                                       SUBSTRING(OFUNCTIONAUTH FROM i FOR 1), 'N');
                i = i + 1;
            END
            OFUNCTIONAUTH = masked;
        END
    END
    SUSPEND;
END^

/* The programs the menus of a user show: "*" for the super users (as above), otherwise the ids of
   the programs in which the user (or, for programs without a row of his own, his equivalent user)
   holds at least one 'Y', and the password change that every user holds, joined by commas in id
   order. An unknown or cancelled user gets the
   empty text, so his menus show no program. */
CREATE OR ALTER PROCEDURE SP_ZGETUSERDISPLAYPGMID (IUSERID VARCHAR(30))
RETURNS (OUSERSECUREDPGMID VARCHAR(8000))
AS
DECLARE VARIABLE userid VARCHAR(30);
DECLARE VARIABLE ustatus VARCHAR(1);
DECLARE VARIABLE ulevel SMALLINT;
DECLARE VARIABLE equaluser VARCHAR(10);
DECLARE VARIABLE found SMALLINT;
DECLARE VARIABLE pgm VARCHAR(10);
BEGIN
    userid = UPPER(TRIM(COALESCE(IUSERID, '')));
    OUSERSECUREDPGMID = '';
    found = 0;
    SELECT 1, COALESCE(STATUS, 'O'), COALESCE(LEVELNO, 0), UPPER(TRIM(COALESCE(EQUALUSERID, '')))
      FROM RV_USR WHERE USERID = :userid
      INTO :found, :ustatus, :ulevel, :equaluser;
    IF (found = 1 AND ustatus <> 'X') THEN
    BEGIN
        IF (userid = 'SUPERVISOR' OR ulevel >= 99) THEN
            OUSERSECUREDPGMID = '*';
        ELSE
        BEGIN
            IF (equaluser = userid OR NOT EXISTS (SELECT 1 FROM RV_USR WHERE USERID = :equaluser
                                                  AND COALESCE(STATUS, 'O') <> 'X')) THEN
                equaluser = '';
            FOR SELECT DISTINCT TRIM(s.PROGRAMID)
                  FROM RV_SECU s
                 WHERE (s.USERID = :userid
                        OR (s.USERID = :equaluser AND :equaluser <> ''
                            AND NOT EXISTS (SELECT 1 FROM RV_SECU o
                                            WHERE o.USERID = :userid AND o.PROGRAMID = s.PROGRAMID)))
                   AND 'Y' IN (s.FUNCTION1, s.FUNCTION2, s.FUNCTION3, s.FUNCTION4, s.FUNCTION5,
                               s.FUNCTION6, s.FUNCTION7, s.FUNCTION8, s.FUNCTION9, s.FUNCTION10,
                               s.FUNCTION11, s.FUNCTION12)
                UNION
                SELECT TRIM(PROGRAMID) FROM RV_PGM WHERE PROGRAMID = 'ZPASS'
                 ORDER BY 1
                  INTO :pgm
            DO
            BEGIN
                IF (OUSERSECUREDPGMID = '') THEN
                    OUSERSECUREDPGMID = pgm;
                ELSE IF (CHAR_LENGTH(OUSERSECUREDPGMID) + CHAR_LENGTH(pgm) + 1 <= 8000) THEN
                    OUSERSECUREDPGMID = OUSERSECUREDPGMID || ',' || pgm;
            END
        END
    END
    SUSPEND;
END^

/* The menu definition in a language: one row per option shown on the menu (ISSHOWONMENU 'Y'), in
   MENUID order. Language "C" gives the Chinese titles and program descriptions, any other code the
   English ones; an empty title or description falls back to the other language. A program option
   whose program is missing from the catalogue takes its menu title as description. */
CREATE OR ALTER PROCEDURE SP_GETMENUITEM (ILANGUAGEID VARCHAR(10))
RETURNS (MENUID SMALLINT, MENUTITLE VARCHAR(60), PROGRAMID VARCHAR(10), PARENTMENUID SMALLINT,
         DESCRIPTION VARCHAR(120))
AS
DECLARE VARIABLE chinese SMALLINT;
BEGIN
    chinese = IIF(UPPER(TRIM(COALESCE(ILANGUAGEID, ''))) = 'C', 1, 0);
    FOR SELECT o.MENUID,
               IIF(:chinese = 1, COALESCE(NULLIF(TRIM(o.MENUTITLE_C), ''), o.MENUTITLE),
                                 COALESCE(NULLIF(TRIM(o.MENUTITLE), ''), o.MENUTITLE_C)),
               NULLIF(TRIM(o.PROGRAMID), ''),
               o.PARENTMENUID,
               IIF(:chinese = 1, COALESCE(NULLIF(TRIM(p.DESCRIPTION_C), ''), p.DESCRIPTION),
                                 COALESCE(NULLIF(TRIM(p.DESCRIPTION), ''), p.DESCRIPTION_C))
          FROM RV_MENUOPTION o
          LEFT JOIN RV_PGM p ON p.PROGRAMID = o.PROGRAMID
         WHERE o.ISSHOWONMENU = 'Y'
         ORDER BY o.MENUID
          INTO :MENUID, :MENUTITLE, :PROGRAMID, :PARENTMENUID, :DESCRIPTION
    DO
    BEGIN
        IF (PROGRAMID IS NOT NULL AND PROGRAMID <> '-' AND COALESCE(TRIM(DESCRIPTION), '') = '') THEN
            DESCRIPTION = MENUTITLE;
        SUSPEND;
    END
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT EXECUTE ON PROCEDURE SP_ZGETUSERSECUREDFUNCTION TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_ZGETUSERDISPLAYPGMID TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_GETMENUITEM TO WOLAN;
