#pragma once
// The ride-file writer of the tests lives in the shared test support.
#include "common/ridewriter.h"
