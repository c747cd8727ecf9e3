/* The missing-income letter LETTER_MI: a report the batch screen MILETTER prints its batches with (and that
   the report centre runs for a case range); the batch screen itself is in the letter programs. */

INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('LETTER_MI', 'Letter Missing Income', '欠缴收入信函', 'I', 'Help', '', '', '', '', 'View', '',
        'Print', '', '', '', '', 'Y', 'TRUSTEE', 'N');
