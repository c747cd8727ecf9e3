/* Brings a database made by the scripts before posting marks were kept one row per mark and key, before
   takes of stock started where the transaction's last take left off, and before numbering and the
   fiscal year's removal kept to the database's own tables, up to the present scripts.

   Run it by hand as the owner, with no other attachment open (its INPUT lines name the scripts of the
   folder above its own):

       isql-fb -user SYSDBA -i db/upgrade/posting_marks_and_stock_takes.sql /path/to/the/database

   It adds the posting marks' depth and then runs the changed scripts again. Their lines that make what
   the database already has (CREATE EXCEPTION, CREATE INDEX, CREATE GLOBAL TEMPORARY TABLE of an existing
   table, ALTER TABLE ... ADD of an existing column) answer that the object already exists and change
   nothing; every other statement there is CREATE OR ALTER or GRANT and takes effect. */

SET NAMES UTF8;

ALTER TABLE POSTING_MARK ADD DEPTH INTEGER NOT NULL;
COMMIT;

INPUT '../095_posting_marks.sql';
COMMIT;
INPUT '../100_procs_keys.sql';
COMMIT;
INPUT '../120_procs_lookups.sql';
COMMIT;
INPUT '../130_procs_stock.sql';
COMMIT;
INPUT '../170_procs_periods.sql';
COMMIT;
