#include <lower/internal.h>
#include <upper/upper.h>
