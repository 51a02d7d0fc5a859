// One small program under three names, PKUNZIP.EXE, LHA.EXE and PAK.EXE: it takes the command tails
// that the launcher gives those archivers, finds the member by its plain name in the listing of the
// host's own archiver (unzip, lhasa, nomarch or arc), has that tool write the member to a pipe and
// creates the file itself, never over one that is there.
#pragma once

#include <string>
#include <vector>

namespace sonvexa {

// `name` is the program's own name; returns the exit code: 0 unpacked, 1 a wrong command line, 2 no
// such member or no tool, 3 the file is there already or cannot be written.
int ArchiverMain(const std::string& name, const std::vector<std::string>& arguments);

}  // namespace sonvexa
