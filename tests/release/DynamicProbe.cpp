// Linked the toolchain's default way (runtime DLLs, console subsystem): the
// image pe_imports.py must refuse.
#include <iostream>
#include <string>

int main(int argc, char**) {
  std::string text(static_cast<size_t>(argc), 'x');
  std::cout << text << '\n';
  return 0;
}
