#pragma once
// What a file carries besides its bytes (owner, group, permission bits,
// access list, extended attributes), given from one open file to another.
#include <string>
#include <vector>

// The names of the file's extended attributes; none where the file system
// keeps none. False when they cannot be listed.
bool ListFileAttributes(int file, std::vector<std::string>& names);

// The value of the file's extended attribute `name`. False where the file
// has none (errno ENODATA) or it cannot be read (errno tells); `value` is
// then empty.
bool ReadFileAttribute(int file, const std::string& name, std::vector<char>& value);

// Gives the file `to` the owner, group, extended attributes of the user's
// namespace, access list and permission bits of the file `from`: an access
// list `to` took from its folder goes (replaced by the list of `from`, where
// it has one), and so do the user's attributes `from` no longer has (but the
// one named `kept`, a mark of the caller's, where one is named); the access
// list and then the permission bits come last, so that `to` is never open to
// more than `from` is. False when the system refuses any of them (EPERM when
// a bit did not hold).
bool CopyOwnerModeAndUserAttributes(int from, int to, const std::string& kept = {});

// Gives the file `to` every extended attribute of `from` this process can
// list, an access list and the system's and trusted ones among them, and
// removes those `from` lacks (but the one named `kept`). False when the
// system refuses any.
bool CopyEveryAttribute(int from, int to, const std::string& kept = {});
