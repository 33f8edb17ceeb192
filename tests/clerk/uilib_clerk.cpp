// «Исправить БД» as the main window runs it, for the tests that run it as
// another user of the machine.
//
//   uilib_clerk repair <damaged> <temporary> <repaired>
//
// Says "done" at the end of a repair that went well; its failure's text and
// the exit code 1 otherwise.
#include <cstdio>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/platform.h"
#include "baselib/text.h"
#include "dblib/services.h"
#include "uilib/database/userfilerepair.h"

int main(int argc, char** argv) {
    platform::SetProgramLocale();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() != 4 || args[0] != "repair") {
        std::printf("usage: uilib_clerk repair <damaged> <temporary> <repaired>\n");
        return 2;
    }
    try {
        VIBService service;
        service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
        RepairUserDatabase(service, StringToWString(args[1]), StringToWString(args[2]), StringToWString(args[3]));
        service.Detach();
        std::printf("done\n");
        return 0;
    } catch (const VException& e) {
        std::printf("%s\n", WStringToString(e.GetText()).c_str());
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
    }
    return 1;
}
