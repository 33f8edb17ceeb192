#pragma once
// Validation and repair of a database through the service manager.
#include <cstdint>
#include <string>

#include "dblib/services/service.h"

// The server's code of "Summary of validation errors" (message 24 of the gfix
// facility). The server reports what a validation or a mend found as a
// failure status that begins with it and goes on with one count line per kind
// of error ("Number of record level errors : 3"). That status may come with
// the start of the action, with a query of its output or with the start of
// the next request, and a start may get it before the server has added all
// the counts; a later copy of it is at least as complete.
constexpr std::intptr_t ValidationSummaryCode = 335740952;

// Validates the database (its pages and every record) under the progress
// window "Проверка БД" and appends to result one line per error count the
// server reports ("Количество ошибок ..."), wherever its report arrives;
// nothing for a healthy database. Unless withoutShutdown is set the database
// is shut down for the validation and brought back online on every way out,
// a failure included; one shut down already is left so and refused with
// VSimpleException ShutdownSentence (by whom, what brings it back). Before
// each request that brings it back online the header is looked at again: a
// shut-down its administrator made meanwhile (single-user maintenance or
// full shutdown) stays as he made it and is told with the same sentence,
// the server's words of a step it cut after it; a step his request cut
// while the database stays in this check's maintenance (his request failed)
// ends with the database online and VSimpleException "Работу с БД <path>
// прервал администратор сервера Firebird, останавливая её; БД снова в
// работе, повторите команду."; a request to bring it online that fails is
// tried again a second later, three times in all, through a service of its
// own (a step refused for a shut-down ends the service's connection), and
// where all fail the sentence of the maintenance left is thrown. A
// database another repair or check works on is refused with VSimpleException
// "БД <path> уже исправляется или проверяется; дождитесь окончания этой
// работы.": at once where it is this user's (VDatabaseLock); another user's
// shut it down, and the server is seen at work on it within kWorkWatch
// (ServerWorksOn), or it came online and went on changing meanwhile. The
// validation, which the server starts only with no other attachment there,
// is tried again a second later, up to three times in all, after such a
// look of another's; an attachment that stays is told with VSimpleException
// "К БД <path> подключён кто-то ещё, а исправление и проверка работают
// только с БД, к которой никто не подключён; повторите, когда он
// отключится." and the server's words. Throws std::runtime_error
// "%1% [%2%:%3%]" when a request is refused or a query fails.
void ValidateDatabase(VIBService& service, std::string databasePath, std::string& result, bool withoutShutdown);

// Mends the damaged database and rebuilds it into newDatabasePath through a
// temporary backup, under the progress window "Исправление БД"; the server
// runs on this machine. The server works on the damaged database where it
// lies when it may read and write it there by its modes and opens it
// (ServerOpensFile: whatever it finds in it, damage among it), else on a
// copy this process makes in a work folder of the server's; where neither
// may read it, std::runtime_error "ни сервер Firebird, ни пользователь
// <user> не могут прочитать файл <path> (<the system's reason>)" before
// anything starts, and where the server may read it by its modes but not
// write it, "сервер Firebird не может изменять файл <path>, а пользователь
// <user> не может его прочитать (<the system's reason>)". A database another
// repair or check works on is refused, as ValidateDatabase refuses it, and
// so is one in the maintenance shutdown whose mend the server refuses while
// it is seen at work on it (another repair that found it so too). The
// database is shut down (multi-user maintenance) for the mend and the backup
// and brought back online after them, before the rebuild; one in that
// maintenance shutdown already that the server is not seen at work on (an
// earlier repair or check, killed, left it so) is mended all the same, and
// brought online after a failure only once this repair's mend ran on it (the
// server lets it run only where no other process works on the database; it,
// and the backup, are tried again and told as the validation is), unless
// another repair is seen at work on it then. One its administrator shut down
// (FindShutdown) is refused with VSimpleException ShutdownSentence and stays
// so, before it starts or, where he shut it down while the repair ran, when
// the repair looks at it again before it brings it back online (as
// ValidateDatabase does; a step his failed request cut is told so too, the
// database online again); no rebuilt file is made then, and the temporary
// backup, where it was written, stays. What the mend found is logged, not
// thrown. The
// server's backup comes into the temporary backup, a file of this process
// made for it alone (mode 0600), as BackupDatabaseToClient's does
// (BackupIntoPart), and is sent back as the input of the restore into a new
// database in that work folder (VServerWorkFolder: the first place the
// server sees with room for it, and for the copy), which this process then
// copies to newDatabasePath with the owner, group, mode, access list and
// extended attributes of the damaged file where it may give them
// (CopyOutAsUser). So the temporary and the repaired file may lie wherever
// this process may write, a home folder of mode 0700 among them. An
// existing newDatabasePath is refused before anything starts. The temporary
// backup is deleted only after the rebuilt database was restored, opens and
// was copied; otherwise it stays. A restore whose lines report an error (an
// index or a constraint it could not activate) has failed. Throws
// std::runtime_error when a step fails. inPlace, where given, is set once
// it is known that the server works on the damaged file itself (and may
// have mended it).
void RepairDatabase(VIBService& service, std::string databasePath, std::string temporaryBackupPath,
                    std::string newDatabasePath, bool* inPlace = nullptr);

// The result line of one server output line, with its line feed, or an empty
// text when the line reports no error count. A line without "errors" or
// without a colon after "Number of " gives the parts it has.
std::string ErrorCountLine(const std::string& serverLine);
