// Makes the test run's passport template (common/dbsupport.h) at the path it
// is given, over an older file of that name. The run starts with it.
#include <exception>
#include <iostream>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/test_support.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: passport_template FILE\n";
        return 2;
    }
    testing_support::PrepareTestProcess();
    try {
        dbtest::MakePassportTemplate(argv[1]);
    } catch (const VException& e) {
        std::cerr << "passport template " << argv[1] << ": " << WStringToUTF8(e.GetFullText()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "passport template " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
