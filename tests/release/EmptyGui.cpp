// The smallest GUI program of this toolchain: the baseline that
// scripts/bench-run.sh measures a whole quorrinbat.exe run against.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
