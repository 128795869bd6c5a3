// ProcessSetup: what the process settles before anything else runs.
// Declares:
//   PrepareProcess   no system boxes, and a DLL search that a batch file's
//                    surroundings cannot lead astray
#pragma once

// Adds SEM_FAILCRITICALERRORS to the error mode (keeping the bits already
// set), so that a drive without its medium fails instead of showing a box no
// one is there to press; takes the current folder out of the DLL search
// order; and leaves only absolute entries in PATH. Call before the engine is
// loaded.
void PrepareProcess();
