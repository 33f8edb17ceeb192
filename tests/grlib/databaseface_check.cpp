// The database layer's faces keep the Firebird client to the layer: a source
// of another layer that includes them sees none of the client's names. The
// check is the compile itself.
#include "dblib/dblib.h"
#include "dblib/services.h"

#if defined(JRD_IBASE_H) || defined(ISC_TRUE) || defined(isc_dpb_version1)
#error "the database layer's faces bring in the client's ibase.h"
#endif
#if defined(THROW_STATUS) || defined(DB_NULL_POINTER)
#error "the database layer's faces bring in its client interface (dblib/client/ibapi.h)"
#endif

// Clashes with the client's own ISC_STATUS where its header was included
// unseen, guard and macros aside.
using ISC_STATUS = struct VNotTheClientStatus;
