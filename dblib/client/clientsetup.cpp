#include "dblib/client/clientsetup.h"

#include "dblib/client/ibapi.h"

void PrepareClientLibrary() {
    // An attachment request whose parameter block has an unknown version tag:
    // the client refuses it itself, before it asks any provider, but only after
    // its set-up has run.
    const char refusedBlock[] = {99};
    ISC_STATUS status[20] = {0};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, "", &handle, sizeof(refusedBlock), refusedBlock);
    if (handle != 0) isc_detach_database(status, &handle);
}
