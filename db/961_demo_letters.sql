/* Demo letter templates and letter types. A template is the rich text a word processor saved, line ends
   and all (carriage return and line feed); the letter types name the template they print with. */

INSERT INTO RV_RTF (RTFID, DESCRIPTION, RTFCONTENT, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
VALUES ('MI_LETTER', 'Missing income letter',
        '{\rtf1\ansi\ansicpg936\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}}' || ASCII_CHAR(13) || ASCII_CHAR(10)
        || '\viewkind4\uc1\pard\f0\fs22 Dear <<CLIENTNAME>>,\par' || ASCII_CHAR(13) || ASCII_CHAR(10)
        || '\par Re: Case No. <<CASENO>>\par' || ASCII_CHAR(13) || ASCII_CHAR(10)
        || '\par Please send us your income statement for <<PERIOD>> within 14 days.\par' || ASCII_CHAR(13)
        || ASCII_CHAR(10) || '\par Yours faithfully,\par <<OFFICER>>\par' || ASCII_CHAR(13) || ASCII_CHAR(10)
        || '}' || ASCII_CHAR(13) || ASCII_CHAR(10),
        CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR');
INSERT INTO RV_RTF (RTFID, DESCRIPTION, RTFCONTENT, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
VALUES ('SP_FORM', 'Special proxy form',
        '{\rtf1\ansi\ansicpg936\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}}' || ASCII_CHAR(13) || ASCII_CHAR(10)
        || '\viewkind4\uc1\pard\qc\b\f0\fs24 SPECIAL PROXY\b0\par' || ASCII_CHAR(13) || ASCII_CHAR(10)
        || '\pard\fs22 I, <<CCM1ENGNAME>>, appoint <<ABOVENAME>> as my proxy in the matter of <<CASENO>>.\par'
        || ASCII_CHAR(13) || ASCII_CHAR(10) || '}' || ASCII_CHAR(13) || ASCII_CHAR(10),
        CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR');

INSERT INTO LETTERTYPEM (LETTERTYPEID, DESCRIPTION, RTFID, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
VALUES ('MI1', 'Missing income, first letter', 'MI_LETTER', CURRENT_TIMESTAMP, 'SUPERVISOR',
        CURRENT_TIMESTAMP, 'SUPERVISOR');
INSERT INTO LETTERTYPEM (LETTERTYPEID, DESCRIPTION, RTFID, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
VALUES ('MI2', 'Missing income, reminder', 'MI_LETTER', CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP,
        'SUPERVISOR');
INSERT INTO LETTERTYPEM (LETTERTYPEID, DESCRIPTION, RTFID, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
VALUES ('SP', 'Special proxy', 'SP_FORM', CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR');

/* The clerk WANG may open the letter menu and look at the letter types and templates; he holds no right
   for the letter programs themselves, so the menu refuses them to him. */
INSERT INTO RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, FUNCTION6,
                     FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12, FIRSTUPDATE,
                     FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'WANG', TRIM(p), 'Y', 'N', 'N', 'N', 'N', 'Y', 'N', 'N', 'N', 'N', 'N', 'N',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR' FROM (
              SELECT 'LETTER2' p FROM RDB$DATABASE
    UNION ALL SELECT 'LETTYMAS' FROM RDB$DATABASE
    UNION ALL SELECT 'ZRTFMAS' FROM RDB$DATABASE
) programs;
