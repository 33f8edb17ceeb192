#pragma once
// The database layer as the other layers use it: the connection, its
// transactions, the statement type and its short forms, the values and rows
// a statement reads, the lists of statement texts, and the texts that go to
// the server. The Firebird client's own interface stays inside the layer.
#include "dblib/client/clientsetup.h"
#include "dblib/client/servererror.h"
#include "dblib/connection/database.h"
#include "dblib/connection/datahandler.h"
#include "dblib/connection/transaction.h"
#include "dblib/connection/transactionguard.h"
#include "dblib/connection/value.h"
#include "dblib/connection/valuetext.h"
#include "dblib/statements/blob.h"
#include "dblib/statements/boundquery.h"
#include "dblib/statements/boundsql.h"
#include "dblib/statements/columninfo.h"
#include "dblib/statements/helperqueries.h"
#include "dblib/statements/recordcounts.h"
#include "dblib/statements/rowconflict.h"
#include "dblib/statements/sqlcatalogue.h"
#include "dblib/statements/sqlstatement.h"
#include "dblib/statements/statement.h"
#include "dblib/text/dbtext.h"
#include "dblib/text/sqlnumber.h"
#include "dblib/text/sqltext.h"
