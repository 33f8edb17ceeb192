#pragma once
// The data kinds of a KVL-P package in the order of the import: per kind its
// worker and the texts the driver shows on line 0 of its progress window
// while the worker starts and while it runs.
#include <array>

#include "implib/kvlp/kvlpimportcontext.h"
#include "implib/kvlp/kvlpworker.h"

struct VKVLPKind {
    const wchar_t* preparing;
    const wchar_t* progress;
    // Null while the program has no worker for the kind.
    VKVLPWorkerFunction worker;
};

// Indexed like kKVLPDataKinds.
using VKVLPKindTable = std::array<VKVLPKind, kKVLPDataKindCount>;

// The kinds as the program imports them.
const VKVLPKindTable& KVLPKinds();

// The directions, which the clearing empties as it does the ways.
constexpr size_t kKVLPDirectionKind = 0;
// The kinds after which the driver does more: the ways (the context's maps),
// the kilometres (the transactions and the index statistics) and the
// administrative structure (the kilometres' absolute starts).
constexpr size_t kKVLPWayKind = 1;
constexpr size_t kKVLPKmKind = 2;
constexpr size_t kKVLPAdmKind = 3;
// The station bounds, which write the road's stations.
constexpr size_t kKVLPStationKind = 5;
