# The suites that attach to a database or ask the local server.
trelvik_layer_tests(dblib DATABASE "Connection.*" "Connect.*" "Create.*" "Disconnecting.*" "ClientSetUp.*"
  "Transactions.*" "FailingCommit.*" "Queries.*" "RecordCounts.*" "DatabaseBlobs.*" "CheckStatementTest.*"
  "IndexStatistics.*" "HelperQueries.*" "HelperQueriesFailure.*" "SqlStatements.*" "ServerSqlStatements.*" "Statements.*" "Scripts.*"
  "Schema.*" "PassportDatabase.*" "LocalServer.*" "LocalServerUsers.*" "ServerUserNames.*" "LocalBackup.*"
  "LocalMaintenance.*" "WorkWatch.*" "ShutdownDuringCare.*"
  "LongPaths.*" "RowLocks.*" "Switching.*" "DatabaseFiles.*" "ServerGone.*"
  # The server reads a database with spoilt pages or records.
  ALONE "LocalMaintenance.DamagedDatabaseGivesErrorCountsWhereverTheReportArrives"
  "LocalMaintenance.DamagedRecordsGiveRecordLevelErrors" "LocalMaintenance.RepairMendsADamagedDatabase"
  # The server writes a database onto a disk that fills.
  "Schema.ACreationThatFillsTheDiskLeavesNoFile")
# A backup cut short goes to the server through the service's input, as the
# program sends a clerk's backup to restore: the server reads no file of it,
# and LocalBackup.ABackupCutShortFailsWithItsCauseAndLeavesNoDatabase shares
# the server. A backup onto a full disk fills it from this side, not the
# server's.
# The care commands run as another process: as another user of the machine, or
# killed half-way.
add_executable(dblib_clerk "${CMAKE_CURRENT_SOURCE_DIR}/clerk/dblib_clerk.cpp")
target_link_libraries(dblib_clerk PRIVATE dblib baselib)
set_target_properties(dblib_clerk PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TRELVIK_BIN_DIR}")
add_dependencies(dblib_tests dblib_clerk)
# Preloaded into the care commands: no pipe of the file system can be made.
add_library(trelvik_nofifo SHARED "${CMAKE_CURRENT_SOURCE_DIR}/clerk/nofifo.cpp")
set_target_properties(trelvik_nofifo PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${TRELVIK_BIN_DIR}")
add_dependencies(dblib_tests trelvik_nofifo)
