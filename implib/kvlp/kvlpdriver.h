#pragma once
// The KVL-P package import driver: records the import mode, stores the
// default kilometre length, runs one worker per chosen data kind, each on a
// thread of its own and one at a time, under a progress window, refreshes
// the lookup maps and derived data between kinds and ends with a summary.
// It runs on the thread of whoever calls it (the user-interface thread in
// the program); only it talks to the user, through the prompt.
#include <string>

#include "implib/kvlp/kvlpkinds.h"

class VImportPrompt;

// Imports the package of the context's folder. The context holds the
// user's choices, the connection and the user-interface transaction (the
// driver commits it after the kilometres, starts it anew in the same object
// and commits it retaining at the end). A worker that ends before it
// started ends the import; the results box tells it, naming the kind.
// A worker is waited for until it has started or ended, however long it
// reads its package table. Problems go to the log, SRV_REPORT and the
// prompt; a server error of one of the driver's own essential statements
// ends the call as a VException. The call never returns while a worker may
// still use the connection or the context.
void KVLP_ImportPackage(VKVLPImportContext& context, VImportPrompt& prompt);
// The same with another table of kinds.
void KVLP_ImportPackage(VKVLPImportContext& context, VImportPrompt& prompt, const VKVLPKindTable& kinds);
