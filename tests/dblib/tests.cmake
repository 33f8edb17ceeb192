# The suites that attach to a database or ask the local server.
trelvik_layer_tests(dblib DATABASE "Connection.*" "Connect.*" "Create.*" "Disconnecting.*" "ClientSetUp.*"
  "Transactions.*" "FailingCommit.*" "Queries.*" "RecordCounts.*" "DatabaseBlobs.*" "CheckStatementTest.*"
  "IndexStatistics.*" "HelperQueries.*" "HelperQueriesFailure.*" "SqlStatements.*" "Statements.*" "Scripts.*"
  "Schema.*" "PassportDatabase.*" "LocalServer.*" "LocalServerUsers.*" "LocalBackup.*" "LocalMaintenance.*"
  "LongPaths.*" "RowLocks.*" "Switching.*" "DatabaseFiles.*")
