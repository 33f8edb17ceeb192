#include "baselib/numberlocale.h"

#include <stdexcept>

std::locale MakeNoThSepLocale() {
    std::locale user = std::locale::classic();
    try {
        user = std::locale("");
    } catch (const std::runtime_error&) {
        // The environment names a locale that is not installed.
    }
    return std::locale(user, new no_th_sep);
}

const std::locale NO_TH_SEP_LOCALE = MakeNoThSepLocale();
