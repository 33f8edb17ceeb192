-- A small script: a table, a procedure that reads it and data, in one run.
CREATE TABLE SCRIPT_ITEM (   -- the items
    ID    INTEGER NOT NULL PRIMARY KEY,
    NAME  VARCHAR(40) /* shown to the user */ NOT NULL
);
/* one-line block comment; with a terminator */
INSERT INTO SCRIPT_ITEM VALUES (1, 'first; -- not a comment');
INSERT INTO SCRIPT_ITEM VALUES (2, 'set term x');

SET TERM ^ ;
CREATE PROCEDURE SCRIPT_COUNT RETURNS (N INTEGER) AS
BEGIN
  SELECT COUNT(*) FROM SCRIPT_ITEM INTO :N; -- counted
  SUSPEND;
END^
SET TERM ; ^

INSERT INTO SCRIPT_ITEM SELECT 3, 'count ' || N FROM SCRIPT_COUNT;
