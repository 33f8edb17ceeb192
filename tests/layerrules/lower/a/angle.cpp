#include <lower/b/b.h>
#include <vector>
