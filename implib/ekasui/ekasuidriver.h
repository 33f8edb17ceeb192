#pragma once
// The EKASUI import driver: checks a package (road, full or update, version)
// against the database, reads UP.xml and WAY.xml, stores the default
// kilometre length, runs one worker per chosen data kind, each on a thread
// of its own and one at a time, under a progress window, and ends with a
// summary. It runs on the thread of whoever calls it (the user-interface
// thread in the program); only it talks to the user, through the prompt.
#include <chrono>
#include <string>

#include "dblib/dblib.h"
#include "implib/ekasui/ekasuikinds.h"

class VImportPrompt;

// Imports the package of the context's folder. The context holds the
// user's choices, the connection and the user-interface transaction (the
// driver commits it after the kilometres, starts it anew in the same object
// and leaves it open at the end). A worker that ends before it reports that
// it runs ends the import; the results box tells it, naming the kind.
// Problems go to the log, SRV_REPORT and the prompt. A server error of one of the driver's own statements ends the call
// as a VSimpleException, its transaction ended first; no worker outlives the
// call.
void ImportEKASUIPackage(VEKASUIImportContext& context, VImportPrompt& prompt);
// The same with another table of kinds.
void ImportEKASUIPackage(VEKASUIImportContext& context, VImportPrompt& prompt, const VEKASUIKindTable& kinds);

// The road code of a package name "bpd_" + one or two characters + "_" +
// anything (a folder's name, a ZIP archive's file name); empty for any other
// name.
std::wstring RoadCodeFromPackageName(const std::wstring& name);
// "Использовано направлений (включая станции и парки): …; путей: …".
std::wstring StatisticsText(long directions, unsigned long packageDirections, long ways, long packageWays);

// The statement texts of the driver.
VSqlTexts EkasuiDriverStatementTexts();
