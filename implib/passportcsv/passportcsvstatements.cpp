#include "implib/passportcsv/passportcsvstatements.h"

#include "baselib/text.h"
#include "implib/passportcsv/passportcsvimport.h"
#include "implib/passportcsv/passportcsvperiods.h"
#include "implib/passportcsv/passportcsvsection.h"

VSqlTexts PassportCsvStatementTexts() {
    VSqlTexts texts = {{"passport CSV sections", UTF8ToWString(kPassportCsvSectionsQuery)},
                       {"passport CSV kilometre length", UTF8ToWString(kPassportCsvKmLengthQuery)}};
    for (const wchar_t* lookup : kPassportCsvSideLookups) texts.push_back({"passport CSV curve side", lookup});
    // The period statements are made from the name of the period table.
    for (const char* table : {"tpl_nst_km_period", "apr_speed_period", "apr_speed_tr_period"}) {
        const bool train = std::string(table) == "apr_speed_tr_period";
        texts.push_back({std::string("passport CSV latest period ") + table,
                         UTF8ToWString(LatestPeriodQuery(table, train))});
        texts.push_back({std::string("passport CSV period insert ") + table,
                         UTF8ToWString(PeriodInsert(table, train))});
    }
    return texts;
}
