// Prints the ANSI code page this process got, so the harness can check that a
// child started with the same environment gets the one a test asks for.
#include <windows.h>

#include <cstdio>

int main() {
  std::printf("%u\n", GetACP());
  return 0;
}
