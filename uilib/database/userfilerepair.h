#pragma once
// The repair of a database file that the user chose, wherever it lies.
#include <string>

class VIBService;

// Repairs the damaged database into the repaired file through the local
// server (RepairDatabase). Where the server may write the three files'
// folders and finds the damaged file it works on them as they are. Otherwise
// it works on a copy of the damaged file in a folder of the server's
// (VServerWorkFolder) and puts the repaired file in place as the user, with
// what the damaged file carries (owner, group, mode, access list, extended
// attributes: CopyOutAsUser); the user's damaged file is never written then.
// A place of that folder whose disk has no room for the copy, or whose files
// the server does not see (a server with a /tmp of its own), is passed over
// for the next (WorkFolderPlaces). A damaged file that is not a database (its
// header says so) is refused before anything starts. On failure the repaired
// file is not there, a temporary backup the server made is kept where the
// user chose it, and std::runtime_error says why, led by a Russian sentence
// naming the damaged file.
void RepairUserDatabase(VIBService& service, const std::wstring& damaged, const std::wstring& temporary,
                        const std::wstring& repaired);
