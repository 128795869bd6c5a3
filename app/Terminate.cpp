// The run time's default terminate handler prints the demangled type of an
// uncaught exception; this program never lets one escape WinMain, and the
// demangler would be a quarter of the executable. Ending at once is enough.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
