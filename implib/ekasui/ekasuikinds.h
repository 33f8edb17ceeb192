#pragma once
// The data kinds of an EKASUI package in the order of the import: per kind
// its title, its role in the driver and the workers that import it, each
// with the texts the driver shows on line 0 of its progress window while it
// prepares and while it runs.
#include <vector>

#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuiworkerprogress.h"
#include "implib/ekasui/ekasuiworkerprotocol.h"

struct VEKASUIWorkerStep {
    const wchar_t* preparing;
    const wchar_t* progress;
    // Null while the program has no worker for the kind.
    VEKASUIWorkerFunction worker;
    VProgressForm form = VProgressForm::Counts;
};

// What a kind is to the driver besides its workers.
enum class VEKASUIKindRole {
    // Line 1 of the progress window steps after the kind.
    Counted,
    // Line 1 does not step after the kind.
    Uncounted,
    // The non-standard kilometres, run first: every transaction restarts
    // after them and line 1 steps.
    Km,
    // The administrative structure: line 1 steps and the kilometres'
    // absolute starts are brought up to date after it.
    Adm,
    // The parks, never run in the main-ways mode; line 1 does not step.
    Park,
};

// Whether line 1 of the progress window steps after a kind of the role.
bool StepsTotal(VEKASUIKindRole role);

struct VEKASUIKind {
    // The kind as the import dialog lists it and the log names it.
    const wchar_t* title;
    VEKASUIKindRole role;
    std::vector<VEKASUIWorkerStep> steps;
    // A kind that writes the stations of a road or their parks (rows the
    // imports of the road's several directions share): the package file whose
    // first row names the road (SITEID). Null for the others.
    const wchar_t* stationsFile = nullptr;
};

// The kinds in the order of the import; the import dialog lists them, and
// the context's chosen data kinds go by the same order.
using VEKASUIKindTable = std::vector<VEKASUIKind>;

// The kinds as the program imports them.
const VEKASUIKindTable& EKASUIKinds();
