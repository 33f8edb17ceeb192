#pragma once
// The data kinds of an EKASUI package in the order of the import: per kind
// the workers that import it, each with the texts the driver shows on line 0
// of its progress window while it prepares and while it runs.
#include <array>
#include <vector>

#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/common/workerprogress.h"
#include "implib/common/workerprotocol.h"

struct VEKASUIWorkerStep {
    const wchar_t* preparing;
    const wchar_t* progress;
    // Null while the program has no worker for the kind.
    VEKASUIWorkerFunction worker;
    VProgressForm form = VProgressForm::Counts;
};

struct VEKASUIKind {
    std::vector<VEKASUIWorkerStep> steps;
};

// Indexed like kEKASUIDataKinds.
using VEKASUIKindTable = std::array<VEKASUIKind, kEKASUIDataKindCount>;

// The kinds as the program imports them.
const VEKASUIKindTable& EKASUIKinds();

// The kind of the non-standard kilometres, run first; the administrative
// structure; the parks, never run in the main-ways mode.
constexpr size_t kKmKind = 0;
constexpr size_t kAdmKind = 1;
constexpr size_t kParkKind = 26;
