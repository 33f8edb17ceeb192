#pragma once
#include "lower/a/a.h"
