#pragma once
// The ride-file writer of the tests lives in the shared test support; the
// calculation tests' own ride fixtures beside it.
#include "common/ridewriter.h"
#include "ridefixture.h"
