#pragma once
// The server's service manager as the other layers use it: versions and
// logins, database files and their removal, backup and restore, validation,
// the program's user, the wait for what another process holds, and the
// making of a passport database from the creation scripts.
#include "dblib/scripts/passportcreation.h"
#include "dblib/scripts/script.h"
#include "dblib/services/backup.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/heldwait.h"
#include "dblib/services/leftovers.h"
#include "dblib/services/service.h"
#include "dblib/services/serverworkfolder.h"
#include "dblib/services/users.h"
#include "dblib/services/validation.h"
