#pragma once
#include "lower/b/b.h"
